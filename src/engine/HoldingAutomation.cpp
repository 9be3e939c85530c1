#include "engine/HoldingAutomation.h"

#include <algorithm>
#include <set>

#include "app/AppState.h"
#include "control/DeckCue.h"
#include "media/MediaLibrary.h"
#include "settings/AppSettings.h"

namespace velmorant {

HoldingAutomation::HoldingAutomation(AppState& state, MediaLibrary& library, Play play)
    : state_(state), library_(library), play_(std::move(play)) {}

void HoldingAutomation::reset() {
    last_ = ProgramDelayState::off();
    operatorHoldEndedAt_.reset();
}

void HoldingAutomation::delayStateChanged(const ProgramDelayState& next, Date now) {
    const ProgramDelayState old = last_;
    last_ = next;
    // An operator hold or emergency ends when the delay leaves it.
    const bool operatorHold = old == ProgramDelayState::hold(HoldReason::operatorPause) ||
                              old == ProgramDelayState::hold(HoldReason::emergency);
    if (operatorHold && next != old) operatorHoldEndedAt_ = now;
    const bool recent = operatorHoldEndedAt_ &&
                        now < *operatorHoldEndedAt_ + std::chrono::duration_cast<Date::duration>(
                                                          std::chrono::duration<double>(operatorHoldGraceSeconds));
    if (next != ProgramDelayState::hold(HoldReason::waitingForFrames)) return;
    if (old == ProgramDelayState::off()) {
        holdIfWanted(true);
    } else if (old == ProgramDelayState::hold(HoldReason::safety) || old == ProgramDelayState::onAir()) {
        if (!recent && !DeckCue::shared().settlingBuild()) holdIfWanted(false);
    }
}

void HoldingAutomation::holdIfWanted(bool captureStart) {
    const AppSettings& settings = state_.settings();
    if (!settings.programDelayEnabled() || !settings.holdWhileBuilding()) return;
    if (!state_.engine().captureState.isActive()) return;
    if (state_.streamsModel.pendingProgramSource() || state_.delayEditsModel.isEmergencyActive()) return;
    const bool cues = settings.showAfterHolding();
    const char* cued = cues ? "; Delay cued for when it is ready" : "";

    if (captureStart && state_.holdingOnAir()) {
        if (cues) DeckCue::shared().delayCued.set(true);
        AppLog::shared().notice(LogCategory::ui, [&] {
            return std::string("Holding: already on Program as the delay builds") + cued;
        });
        return;
    }
    if (state_.program().source != ProgramSource::editedDelay) return;
    const std::optional<MediaPlaylist> playlist = library_.playlist(PlaylistKind::holding);
    if (!playlist) return;

    std::set<Uuid> checked;
    for (const auto& item : playlist->items)
        if (checked.insert(item.assetID).second) library_.checkAvailable(item.assetID);
    const std::map<Uuid, MediaAsset> assets = library_.assetsByID();
    const std::optional<int> first = playlist->firstPlayableIndex(0, assets);
    if (!first) {
        std::string name = "The holding slide";
        if (!playlist->items.empty())
            if (auto asset = assets.find(playlist->items.front().assetID); asset != assets.end()) name = asset->second.name;
        const std::string title = "Holding slide unavailable: " + name + " is missing.";
        const auto& listed = state_.alertsModel.alerts();
        if (std::none_of(listed.begin(), listed.end(), [&](const OperatorAlert& alert) { return alert.title == title; }))
            state_.alertsModel.post(OperatorAlert::Severity::info, title,
                                    "Its file was moved, renamed or is on a drive that isn't connected. Use Locate\u2026 "
                                    "in Media to find it.");
        AppLog::shared().warning(LogCategory::ui, [] {
            return std::string("Holding: nothing playable in Holding; Delay stays on Program");
        });
        return;
    }
    if (!play_(*playlist, *first)) return;
    if (cues) DeckCue::shared().delayCued.set(true);
    AppLog::shared().notice(LogCategory::ui, [&] { return std::string("Holding: delay building, Holding on Program") + cued; });
}

}  // namespace velmorant
