// The stream actions of the model: presets, stream keys and connection tests, Go Live, End
// Stream and the Program source held back while the delay airs. The rules are in
// StreamActions; here they meet the model's fields, the settings and the services.
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/StoredStreamKey.h"
#include "app/StreamActions.h"
#include "base/MainExecutor.h"
#include "base/TrimmedText.h"
#include "ingest/srt/SRTListenerHandshake.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"
#include "streaming/StreamPreset.h"

namespace velmorant {

// ---- Stream keys.

std::optional<std::string> storedStreamKey(const CredentialStore* store, const StreamPreset& preset,
                                           AlertsModel& alerts) {
    const SecretLookup lookup = readStreamKey(store, preset, alerts);
    if (!lookup.isFound()) return std::nullopt;
    return lookup.secret();
}

std::optional<std::string> AppState::streamKey(const StreamPreset& preset) {
    const auto& engines = services.get();
    return storedStreamKey(engines ? &engines->credentialStore() : nullptr, preset, alertsModel);
}

void AppState::setStreamKey(const std::string& key, const StreamPreset& preset) {
    // The keys live in the services' store; without it nothing could be saved or removed.
    const auto engines = services.get();
    if (!engines) return;
    CredentialStore& store = engines->credentialStore();
    const std::string entered = trimmedText(key);
    bool done = true;
    if (entered.empty()) {
        store.remove(preset.credentialID);
    } else {
        try {
            store.store(entered, preset.credentialID);
        } catch (const std::exception& error) {
            alertsModel.post(OperatorAlert::Severity::warning, "Could not save the stream key", error.what());
            done = false;
        }
    }
    if (done) log().notice(LogCategory::app, [&] { return streamKeyLogLine(!entered.empty(), preset.name); });
    engines->streamConfigurationChanged();
}

// ---- Presets and destinations.

void AppState::savePreset(const StreamPreset& preset) {
    streamPresets.set(presetsWithSaved(streamPresets.get(), preset));
    const auto engines = services.get();
    if (engines)
        if (StreamPresetStore* store = engines->presetStore()) store->save(streamPresets.get());
    if (!settings_->selectedStreamPresetID()) settings_->selectedStreamPresetID.set(preset.id);
    if (engines) engines->streamConfigurationChanged();
}

void AppState::deletePreset(const Uuid& id) {
    std::optional<PresetDeletion> deletion =
        presetDeletion(streamPresets.get(), id, settings_->selectedStreamPresetID());
    if (!deletion) return;
    const auto engines = services.get();
    if (engines && deletion->credentialToRemove) engines->credentialStore().remove(*deletion->credentialToRemove);
    streamPresets.set(std::move(deletion->presets));
    if (engines)
        if (StreamPresetStore* store = engines->presetStore()) store->save(streamPresets.get());
    if (settings_->selectedStreamPresetID() != deletion->selection)
        settings_->selectedStreamPresetID.set(deletion->selection);
}

void AppState::setAlsoStream(const Uuid& id, bool on) {
    settings_->alsoStreamToPresetIDs.set(alsoStreamList(settings_->alsoStreamToPresetIDs(), id, on));
    if (const auto& engines = services.get()) engines->streamConfigurationChanged();
}

// ---- The connection test.

void AppState::testStreamConnection() {
    const std::optional<StreamPreset> preset = selectedPreset();
    const auto engines = services.get();
    std::optional<std::string> key;
    if (preset) {
        const SecretLookup lookup = readStreamKey(engines ? &engines->credentialStore() : nullptr, *preset, alertsModel);
        // A key that cannot be read is not "no key": the alert says so, and nothing is tested.
        if (lookup.isFailure()) return;
        if (lookup.isFound()) key = lookup.secret();
    }
    if (std::optional<std::string> refusal = streamTestRefusal(preset, key)) {
        streamsModel.streamTestSucceeded.set(false);
        streamsModel.streamTestResult.set(std::move(refusal));
        return;
    }
    // Without services no test could ever end.
    if (!engines) return;
    const uint64_t test = streamsModel.beginStreamTest();
    // The completion may come on any thread and after the model is gone.
    std::weak_ptr<AppState*> weakModel = alive_;
    MainExecutor* main = &mainExecutor_;
    engines->testStream(*preset, *key, [weakModel, main, test, preset = *preset](std::optional<std::string> failure) {
        main->post([weakModel, test, preset, failure = std::move(failure)] {
            auto model = weakModel.lock();
            if (!model || !*model) return;
            const bool namesAddresses = !failure && streamTestNamesAddresses(preset);
            const std::vector<std::string> addresses =
                namesAddresses ? SRTListenerHandshake::localAddresses() : std::vector<std::string>{};
            (*model)->streamsModel.finishStreamTest(test, streamTestResultText(preset, failure, addresses),
                                                     !failure);
        });
    });
}

// ---- Go Live and End Stream.

void AppState::goLiveRequested() {
    GoLiveFacts facts;
    facts.stream = stream().state;
    if (streamIsRunning(facts.stream)) return;
    const std::optional<StreamPreset> preset = selectedPreset();
    facts.hasPreset = preset.has_value();
    if (preset) {
        const auto& engines = services.get();
        facts.key = readStreamKey(engines ? &engines->credentialStore() : nullptr, *preset, alertsModel).outcome();
    }
    facts.streamConfigured = stream().isConfigured;
    facts.captureActive = engine().captureState.isActive();
    facts.programOnMedia = program().source == ProgramSource::media;

    switch (goLiveStep(facts)) {
        case GoLiveStep::nothing: return;
        case GoLiveStep::setUpFirst:
            sidebar.set(SidebarItem::stream);
            alertsModel.post(OperatorAlert::Severity::info, setUpTheStreamFirst, setUpTheStreamDetail);
            return;
        case GoLiveStep::openSheet: streamsModel.isGoLiveSheetPresented.set(true); return;
        case GoLiveStep::startRecordingFirst:
            alertsModel.post(OperatorAlert::Severity::warning, startRecordingBeforeGoingLive, "");
            return;
    }
}

void AppState::confirmGoLive(bool keepProgram) {
    streamsModel.isGoLiveSheetPresented.set(false);
    const std::optional<StreamPreset> preset = selectedPreset();
    if (!preset) return;
    const std::optional<std::string> key = streamKey(*preset);
    if (!key) return;
    if (const auto& engines = services.get()) engines->goLiveOnStream(*preset, *key, keepProgram);
}

void AppState::endStreamRequested() {
    switch (endStreamStep(stream().state, anyStreamActive(), settings_->confirmBeforeStopStream())) {
        case EndStreamStep::nothing: return;
        case EndStreamStep::ask: streamsModel.isEndStreamConfirmPresented.set(true); return;
        case EndStreamStep::endNow: confirmEndStream(); return;
    }
}

void AppState::confirmEndStream() {
    streamsModel.isEndStreamConfirmPresented.set(false);
    if (const auto& engines = services.get()) engines->endStream();
}

// ---- Program source.

void AppState::setProgramSource(ProgramSource source, const std::optional<TransitionStyle>& transition) {
    if (programSourceWaits(source, program().source, settings_->programDelayEnabled(), programDelay().state)) {
        streamsModel.pendingProgramSource.set(source);
        return;
    }
    if (const auto& engines = services.get())
        engines->setProgramSource(source, transition.value_or(settings_->programTransition()));
}

void AppState::confirmPendingProgramSource() {
    const std::optional<ProgramSource> pending = streamsModel.pendingProgramSource();
    if (!pending) return;
    streamsModel.pendingProgramSource.set(std::nullopt);
    const auto& engines = services.get();
    if (!engines) {
        // Nothing reached Program: say so rather than log a switch that never happened.
        log().warning(LogCategory::ui, [&] { return bypassNotTakenLogLine(*pending); });
        alertsModel.post(OperatorAlert::Severity::warning, "The take did not happen",
                         "The engines are not running, so Program did not change.");
        return;
    }
    log().warning(LogCategory::ui, [&] { return bypassLogLine(*pending); });
    engines->setProgramSource(*pending, settings_->programTransition());
}

std::shared_ptr<CredentialStore> AppState::sharedCredentialStore() const {
    const auto& engines = services.get();
    if (!engines) return nullptr;
    // The store lives as long as the coordinator: the pointer keeps the coordinator.
    return std::shared_ptr<CredentialStore>(engines, &engines->credentialStore());
}

void AppState::streamConfigurationChanged() {
    if (const auto& engines = services.get()) engines->streamConfigurationChanged();
}

void AppState::startExtraStream(const Uuid& id) {
    if (const auto& engines = services.get()) engines->startExtraStream(id);
}

void AppState::stopExtraStream(const Uuid& id) {
    if (const auto& engines = services.get()) engines->stopExtraStream(id);
}

}  // namespace velmorant
