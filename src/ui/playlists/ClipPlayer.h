#pragma once
// The preview of one clip's movie: the project's own file player drawing into a
// `VideoSurfaceView`, with a play/pause button, a scrubber and the time under it. A new movie is
// loaded only when the file changes and stands paused on its first picture; hiding the pane
// pauses it, and showing the pane again never starts it: only the operator does. The playback
// itself is ClipPlayback.
#include <memory>

#include <QString>
#include <QTimer>
#include <QWidget>

#include "ui/playlists/model/ClipPlayback.h"

class QLabel;
class QSlider;
class QToolButton;

namespace velmorant {

class AudioOutput;
class VideoSurfaceView;

/// The Qt Multimedia output; it stays silent on a machine without a sound device.
std::unique_ptr<AudioOutput> makeClipAudioOutput();

class ClipPlayer : public QWidget {
public:
    /// `factory` makes the playback of each movie (the file player when none is given).
    explicit ClipPlayer(QWidget* parent = nullptr, ClipPlaybackFactory factory = {});
    ~ClipPlayer() override;

    /// Brings the player up to date: a different file gets a new paused playback; the same file
    /// keeps the one it has. Inactive pauses; active starts nothing.
    void update(const QString& file, bool active);

    ClipPlayback* playback() const { return playback_.get(); }
    VideoSurfaceView* surface() const { return surface_; }
    QToolButton* playButton() const { return play_; }
    QSlider* scrubber() const { return scrubber_; }
    QLabel* timeLabel() const { return time_; }
    QLabel* errorLabel() const { return error_; }

    /// Reads the playback's state into the controls (the refresh timer calls it).
    void refresh();

private:
    void togglePlay();

    ClipPlaybackFactory factory_;
    std::unique_ptr<ClipPlayback> playback_;
    VideoSurfaceView* surface_;
    QLabel* error_;
    QToolButton* play_;
    QSlider* scrubber_;
    QLabel* time_;
    QTimer refresh_;
    bool scrubbing_ = false;
};

}  // namespace velmorant
