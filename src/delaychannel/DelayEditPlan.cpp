/*
 * Works out edits on the delayed Program as frame arithmetic that keeps no state and changes
 * nothing itself; the caller gets ranges, counts and text back. catchUpRemovals runs the whole
 * catch-up path: it tests the excess, takes a search range from catchUpWindow, asks the waveform
 * store for silences there and has pauseRemovals turn them into cuts. FrameRange includes its
 * upper bound and HalfOpenFrameRange does not, so a 1 is added wherever an inclusive frame becomes
 * an end.
 */
#include "delaychannel/DelayEditPlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "delay/ProgramTimeline.h"
#include "media/WaveformStore.h"

namespace velmorant {

namespace {

constexpr int64_t most = std::numeric_limits<int64_t>::max();
constexpr int64_t least = std::numeric_limits<int64_t>::min();

}  // namespace

int64_t DelayEditPlan::plus(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both numbers have the same sign, so the sign of b alone tells
    // which limit was passed.
    return b > 0 ? most : least;
}

int64_t DelayEditPlan::minus(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    // The limits are swapped against plus: taking away a negative number can only overflow upward.
    return b < 0 ? most : least;
}

DelayEditPlan::Removal DelayEditPlan::removal(int64_t from, int64_t to, std::optional<int64_t> program, int64_t live) {
    Removal plan;
    plan.from = from;
    // The Program frame itself counts as aired. A removal from 100 with Program at 120 starts at
    // 121; with Program at 99 it stays at 100.
    if (program && *program >= from) {
        plan.trimmedAired = true;
        plan.from = plus(*program, 1);
    }
    // The live frame may still be cut, so the end is one past it: live 500 and to 800 give 501.
    plan.end = live < 0 ? to : std::min(plus(live, 1), to);
    plan.nothingLeft = plan.from >= plan.end;
    return plan;
}

double DelayEditPlan::delayLeftSeconds(const Removal& removal, int64_t to, std::optional<int64_t> program,
                                       int64_t live, const FrameRate& rate) {
    const int64_t cut = minus(removal.end, removal.from);
    // With live at 1000, Program at 400 and a cut of 100 frames, 500 frames are left, which is 10
    // s at 50 fps.
    const int64_t left = minus(minus(live >= 0 ? live : to, program.value_or(0)), cut);
    if (left < 1) return 0;
    return double(left) / std::max(rate.fps(), 1.0);
}

int64_t DelayEditPlan::restoreStart(int64_t from, std::optional<int64_t> program) {
    if (program && *program >= from) return plus(*program, 1);
    return from;
}

std::optional<HalfOpenFrameRange> DelayEditPlan::killSpan(double seconds, const FrameRate& rate,
                                                          std::optional<int64_t> program, int64_t live) {
    if (!std::isfinite(seconds) || seconds < 0 || live < 0) return std::nullopt;
    const int64_t count = rate.frames(seconds);
    // Live 1000 and a count of 250 give 751 up to 1001, exactly 250 frames. Program at 800 moves
    // the start to 801.
    const int64_t start = std::max(plus(minus(live, count), 1), plus(program.value_or(0), 1));
    const int64_t end = plus(live, 1);
    if (start >= end) return std::nullopt;
    return HalfOpenFrameRange{start, end};
}

int64_t DelayEditPlan::wholeSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    // Converting a double outside the int64_t range is undefined, hence the clamp before the cast.
    // It would let NaN through, which is why that is answered first.
    return int64_t(std::trunc(std::clamp(seconds, -9.0e18, 9.0e18)));
}

std::string DelayEditPlan::killReason(double seconds) { return "Kill " + std::to_string(wholeSeconds(seconds)) + " s"; }

std::optional<FrameRange> DelayEditPlan::catchUpWindow(int64_t program, int64_t live, const FrameRate& rate) {
    const int64_t start = plus(program, rate.frames(catchUpAiringGuard));
    const int64_t end = minus(live, rate.frames(catchUpLiveGuard));
    if (start >= end) return std::nullopt;
    return FrameRange{start, end};
}

std::vector<HalfOpenFrameRange> DelayEditPlan::pauseRemovals(const std::vector<FrameRange>& pauses, int64_t excess,
                                                             const FrameRate& rate,
                                                             const std::function<bool(int64_t)>& isRemoved) {
    std::vector<HalfOpenFrameRange> removals;
    const int64_t pad = rate.frames(pausePad);
    const int64_t perPause = int64_t(std::round(mostPerPause * rate.fps()));
    int64_t remaining = excess;
    for (const FrameRange& pause : pauses) {
        if (remaining <= 0) break;
        // At 60 fps the pad is 15 frames: a pause of 1000 to 1099 can be cut from 1015 up to 1085,
        // and an excess of 40 takes 1015 up to 1055.
        const int64_t first = plus(pause.lowerBound, pad);
        const int64_t end = minus(plus(pause.upperBound, 1), pad);
        if (first >= end) continue;
        if (isRemoved && (isRemoved(first) || isRemoved(end - 1))) continue;
        const int64_t take = std::min({remaining, minus(end, first), perPause});
        if (take > 0) removals.push_back({first, first + take});
        remaining -= take;
    }
    return removals;
}

std::vector<HalfOpenFrameRange> DelayEditPlan::catchUpRemovals(const WaveformStore& waveforms,
                                                               const ProgramTimeline& timeline, int64_t program,
                                                               int64_t live, int64_t excess, const FrameRate& rate) {
    // The threshold only decides whether to act. At 60 fps an excess of 30 frames does nothing,
    // while 31 asks for all 31 to be removed.
    if (excess <= rate.frames(catchUpThreshold)) return {};
    const std::optional<FrameRange> window = catchUpWindow(program, live, rate);
    if (!window) return {};
    const std::vector<FrameRange> pauses = waveforms.silences(*window, pauseLevel, rate.frames(pauseSeconds));
    if (pauses.empty()) return {};
    return pauseRemovals(pauses, excess, rate, [&](int64_t frame) { return timeline.isRemoved(frame); });
}

}  // namespace velmorant
