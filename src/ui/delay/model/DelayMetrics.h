#pragma once
// The delay's figures as the metrics line and the distance bar read them: one plain record,
// copied from the model, and the two views' pure functions over it.
#include <optional>
#include <string>
#include <vector>

#include "delay/DelayFigures.h"
#include "delay/ProgramDelayState.h"
#include "app/InterfaceRecords.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

class AppSettings;
class Clocks;
class DelayEditsModel;
struct ProgramState;

struct DelayMetrics {
    double programDelaySeconds = 30;
    double minimumSafetySeconds = 15;
    /// Present while the delay builds.
    std::optional<DelayBuild> build;
    bool building = false;
    bool awaitingGo = false;
    bool readyForGo = false;
    std::optional<ReturnToLiveState> returnToLive;
    double viewerDelaySeconds = 0;
    double playRate = 1;
    /// The delay's state is on air.
    bool delayOnAir = false;
    std::optional<double> delayAfterCutsSeconds;
    double bufferHeldSeconds = 0;
    SafetyLevel safety = SafetyLevel::off;

    bool operator==(const DelayMetrics&) const = default;

    /// The record now: the delay's status and settings, the return to live, the buffer held and
    /// `figures`, the delay figures of this moment.
    static DelayMetrics of(const ProgramState& program, const AppSettings& settings, const DelayEditsModel& edits,
                           const Clocks& clocks, const DelayFigures& figures);

    /// The texts of the metrics line, most important first.
    std::vector<std::string> parts() const;

    /// What the distance bar draws: fractions of its width, and the fill's colour role (none:
    /// the secondary colour).
    struct Bar {
        double filled = 0;
        double minimum = 0;
        double target = 0;
        std::optional<Theme::Role> role;
        bool operator==(const Bar&) const = default;
    };
    Bar bar() const;
};

/// The candidate lines of `parts`, longest first: all parts, all but the last, the first two,
/// the first; each joined by " · ". None for no parts.
std::vector<std::string> metricsCandidates(const std::vector<std::string>& parts);

}  // namespace velmorant
