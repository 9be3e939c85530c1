#pragma once
// The outputs service's settings over the model: the stored output settings, whose changes it
// hears, and Program's format (the running recording's, else the capture setting's). Main thread.
#include "outputservice/OutputsSettings.h"

namespace velmorant {

class AppState;

class ModelOutputsSettings final : public OutputsSettings {
public:
    /// `state` outlives this.
    explicit ModelOutputsSettings(AppState& state) : state_(state) {}

    HardwareOutputSettings hardwareOutput() const override;
    NDIOutputSettings ndiOutput() const override;
    CaptureFormat programFormat() const override;
    Connection connectHardwareOutput(std::function<void()> changed) override;
    Connection connectNDIOutput(std::function<void()> changed) override;

private:
    AppState& state_;
};

}  // namespace velmorant
