#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <functional>
#include <memory>
#include <thread>

#include "CaptureFakes.h"
#include "capture/CaptureSession.h"
#include "support/ConnectionContract.h"
#include "support/TestSupport.h"

using namespace velmorant;
using namespace velmorant::test;

namespace {

// A sink and an input sink that run one function on every call they get.
struct CallingSink final : CaptureSink {
    explicit CallingSink(std::function<void()> call) : call(std::move(call)) {}
    void didStart(CaptureSession&, const RecordingSeries&, const std::shared_ptr<FrameTimeline>&) override { call(); }
    void didReceiveFrame(CaptureSession&, const TimedFrame&) override { call(); }
    void didReceiveAudio(CaptureSession&, const TimedAudioPacket&) override { call(); }
    void didEnd(CaptureSession&, const Uuid&) override { call(); }
    std::function<void()> call;
};

struct CallingInputSink final : InputFrameSink {
    explicit CallingInputSink(std::function<void()> call) : call(std::move(call)) {}
    void inputFramesDidStart(const RecordingSeries&, const std::shared_ptr<FrameTimeline>&) override { call(); }
    void inputFrames(const std::vector<SwitcherInputFrame>&, int64_t, uint64_t, Date) override { call(); }
    void inputFramesDidEnd(const Uuid&) override { call(); }
    std::function<void()> call;
};

class CaptureSessionConnections : public CaptureSessionFixture {
protected:
    // Every listener the session has, with something the device or the owner does that makes
    // the session call it on its queue.
    std::vector<ListenerSource> sources() {
        auto settled = [this] { settle(); };
        return {
            {"sink", [this](auto call) { return session->connect(std::make_shared<CallingSink>(call)); },
             [this] { deliver(next, next), ++next; }, settled},
            {"input sink",
             [this](auto call) { return session->connectInputSink(std::make_shared<CallingInputSink>(call)); },
             [this] {
                 auto frame = makeFrame(hd1080(), next, hostAt(FrameRate(1, 25), next));
                 frame.inputFrames.push_back({Uuid::random(), 1, "Cam 1", frame.pixelBuffer, std::nullopt});
                 device->deliver(frame);
                 ++next;
             },
             settled},
            {"state", [this](auto call) { return session->connectStateChange([call](const CaptureState&) { call(); }); },
             [this] { session->stop(); }, settled},
            {"signal",
             [this](auto call) { return session->connectSignalChange([call](const SignalStatus&) { call(); }); },
             [this] { device->reportSignal(SignalStatus::locked(hd1080())); }, settled},
            {"series",
             [this](auto call) {
                 return session->connectSeriesChange([call](const auto&, const auto&) { call(); });
             },
             [this] {
                 deliver(next, next), ++next;  // begins a series when none is current
                 device->reportFormat(hd1080(FrameRate(1, 25), ScanMode::interlacedUpperFieldFirst));  // ends it
             },
             settled},
            {"warning", [this](auto call) { return session->connectWarning([call](const std::string&) { call(); }); },
             [this] { device->warn("Fan running slow"); }, settled},
        };
    }
    void SetUp() override {
        CaptureSessionFixture::SetUp();
        start();
        deliver(0, 0);
        settle();
    }
    int64_t next = 1;
};

}  // namespace

TEST_F(CaptureSessionConnections, AListenerDisconnectingItselfHearsNothingMore) {
    for (const auto& source : sources()) {
        start();  // the state source's stop let the device go
        expectSelfDisconnectEndsCalls(source);
    }
}

TEST_F(CaptureSessionConnections, DisconnectingFromAnotherThreadWaitsForTheRunningCall) {
    for (const auto& source : sources()) {
        start();
        expectDisconnectWaitsForTheRunningCall(source);
    }
}

TEST_F(CaptureSessionConnections, ConnectingAnInputSinkReplacesTheOneBefore) {
    auto first = std::make_shared<FakeInputSink>();
    auto second = std::make_shared<FakeInputSink>();
    auto firstConnection = session->connectInputSink(first);
    auto secondConnection = session->connectInputSink(second);
    EXPECT_FALSE(firstConnection.connected());
    session->stop();
    settle();
    EXPECT_EQ(first->calls.load(), 0);
    EXPECT_EQ(second->calls.load(), 1);  // the end of the series
}

TEST_F(CaptureSessionConnections, ShutdownRunsWhatIsQueuedThenRefusesWorkAndEndsEveryConnection) {
    std::vector<CaptureState> states;
    auto stateConnection = session->connectStateChange([&](const CaptureState& s) { states.push_back(s); });
    Gate gate;
    gate.close();
    sink->onFrame = [&](const TimedFrame& frame) {
        if (frame.frameIndex == 1) gate.passOrWait();
    };
    deliver(1, 1);
    ASSERT_TRUE(gate.waitUntilSomeoneWaits());
    session->stop();  // queued behind the held picture

    auto shuttingDown = std::async(std::launch::async, [&] { session->shutdown(); });
    EXPECT_EQ(shuttingDown.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout)
        << "shutdown returned while work was still queued";
    gate.open();
    shuttingDown.get();
    EXPECT_EQ(states, std::vector<CaptureState>{CaptureState::idle()}) << "the queued stop ran before shutdown returned";
    EXPECT_FALSE(sinkConnection.connected());
    EXPECT_FALSE(stateConnection.connected());

    auto kinds = sink->kinds().size();
    session->start(device, testConfiguration(), RecordingCodec::proRes422);
    session->async([&] { states.push_back(CaptureState::error("ran")); });
    (void)session->wantedDeviceID();
    EXPECT_EQ(device->delegate(), nullptr);
    EXPECT_EQ(states.size(), 1u);
    EXPECT_EQ(sink->kinds().size(), kinds);
    session->shutdown();  // again: nothing
}

TEST_F(CaptureSessionConnections, ShutdownIsRefusedOnTheSessionsOwnQueue) {
    std::promise<void> done;
    session->async([&] {
        session->shutdown();
        done.set_value();
    });
    done.get_future().wait();
    settle();
    EXPECT_TRUE(log.contains("CaptureSession.shutdown called on the capture queue itself; ignored"));
    deliver(1, 1);
    settle();
    EXPECT_EQ(sink->frames().size(), 2u);  // still running
}

// The owner lets go while a listener on the session's queue holds the last reference and lets
// go of it inside its call: the session must not be torn down under the work still running on
// its queue (the start that set the state goes on to start the device).
TEST(CaptureSessionLifetime, ALastReferenceLetGoOnTheSessionsQueueDestroysTheSessionElsewhere) {
    auto device = std::make_shared<FakeDevice>(fakeInfo("Cam A"));
    auto session = CaptureSession::create();
    std::weak_ptr<CaptureSession> watch = session;
    auto held = std::make_shared<std::shared_ptr<CaptureSession>>(session);
    auto connection = session->connectStateChange([held](const CaptureState&) { held->reset(); });
    Gate gate;
    gate.close();
    session->async([&] { gate.passOrWait(); });
    ASSERT_TRUE(gate.waitUntilSomeoneWaits());
    session->start(device, testConfiguration(), RecordingCodec::proRes422);
    session.reset();  // the listener's reference is now the last
    gate.open();
    ASSERT_TRUE(waitFor([&] { return watch.expired(); }));
    EXPECT_TRUE(waitFor([&] { return !connection.connected(); }));  // ended by the session's destruction
    EXPECT_EQ(device->starts.load(), 1);
}
