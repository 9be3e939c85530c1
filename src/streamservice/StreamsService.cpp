/*
 * Keeps each stream in a slot that ties a service to its clock connection, its state listener and
 * a generation number. A state report is posted through `hop_`; its handler then drops stale
 * generations, refreshes the snapshot, emits the event and raises the alert that follows from the
 * previous state. A Go Live is `makeWayForMainStream`, then `startMainStream`, which also starts
 * the extra destinations. Between reports, `publishStatus` reads states and health again and tells
 * of lasting trouble.
 */
#include "streamservice/StreamsService.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "base/HostTime.h"
#include "base/MainExecutor.h"
#include "diagnostics/AppLog.h"
#include "program/ProgramClock.h"
#include "streaming/StreamServiceFactory.h"
#include "streaming/StreamingService.h"
#include "streamservice/StreamAlerts.h"
#include "streamservice/StreamsSettings.h"

namespace velmorant {

namespace {

// The result points into `presets`, so it is good only while that vector lives unchanged; null
// when no preset has the id.
const StreamPreset* presetWithID(const std::vector<StreamPreset>& presets, const Uuid& id) {
    const auto found = std::find_if(presets.begin(), presets.end(), [&](const StreamPreset& p) { return p.id == id; });
    return found == presets.end() ? nullptr : &*found;
}

}  // namespace

// The constructor is private, so `std::make_shared` could not reach it.
std::shared_ptr<StreamsService> StreamsService::create(Environment environment) {
    return std::shared_ptr<StreamsService>(new StreamsService(std::move(environment)));
}

// `environment_` is declared before `hop_` and so is initialised first; `hop_` dereferences its
// `mainExecutor`, which must not be null. The empty snapshot set here is what readers get until
// the first publish.
StreamsService::StreamsService(Environment environment)
    : environment_(std::move(environment)),
      snapshot_(std::make_shared<const StreamsSnapshot>()),
      hop_(*environment_.mainExecutor) {
    // The operator's stream presets (the built-in ones on a first run) from the presets folder.
    if (environment_.presetDirectory)
        presetStore_ = std::make_unique<StreamPresetStore>(*environment_.presetDirectory);
}

StreamsService::~StreamsService() { shutdown(); }

Connection StreamsService::connectSnapshot(
    std::function<void(const std::shared_ptr<const StreamsSnapshot>&)> listener) {
    return snapshots_.connect(std::move(listener));
}

Connection StreamsService::connectMainState(std::function<void(const StreamState&)> listener) {
    return mainStates_.connect(std::move(listener));
}

Connection StreamsService::connectExtrasChanged(std::function<void()> listener) {
    return extrasChanged_.connect(std::move(listener));
}

Connection StreamsService::connectAlert(std::function<void(const StreamsAlert&)> listener) {
    return alerts_.connect(std::move(listener));
}

// The environment's own factory wins, and the mock setting is then not read. Without settings the
// mock flag is false.
std::shared_ptr<StreamingService> StreamsService::makeService(const StreamPreset& preset) const {
    if (environment_.makeService) return environment_.makeService(preset);
    const bool mock = environment_.settings && environment_.settings->useMockStreaming();
    return velmorant::makeStreamService(preset, mock, environment_.hostedByTests);
}

// Generations count up from 1, so 0 marks an empty slot. If a slot of generation 1 is replaced by
// one of generation 2, a report still queued from the first no longer matches and is ignored.
StreamsService::Slot StreamsService::makeSlot(
    const StreamPreset& preset, std::function<void(StreamsService&, uint64_t, const StreamState&)> report) {
    Slot slot;
    slot.service = makeService(preset);
    if (!slot.service) return slot;
    slot.generation = ++nextGeneration_;
    // The listener holds neither the streaming service nor this one: it only posts the report,
    // which finds nothing once this service is gone or shut down.
    slot.listener = slot.service->connectStateChange(
        [this, hop = hop_.handle(), generation = slot.generation, report = std::move(report)](const StreamState& state) {
            // `state` is copied into the task, because the task may run after the reference has
            // ended.
            hop.post([this, generation, report, state] { report(*this, generation, state); });
        });
    return slot;
}

// The listener goes first, so that states reported while stopping are not posted. Generation 0
// then matches no report already queued. `shutdown` may pass a slot without a service, hence the
// null check.
void StreamsService::dropSlot(Slot& slot) {
    slot.listener.disconnect();
    if (slot.service) slot.service->stop();
    slot.clock.disconnect();
    slot.service.reset();
    slot.generation = 0;
}

void StreamsService::alert(std::optional<StreamsAlert> raised) {
    if (raised) alerts_.emit(*raised);
}

// An unchanged snapshot is dropped, so a status tick with no news wakes no listener. The new one
// is stored before the emit, so a listener that calls `snapshot()` already sees it.
void StreamsService::publish(StreamsSnapshot next) {
    const std::shared_ptr<const StreamsSnapshot> current = snapshot_.load();
    if (*current == next) return;
    std::shared_ptr<const StreamsSnapshot> published = std::make_shared<const StreamsSnapshot>(std::move(next));
    snapshot_.publish(published);
    snapshots_.emit(published);
}

// Built from nothing each time, so a stopped destination disappears without being removed. Each
// entry of `extras_` must hold a service, as it is dereferenced here unchecked.
void StreamsService::refreshStatus() {
    StreamsSnapshot next;
    if (main_.service) {
        next.holdsMain = true;
        next.main = main_.service->state();
        next.mainHealth = main_.service->health();
    }
    next.liveSinceSeconds = liveSinceSeconds_;
    for (const auto& [id, slot] : extras_) next.extras[id] = {slot.service->state(), slot.service->health()};
    publish(std::move(next));
}

// ---- The main stream.

bool StreamsService::makeWayForMainStream() {
    if (shutDown_) return false;
    if (main_.service) {
        if (main_.service->state().isActive()) return false;
        dropSlot(main_);
    }
    // Without this, a mark left at 3 would hide the first three restarts of a new service that
    // counts from zero.
    warningWatch_.reset();
    encoderRestartsSeen_ = 0;
    return true;
}

bool StreamsService::startMainStream(const StreamPreset& preset, const std::string& streamKey) {
    if (shutDown_) return false;
    // Overwrites `main_` without stopping what it held, which is why way must be made for it
    // first.
    main_ = makeSlot(preset, [](StreamsService& self, uint64_t generation, const StreamState& state) {
        self.mainStateChanged(generation, state);
    });
    liveSince_.reset();
    liveSinceSeconds_.reset();
    lastMainState_ = StreamState::offline();
    if (!main_.service) {
        refreshStatus();
        return false;
    }
    main_.clock = environment_.programClock->connect(main_.service);
    // The slot is already in `main_` by now, so reports caused by the start find their generation.
    main_.service->start(preset, streamKey, environment_.settings->sourceFormat());
    AppLog::shared().notice(LogCategory::app, [&] { return StreamAlerts::goLiveLine(preset); });
    refreshStatus();

    // An extra destination that cannot start does not change the result, which speaks of the main
    // stream alone.
    for (const Uuid& id : environment_.settings->alsoStreamTo())
        if (id != preset.id) startExtraStream(id);
    return true;
}

void StreamsService::mainStateChanged(uint64_t generation, const StreamState& state) {
    if (!main_.service || main_.generation != generation) return;
    // Only the first `live` sets the times: after `reconnecting` and `live` again, the running
    // time still counts from the first.
    if (state.kind == StreamState::Kind::live && !liveSince_) {
        liveSince_ = std::chrono::system_clock::now();
        const HostClock& clock = environment_.clock ? *environment_.clock : HostClock::system();
        liveSinceSeconds_ = HostTime::toSeconds(clock.now());
    }
    refreshStatus();
    mainStates_.emit(state);
    const StreamHealth health = main_.service->health();
    alert(StreamAlerts::mainStream(state, lastMainState_, &health, liveSince_.has_value()));
    // Updated after the alert, which compares the new state with the one before: `live` is told as
    // a reconnection only after `reconnecting`.
    lastMainState_ = state;
}

std::optional<StreamsService::Relaunch> StreamsService::reconnectMainStream() {
    if (!main_.service) return std::nullopt;
    if (main_.service->state().kind != StreamState::Kind::failed) {
        main_.service->reconnect();
        return std::nullopt;
    }
    // Preset and key are both read before the failed service is dropped, so if either is missing
    // it stays held and its state stays in the snapshot.
    const std::optional<StreamPreset> preset = main_.service->activePreset();
    if (!preset) return std::nullopt;
    std::optional<std::string> key = environment_.settings->streamKey(*preset);
    if (!key) return std::nullopt;
    // The failed service may still hold its encoder, its socket or a listening port.
    dropSlot(main_);
    refreshStatus();
    return Relaunch{*preset, std::move(*key)};
}

bool StreamsService::endStreams() {
    // The ids are copied first because `stopExtraStream` erases from the map being walked.
    std::vector<Uuid> extras;
    for (const auto& [id, slot] : extras_) extras.push_back(id);
    for (const Uuid& id : extras) stopExtraStream(id);
    if (!main_.service) return false;
    dropSlot(main_);
    liveSince_.reset();
    liveSinceSeconds_.reset();
    refreshStatus();
    return true;
}

StreamingService* StreamsService::mainService() const { return main_.service.get(); }

// ---- The extra destinations.

void StreamsService::startExtraStream(const Uuid& id) {
    if (shutDown_) return;
    const auto held = extras_.find(id);
    // A held destination that is no longer active passes on and is replaced below.
    if (held != extras_.end() && held->second.service->state().isActive()) return;
    if (main_.service) {
        const std::optional<StreamPreset> active = main_.service->activePreset();
        if (active && active->id == id) return;
    }
    const std::vector<StreamPreset> presets = environment_.settings->presets();
    const StreamPreset* found = presetWithID(presets, id);
    if (!found) return;
    const StreamPreset preset = *found;

    std::optional<std::string> key;
    // An invalid URL skips the store and ends in the same alert as a missing key.
    if (preset.isValidURL()) {
        key = environment_.settings->streamKey(preset);
        keys_.note(preset.credentialID, key && !key->empty());
    }
    if (!key) {
        alert(StreamsAlert{StreamsAlert::Severity::warning, preset.name + " is not set up",
                           "Choose it as the preset in Stream, enter its server and stream key, then start it."});
        return;
    }
    // Dropped only after the checks, so a refused restart leaves the old service and its state on
    // show.
    if (held != extras_.end()) dropSlot(held->second);

    Slot slot = makeSlot(preset, [id, name = preset.name](StreamsService& self, uint64_t generation,
                                                          const StreamState& state) {
        self.extraStateChanged(id, generation, name, state);
    });
    // The old entry has just lost its service and must go, since `refreshStatus` dereferences
    // every entry's service.
    if (!slot.service) {
        extras_.erase(id);
        refreshStatus();
        return;
    }
    slot.clock = environment_.programClock->connect(slot.service);
    std::shared_ptr<StreamingService> service = slot.service;
    // Stored before the start so that reports find their generation; `service` keeps a reference
    // because the slot is moved away.
    extras_[id] = std::move(slot);
    service->start(preset, *key, environment_.settings->sourceFormat());
    AppLog::shared().notice(LogCategory::app, [&] {
        return "Also streaming to " + preset.name + " (" + destinationLabel(preset.destination) + ")";
    });
    refreshStatus();
    extrasChanged_.emit();
}

void StreamsService::extraStateChanged(const Uuid& id, uint64_t generation, const std::string& name,
                                       const StreamState& state) {
    // A report of a destination stopped or started again since changes nothing.
    const auto held = extras_.find(id);
    if (held == extras_.end() || held->second.generation != generation) return;
    const auto last = extraStates_.find(id);
    // With no earlier report on record, the previous state counts as `offline`.
    const StreamState previous = last == extraStates_.end() ? StreamState::offline() : last->second;
    extraStates_[id] = state;
    alert(StreamAlerts::extraStream(name, state, previous));
    refreshStatus();
    extrasChanged_.emit();
}

void StreamsService::stopExtraStream(const Uuid& id) {
    const auto held = extras_.find(id);
    if (held == extras_.end()) return;
    // Taken out of the map before it is stopped, so the map never lists a half-stopped service.
    Slot slot = std::move(held->second);
    extras_.erase(held);
    dropSlot(slot);
    extraStates_.erase(id);
    const std::vector<StreamPreset> presets = environment_.settings->presets();
    // The preset may have left the settings while it streamed; the log then says "a destination".
    const StreamPreset* preset = presetWithID(presets, id);
    AppLog::shared().notice(LogCategory::app, [&] {
        return "Stopped streaming to " + (preset ? preset->name : std::string("a destination"));
    });
    refreshStatus();
    extrasChanged_.emit();
}

// The slots own the services: a pointer is good only until its destination is stopped or replaced.
std::map<Uuid, StreamingService*> StreamsService::extraServices() const {
    std::map<Uuid, StreamingService*> services;
    for (const auto& [id, slot] : extras_) services[id] = slot.service.get();
    return services;
}

// ---- Keys, tests and status.

void StreamsService::refreshKeys() {
    const StreamsSettings& settings = *environment_.settings;
    // Queries the store once per distinct credential id and waits for the answers, so it may be
    // slow.
    keys_.refresh(settings.presets(), [&](const std::string& credentialID) { return settings.storesKey(credentialID); });
}

void StreamsService::testStream(const StreamPreset& preset, const std::string& streamKey,
                                std::function<void(std::optional<std::string>)> completion) {
    std::shared_ptr<StreamingService> service = makeService(preset);
    MainExecutor* main = environment_.mainExecutor;
    if (!service) {
        if (completion)
            main->post([completion = std::move(completion)] { completion(std::string("Streaming is not available")); });
        return;
    }
    // The test holds its service until it ends; the service is let go on the main thread, never
    // on its own queue, where its shutdown could not wait for that queue.
    auto held = std::make_shared<std::shared_ptr<StreamingService>>(service);
    service->testConnection(preset, streamKey,
                            [held, main, completion = std::move(completion)](const StreamTestResult& result) {
                                if (completion) completion(result ? std::optional<std::string>(result->message())
                                                                  : std::nullopt);
                                // Emptying the shared box releases the service here even if a copy
                                // of the callback lives on, and breaks the cycle should the
                                // service keep the callback that holds it.
                                main->post([held] { held->reset(); });
                            });
}

void StreamsService::publishStatus(double now) {
    refreshStatus();
    if (!main_.service) return;
    // Uses the snapshot just published, so the alerts agree with what is shown.
    const std::shared_ptr<const StreamsSnapshot> streams = snapshot_.load();
    reportTrouble(streams->mainHealth, streams->main.kind == StreamState::Kind::live, now);
}

void StreamsService::reportTrouble(const StreamHealth& health, bool live, double now) {
    // Warnings reach the watch only while live, whereas encoder restarts below count in any state.
    if (live) {
        for (StreamWarning warning : warningWatch_.update(health.warnings, now)) {
            std::optional<StreamsAlert> lasting = StreamAlerts::lastingWarning(warning);
            if (!lasting) continue;
            AppLog::shared().warning(LogCategory::app, [&] {
                return "Stream warning has lasted " + std::to_string(int64_t(warningWatch_.after)) + " s: " +
                       std::string(toString(warning));
            });
            alert(std::move(lasting));
        }
    }
    // A rise between two ticks gives one alert, whatever its size: from 1 to 3 alerts once and
    // moves the mark to 3.
    if (health.encoderRestarts > encoderRestartsSeen_) {
        encoderRestartsSeen_ = health.encoderRestarts;
        alert(StreamsAlert{
            StreamsAlert::Severity::warning, "Stream encoder restarted",
            "The stream's video encoder stopped working and was started again. Viewers lost the picture for a moment."});
    }
}

void StreamsService::shutdown() {
    if (shutDown_) return;
    // Set before the teardown, so a start requested while the services stop is refused.
    shutDown_ = true;
    hop_.end();
    // The listeners end before the services they hear are stopped and let go.
    for (auto& [id, slot] : extras_) slot.listener.disconnect();
    main_.listener.disconnect();
    for (auto& [id, slot] : extras_) dropSlot(slot);
    extras_.clear();
    extraStates_.clear();
    dropSlot(main_);
    // Nothing is published during the teardown, so listeners hear of no final change.
    snapshots_.disconnectAll();
    mainStates_.disconnectAll();
    extrasChanged_.disconnectAll();
    alerts_.disconnectAll();
}

}  // namespace velmorant
