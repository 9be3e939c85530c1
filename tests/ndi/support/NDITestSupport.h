#pragma once
// The NDI tests run over the simulated runtime, bound for the whole program before the first
// test; each test starts from a fresh simulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceDelegate.h"
#include "devices/ndi/NDISimulatedRuntime.h"
#include "devices/ndi/VVNDI.h"

namespace velmorant::test {

constexpr int64_t second = 1'000'000'000;

/// Resets the simulated runtime before each test.
class NDISimulation : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    NDISimulatedRuntime& sim() { return NDISimulatedRuntime::shared(); }
};

/// A picture record of `width` × `height` in `fourCC` with `bytes` behind it (filled with
/// `fill` when empty is not asked for).
struct VideoFixture {
    VVNDIVideo video{};
    std::vector<uint8_t> bytes;
};
VideoFixture videoFixture(int32_t width, int32_t height, uint32_t fourCC, int32_t n, int32_t d,
                          int64_t timestamp = 0, uint8_t fill = 0x40);

/// Planar float sound: `channels` planes of `samples`, plane c filled with value(c, i).
struct AudioFixture {
    VVNDIAudio audio{};
    std::vector<float> samples;
};
AudioFixture audioFixture(int32_t rate, int32_t channels, int32_t samples, int64_t timestamp,
                          float (*value)(int channel, int index));

/// Records what a device tells, in order.
class RecordingDelegate final : public CaptureDeviceDelegate {
public:
    void didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) override;
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket& packet) override;
    void signalDidChange(CaptureDevice&, const SignalStatus& status) override;
    void didDetectFormat(CaptureDevice&, const CaptureFormat& format) override;
    void didFail(CaptureDevice&, const CaptureError& error) override;
    void didWarn(CaptureDevice&, const std::string& message) override;
    void captureDeviceWasRemoved(CaptureDevice&) override;

    std::vector<CaptureFrame> frames() const;
    std::vector<CaptureAudioPacket> packets() const;
    std::vector<std::string> events() const;
    size_t count(const std::string& event) const;

private:
    mutable std::mutex mutex_;
    std::vector<CaptureFrame> frames_;
    std::vector<CaptureAudioPacket> packets_;
    std::vector<std::string> events_;
};

}  // namespace velmorant::test
