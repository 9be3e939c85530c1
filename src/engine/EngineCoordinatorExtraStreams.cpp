// The extra stream destinations: Program streamed to further presets beside the main stream,
// each on its own service, started and stopped one at a time, and the rows the model shows.
#include <algorithm>

#include "app/AppState.h"
#include "engine/CoordinatorConfiguration.h"
#include "engine/EngineCoordinator.h"
#include "engine/StreamAlerts.h"
#include "program/ProgramClock.h"
#include "settings/AppSettings.h"
#include "streaming/StreamingService.h"

namespace velmorant {

namespace {

const StreamPreset* presetWithID(const std::vector<StreamPreset>& presets, const Uuid& id) {
    const auto found = std::find_if(presets.begin(), presets.end(), [&](const StreamPreset& p) { return p.id == id; });
    return found == presets.end() ? nullptr : &*found;
}

}  // namespace

std::map<Uuid, StreamingService*> EngineCoordinator::extraStreamServices() const {
    std::map<Uuid, StreamingService*> services;
    for (const auto& [id, slot] : streams_.extras) services[id] = slot.service.get();
    return services;
}

void EngineCoordinator::startExtraStream(const Uuid& id) {
    if (shutDown_) return;
    const auto held = streams_.extras.find(id);
    if (held != streams_.extras.end() && held->second.service->state().isActive()) return;
    if (streams_.main.service) {
        const std::optional<StreamPreset> active = streams_.main.service->activePreset();
        if (active && active->id == id) return;
    }
    const std::vector<StreamPreset> presets = state_.streamPresets();
    const StreamPreset* found = presetWithID(presets, id);
    if (!found) return;
    const StreamPreset preset = *found;

    std::optional<std::string> key;
    if (preset.isValidURL()) {
        key = storedStreamKey(&credentialStore(), preset, state_.alertsModel);
        streams_.keys.note(preset.credentialID, key && !key->empty());
    }
    if (!key) {
        state_.alertsModel.post(OperatorAlert::Severity::warning, preset.name + " is not set up",
                                "Choose it as the preset in Stream, enter its server and stream key, then start it.");
        return;
    }
    if (held != streams_.extras.end()) dropStreamSlot(held->second);

    StreamSlot slot = makeStreamSlot(preset, [id, name = preset.name](EngineCoordinator& self, uint64_t generation,
                                                                      const StreamState& state) {
        self.extraStreamStateChanged(id, generation, name, state);
    });
    if (!slot.service) {
        streams_.extras.erase(id);
        return;
    }
    slot.clock = program_.programClock->connect(slot.service);
    std::shared_ptr<StreamingService> service = slot.service;
    streams_.extras[id] = std::move(slot);
    service->start(preset, *key, state_.engine().format);
    AppLog::shared().notice(LogCategory::app, [&] {
        return "Also streaming to " + preset.name + " (" + destinationLabel(preset.destination) + ")";
    });
    publishExtraStreams();
}

void EngineCoordinator::extraStreamStateChanged(const Uuid& id, uint64_t generation, const std::string& name,
                                                const StreamState& state) {
    // A report of a destination stopped or started again since changes nothing.
    const auto held = streams_.extras.find(id);
    if (held == streams_.extras.end() || held->second.generation != generation) return;
    const auto last = streams_.extraStates.find(id);
    const StreamState previous = last == streams_.extraStates.end() ? StreamState::offline() : last->second;
    streams_.extraStates[id] = state;
    if (auto alert = StreamAlerts::extraStream(name, state, previous))
        state_.alertsModel.post(alert->severity, std::move(alert->title), std::move(alert->detail));
    publishExtraStreams();
}

void EngineCoordinator::stopExtraStream(const Uuid& id) {
    const auto held = streams_.extras.find(id);
    if (held == streams_.extras.end()) return;
    StreamSlot slot = std::move(held->second);
    streams_.extras.erase(held);
    dropStreamSlot(slot);
    streams_.extraStates.erase(id);
    const std::vector<StreamPreset> presets = state_.streamPresets();
    const StreamPreset* preset = presetWithID(presets, id);
    AppLog::shared().notice(LogCategory::app, [&] {
        return "Stopped streaming to " + (preset ? preset->name : std::string("a destination"));
    });
    publishExtraStreams();
}

void EngineCoordinator::publishExtraStreams() {
    const std::optional<StreamPreset> main = state_.selectedPreset();
    const std::vector<Uuid> included = state_.settings().alsoStreamToPresetIDs();
    const std::vector<StreamPreset>& presets = state_.streamPresets();
    std::vector<ExtraStreamStatus> rows;
    rows.reserve(presets.size());
    for (const StreamPreset& preset : presets) {
        const auto held = streams_.extras.find(preset.id);
        const bool running = held != streams_.extras.end();
        if (main && preset.id == main->id && !running) continue;
        ExtraStreamStatus row;
        row.id = preset.id;
        row.name = preset.name;
        row.destination = preset.destination;
        if (running) {
            row.state = held->second.service->state();
            row.health = held->second.service->health();
        }
        row.isIncluded = std::find(included.begin(), included.end(), preset.id) != included.end();
        row.isConfigured = CoordinatorConfiguration::isConfigured(preset, streams_.keys.hasKey(preset.credentialID));
        rows.push_back(std::move(row));
    }
    if (state_.extraStreams() != rows) state_.extraStreams.set(std::move(rows));
}

void EngineCoordinator::refreshStreamKeys() { streams_.keys.refresh(credentialStore(), state_.streamPresets()); }

}  // namespace velmorant
