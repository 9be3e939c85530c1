#pragma once
// The timeline bar's menu of spans: presets from five seconds to thirty minutes and Fit Buffer.
// The closed menu names the preset nearest the span, or, in Up Next beyond the largest preset,
// a disabled row with the Up Next span. In Up Next the reading hangs on values that change at
// every status tick, so it goes through a probe that stores it only when it changes; the button
// and its menu change only with the reading. Main thread.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QToolButton>

#include "base/Connection.h"
#include "capture/FrameRate.h"
#include "ui/kit/SlowValueProbe.h"
#include "ui/timeline/model/TimelineFraming.h"

class QAction;
class QActionGroup;
class QMenu;

namespace velmorant {

class AppState;

class TimelineWindowPicker final : public QToolButton {
public:
    static constexpr std::array<double, 9> levels{5, 10, 30, 60, 120, 300, 600, 900, 1800};
    static constexpr double upNextTag = -1, fitBufferTag = -2;

    struct Shown {
        bool beyond = false;
        double nearest = 60;
        double roundedSeconds = 0;
        bool operator==(const Shown&) const = default;
    };
    /// What the Up Next span is made of.
    struct UpNextInputs {
        FrameRate frameRate{1001, 60000};
        int64_t delayFrames = 0;
        bool building = false;
        static UpNextInputs of(const AppState& state);
    };

    /// The Up Next window's span for the delay, in seconds.
    static double upNextSeconds(const UpNextInputs& in);
    static double upNextSeconds(const AppState& state) { return upNextSeconds(UpNextInputs::of(state)); }
    /// The zoom span in whole frames of the footage, in seconds.
    static double zoomSeconds(const AppState& state);
    static Shown shown(double windowSeconds, bool upNext);
    /// The button's text: the nearest preset's, or "Up Next · 30:37" beyond the presets.
    static std::string label(const Shown& shown);
    static std::string presetLabel(double seconds);

    /// Where choices go.
    struct Actions {
        std::function<void(double)> setWindow;
        std::function<void()> fitBuffer;
    };

    TimelineWindowPicker(AppState& state, Actions actions, QWidget* parent = nullptr);
    ~TimelineWindowPicker() override;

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

    AppState& state_;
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
