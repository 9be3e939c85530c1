#pragma once
// The recording service's settings over the model: input 1, the capture and recording
// configurations, the per-input recorders' settings and the saved inputs. The nominal format is
// the running recording's, else the test pattern's. Main thread.
#include "recordingservice/RecordingSettings.h"

namespace velmorant {

class AppState;

class ModelRecordingSettings final : public RecordingSettings {
public:
    /// `state` outlives this.
    explicit ModelRecordingSettings(AppState& state) : state_(state) {}

    bool monitorInputsWhenIdle() const override;
    std::optional<CaptureDeviceID> selectedDeviceID() const override;
    CaptureConfiguration captureConfiguration() const override;
    RecordingCodec codec() const override;
    RecordingConfiguration recordingConfiguration() const override;
    InputRecorders::Settings inputRecorderSettings() const override;
    CaptureFormat nominalFormat() const override;
    bool hasSavedInputs() const override;
    std::vector<Connection> connectChanges(std::function<void()> changed) override;

private:
    AppState& state_;
};

}  // namespace velmorant
