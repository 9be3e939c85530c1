#pragma once
// The Program media player panel: what the player holds (label, item, position in its playlist,
// time), its transport, the position scrubber and the volume. The time text, the scrubber and
// the on-Program row's time left follow the media clock, and only while their pane is shown: a
// hidden pane is disconnected from the clock and never repaints as the media plays.
#include <functional>
#include <optional>

#include <QLabel>
#include <QSlider>
#include <QWidget>

#include "base/Connection.h"
#include "ui/playlists/model/MediaPlayerRules.h"
#include "ui/playlists/model/ProgramPlayerActions.h"

class QHBoxLayout;
class QToolButton;

namespace velmorant {

class Clocks;
class ProgramStatusQueries;
struct MediaState;
struct OutputsState;
struct ProgramState;
struct StreamingState;

/// Follows the media clock while active; shows 0 and is disconnected while not.
class MediaClockFollower {
public:
    MediaClockFollower(Clocks& clocks, std::function<void()> changed);
    void setActive(bool active);
    bool isActive() const { return active_; }
    /// The clock's media position while active, else 0.
    double position() const;

private:
    Clocks& clocks_;
    std::function<void()> changed_;
    bool active_ = false;
    Connection clock_;
};

/// A label of a clock-driven text, counting its repaints (a hidden pane must cause none).
class ClockedLabel : public QLabel {
public:
    using QLabel::QLabel;
    int paintCount() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int paints_ = 0;
};

/// "0:12 / 1:02:05" in the callout font with digits of equal width.
class MediaProgramTimeText : public ClockedLabel {
public:
    explicit MediaProgramTimeText(Clocks& clocks, QWidget* parent = nullptr);
    void setDuration(double duration);
    void setActive(bool active);

private:
    void refresh();
    MediaClockFollower clock_;
    double duration_ = 0;
};

/// The position slider: a drag, or a press held in the track, seeks once when it is let go; a
/// key step seeks at once.
class MediaProgramScrubber : public QSlider {
public:
    /// Follows the Program player's position in `clocks`; a let-go drag or a key step calls `seek`.
    MediaProgramScrubber(Clocks& clocks, std::function<void(double)> seek, QWidget* parent = nullptr);
    void setDuration(double duration);
    void setActive(bool active);
    /// The value held while dragging; none otherwise.
    std::optional<double> scrub() const { return scrub_; }
    /// The range's upper end in seconds.
    double rangeSeconds() const;
    /// The shown value in seconds.
    double shownSeconds() const;
    int paintCount() const { return paints_; }

    static constexpr int ticksPerSecond = 1000;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();
    void userValue(int ticks);
    void released();
    MediaClockFollower clock_;
    std::function<void(double)> seek_;
    double duration_ = 0;
    std::optional<double> scrub_;
    bool applying_ = false;
    int paints_ = 0;
};

/// The time left of the media on Program: "−0:12", or "Still".
class MediaProgramRemaining : public ClockedLabel {
public:
    MediaProgramRemaining(MediaState& media, Clocks& clocks, QWidget* parent = nullptr);
    void setActive(bool active);

private:
    void refresh();
    MediaState& media_;
    MediaClockFollower clock_;
    Connection mediaChanged_;
};

class MediaPlayerControls : public QWidget {
public:
    /// Shows the Program player of `media` against Program's source (`program`), on air as
    /// `status` says: drawn again when the player, Program, a stream or an output changes. The
    /// time texts follow `clocks`; the transport calls `actions`.
    MediaPlayerControls(MediaState& media, ProgramState& program, StreamingState& streaming, OutputsState& outputs,
                        Clocks& clocks, ProgramStatusQueries& status, ProgramPlayerActions actions,
                        QWidget* parent = nullptr);
    ~MediaPlayerControls() override;

    /// False while the pane is kept alive behind another tab: the clock is not followed.
    void setActive(bool active);
    const PlayerPanelState& shown() const { return shown_; }

    QLabel* onAirSymbol() const { return onAirSymbol_; }
    QLabel* playerLabel() const { return label_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* positionLabel() const { return position_; }
    QWidget* controlsRow() const { return controlsRow_; }
    QWidget* volumeGroup() const { return volumeGroup_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* playButton() const { return play_; }
    QToolButton* stopButton() const { return stop_; }
    QToolButton* nextButton() const { return next_; }
    QToolButton* muteButton() const { return mute_; }
    QSlider* volumeSlider() const { return volume_; }
    MediaProgramTimeText* timeText() const { return time_; }
    MediaProgramScrubber* scrubber() const { return scrubber_; }
    /// Layout requests of the panel and its rows (a clock tick must cause none).
    int layoutCount() const { return layouts_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void refresh(bool force = false);
    QColor onAirColor() const;
    void placeVolume(bool inControls);

    MediaState& media_;
    ProgramState& program_;
    Clocks& clocks_;
    ProgramStatusQueries& status_;
    ProgramPlayerActions actions_;
    PlayerPanelState shown_;
    bool drawn_ = false;
    bool volumePlaced_ = false;
    bool volumeInControls_ = false;
    int layouts_ = 0;

    QHBoxLayout* header_ = nullptr;
    QHBoxLayout* controls_ = nullptr;
    QLabel* onAirSymbol_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* position_ = nullptr;
    MediaProgramTimeText* time_ = nullptr;
    QWidget* controlsRow_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* play_ = nullptr;
    QToolButton* stop_ = nullptr;
    QToolButton* next_ = nullptr;
    MediaProgramScrubber* scrubber_ = nullptr;
    QWidget* volumeGroup_ = nullptr;
    QToolButton* mute_ = nullptr;
    QSlider* volume_ = nullptr;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
