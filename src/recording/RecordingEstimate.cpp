#include "recording/RecordingEstimate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmorant {

std::optional<double> RecordingEstimate::secondsLeft() const {
    const Inputs& in = inputs;
    double room = double(in.freeBytes) + std::max(double(in.reclaimableBytes), 0.0) -
                  std::max(double(in.minimumFreeBytes), 0.0);
    if (!(room > 0)) return 0.0;
    double rate = in.bytesPerSecond;
    if (!(rate > 0)) return std::nullopt;
    // What grows without ever expiring, besides the buffer's own growth.
    const double program = in.recordsProgram ? (in.programBytesPerSecond > 0 ? in.programBytesPerSecond : rate) : 0.0;
    if (in.keepsEverything) return room / (rate + program);
    double buffer = std::isnan(in.bufferSeconds) ? 0.0 : std::max(in.bufferSeconds, 0.0);

    // Bytes by which the rolling buffer must still grow before deletions keep the drive level.
    double need;
    if (in.bufferHeldSeconds) {
        need = std::max(buffer - *in.bufferHeldSeconds, 0.0) * rate;
    } else {
        need = buffer * rate - std::max(double(in.currentISOBytes), 0.0);
        if (need < 0) need = 0;
    }
    if (std::isnan(need)) need = 0;

    if (program > 0) {
        // While the buffer grows, Program grows beside it; then Program alone fills the drive.
        const double filling = need / rate;
        const double usedWhileFilling = need + program * filling;
        if (usedWhileFilling >= room) return room / (rate + program);
        return filling + (room - usedWhileFilling) / program;
    }
    if (room < need) return room / rate;
    return std::nullopt;
}

int64_t RecordingEstimate::shortfallBytes() const {
    double available = double(inputs.freeBytes) + std::max(double(inputs.reclaimableBytes), 0.0);
    double minimum = std::max(double(inputs.minimumFreeBytes), 0.0);
    if (!(minimum > available)) return 0;
    double missing = std::ceil(minimum - available);
    // 2^63 is exactly representable; anything at or above it would overflow the conversion.
    constexpr double limit = 9223372036854775808.0;
    return missing >= limit ? std::numeric_limits<int64_t>::max() : int64_t(missing);
}

}  // namespace velmorant
