#pragma once
// The outputs service's settings over the model: the stored output settings, whose changes it
// hears, and Program's format (the running recording's, else the capture setting's). Main thread.
#include "app/EngineModelLink.h"
#include "outputservice/OutputsSettings.h"

namespace velmorant {

class ModelOutputsSettings final : public OutputsSettings {
public:
    /// The model behind `model` outlives this.
    explicit ModelOutputsSettings(const EngineModelLink& model) : model_(model) {}

    HardwareOutputSettings hardwareOutput() const override;
    NDIOutputSettings ndiOutput() const override;
    CaptureFormat programFormat() const override;
    Connection connectHardwareOutput(std::function<void()> changed) override;
    Connection connectNDIOutput(std::function<void()> changed) override;

private:
    EngineModelLink model_;
};

}  // namespace velmorant
