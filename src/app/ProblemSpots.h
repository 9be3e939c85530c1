#pragma once
// Problem spots of the recording kept in the buffer: Problem markers, stretches without signal,
// runs of skipped frames and sound at full level; the search over a range of frames, the step
// to the next or previous spot, and the time until a frame airs on the delayed Program.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/FrameRange.h"
#include "capture/FrameRate.h"
#include "replay/ReplayMarker.h"

namespace velmorant {

class ProgramTimeline;
class SignalGapStore;
class WaveformStore;

struct ProblemSpot {
    struct NoSignal {
        int64_t frames = 0;
        bool operator==(const NoSignal&) const = default;
    };
    struct Skipped {
        int64_t frames = 0;
        bool operator==(const Skipped&) const = default;
    };
    struct Marker {
        bool operator==(const Marker&) const = default;
    };
    struct Loud {
        bool operator==(const Loud&) const = default;
    };
    using Kind = std::variant<NoSignal, Skipped, Marker, Loud>;

    /// The recorded frame where the spot begins.
    int64_t frame = 0;
    Kind kind = Marker{};

    /// "No signal for 2.0 s", "1 skipped frame", "Problem marker", "Sound at full level".
    std::string title(const FrameRate& rate) const;
    bool operator==(const ProblemSpot&) const = default;
};

namespace ProblemSpots {

/// About −1 dBFS: the louder channel's peak at which sound counts as at full level.
inline constexpr float loudThreshold = 0.891f;
/// Frames that must pass after a loud frame before another starts a new spot: the rate rounded
/// half away from zero, at least 1 (1 for a rate with a field that is not positive).
int64_t loudSeparation(const FrameRate& rate);

/// Where the search looks; absent stores find nothing.
struct Sources {
    const std::vector<ReplayMarker>* markers = nullptr;
    const SignalGapStore* gaps = nullptr;
    const WaveformStore* waveforms = nullptr;
    FrameRate rate;
};
/// Every spot in the closed range `in`, sorted by frame; on one frame the order is marker, no
/// signal, skipped, loud. A stretch or run that overlaps the range is given whole. Empty for a
/// reversed range.
std::vector<ProblemSpot> find(const Sources& sources, FrameRange in);

/// The spot a jump goes to from a playhead at `head`, with the playhead put `lead` frames before
/// a spot: forward the first spot after head + lead, backward the last one before it.
std::optional<ProblemSpot> jumpTarget(const std::vector<ProblemSpot>& spots, int64_t head, int64_t lead,
                                      int direction);

/// The frame a Problem marker marks: one second before live for the operator's reaction, never
/// before the oldest frame (live when unknown).
int64_t markFrame(int64_t live, std::optional<int64_t> oldest, const FrameRate& rate);

/// Seconds until `frame` reaches viewers through the delay: none while the delay is off, with no
/// Program frame, or once Program has reached it. Frames removed on the way do not count.
std::optional<double> airsInSeconds(bool delayEnabled, std::optional<int64_t> program, int64_t frame,
                                    const ProgramTimeline* timeline, const FrameRate& rate);

}  // namespace ProblemSpots
}  // namespace velmorant
