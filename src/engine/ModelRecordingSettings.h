#pragma once
// The recording service's settings over the model: input 1, the capture and recording
// configurations, the per-input recorders' settings and the saved inputs. The nominal format is
// the running recording's, else the test pattern's. Main thread.
#include "app/EngineModelLink.h"
#include "recordingservice/RecordingSettings.h"

namespace velmorant {

class ModelRecordingSettings final : public RecordingSettings {
public:
    /// The model behind `model` outlives this.
    explicit ModelRecordingSettings(const EngineModelLink& model) : model_(model) {}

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
    EngineModelLink model_;
};

}  // namespace velmorant
