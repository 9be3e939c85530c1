#pragma once
// Taking a media item cued in Preview to Program as a switcher input: the values a take
// derives from the cue, and the take itself, which waits on the main thread until the input
// shows a picture, cues the input's player and switches to it. The wait polls every 20 ms
// against a monotonic deadline on a main-thread scheduler, so tests drive it by hand.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/MainScheduler.h"
#include "base/Uuid.h"
#include "media/MediaCue.h"
#include "media/MediaPlaylist.h"

namespace velmorant {

/// What a take plays, fixed when it starts.
struct MediaTakeValues {
    /// The playlist, else the single asset.
    Uuid source;
    std::string name;
    int item = 0;
    /// Seconds into the item.
    double at = 0;
    /// A single picture needs no cueing; a playlist or a movie does.
    bool needsCue = true;
    bool operator==(const MediaTakeValues&) const = default;
};
/// The values of a take of `cue`, with `playlist` the cue's playlist when the library has it
/// and `previewPosition` the Preview player's position.
MediaTakeValues mediaTakeValues(const MediaCue& cue, const std::optional<MediaPlaylist>& playlist,
                                double previewPosition);

/// The model as a take sees it; a take asks for it at every step, and stops when it is gone.
class MediaTakeHost {
public:
    virtual ~MediaTakeHost() = default;
    /// A switcher device runs, is clocked, and the input shows a picture.
    virtual bool inputReady(const Uuid& input) = 0;
    /// The input is in the switcher state or among the stored inputs.
    virtual bool inputKnown(const Uuid& input) = 0;
    virtual bool inputIsLive(const Uuid& input) = 0;
    /// Asks the engine to load the item; `completion` runs once on the main thread.
    virtual void cue(const Uuid& input, int item, double at, bool playing, double timeout,
                     std::function<void(bool loaded)> completion) = 0;
    virtual void refuse(const std::string& title, const std::string& detail) = 0;
    /// Preview, then an automatic transition (`transition`) or a cut to the input.
    virtual void switchTo(const Uuid& input, bool transition) = 0;
};

/// One take. The switcher path cues the input paused and switches to it, telling the operator
/// when it is not ready in time; the direct path (the input became input 1 and is Live at once)
/// only cues it playing, silently. Cancelling stops it at its next check; a cue already asked
/// of the engine completes.
class MediaSwitcherTake : public std::enable_shared_from_this<MediaSwitcherTake> {
public:
    static constexpr double pollSeconds = 0.02;
    static constexpr double readySeconds = 4.0;
    static constexpr double cueSeconds = 2.0;

    enum class Path { switcher, direct };

    /// `host` gives the model, or none once it is gone; `now` is monotonic seconds.
    static std::shared_ptr<MediaSwitcherTake> start(Path path, Uuid input, MediaTakeValues values, bool transition,
                                                    std::function<MediaTakeHost*()> host, MainScheduler& scheduler,
                                                    std::function<double()> now);
    void cancel();
    bool isCancelled() const { return cancelled_; }
    /// The take has stopped (switched, refused, gave up or cancelled at a check).
    bool isFinished() const { return finished_; }

private:
    MediaSwitcherTake(Path path, Uuid input, MediaTakeValues values, bool transition,
                      std::function<MediaTakeHost*()> host, MainScheduler& scheduler, std::function<double()> now);
    void poll();
    void schedulePoll(double seconds);
    void cueLoaded(bool loaded);
    void finish();
    void refuseNotReady(MediaTakeHost& host);

    const Path path_;
    const Uuid input_;
    const MediaTakeValues values_;
    const bool transition_;
    std::function<MediaTakeHost*()> host_;
    MainScheduler& scheduler_;
    std::function<double()> now_;
    double deadline_ = 0;
    bool cancelled_ = false;
    bool finished_ = false;
    bool waitingForCue_ = false;
    std::unique_ptr<ScheduledWork> nextPoll_;
};

}  // namespace velmorant
