#pragma once
// The timeline bar's menu of spans: presets from five seconds to thirty minutes and Fit Buffer.
// The closed menu names the preset nearest the span, or, in Up Next beyond the largest preset,
// a disabled row with the Up Next span. In Up Next the reading hangs on values that change at
// every status tick, so it goes through a probe that stores it only when it changes; the button
// and its menu change only with the reading. Main thread.
#include <functional>
#include <optional>
#include <string>

#include <QToolButton>

#include "base/Connection.h"
#include "ui/kit/SlowValueProbe.h"
#include "ui/timeline/model/TimelineFraming.h"
#include "ui/timeline/model/TimelineWindowPickerRules.h"

class QAction;
class QActionGroup;
class QMenu;

namespace velmorant {

class AppSettings;
class Clocks;
class DelayEditsModel;
class ReplayActionsModel;
struct ProgramState;
struct RecordingState;

/// Its readings and texts are `TimelineWindowPickerRules`'.
class TimelineWindowPicker final : public QToolButton, public TimelineWindowPickerRules {
public:
    static constexpr double upNextTag = -1, fitBufferTag = -2;

    /// Where choices go.
    struct Actions {
        std::function<void(double)> setWindow;
        std::function<void()> fitBuffer;
    };

    /// Reads the timeline's zoom, the delay's status and switch, the clocks and the footage's
    /// rate (`footageRate`, the open archive's or else the recording's), again on every change of
    /// the zoom, the recording, the delay, the open archive, the delay switch and the delay on
    /// the clocks.
    TimelineWindowPicker(DelayEditsModel& edits, RecordingState& recording, ProgramState& program,
                         ReplayActionsModel& replay, AppSettings& settings, Clocks& clocks,
                         std::function<FrameRate()> footageRate, Actions actions, QWidget* parent = nullptr);
    ~TimelineWindowPicker() override;

    using TimelineWindowPickerRules::upNextSeconds;
    /// The Up Next span of the footage's rate and the delay, in seconds.
    static double upNextSeconds(const FrameRate& footageRate, const Clocks& clocks, const ProgramState& program,
                                const AppSettings& settings);

    void setMode(TimelineFramingMode mode);
    /// Hears each change of the button's text.
    void setOnUpdate(std::function<void()> onUpdate) { onUpdate_ = std::move(onUpdate); }
    TimelineFramingMode mode() const { return mode_; }
    /// The reading in use.
    Shown reading() const;
    const std::optional<Shown>& upNextShown() const { return upNextShown_; }
    /// How often the button's text or menu changed (a steady reading changes nothing).
    int updates() const { return updates_; }
    QMenu* choices() const { return menu_; }
    /// The menu row tagged `tag`, if shown.
    QAction* action(double tag) const;

    /// Reads the model again.
    void refresh();

private:
    void apply();
    void choose(double tag);
    void showChecks();

    DelayEditsModel& edits_;
    ProgramState& program_;
    AppSettings& settings_;
    Clocks& clocks_;
    std::function<FrameRate()> footageRate_;
    Actions actions_;
    TimelineFramingMode mode_ = TimelineFramingMode::latest;
    std::optional<Shown> upNextShown_;
    std::optional<SlowValueProbe<std::optional<Shown>>> probe_;
    std::optional<Shown> applied_;
    int updates_ = 0;
    std::function<void()> onUpdate_;
    QMenu* menu_;
    QActionGroup* group_;
    QAction* upNextRow_;
    ConnectionBag connections_;
};

}  // namespace velmorant
