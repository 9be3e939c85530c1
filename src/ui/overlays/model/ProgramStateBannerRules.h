#pragma once
// What the Program state banner shows, from the model's values: its look per air state, the
// detail that follows the clocks, the help text and the line a screen reader speaks. The banner
// widget draws the look; these rules make no widget.
#include <optional>
#include <string>

#include <QColor>

#include "app/ProgramAirState.h"
#include "base/Json.h"

namespace velmorant {

class AppSettings;
class AppState;
struct ProgramState;
struct RecordingState;
struct SwitchingState;

/// What the badge shows, from the model's values; the detail is described, not built.
struct ProgramBannerLook {
    ProgramAirState air = ProgramAirState::live;
    std::string symbol;
    std::string title;
    /// None: the neutral fill.
    std::optional<QColor> fill;
    /// White, black, or none for the primary text colour.
    std::optional<QColor> ink;
    bool innerBorder = false;
    bool muted = false;
    std::string help;

    enum class Detail { none, text, clock, elapsed };
    Detail detail = Detail::none;
    /// The fixed detail text (`text`); elided in the middle when it is a name.
    std::string detailText;
    bool elideMiddle = false;
    /// The date an elapsed detail counts from.
    std::optional<Date> since;
    bool operator==(const ProgramBannerLook&) const = default;
};

namespace ProgramStateBannerRules {

/// The delay has recorded enough and waits for Go To Program.
bool ready(const ProgramState& program, const AppSettings& settings);
/// "2 Cam B" for the live switcher input, else the device's name, else none.
std::optional<std::string> liveName(const SwitchingState& switching, const RecordingState& recording);
ProgramBannerLook derive(const AppState& state, std::optional<Date> heldSince, std::optional<Date> bypassSince);
/// The clock-driven detail of `air` (the delay, the build countdown, the replay offset).
std::string clockDetail(const AppState& state, ProgramAirState air);
std::string helpText(const AppState& state, ProgramAirState air);
/// The line a screen reader speaks, at `now`.
std::string spoken(const AppState& state, ProgramAirState air, std::optional<Date> heldSince, Date now);
/// The elapsed detail: whole seconds since `since` as a clock ("1:05"), empty without a start.
std::string elapsedText(std::optional<Date> since, Date now);
/// Seconds from `from` to `to`, fractions kept.
double secondsBetween(Date from, Date to);

}  // namespace ProgramStateBannerRules

}  // namespace velmorant
