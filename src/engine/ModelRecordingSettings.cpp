/*
 * Gathers what a recording needs from the stored settings and the running engine's state, fresh at
 * each call. The two composite configurations are built by CoordinatorConfiguration from the same
 * settings, so their rules live there. connectChanges covers a chosen list of settings with one
 * callback, which does not say which of them changed.
 */
#include "engine/ModelRecordingSettings.h"

#include "app/RecordingState.h"
#include "engine/CoordinatorConfiguration.h"
#include "settings/AppSettings.h"

namespace velmorant {

bool ModelRecordingSettings::monitorInputsWhenIdle() const { return model_.settings.monitorInputsWhenIdle(); }

std::optional<CaptureDeviceID> ModelRecordingSettings::selectedDeviceID() const {
    return model_.settings.selectedDeviceID();
}

CaptureConfiguration ModelRecordingSettings::captureConfiguration() const {
    return model_.settings.captureConfiguration();
}

RecordingCodec ModelRecordingSettings::codec() const { return model_.settings.codec(); }

RecordingConfiguration ModelRecordingSettings::recordingConfiguration() const {
    return CoordinatorConfiguration::recordingConfiguration(model_.settings);
}

InputRecorders::Settings ModelRecordingSettings::inputRecorderSettings() const {
    return CoordinatorConfiguration::inputRecorderSettings(model_.settings);
}

// The engine's format wins while it has one; otherwise the result is mockFormat, not the format in
// captureConfiguration.
CaptureFormat ModelRecordingSettings::nominalFormat() const {
    const std::optional<CaptureFormat>& format = model_.recordingState.engine().format;
    return format ? *format : model_.settings.mockFormat();
}

bool ModelRecordingSettings::hasSavedInputs() const { return !model_.settings.switcherInputs().empty(); }

// Makes one connection per setting listed and hands them all to the caller. A setting missing from
// the list, such as selectedDeviceID or captureConfiguration, changes without a call.
std::vector<Connection> ModelRecordingSettings::connectChanges(std::function<void()> changed) {
    AppSettings& settings = model_.settings;
    std::vector<Connection> connections;
    const auto hear = [&](auto& setting) {
        // Each connection takes its own copy of the callback; moving it would leave the later ones
        // empty. The generic parameter lets one lambda serve settings of different types.
        connections.push_back(setting.connect([changed](const auto&) { changed(); }));
    };
    hear(settings.recordingRootURL);
    hear(settings.codec);
    hear(settings.segmentDurationSeconds);
    hear(settings.bufferDurationSeconds);
    hear(settings.minimumFreeSpaceGB);
    hear(settings.ramRingBudgetMB);
    hear(settings.keepWholeRecording);
    hear(settings.recordInputs);
    hear(settings.inputRecordingCodec);
    hear(settings.mockFormat);
    return connections;
}

}  // namespace velmorant
