/*
 * Copies the delay's values into one record, then derives the metrics line and the distance bar
 * from that copy alone. The line covers three situations in a fixed order: a build, a return to
 * live, then normal running. The bar only separates a build from the rest. Parts come out most
 * important first because metricsCandidates shortens the line from its end.
 */
#include "ui/delay/model/DelayMetrics.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "app/Clocks.h"
#include "app/DelayEditsModel.h"
#include "app/ProgramState.h"
#include "delay/SafetyBuffer.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/ReturnToLiveTexts.h"

namespace velmorant {

namespace {

constexpr const char* separator = " \u00B7 ";

std::string joined(const std::vector<std::string>& parts, size_t count) {
    std::string text;
    for (size_t i = 0; i < count && i < parts.size(); ++i) {
        if (i) text += separator;
        text += parts[i];
    }
    return text;
}

}  // namespace

DelayMetrics DelayMetrics::of(const ProgramState& program, const AppSettings& s, const DelayEditsModel& edits,
                              const Clocks& clocks, const DelayFigures& figures) {
    const ProgramDelayStatus& status = program.programDelay();
    DelayMetrics m;
    m.programDelaySeconds = s.programDelaySeconds();
    m.minimumSafetySeconds = s.minimumSafetySeconds();
    m.build = figures.delayBuild();
    m.building = program.isDelayBuilding(s);
    m.awaitingGo = status.awaitingGo;
    m.readyForGo = status.readyForGo;
    m.returnToLive = edits.returnToLiveProgress();
    m.viewerDelaySeconds = figures.viewerDelaySeconds();
    m.playRate = status.playRate;
    m.delayOnAir = status.state == ProgramDelayState::onAir();
    m.delayAfterCutsSeconds = figures.delayAfterCutsSeconds();
    m.bufferHeldSeconds = clocks.snapshot().bufferHeldSeconds;
    m.safety = status.safety;
    return m;
}

std::vector<std::string> DelayMetrics::parts() const {
    const std::string minimum = "Minimum " + UIFormat::delay(minimumSafetySeconds);
    // A set delay at or under the minimum is built and runs at the minimum and its margin: the
    // line says which of the two governs, and the speed aims there.
    const bool minimumGoverns = SafetyBuffer::minimumGoverns(programDelaySeconds, minimumSafetySeconds);
    const double aim = SafetyBuffer::steadySeconds(programDelaySeconds, minimumSafetySeconds);
    const std::string target = "Target " + UIFormat::delay(programDelaySeconds);
    const std::string governed = target + ", kept at " + UIFormat::delay(aim) + " by " + minimum;
    if (build) {
        const std::string& why = minimumGoverns ? governed : minimum;
        // All three flags are needed for the ready text; a build that is not ready for Go falls
        // through to the countdown.
        if (building && awaitingGo && readyForGo)
            return {"Ready \u00B7 " + UIFormat::delay(build->target) + " recorded", "Go To Program (Ctrl+Return) when you are",
                    why};
        // Built is rounded down and the time left is rounded up, so the two agree for a whole
        // target: 12.4 built of 30 shows 12 of 30 with 18 left.
        const double left = std::max(0.0, std::ceil(build->target - build->built));
        return {"Building " + UIFormat::delay(std::floor(build->built)) + " of " + UIFormat::delay(build->target),
                std::string(building && awaitingGo ? "ready" : "starts") + " in " + UIFormat::delay(left), why};
    }
    if (returnToLive) {
        if (std::holds_alternative<ReturnToLiveState::AfterMedia>(returnToLive->method))
            return {"Live after the break", "when the Media on Program ends or you press Back", minimum};
        // While the return is finishing the line is empty, and metricsCandidates then yields no
        // candidates.
        if (returnToLive->finishing) return {};
        const double p = std::get<ReturnToLiveState::CatchUp>(returnToLive->method).speedPercent;
        const double left = ReturnToLiveTexts::catchUpSeconds(viewerDelaySeconds, p);
        // The speed is a percentage on top of normal, so 5 reads as 105 %. A value that is not
        // finite shows 100, since converting it to an integer would be undefined.
        const double whole = std::trunc(p + 100);
        return {"Returning to Live at " + std::to_string(std::isfinite(whole) ? (long long)whole : 100) + " %",
                "about " + UIFormat::duration(std::ceil(left)) + " left", "Stay Delayed stops it"};
    }
    std::vector<std::string> list;
    // playRate is a factor, so 1.05 reads as 105 %. This text replaces the target, which is why
    // the governed text is added separately when the minimum decides.
    if (playRate != 1 && delayOnAir && std::isfinite(playRate)) {
        list.push_back("Playing at " + std::to_string(std::llround(playRate * 100)) + " % to reach " +
                       UIFormat::delay(aim));
        if (minimumGoverns) list.push_back(governed);
    } else {
        list.push_back(minimumGoverns ? governed : target);
    }
    // The editable part is what lies above the minimum: 40 s after cuts with a 15 s minimum leaves
    // 25 s, and less than the minimum shows 0.
    if (delayAfterCutsSeconds)
        list.push_back("Editable " + UIFormat::duration(std::max(0.0, *delayAfterCutsSeconds - minimumSafetySeconds)));
    if (!minimumGoverns) list.push_back(minimum);
    // The cap keeps the conversion to int64_t within range for a huge figure.
    if (bufferHeldSeconds > 0) list.push_back("Buffer " + UIFormat::clock(int64_t(std::min(bufferHeldSeconds, 1e12))));
    return list;
}

DelayMetrics::Bar DelayMetrics::bar() const {
    Bar b;
    double delay = 0;
    if (build) {
        delay = build->built;
    } else {
        delay = delayAfterCutsSeconds.value_or(0);
        switch (safety) {
            case SafetyLevel::safe: b.role = Theme::Role::program; break;
            case SafetyLevel::warning: b.role = Theme::Role::caution; break;
            case SafetyLevel::critical: b.role = Theme::Role::onAir; break;
            case SafetyLevel::off: break;
        }
    }
    // The largest of the three figures fills about 87 % of the bar, leaving room to its right.
    // With delay and target 30 and minimum 15 the scale is 34.5, so the minimum mark sits near
    // 0.43. The floor of 1 avoids dividing by zero when all are 0.
    const double scale = std::max(1.0, std::max({delay, programDelaySeconds, minimumSafetySeconds}) * 1.15);
    b.filled = delay / scale;
    b.minimum = minimumSafetySeconds / scale;
    b.target = programDelaySeconds / scale;
    return b;
}

// Short lists repeat candidates instead of failing: joined stops at the last part, so a single
// part gives the same text four times.
std::vector<std::string> metricsCandidates(const std::vector<std::string>& parts) {
    if (parts.empty()) return {};
    const size_t n = parts.size();
    return {joined(parts, n), joined(parts, n > 1 ? n - 1 : 1), joined(parts, 2), joined(parts, 1)};
}

}  // namespace velmorant
