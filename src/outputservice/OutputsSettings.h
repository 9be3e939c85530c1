#pragma once
// What the outputs service reads of the operator's settings and of Program, and how it hears
// that a setting changed. Implemented over the stored settings by their owner; main thread.
#include <functional>

#include "base/Connection.h"
#include "capture/CaptureFormat.h"
#include "devices/outputs/NDIOutputSettings.h"
#include "devices/outputs/HardwareOutputSettings.h"

namespace velmorant {

class OutputsSettings {
public:
    virtual ~OutputsSettings() = default;

    virtual HardwareOutputSettings hardwareOutput() const = 0;
    virtual NDIOutputSettings ndiOutput() const = 0;
    /// The format Program runs at now, which an automatic hardware mode matches.
    virtual CaptureFormat programFormat() const = 0;

    /// `changed` hears every change of the hardware output's settings until the connection ends.
    [[nodiscard]] virtual Connection connectHardwareOutput(std::function<void()> changed) = 0;
    /// Likewise for the NDI sender's settings.
    [[nodiscard]] virtual Connection connectNDIOutput(std::function<void()> changed) = 0;
};

}  // namespace velmorant
