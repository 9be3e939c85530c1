#pragma once
// What the Program state banner shows, from the model's values: its look per air state, the
// detail that follows the clocks, the help text and the line a screen reader speaks. The banner
// widget draws the look; these rules make no widget.
#include <functional>
#include <optional>
#include <string>

#include <QColor>

#include "app/ProgramAirState.h"
#include "base/Json.h"
#include "base/WholeModelFor.h"

namespace velmorant {

class AppSettings;
class Clocks;
class DelayEditsModel;
class MediaModel;
class ProgramStatusQueries;
class ReplayActionsModel;
struct MediaState;
struct ProgramState;
struct RecordingState;
struct SwitchingState;

/// What the Program state banner reads and follows: the delay figures and the emergency note,
/// Program and its delay, the switcher and the recording (the live name), the media player,
/// the open archive, the edits (emergency, black, mute), the settings, the clocks, and the
/// media library (its document changes what the media name reads); and the model's air state.
struct ProgramStateBannerSources {
    const ProgramStatusQueries& status;
    ProgramState& program;
    SwitchingState& switching;
    RecordingState& recording;
    MediaState& media;
    ReplayActionsModel& replay;
    DelayEditsModel& delayEdits;
    MediaModel& mediaModel;
    AppSettings& settings;
    Clocks& clocks;
    /// What viewers get now (`programAirState` of the model).
    std::function<ProgramAirState()> airState;

    template <class Model>
    static ProgramStateBannerSources of(Model& model) {
        return {model,
                model,
                model,
                model,
                model,
                model.replayModel,
                model.delayEditsModel,
                model.mediaModel,
                model.settings(),
                model.clocks,
                [&model] { return programAirState(model); }};
    }
};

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
ProgramBannerLook derive(const ProgramStateBannerSources& sources, std::optional<Date> heldSince,
                         std::optional<Date> bypassSince);
/// The clock-driven detail of `air` (the delay, the build countdown, the replay offset).
std::string clockDetail(const ProgramStateBannerSources& sources, ProgramAirState air);
std::string helpText(const ProgramStateBannerSources& sources, ProgramAirState air);
/// The line a screen reader speaks, at `now`.
std::string spoken(const ProgramStateBannerSources& sources, ProgramAirState air, std::optional<Date> heldSince,
                   Date now);

/// The same over a model that is all of the sources' parts (the application's), read whole.
template <class Model>
    requires WholeModelFor<Model, ProgramStateBannerSources>
ProgramBannerLook derive(Model& model, std::optional<Date> heldSince, std::optional<Date> bypassSince) {
    return derive(ProgramStateBannerSources::of(model), heldSince, bypassSince);
}
template <class Model>
    requires WholeModelFor<Model, ProgramStateBannerSources>
std::string clockDetail(Model& model, ProgramAirState air) {
    return clockDetail(ProgramStateBannerSources::of(model), air);
}
template <class Model>
    requires WholeModelFor<Model, ProgramStateBannerSources>
std::string helpText(Model& model, ProgramAirState air) {
    return helpText(ProgramStateBannerSources::of(model), air);
}
template <class Model>
    requires WholeModelFor<Model, ProgramStateBannerSources>
std::string spoken(Model& model, ProgramAirState air, std::optional<Date> heldSince, Date now) {
    return spoken(ProgramStateBannerSources::of(model), air, heldSince, now);
}
/// The elapsed detail: whole seconds since `since` as a clock ("1:05"), empty without a start.
std::string elapsedText(std::optional<Date> since, Date now);
/// Seconds from `from` to `to`, fractions kept.
double secondsBetween(Date from, Date to);

}  // namespace ProgramStateBannerRules

}  // namespace velmorant
