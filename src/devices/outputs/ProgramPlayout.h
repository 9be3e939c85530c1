#pragma once
// One opened Program output on video hardware, and the family of such devices: how the rest of
// the system reaches playout without knowing the hardware.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/PixelBuffer.h"
#include "devices/outputs/HardwareOutputDevice.h"
#include "devices/outputs/HardwareOutputMode.h"
#include "devices/outputs/HardwareOutputSettings.h"

namespace velmorant {

class ProgramPlayout {
public:
    virtual ~ProgramPlayout() = default;
    /// Throws an OperatorError with the hardware's text when the output cannot start.
    virtual void start(uint32_t modeID, uint32_t pixelFormat, HardwareOutputConnection connection,
                       int64_t audioChannels, int64_t preroll) = 0;
    /// A picture in the mode's size and pixel format; played without a copy. False when refused.
    virtual bool schedule(PixelBufferRef picture) = 0;
    /// Interleaved 32-bit samples of the started channel count. False when refused or short.
    virtual bool scheduleAudio(const int32_t* samples, int64_t frames) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual int64_t framesLate() const = 0;
    virtual int64_t framesDropped() const = 0;
    virtual int64_t bufferedFrames() const = 0;
    /// "Locked", "Not locked", or empty.
    virtual std::string referenceStatus() const = 0;
};

class HardwareOutputBackend {
public:
    virtual ~HardwareOutputBackend() = default;
    virtual std::vector<HardwareOutputDevice> devices() = 0;
    /// Empty for an unknown device.
    virtual std::vector<HardwareOutputMode> modes(const std::string& deviceID, HardwareOutputConnection connection) = 0;
    /// Null when the device is not there or cannot play out.
    virtual std::shared_ptr<ProgramPlayout> open(const std::string& deviceID) = 0;
};

}  // namespace velmorant
