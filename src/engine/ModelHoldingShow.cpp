#include "engine/ModelHoldingShow.h"

#include <algorithm>
#include <map>
#include <set>

#include "app/AlertsModel.h"
#include "app/DelayEditsModel.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/StreamsModel.h"
#include "control/DeckCue.h"
#include "media/MediaLibrary.h"
#include "settings/AppSettings.h"

namespace velmorant {

ModelHoldingShow::ModelHoldingShow(const EngineModelLink& model, MediaLibrary& library, Play play)
    : model_(model), library_(library), play_(std::move(play)) {}

bool ModelHoldingShow::holdingEnabled() const {
    const AppSettings& settings = model_.settings;
    if (!settings.programDelayEnabled() || !settings.holdWhileBuilding()) return false;
    if (!model_.recordingState.engine().captureState.isActive()) return false;
    return !model_.streamsModel.pendingProgramSource() && !model_.delayEditsModel.isEmergencyActive();
}

bool ModelHoldingShow::cuesDelay() const { return model_.settings.showAfterHolding(); }

bool ModelHoldingShow::holdingOnAir() const { return model_.calls.holdingIsOnAir(); }

bool ModelHoldingShow::programOnDelay() const {
    return model_.programState.program().source == ProgramSource::editedDelay;
}

bool ModelHoldingShow::settlingBuild() const { return DeckCue::shared().settlingBuild(); }

std::optional<HoldingShow::Playlist> ModelHoldingShow::holdingPlaylist() {
    playlist_ = library_.playlist(PlaylistKind::holding);
    if (!playlist_) return std::nullopt;
    std::set<Uuid> checked;
    for (const auto& item : playlist_->items)
        if (checked.insert(item.assetID).second) library_.checkAvailable(item.assetID);
    const std::map<Uuid, MediaAsset> assets = library_.assetsByID();
    Playlist seen;
    seen.firstPlayable = playlist_->firstPlayableIndex(0, assets);
    seen.slideName = "The holding slide";
    seen.empty = playlist_->items.empty();
    if (!playlist_->items.empty())
        if (auto asset = assets.find(playlist_->items.front().assetID); asset != assets.end())
            seen.slideName = asset->second.name;
    return seen;
}

void ModelHoldingShow::postOnce(const std::string& title, const std::string& detail) {
    const auto& listed = model_.alertsModel.alerts();
    if (std::none_of(listed.begin(), listed.end(), [&](const OperatorAlert& alert) { return alert.title == title; }))
        model_.alertsModel.post(OperatorAlert::Severity::info, title, detail);
}

void ModelHoldingShow::slideMissing(const std::string& name) {
    postOnce("Holding slide unavailable: " + name + " is missing.",
             "Its file was moved, renamed or is on a drive that isn't connected. Use Locate\u2026 in Media to find it.");
}

void ModelHoldingShow::noSlideChosen() {
    postOnce("No holding slide chosen: viewers see the first frame while the delay builds.",
             "Choose a slide or video under While building in the delay popover, or in Settings \u203A Program Delay.");
}

bool ModelHoldingShow::playOnProgram(int startAt) { return playlist_ && play_(*playlist_, startAt); }

void ModelHoldingShow::cueDelay() { DeckCue::shared().delayCued.set(true); }

}  // namespace velmorant
