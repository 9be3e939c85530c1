/*
 * Turns a record of the delay's state into yes-or-no answers and operator sentences, and reads
 * typed delays. The caller fills Inputs, including two callbacks that bring in the model's answers
 * on speed changes and freezes, and nothing here changes the model. wholeDelaySeconds gives the
 * previews the same rounding and limits as the stored setting. parseSeconds does not round or cap
 * its result, so a typed value still has to pass through wholeDelaySeconds.
 */
#include "app/DelaySwitchRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <vector>

#include "delay/SafetyBuffer.h"
#include "format/UIFormat.h"

namespace velmorant::DelaySwitchRules {

namespace {

std::string delayText(double seconds) { return UIFormat::delay(seconds); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpaceOrBreak(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Returns a view into the caller's text, so that text must outlive the result.
template <typename Pred>
std::string_view trimmed(std::string_view text, Pred drop) {
    while (!text.empty() && drop(text.front())) text.remove_prefix(1);
    while (!text.empty() && drop(text.back())) text.remove_suffix(1);
    return text;
}

// The C locale, whatever the process's: a German locale would read "1,5".
locale_t cLocale() {
    // Created once on first use, which C++ makes thread-safe, and kept for the life of the
    // process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// The whole piece as one number: no leading white space, nothing left over.
std::optional<double> number(std::string_view piece) {
    // strtod skips leading white space by itself, so it has to be refused beforehand.
    if (piece.empty() || isSpaceOrBreak(piece.front())) return std::nullopt;
    const std::string copy(piece);  // strtod needs the terminating NUL
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, cLocale());
    // Parsing must end exactly at the end of the piece, so "12x" fails. Words such as "inf" and
    // "nan" do pass, which is why parseSeconds checks for finite values.
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

}  // namespace

double wholeDelaySeconds(double x) {
    constexpr double longestDelaySeconds = 7200;
    const double rounded = std::round(x);
    // The negated test also catches NaN, for which every comparison is false. 0.4 gives 1, 2.5
    // gives 3 and 9000 gives 7200.
    if (!(rounded >= 1)) return 1;  // NaN too
    return std::min(rounded, longestDelaySeconds);
}

bool lockedByStream(const Inputs& in) {
    return in.enabled && in.mainStreamLive && in.programSource == ProgramSource::editedDelay;
}

// A locked switch cannot be turned off, so it has no question to ask. A hold asks even when
// Program is off air, because switching off ends it.
bool offNeedsConfirmation(const Inputs& in) {
    if (!in.enabled || lockedByStream(in)) return false;
    return (in.onAir && in.programSource == ProgramSource::editedDelay) || in.heldByOperator;
}

bool onRewindsViewers(const Inputs& in) {
    return !in.enabled && in.onAir && in.programSource == ProgramSource::live && in.captureActive;
}

std::string offMessage(const Inputs& in) {
    std::string text = in.onAir ? "Viewers see the live input at once, with no delay and none of your edits."
                                : "Program switches to the live input, with no delay and none of your edits.";
    // Emergency is tested first, so when both flags are set the text names the Emergency Cut and
    // not a plain hold.
    if (in.emergencyActive)
        text += " The Emergency Cut ends, and Hold and Emergency stop working.";
    else if (in.heldByOperator)
        text += " The hold ends, and Hold and Emergency stop working.";
    else
        text += " Hold and Emergency stop working.";
    return text;
}

// Refusing fields below 1 avoids a division by zero and negative lengths; a duration of 1 at
// timescale 25 gives 0.04 s.
std::optional<double> frameSeconds(const FrameRate& rate) {
    if (rate.duration < 1 || rate.timescale < 1) return std::nullopt;
    return double(rate.duration) / double(rate.timescale);
}

std::string onMessage(const Inputs& in) {
    const double d = in.configuredSeconds;
    double recorded = 0;
    // A missing frame number, a reversed span or an unusable rate all count as nothing recorded.
    // 900 frames at 1/30 s make 30 s, so a 45 s delay freezes for 15 s more.
    if (in.liveFrame && in.oldestFrame)
        recorded = double(std::max<int64_t>(*in.liveFrame - *in.oldestFrame, 0)) * frameSeconds(in.frameRate).value_or(0);
    if (d > recorded)
        return "Viewers jump back to the first recorded frame and see it frozen until " + delayText(std::ceil(d - recorded)) +
               " more has recorded, then see the recording again from there.";
    return "Viewers jump back " + delayText(d) + " and see that footage again.";
}

// The first matching case wins, so the order is part of the rule: switched off, not started, held,
// building, then a running delay. Each later case relies on the earlier ones being ruled out.
std::string changePreview(const Inputs& in, double to) {
    const double x = wholeDelaySeconds(to);
    const std::string D = delayText(x);
    const std::string W = in.emergencyActive ? "clear the emergency" : "resume";
    if (!in.enabled) return "Turn on Program Delay to run Program " + D + " behind the input.";
    if (in.delayState == ProgramDelayState::off()) return "Program starts " + D + " behind the input when recording starts.";
    if (in.heldByOperator) {
        if (in.runningDelaySeconds && x - *in.runningDelaySeconds >= 1)
            return "Applies when you " + W + ": Program then stays frozen until " + D + " has recorded.";
        return "Applies when you " + W + ".";
    }
    if (in.build) {
        // Recorded time is rounded down and remaining time up, so neither is flattered: 20.5 s
        // built towards 30 gives "about 10 s".
        const double built = in.build->built;
        if (built >= x) return "Program starts now, with the " + delayText(std::floor(built)) + " recorded so far.";
        const std::string start = "Program starts when " + D + " has recorded, in about " + delayText(std::ceil(x - built));
        return start + (in.onAir ? "; viewers see the first frame until then." : ".");
    }
    // A lowered delay comes down no further than Minimum Delay and its margin.
    const double aim = SafetyBuffer::steadySeconds(x, in.minimumSafetySeconds);
    const std::string A = delayText(aim);
    const std::string governs = aim > x ? ", as Minimum Delay is " + delayText(in.minimumSafetySeconds) : "";
    // An unset callback counts as no speed change, and the preview falls through to the freeze and
    // pause cases.
    if (const auto bySpeed = in.changeBySpeed ? in.changeBySpeed(x) : std::nullopt) {
        const long long percent = std::llround(bySpeed->faster ? 100 + in.speedPercent : 100 - in.speedPercent);
        return "Program plays at " + std::to_string(percent) + " % for about " + delayText(std::ceil(bySpeed->seconds)) +
               " until it is " + A + " behind" + governs +
               ". Nothing freezes or is skipped, and the sound keeps its pitch.";
    }
    if (!in.delayAfterCutsSeconds) return "Program runs " + D + " behind the input.";
    const double cuts = *in.delayAfterCutsSeconds;
    // The same half second that delayChangeBySpeed treats as no change, measured against the aim
    // and not the request.
    if (std::abs(aim - cuts) < 0.5) return "Program is already " + A + " behind" + governs + ".";
    if (x > cuts) {
        // A raise from 45.2 s to 60 s freezes for ceil(14.8) = 15 s. The callback only decides
        // whether the sentence mentions viewers and the question.
        const std::string freeze = delayText(std::ceil(x - cuts));
        if (in.raiseFreezeSeconds && in.raiseFreezeSeconds(x))
            return "Viewers see Program frozen for about " + freeze + " while the extra time records. It asks first.";
        return "Program freezes for about " + freeze + " while the extra time records.";
    }
    if (in.catchUpAtPauses)
        return "The delay comes down at pauses in the sound, up to 2 s at a time, until it is " + A + governs +
               ". Remove or Kill footage ahead of Program to get there sooner.";
    return "Viewers stay " + delayText(cuts) +
           " behind: with Catch up at pauses off, a running delay only comes down when you Remove or Kill footage "
           "ahead of Program.";
}

std::optional<double> parseSeconds(std::string_view typed) {
    std::string lowered(trimmed(typed, isSpaceOrBreak));
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    std::string_view text = lowered;
    // Only one trailing "s" is removed: "45 s" becomes "45", and "s" alone becomes empty and is
    // refused.
    if (!text.empty() && text.back() == 's') text = trimmed(text.substr(0, text.size() - 1), isBlank);
    if (text.empty()) return std::nullopt;

    double total = 0;
    if (text.find(':') != std::string_view::npos) {
        std::vector<std::string_view> pieces;
        for (size_t start = 0;;) {
            const size_t colon = text.find(':', start);
            // Empty pieces are kept, so "2:" and ":30" fail in number() instead of being read as
            // shorter times.
            pieces.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
            if (colon == std::string_view::npos) break;
            start = colon + 1;
        }
        if (pieces.size() < 2 || pieces.size() > 3) return std::nullopt;
        for (const auto piece : pieces) {
            const auto value = number(trimmed(piece, isBlank));
            if (!value || *value < 0 || !std::isfinite(*value)) return std::nullopt;
            // Each piece shifts the total by a factor of 60: "1:02:30" goes 1, 62, 3750. Pieces
            // are not limited to 59, so "1:90" reads as 150.
            total = total * 60 + *value;
        }
    } else {
        const auto value = number(text);
        if (!value) return std::nullopt;
        total = *value;
    }
    // The negated test refuses NaN as well as zero and negative values; the second one stops
    // infinity and overflowed sums.
    if (!(total > 0) || !std::isfinite(total)) return std::nullopt;
    return total;
}

bool isProgramMode(bool programDelayEnabled, bool sidebarShowsReplay, bool forcesProgram) {
    return programDelayEnabled && (forcesProgram || !sidebarShowsReplay);
}

}  // namespace velmorant::DelaySwitchRules
