#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceProvider.h"

using namespace velmorant;

namespace {
class NullDevice final : public CaptureDevice {
public:
    CaptureDeviceInfo info() const override { return {{CaptureManufacturer::mock, "null"}, "Null", "", "", {}, 0, false}; }
    bool isCapturing() const override { return false; }
    std::optional<CaptureFormat> activeFormat() const override { return std::nullopt; }
    SignalStatus signalStatus() const override { return SignalStatus::unknown(); }
    std::vector<CaptureFormat> supportedFormats(CaptureConnection) const override { return {}; }
    void start(const CaptureConfiguration&) override {}
    void stop() override {}
};

class CountingDelegate final : public CaptureDeviceDelegate {
public:
    std::atomic<int> frames{0};
    void didReceiveFrame(CaptureDevice&, const CaptureFrame&) override { ++frames; }
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket&) override {}
    void signalDidChange(CaptureDevice&, const SignalStatus&) override {}
    void didDetectFormat(CaptureDevice&, const CaptureFormat&) override {}
    void didFail(CaptureDevice&, const CaptureError&) override {}
    void didWarn(CaptureDevice&, const std::string&) override {}
    void captureDeviceWasRemoved(CaptureDevice&) override {}
};

class ListProvider final : public CaptureDeviceProvider {
public:
    CaptureManufacturer manufacturer() const override { return CaptureManufacturer::mock; }
    ProviderAvailability availability() const override { return ProviderAvailability::available(); }
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override { return {}; }
    void startMonitoring() override { notifyDevicesDidChange(); }
};
}  // namespace

TEST(CaptureDevice, DelegateIsHeldWeaklyWhileTheDeviceDelivers) {
    NullDevice device;
    EXPECT_EQ(device.delegate(), nullptr);
    auto receiver = std::make_shared<CountingDelegate>();
    device.setDelegate(receiver);
    EXPECT_EQ(device.delegate(), receiver);

    // A delivery thread keeps reading the delegate while its owner lets go of it.
    std::atomic<bool> stop{false};
    std::thread delivery([&] {
        while (!stop) {
            if (auto d = device.delegate()) d->didReceiveFrame(device, CaptureFrame{});
        }
    });
    while (receiver->frames == 0) std::this_thread::yield();
    std::weak_ptr<CountingDelegate> watch = receiver;
    receiver.reset();
    while (!watch.expired()) std::this_thread::yield();  // the device did not keep it alive
    stop = true;
    delivery.join();
    EXPECT_EQ(device.delegate(), nullptr);
}

TEST(CaptureDeviceProvider, ChangeListenersAreOptionalAndEndWithTheirConnection) {
    ListProvider provider;
    provider.startMonitoring();  // nobody listening: nothing happens
    int calls = 0;
    auto listening = provider.connectDevicesDidChange([&] { ++calls; });
    provider.startMonitoring();
    listening.disconnect();
    provider.startMonitoring();
    EXPECT_EQ(calls, 1);
}
