#pragma once
// The live values of the lamps that move (recorded time, delay build, delay figure, stream time,
// dropped frames), each a small label bound to the one model value it shows, so a change
// redraws that text alone. Their texts are `LampValueText` and the watcher that notes when the
// dropped-frame count rose is `DroppedFramesWatcher` (the status model library).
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
#include "ui/status/model/DroppedFramesWatcher.h"
#include "ui/status/model/LampValueText.h"
#include "ui/status/model/StatusLamp.h"

class QWidget;

namespace velmorant {

class Clocks;
class ProgramStatusQueries;
struct DiagnosticsState;
struct ProgramState;

/// What the live values read: the clocks, the delay figures, the delay status they follow, and
/// the diagnostics' dropped count. The bar makes one for all its chips.
struct LampValueSources {
    Clocks& clocks;
    const ProgramStatusQueries& status;
    ProgramState& program;
    DiagnosticsState& diagnostics;
};

/// The clock leaf of a moving lamp's value (recorded time, build, delay, stream time); the delay
/// figures are read of `status`.
ClockLeafFunction lampValueLeaf(LampMoving moving, const ProgramStatusQueries& status);

/// The live value of one moving lamp, bound to its source alone: the clock positions it
/// depends on (and the delay status for the delay figures), or the diagnostics' dropped count.
/// It sets its text only when the text changed, and tells its text listeners after each change.
class LampValueLabel : public ElidingLabel {
public:
    LampValueLabel(const LampValueSources& sources, LampMoving moving, QWidget* parent = nullptr);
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

}  // namespace velmorant
