#pragma once
// The arithmetic of edits on the delayed Program, apart from the engines: what of an operator's
// removal is left once the aired part is trimmed and the live edge reached, the delay a cut
// leaves, the span a kill takes, and where the pause catch-up shortens pauses. Frame numbers
// come from outside (the engine, the capture session, the operator); every sum saturates, so
// numbers near the limits of int64_t give a clamped answer, never an overflow.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/FrameRange.h"
#include "capture/FrameRate.h"

namespace velmorant {

class ProgramTimeline;
class WaveformStore;

struct DelayEditPlan {
    /// a + b and a − b, clamped to the int64_t range.
    static int64_t plus(int64_t a, int64_t b);
    static int64_t minus(int64_t a, int64_t b);

    /// An operator's removal of from…to (to not included) as it can still be made.
    struct Removal {
        int64_t from = 0;
        int64_t end = 0;
        /// Part of it had aired: it now starts after the Program frame.
        bool trimmedAired = false;
        /// Nothing of it is left to remove.
        bool nothingLeft = false;
    };
    /// `live` below 0 means no live frame yet.
    static Removal removal(int64_t from, int64_t to, std::optional<int64_t> program, int64_t live);
    /// Seconds of delay left after removing `removal`: from the Program frame (0 when absent)
    /// to the live frame (`to` when none), less the cut; under one frame counts as none.
    static double delayLeftSeconds(const Removal& removal, int64_t to, std::optional<int64_t> program, int64_t live,
                                   const FrameRate& rate);

    /// The first frame a restore of from… may put back: after the Program frame.
    static int64_t restoreStart(int64_t from, std::optional<int64_t> program);

    /// The last `seconds` before live that have not aired: none when nothing is left, when there
    /// is no live frame, or when `seconds` is not a finite number of at least zero.
    static std::optional<HalfOpenFrameRange> killSpan(double seconds, const FrameRate& rate,
                                                      std::optional<int64_t> program, int64_t live);
    /// The seconds truncated to a whole number (kept inside the int64_t range).
    static int64_t wholeSeconds(double seconds);
    /// "Kill 10 s": the seconds truncated to a whole number.
    static std::string killReason(double seconds);

    // ---- The pause catch-up.
    static constexpr double catchUpThreshold = 0.5;
    static constexpr double catchUpAiringGuard = 2;
    static constexpr double catchUpLiveGuard = 1;
    static constexpr double pauseSeconds = 0.7;
    static constexpr float pauseLevel = 0.02f;
    static constexpr double pausePad = 0.25;
    static constexpr double mostPerPause = 2;

    /// The frames searched for pauses: 2 s after the Program frame up to 1 s before live, both
    /// ends included; none when that is empty.
    static std::optional<FrameRange> catchUpWindow(int64_t program, int64_t live, const FrameRate& rate);
    /// The removals that shorten `pauses` (in order) by `excess` frames at most: each starts a
    /// quarter of a second into its pause, leaves a quarter at its end and takes at most 2 s;
    /// pauses whose first or last frame to cut `isRemoved` already are skipped.
    static std::vector<HalfOpenFrameRange> pauseRemovals(const std::vector<FrameRange>& pauses, int64_t excess,
                                                         const FrameRate& rate,
                                                         const std::function<bool(int64_t)>& isRemoved);
    /// One pass of the catch-up: nothing unless `excess` frames are over half a second; else
    /// the removals of the pauses `waveforms` finds in the window, skipping those `timeline`
    /// already removes. The search covers only the unaired window.
    static std::vector<HalfOpenFrameRange> catchUpRemovals(const WaveformStore& waveforms,
                                                           const ProgramTimeline& timeline, int64_t program,
                                                           int64_t live, int64_t excess, const FrameRate& rate);
};

}  // namespace velmorant
