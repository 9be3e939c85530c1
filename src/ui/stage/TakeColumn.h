#pragma once
// The narrow column between the Preview monitor and the monitors on its right: the switcher's
// transition controls, in the richest form that fits the height (the T-bar goes first, then the
// length control), and, under them when it has a use, the Back button, which returns
// Program to its normal source. While Program bypasses the delay the button turns prominent in
// the Program colour and its accessibility value counts the seconds spent off the delay, on the
// monotonic clock from when the column learnt of the bypass (a wall-clock step never moves it).
// Main thread only.
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "base/Json.h"
#include "base/WholeModelFor.h"
#include "ui/stage/model/PreviewControlRules.h"
#include "ui/switching/TransitionControls.h"

class QPushButton;
class QTimer;
class QVBoxLayout;

namespace velmorant {

class AppSettings;
class ClockLeafHelp;
class Clocks;
class EngineModelCalls;
class KeepsFocusAcrossRestyle;
class OperatorActions;
class ProgramStatusQueries;
class ReplayActionsModel;
struct DeckSectionState;
struct MediaState;
struct ProgramState;
struct RecordingState;
struct ReplayState;

/// What the take column reads: the Back button's state of the Program status and the Program
/// state (`status`, `program`, the normal source of `engine`), the delay setting and the archive;
/// what redraws it (the recording, the sidebar, the players, the cued media and the clocks); how
/// it makes its transition controls in a form (with the T-bar, with the length menu).
struct TakeColumnSources {
    using MakeTransitions = std::function<TransitionControls*(bool showsTBar, bool showsLength, QWidget* parent)>;

    OperatorActions& actions;
    const ProgramStatusQueries& status;
    const EngineModelCalls& engine;
    ProgramState& program;
    RecordingState& recording;
    DeckSectionState& sections;
    ReplayState& players;
    MediaState& media;
    ReplayActionsModel& replay;
    AppSettings& settings;
    Clocks& clocks;
    MakeTransitions makeTransitions;

    template <class Model>
    static TakeColumnSources of(Model& model) {
        return {model, model, model, model, model, model, model, model, model.replayModel, model.settings(), model.clocks,
                [&model](bool showsTBar, bool showsLength, QWidget* parent) {
                    return new TransitionControls(model, showsTBar, showsLength, parent);
                }};
    }
};

class TakeColumn : public QWidget {
public:
    using MonotonicClock = std::chrono::steady_clock;

    /// `bypassSince`: when Program began bypassing the delay (the stage notes it).
    TakeColumn(const TakeColumnSources& sources, std::optional<Date> bypassSince, QWidget* parent = nullptr);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, TakeColumnSources>
    TakeColumn(Model& model, std::optional<Date> bypassSince, QWidget* parent = nullptr)
        : TakeColumn(TakeColumnSources::of(model), bypassSince, parent) {}
    ~TakeColumn() override;

    void setBypassSince(std::optional<Date> since);
    std::optional<Date> bypassSince() const { return bypassSince_; }
    /// Clocks; the system's unless set (set them before the first bypass).
    void setClocks(std::function<Date()> wallNow, std::function<MonotonicClock::time_point()> monotonicNow);

    /// 0: T-bar and length; 1: length only; 2: neither.
    int variant() const { return variant_; }
    TransitionControls* transitions() const { return transitions_; }
    /// The natural height of a form of the controls, measured once per form.
    int transitionsHeight(bool showsTBar, bool showsLength) const;
    /// The compact deck's controls have no T-bar in any form.
    void setCompact(bool compact);
    QPushButton* backButton() const { return back_; }
    const PreviewControlRules::BackButtonState& shown() const { return shown_; }
    /// The Back button's accessibility value now.
    std::string bypassValue() const;
    /// Re-reads the model and the bypass count (the 1 Hz timer calls it while bypassing).
    void refresh();
    QTimer* bypassTimer() const { return bypassTimer_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PreviewControlRules::TakeColumnInputs inputs() const;
    void chooseVariant();
    void restyleBack();
    // The title in the largest font that fits the button, down to 0.8 of the body size; past
    // that the title is cut at its end (its help and its spoken label say it whole).
    void fitBack();

    TakeColumnSources sources_;
    std::optional<Date> bypassSince_;
    std::function<Date()> wallNow_;
    std::function<MonotonicClock::time_point()> monotonicNow_;
    /// The monotonic moment the bypass began, from the wall-clock start as first learnt.
    std::optional<MonotonicClock::time_point> bypassAnchor_;
    int variant_ = 0;
    bool compact_ = false;
    mutable std::array<int, 4> heights_{};
    TransitionControls* transitions_ = nullptr;
    QPushButton* back_;
    ClockLeafHelp* help_;
    KeepsFocusAcrossRestyle* focusKeeper_;
    QTimer* bypassTimer_;
    PreviewControlRules::BackButtonState shown_;
    std::string shownValue_;
    bool applied_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
