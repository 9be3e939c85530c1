// The replay output as a switcher input: what it hands on while capturing, its stream times and
// its fixed description.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/CaptureDeviceDelegate.h"
#include "replay/ReplayInputDevice.h"

namespace velmorant {
namespace {

// Records what the device sends so that a test can check it afterwards. Pictures and signal
// changes also go into one shared list of names, which shows their order relative to each other;
// sound packets are kept only in their own list. The empty overrides let the remaining callbacks
// pass without a trace.
struct Receiver final : CaptureDeviceDelegate {
    void didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) override {
        calls.push_back("frame");
        frames.push_back(frame);
    }
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket& packet) override { packets.push_back(packet); }
    void signalDidChange(CaptureDevice&, const SignalStatus& status) override {
        calls.push_back("signal");
        signals.push_back(status);
    }
    void didDetectFormat(CaptureDevice&, const CaptureFormat&) override {}
    void didFail(CaptureDevice&, const CaptureError&) override {}
    void didWarn(CaptureDevice&, const std::string&) override {}
    void captureDeviceWasRemoved(CaptureDevice&) override {}
    std::vector<std::string> calls;
    std::vector<CaptureFrame> frames;
    std::vector<CaptureAudioPacket> packets;
    std::vector<SignalStatus> signals;
};

CaptureFormat formatAt(int width) {
    CaptureFormat f;
    f.width = width;
    f.height = 1080;
    f.frameRate = FrameRate(1001, 60000);
    return f;
}

// Only the width varies between test pictures. The host time stays at 5 s, so a stream time that
// rises from picture to picture must come from the device's own count.
DisplayFrame picture(int width = 1920) {
    return DisplayFrame{nullptr, formatAt(width), 12, MediaTime::make(5, 1), true, std::nullopt};
}

TEST(ReplayInputDevice, DropsBeforeStartThenLocksOnceAndCountsPictures) {
    ReplayInputDevice device;
    auto receiver = std::make_shared<Receiver>();
    device.setDelegate(receiver);
    device.deliver(picture());
    EXPECT_TRUE(receiver->calls.empty());
    EXPECT_FALSE(device.activeFormat());
    EXPECT_EQ(device.signalStatus(), SignalStatus::unknown());

    device.start(CaptureConfiguration{});
    device.deliver(picture());
    device.deliver(picture());
    // The width changes in mid-capture, yet the expected calls hold no second signal. Only the
    // active format follows, ending at 1280.
    device.deliver(picture(1280));
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"signal", "frame", "frame", "frame"}));
    EXPECT_EQ(receiver->signals[0], SignalStatus::locked(formatAt(1920)));
    // Delivered pictures are numbered from 1 in sixtieths of a second, so the third stands at 3/60
    // although the format has FrameRate(1001, 60000). The picture dropped before the start takes
    // no number.
    EXPECT_EQ(receiver->frames[2].streamTime, MediaTime::make(3, 60));
    EXPECT_EQ(receiver->frames[2].duration, MediaTime::make(1, 60));
    EXPECT_EQ(receiver->frames[2].hostTime, MediaTime::make(5, 1));
    EXPECT_EQ(device.activeFormat(), formatAt(1280));

    device.stop();
    device.deliver(picture());
    device.start(CaptureConfiguration{});
    device.deliver(picture());
    ASSERT_EQ(receiver->frames.size(), 4u);
    // The count survives stop and start, and the picture delivered while stopped does not advance
    // it: 1, 2, 3, then 4.
    EXPECT_EQ(receiver->frames[3].streamTime, MediaTime::make(4, 60));
    EXPECT_EQ(receiver->signals.size(), 1u) << "only the very first picture locks the signal";
}

TEST(ReplayInputDevice, SoundStreamTimesCountDeliveredSamples) {
    ReplayInputDevice device;
    auto receiver = std::make_shared<Receiver>();
    device.setDelegate(receiver);
    device.start(CaptureConfiguration{});
    CaptureAudioPacket packet;
    packet.frameCount = 480;
    packet.format = AudioFormat{48000, 2, 32};
    packet.mediaTime = 3.0;
    device.deliver(packet);
    device.deliver(packet);
    ASSERT_EQ(receiver->packets.size(), 2u);
    // Sound counts from 0, unlike pictures. A packet is stamped with the samples delivered before
    // it, so two packets of 480 samples get 0 and 480.
    EXPECT_EQ(receiver->packets[0].streamTime, MediaTime::make(0, 48000));
    EXPECT_EQ(receiver->packets[1].streamTime, MediaTime::make(480, 48000));
    // The packet went in with a media time of 3.0 and must come out without one.
    EXPECT_FALSE(receiver->packets[1].mediaTime);
}

TEST(ReplayInputDevice, DescribesItselfAndRelaysShowAndHide) {
    ReplayInputDevice device;
    const auto info = device.info();
    EXPECT_EQ(info.id, (CaptureDeviceID{CaptureManufacturer::mock, "replay"}));
    EXPECT_EQ(info.name, "Vazaro");
    EXPECT_EQ(info.modelName, "Vazaro");
    EXPECT_EQ(info.busName, "Vazaro");
    EXPECT_EQ(info.inputs, std::vector<CaptureConnection>{CaptureConnection::virtual_});
    EXPECT_EQ(info.maxAudioChannels, 2);
    EXPECT_FALSE(info.supportsFormatDetection);
    EXPECT_EQ(ReplayInputDevice::inputID.toString(), "5C0F0000-0000-4000-8000-0000000000AA");
    int shows = 0, hides = 0;
    auto a = device.connectShow([&] { ++shows; });
    auto b = device.connectHide([&] { ++hides; });
    device.switcherWillShow();
    device.switcherDidHide();
    // A second hide with no show in between is relayed too; the device does not pair or merge
    // them.
    device.switcherDidHide();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(hides, 2);
}

}  // namespace
}  // namespace velmorant
