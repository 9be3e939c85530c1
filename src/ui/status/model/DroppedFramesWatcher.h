#pragma once
// The watch of the diagnostics' dropped-frame count that tells when it rose.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/Connection.h"

namespace velmorant {

struct DiagnosticsState;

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
