// The extra destinations: Program streamed to further presets beside the main stream, each
// run by the streams service, and the rows the model shows of them.
#include <algorithm>

#include "app/AppState.h"
#include "engine/CoordinatorConfiguration.h"
#include "engine/EngineCoordinator.h"
#include "settings/AppSettings.h"
#include "streamservice/StreamsService.h"

namespace velmorant {

std::map<Uuid, StreamingService*> EngineCoordinator::extraStreamServices() const {
    return streams_.service->extraServices();
}

void EngineCoordinator::startExtraStream(const Uuid& id) {
    if (shutDown_) return;
    streams_.service->startExtraStream(id);
}

void EngineCoordinator::stopExtraStream(const Uuid& id) { streams_.service->stopExtraStream(id); }

void EngineCoordinator::publishExtraStreams() {
    // The destinations' states as their services answer now.
    streams_.service->refreshStatus();
    const std::shared_ptr<const StreamsSnapshot> streams = streams_.service->snapshot();
    const std::optional<StreamPreset> main = state_.selectedPreset();
    const std::vector<Uuid> included = state_.settings().alsoStreamToPresetIDs();
    const std::vector<StreamPreset>& presets = state_.streamPresets();
    std::vector<ExtraStreamStatus> rows;
    rows.reserve(presets.size());
    for (const StreamPreset& preset : presets) {
        const auto held = streams->extras.find(preset.id);
        const bool running = held != streams->extras.end();
        if (main && preset.id == main->id && !running) continue;
        ExtraStreamStatus row;
        row.id = preset.id;
        row.name = preset.name;
        row.destination = preset.destination;
        if (running) {
            row.state = held->second.state;
            row.health = held->second.health;
        }
        row.isIncluded = std::find(included.begin(), included.end(), preset.id) != included.end();
        row.isConfigured =
            CoordinatorConfiguration::isConfigured(preset, streams_.service->hasStoredKey(preset.credentialID));
        rows.push_back(std::move(row));
    }
    if (state_.extraStreams() != rows) state_.extraStreams.set(std::move(rows));
}

}  // namespace velmorant
