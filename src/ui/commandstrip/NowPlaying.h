#pragma once
// The now-playing readout of the command strip: the Program media item's name and time, what
// Program does when it ends, the media transport and the volume. It gives way in two stages
// by the strip's fold step: folded (the then-text and the volume move into a "More" menu, the
// title column narrows), then a single icon button with a menu. Media-player actions go to the
// operator actions, which reach the Program player at the moment they run; without engines they
// do nothing. The position is read by the time widget alone.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "ui/commandstrip/model/NowPlayingRules.h"

class QAction;
class QActionGroup;
class QMenu;
class QSlider;
class QToolButton;

namespace velmorant {

class Clocks;
class ElidingLabel;
class NowPlayingTime;
class OperatorActions;
class ProgramStatusQueries;
struct MediaState;
struct ProgramState;
struct RecordingState;

class NowPlaying final : public QWidget {
public:
    /// Shows `media`'s Program player and what follows it (`status`), for the source on
    /// `program`; redraws as they and the recording change. `playPause` is the play button's
    /// action: it plays or pauses the media on Program, else puts media there as the operator's
    /// switch.
    NowPlaying(OperatorActions& actions, const ProgramStatusQueries& status, MediaState& media, ProgramState& program,
               RecordingState& recording, Clocks& clocks, std::function<void()> playPause, StripStep step,
               QWidget* parent = nullptr);
    ~NowPlaying() override;

    /// No-op when equal.
    void setStep(StripStep step);
    StripStep step() const { return step_; }
    NowPlayingForm form() const { return NowPlayingRules::form(step_); }

    QWidget* wideForm() const { return wide_; }
    QWidget* titleColumn() const { return titleColumn_; }
    ElidingLabel* nameLabel() const { return name_; }
    NowPlayingTime* time() const { return time_; }
    ElidingLabel* thenLabel() const { return then_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* playButton() const { return play_; }
    QToolButton* nextButton() const { return next_; }
    QWidget* volumeRow() const { return volumeRow_; }
    QToolButton* muteButton() const { return mute_; }
    QSlider* volumeSlider() const { return slider_; }
    QToolButton* moreButton() const { return more_; }
    QToolButton* iconButton() const { return icon_; }
    /// The "More" menu and the icon menu, rebuilt with what they show (read their actions).
    QMenu* moreMenu() const { return moreMenu_; }
    QMenu* iconMenu() const { return iconMenu_; }

private:
    struct Shown {
        std::string name;
        std::optional<std::string> then;
        bool playing;
        double duration;
        float volume;
        bool muted;
        int itemCount;
        bool hasNext;
        std::string playTitle, playHelp;
        StripStep step;
        bool operator==(const Shown&) const = default;
    };
    Shown read() const;
    void refresh();
    void applyForm(const Shown& shown);
    void applyTransport(const Shown& shown);
    void applyVolume(const Shown& shown);
    void fillMoreMenu(const Shown& shown);
    void fillIconMenu(const Shown& shown);
    void addVolumeItems(QMenu* menu, const Shown& shown);
    void refreshMenuTime();
    // The Program media player's actions, through the model; nothing without engines.
    void previousItem();
    void nextItem();
    void setMuted(bool muted);
    void setVolume(float volume);

    OperatorActions& actions_;
    const ProgramStatusQueries& status_;
    MediaState& media_;
    ProgramState& program_;
    Clocks& clocks_;
    std::function<void()> playPause_;
    StripStep step_;
    std::optional<Shown> shown_;
    QWidget* wide_;
    QWidget* titleColumn_;
    ElidingLabel* name_;
    NowPlayingTime* time_;
    ElidingLabel* then_;
    QToolButton* previous_;
    QToolButton* play_;
    QToolButton* next_;
    QWidget* volumeRow_;
    QToolButton* mute_;
    QSlider* slider_;
    QToolButton* more_;
    QToolButton* icon_;
    QMenu* moreMenu_;
    QMenu* iconMenu_;
    QAction* menuTime_ = nullptr;
    bool settingSlider_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
