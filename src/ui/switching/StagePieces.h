#pragma once
// The stage's switching pieces over the model: the bar of an armed take (across the top of the
// stage) and the replay angle menu of the Preview monitor's header.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "program/ProgramSource.h"

class QLabel;
class QMenu;
class QPushButton;
class QVariantAnimation;

namespace velmorant {

class AppSettings;
class ArmedTakeController;
class CountdownBar;
class OpacityFade;
class OperatorActions;
class ReplayActionsModel;
class StreamsModel;
struct ProgramState;
struct ReplayState;
struct SwitcherInputState;
struct SwitchingState;

/// The caution-coloured bar of an armed take: the source, what taking it does, the countdown
/// to its own cancel, Cancel and Take. It shows only while a take is armed; the wait and the
/// spoken lines belong to the model's `ArmedTakeController`, which this bar only shows. It comes
/// and goes with a 0.15 s ease-in-out fade and a move in from the top edge of what places it;
/// with reduce motion on it fades in and out in its place.
class ArmedTakeBarView : public QWidget {
public:
    static constexpr int maximumBarWidth = 620;
    static constexpr double motionSeconds = 0.15;

    /// What the detail line reads of the whole model, asked on each refresh.
    struct Viewers {
        std::function<bool()> programIsOnAir;
        std::function<double()> viewerDelaySeconds;
    };

    /// The bar shows `streams`' pending source, Take confirms it through `actions`; it follows
    /// `program`'s status and delay and the configured delay of `settings`.
    ArmedTakeBarView(OperatorActions& actions, StreamsModel& streams, ProgramState& program, AppSettings& settings,
                     Viewers viewers, QWidget* parent = nullptr);

    /// The controller whose countdown shows (the process's current one unless set).
    void setController(ArmedTakeController* controller) { controller_ = controller; }

    QLabel* headline() const { return headline_; }
    QLabel* detail() const { return detail_; }
    QLabel* countdown() const { return countdown_; }
    CountdownBar* countdownBar() const { return progress_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* takeButton() const { return take_; }
    /// Re-reads the model and the countdown now.
    void refresh();

    /// How far in the bar has moved: 0 above the top edge, 1 in its place.
    double arrival() const { return arrival_; }
    /// Called on each step of the move and when a fade ends, for whatever places the bar.
    void setOnMove(std::function<void()> onMove) { onMove_ = std::move(onMove); }
    /// The running fade and move (tests move them to their ends).
    OpacityFade* fade() const { return fade_; }
    QVariantAnimation* move() const { return move_; }

    QSize sizeHint() const override;

private:
    ArmedTakeController* controller() const;
    void setArrived(bool arrived);

    OperatorActions& actions_;
    StreamsModel& streams_;
    AppSettings& settings_;
    Viewers viewers_;
    ArmedTakeController* controller_ = nullptr;
    std::optional<ProgramSource> shown_;
    QLabel* headline_;
    QLabel* detail_;
    CountdownBar* progress_;
    QLabel* countdown_;
    QPushButton* cancel_;
    QPushButton* take_;
    QTimer tick_;
    OpacityFade* fade_;
    QVariantAnimation* move_;
    double arrival_ = 0;
    std::function<void()> onMove_;
    std::vector<Connection> connections_;
};

/// "Camera angle": which angle replay plays, and the menu that picks another. The menu is
/// rebuilt each time it opens, so its tick always follows the model (also after a refusal).
class ReplayAnglePicker : public QToolButton {
public:
    /// Selects an angle (none: the show recording), refusing while an archive is open.
    using Select = std::function<void(const std::optional<Uuid>& angle)>;
    /// `replay` holds the angle in use, `switching` the inputs it is chosen from, `replayActions`
    /// whether an archive is open, `settings` whether Program is one of the choices; a choice
    /// goes to `select`.
    ReplayAnglePicker(ReplayState& replay, SwitchingState& switching, ReplayActionsModel& replayActions,
                      const AppSettings& settings, Select select, QWidget* parent = nullptr);
    /// Fills the menu from the model now (as it is before it shows).
    void rebuildMenu();
    QMenu* angleMenu() const { return menu_; }

private:
    void refreshTitle();
    std::vector<SwitcherInputState> choices() const;

    ReplayState& replay_;
    SwitchingState& switching_;
    ReplayActionsModel& replayActions_;
    const AppSettings& settings_;
    Select select_;
    QMenu* menu_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
