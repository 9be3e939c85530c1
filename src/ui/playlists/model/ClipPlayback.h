#pragma once
// One clip's movie in the clips pane's preview: the project's own file player on a queue of its
// own, its pictures in a frame store and its sound, mixed down to stereo at 48 kHz, pulled by an
// output the caller makes.
#include <functional>
#include <memory>
#include <optional>

#include <QString>

namespace velmorant {

class AudioOutput;
class VideoFrameStore;

/// One movie in the preview, paused at its start when made.
class ClipPlayback {
public:
    struct State {
        bool playing = false;
        double seconds = 0;
        double duration = 0;
        /// Why the movie cannot be shown; none while it can.
        std::optional<QString> error;
    };
    virtual ~ClipPlayback() = default;
    virtual const QString& file() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(double seconds) = 0;
    virtual State state() const = 0;
    /// The pictures it shows.
    virtual VideoFrameStore& store() = 0;
};

using ClipPlaybackFactory = std::function<std::unique_ptr<ClipPlayback>(const QString& file)>;

/// Makes the sound output of a playback, when it first plays.
using ClipAudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
/// The real playback: a `MediaFilePlayer` on a queue of its own, opened off the main thread; its
/// sound, mixed down to stereo at 48 kHz, goes to the output `makeOutput` makes.
std::unique_ptr<ClipPlayback> makeFilePlayback(const QString& file, ClipAudioOutputFactory makeOutput);

}  // namespace velmorant
