#pragma once
// The live values of the lamps that move (recorded time, delay build, delay figure, stream time,
// dropped frames), each a small label bound to the one model value it shows, so a change
// redraws that text alone; and the watcher that notes when the dropped-frame count rose.
#include <chrono>
#include <functional>
#include <memory>
#include <vector>
#include <cstdint>
#include <optional>
#include <string>

#include <QString>

#include "base/Connection.h"
#include "delay/DelayFigures.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/stage/ClockLeaf.h"
#include "ui/status/model/StatusLamp.h"

class QWidget;

namespace velmorant {

class AppState;
struct DiagnosticsState;

/// The texts of the live values, from their figures.
namespace LampValueText {
/// "h:mm:ss" of the whole seconds recorded.
QString recording(double recordedSeconds);
/// "Building" without a build, else "Building <built, whole seconds>/<target>".
QString building(const std::optional<DelayBuild>& build);
/// "Delayed <delay figure>".
QString delay(double viewerDelaySeconds);
/// "Live h:mm:ss".
QString stream(double streamElapsedSeconds);
/// The count as a plain decimal integer.
QString dropped(int64_t droppedFrames);
}  // namespace LampValueText

/// The clock leaf of a moving lamp's value (recorded time, build, delay, stream time).
ClockLeafFunction lampValueLeaf(LampMoving moving);

/// The live value of one moving lamp, bound to its source alone: the clock positions it
/// depends on (and the delay status for the delay figures), or the diagnostics' dropped count.
/// It sets its text only when the text changed, and tells its text listeners after each change.
class LampValueLabel : public ElidingLabel {
public:
    LampValueLabel(AppState& state, LampMoving moving, QWidget* parent = nullptr);
    LampMoving moving() const { return moving_; }
    /// Told after each change of the text (the chip's spoken label follows it).
    [[nodiscard]] Connection connectText(std::function<void(const QString&)> listener) {
        return textListeners_.connect(std::move(listener));
    }

private:
    void show(const QString& text);

    Signal<const QString&> textListeners_;
    LampMoving moving_;
    std::unique_ptr<ClockLeafBinding> binding_;
    std::vector<Connection> connections_;
};

/// Notes the moment the dropped-frame count rose. The first count it sees is only a baseline; a
/// higher count is a rise (stamped with the clock), a lower one (a new session) changes nothing.
/// It never clears the moment: its owner does, a minute after the latest rise.
class DroppedFramesWatcher {
public:
    using Clock = std::chrono::steady_clock;
    /// The count now; answers whether it is a rise over the last count seen.
    bool observe(int64_t count);
    /// Watches the model's count; `rose` runs on each rise.
    void watch(DiagnosticsState& diagnostics, std::function<void()> rose);

private:
    std::optional<int64_t> last_;
    Connection connection_;
};

}  // namespace velmorant
