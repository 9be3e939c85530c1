/*
 * Exercises the switcher base class through a fixture that holds a test clock, a TestSwitcher and
 * a log of each state it publishes. The tests add inputs on fake devices, push frames in through
 * the device delegate or straight into the input, and then check the state snapshots, the publish
 * count and the calls recorded by the switcher's owner. Flags that a real start would set are
 * written directly through set(). Device starts and stops are checked after drainControl(), while
 * the in-flight test uses threads of its own to hold a delivery open during a replacement.
 */
#include <gtest/gtest.h>

#include <thread>

#include "FakeMediaInputDevice.h"
#include "program/ProgramClock.h"
#include "SwitcherFakes.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::FakeDevice;
using test::FakeMediaInputDevice;
using test::TestSwitcher;

// The frame duration comes first, then the time scale: 1001/60000 s a frame is 60000/1001, about
// 59.94 frames per second.
const FrameRate rate5994(1001, 60000);
const FrameRate rate2997(1001, 30000);

// Member order matters: the switcher is built on `clock`, and `states` comes last so that it is
// destroyed first, before the vector and mutex its callback uses.
struct SwitcherFixture : ::testing::Test {
    TestHostClock clock;
    std::shared_ptr<TestSwitcher> switcher = TestSwitcher::create(clock);
    std::vector<SwitcherState> published;
    std::mutex publishedMutex;
    // The callback locks because a state may be published from a device's thread while the test
    // thread reads the count.
    Connection states = switcher->connectStateChange([this](const SwitcherState& s) {
        std::lock_guard g(publishedMutex);
        published.push_back(s);
    });

    std::shared_ptr<FakeDevice> device(const std::string& name) {
        return std::make_shared<FakeDevice>(test::fakeInfo(name));
    }
    size_t publishCount() {
        std::lock_guard g(publishedMutex);
        return published.size();
    }
    // Runs before the fixture's members are destroyed, so the shutdown still finds the clock and
    // the published list alive.
    void TearDown() override { switcher->shutdown(); }
};

TEST_F(SwitcherFixture, StateNumbersInputsInOrderAndComparesEveryField) {
    const SwitcherState empty = switcher->state();
    EXPECT_TRUE(empty.inputs.empty());
    EXPECT_FALSE(empty.liveID);
    EXPECT_FALSE(empty.previewID);
    EXPECT_FALSE(empty.isTransitioning);

    auto one = switcher->add(device("One"), "One");
    auto two = switcher->add(device("Two"), "Two");
    auto three = switcher->add(device("Three"), "Three");
    switcher->set([&](TestSwitcher& s) {
        s.live() = one->id;
        s.preview() = three->id;
    });
    SwitcherState state = switcher->state();
    ASSERT_EQ(state.inputs.size(), 3u);
    // Numbers are the position plus one, so index 2 carries number 3.
    EXPECT_EQ(state.inputs[2].number, 3);
    EXPECT_EQ(state.liveID, one->id);
    // Never delivered: no format, no signal, no failure.
    EXPECT_FALSE(state.inputs[1].format);
    EXPECT_FALSE(state.inputs[1].hasSignal);
    EXPECT_FALSE(state.inputs[1].failure);
    // An unchanged switcher gives an equal snapshot. This is the baseline for the failure below,
    // which must make the comparison differ.
    EXPECT_EQ(switcher->state(), state);

    three->markFailed("Disconnected");
    EXPECT_NE(switcher->state(), state);

    // Removing the second of three closes the gap: "Three" moves from number 3 to 2 but keeps its
    // id and name.
    switcher->remove(two->id);
    state = switcher->state();
    ASSERT_EQ(state.inputs.size(), 2u);
    EXPECT_EQ(state.inputs[1].id, three->id);
    EXPECT_EQ(state.inputs[1].number, 2);
    EXPECT_EQ(state.inputs[1].name, "Three");
}

TEST_F(SwitcherFixture, InputEventsReachTheSwitcherAndPublishOnChange) {
    auto cam = device("Cam");
    auto input = switcher->add(cam, "Cam");
    cam->deliver(test::makeFrame(test::hd1080(rate5994), 0, clock.now()));
    cam->deliver(test::makeFrame(test::hd1080(rate5994), 1, clock.now()));
    // The counts below depend on both deliveries having run by this point.
    cam->flush();
    EXPECT_EQ(switcher->owner.count("frame", input.get()), 2);
    // Both frames reach the owner, but only the first changes the state, by bringing in a format
    // and a signal. The second has the same format, so the count stays at 1; add() publishes
    // nothing itself.
    ASSERT_EQ(publishCount(), 1u);
    EXPECT_EQ(published[0].inputs[0].format, test::hd1080(rate5994));
    EXPECT_TRUE(published[0].inputs[0].hasSignal);
}

TEST_F(SwitcherFixture, ReplacingTheDeviceKeepsThePlaceNameStripAndRole) {
    auto first = device("Placeholder");
    auto input = switcher->add(device("Cam 1"), "Cam 1");
    auto third = switcher->add(first, "Cam 3");
    SwitcherAudioSetting strip(SwitcherAudioMode::on, -6, true);
    third->setAudioSetting(strip);
    // The frame goes straight into the input on the test's own thread, so its publish is already
    // counted when the checks start.
    third->didReceiveFrame(*first, test::makeFrame(test::hd1080(rate2997), 0, clock.now()));
    switcher->set([&](TestSwitcher& s) {
        s.live() = third->id;
        s.preview() = input->id;
    });
    test::LogCapture log;

    // The same device object changes nothing.
    switcher->replaceDevice(third->id, first);
    // Compares pointers: the very same input object is still in the second place.
    EXPECT_EQ(switcher->inputs()[1], third);
    EXPECT_EQ(publishCount(), 1u);  // only the frame above

    auto real = device("Cam 3 (real)");
    switcher->replaceDevice(third->id, real);
    const auto replaced = switcher->inputs()[1];
    // A replacement builds a new input object around the new device, while the id, and with it the
    // live role, carries over.
    EXPECT_NE(replaced, third);
    EXPECT_EQ(replaced->id, third->id);
    EXPECT_EQ(replaced->device, real);
    EXPECT_EQ(replaced->name(), "Cam 3");
    EXPECT_EQ(replaced->audioSetting(), strip);
    EXPECT_EQ(replaced->configuration(), third->configuration());
    // Fresh buffers and store.
    EXPECT_EQ(replaced->buffers().frameCounter, 0);
    EXPECT_NE(replaced->frameStore, third->frameStore);
    // Looking the store up by id now has to lead to the new input's store, not the one `third`
    // still holds.
    EXPECT_EQ(switcher->frameStore(third->id), replaced->frameStore);

    EXPECT_EQ(first->delegate(), nullptr);
    EXPECT_EQ(real->delegate(), replaced);
    // The old device is stopped by work on the control queue, so its stop count is only final once
    // that is drained.
    switcher->drainControl();
    EXPECT_EQ(first->stops, 1);
    EXPECT_EQ(real->starts, 0);  // the switcher is not capturing

    const SwitcherState state = switcher->state();
    EXPECT_EQ(state.liveID, third->id);
    EXPECT_EQ(state.inputs[1].number, 2);
    // One publish for the frame and one for the replacement; set() changes fields without
    // publishing.
    EXPECT_EQ(publishCount(), 2u);
    EXPECT_TRUE(log.contains("Switcher: Cam 3 reconnected"));
}

TEST_F(SwitcherFixture, ReplacingWhileCapturingStartsTheNewDeviceAndShowsItsFailure) {
    auto old = device("Old");
    auto input = switcher->add(old, "Cam");
    // The flag is set by hand because TestSwitcher::start() does nothing.
    switcher->set([](TestSwitcher& s) { s.capturing() = true; });
    auto working = device("New");
    switcher->replaceDevice(input->id, working);
    switcher->drainControl();
    EXPECT_EQ(working->starts, 1);
    ASSERT_EQ(working->configurations().size(), 1u);
    EXPECT_EQ(working->configurations()[0], input->configuration());

    auto broken = device("Broken");
    broken->failAllStarts(CaptureError::startFailed("Card not ready"));
    test::LogCapture log;
    // `input` is no longer the object in the list, but its id still finds the place, since
    // replacements keep it.
    switcher->replaceDevice(input->id, broken);
    switcher->drainControl();
    EXPECT_EQ(working->stops, 1);
    const auto state = switcher->state();
    // The state carries the bare reason, while the log line below adds the input's name and the
    // full error text.
    EXPECT_EQ(state.inputs[0].failure, "Card not ready");
    EXPECT_FALSE(state.inputs[0].hasSignal);
    EXPECT_TRUE(log.contains("Switcher: input Cam did not start: Recording could not start: Card not ready"));
}

// The old device keeps delivering from its own thread while its input is replaced: a delivery
// that is inside the switcher when the replacement starts finishes before replaceDevice
// returns, and none reaches the switcher afterwards.
TEST_F(SwitcherFixture, ReplacingWaitsForADeliveryInFlightOnTheOldDevicesThread) {
    auto old = device("Old");
    auto input = switcher->add(old, "Cam");
    std::atomic<bool> entered{false}, release{false}, finished{false};
    // Installed before the delivery thread starts. The hook runs on that thread, inside the
    // switcher's frame call and before the call is recorded.
    switcher->owner.onFrame = [&](SwitcherInput& from) {
        // Only the first frame from this input parks here. exchange() returns true for later ones,
        // so they pass straight through.
        if (&from != input.get() || entered.exchange(true)) return;
        while (!release) std::this_thread::yield();
        finished = true;
    };
    std::atomic<bool> stop{false};
    // The delegate is fetched again for each frame, so the loop keeps going after the replacement
    // but finds nobody to deliver to.
    std::thread deliveries([&] {
        for (int64_t i = 0; !stop; ++i)
            if (auto d = old->delegate()) d->didReceiveFrame(*old, test::makeFrame(test::hd1080(rate5994), i, i));
    });
    ASSERT_TRUE(test::waitFor([&] { return entered.load(); }));

    std::atomic<bool> finishedWhenReturned{false};
    // Needs its own thread: replaceDevice waits for the parked delivery, and the test thread is
    // the one that releases it.
    std::thread replacing([&] {
        switcher->replaceDevice(input->id, device("New"));
        // Sampled right after the return: had the call not waited, `finished` would still be false
        // here.
        finishedWhenReturned = finished.load();
    });
    // Gives the replacement time to start while the delivery is still parked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
    replacing.join();
    EXPECT_TRUE(finishedWhenReturned);

    // The old device's loop runs on for another 5 ms, and the count must not move in that time.
    const int callsAfterReplacing = switcher->owner.count("frame", input.get());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    deliveries.join();
    EXPECT_EQ(switcher->owner.count("frame", input.get()), callsAfterReplacing);
    // Nothing holds the old input now but this test: its device no longer does.
    std::weak_ptr<SwitcherInput> weakOld = input;
    // The hook captures `input` by reference and the recorded calls hold raw pointers, so neither
    // keeps the object alive.
    input.reset();
    EXPECT_TRUE(weakOld.expired());
}

TEST_F(SwitcherFixture, ProgramClockDrivesATickOnlyWhenDrivenCapturingAndClocked) {
    struct Case {
        bool driven, capturing, clocked;
    };
    // All three flags set, each one missing in turn, then none: only the first case may tick.
    const Case cases[] = {{true, true, true},  {false, true, true}, {true, false, true},
                          {true, true, false}, {false, false, false}};
    // An idle clock: never started, it only stands for the caller.
    auto programClock = ProgramClock::create(rate5994, std::make_shared<VideoFrameStore>(), nullptr, clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.driven << c.capturing << c.clocked);
        switcher->set([&](TestSwitcher& s) {
            s.driven() = c.driven;
            s.capturing() = c.capturing;
            s.clocked() = c.clocked;
        });
        // The counter runs on across the cases, so each one looks at its own difference.
        const int before = switcher->ticks;
        switcher->programClockWillTick(*programClock, 42.5);
        // Synchronous: the tick has run (or not) when the call returns.
        EXPECT_EQ(switcher->ticks - before, c.driven && c.capturing && c.clocked ? 1 : 0);
    }
    // Stays true only if no tick ran off the queue or without the driven flag.
    EXPECT_TRUE(switcher->tickedOnQueue);
    EXPECT_EQ(switcher->lastDueAt, 42.5);
}

TEST_F(SwitcherFixture, AnnouncingTellsLiveAwareDevicesWhetherTheyAreShown) {
    auto mediaA = std::make_shared<FakeMediaInputDevice>();
    auto mediaB = std::make_shared<FakeMediaInputDevice>();
    auto a = switcher->add(mediaA, "Media A");
    auto b = switcher->add(mediaB, "Media B");
    auto cam = switcher->add(device("Cam"), "Cam");

    // The first argument is the input now shown, the second the one shown before. With the same
    // input in both places it is told it is shown and not that it is hidden.
    TestSwitcher::announce(a.get(), a.get());
    EXPECT_EQ(mediaA->shows, 1);
    EXPECT_EQ(mediaA->hides, 0);

    TestSwitcher::announce(b.get(), a.get());
    EXPECT_EQ(mediaA->hides, 1);
    EXPECT_EQ(mediaB->shows, 1);

    // The camera's device is a plain FakeDevice, so only the media device leaving the show hears
    // of this change.
    TestSwitcher::announce(cam.get(), b.get());
    EXPECT_EQ(mediaB->hides, 1);
    TestSwitcher::announce(nullptr, cam.get());
    TestSwitcher::announce(nullptr, nullptr);
    // One show for each media device: the calls with the camera or null in first place added none.
    EXPECT_EQ(mediaA->shows + mediaB->shows, 2);
}

TEST_F(SwitcherFixture, AnswersAsACaptureDevice) {
    for (CaptureConnection connection : {CaptureConnection::sdi, CaptureConnection::hdmi})
        EXPECT_EQ(switcher->supportedFormats(connection), CaptureFormat::commonFormats());
    EXPECT_FALSE(switcher->activeFormat());
    EXPECT_EQ(switcher->signalStatus(), SignalStatus::unknown());
    // Written straight into the base's fields, so the getters are checked without any capture
    // running.
    switcher->set([](TestSwitcher& s) {
        s.active() = test::hd1080(rate5994);
        s.signal() = SignalStatus::locked(test::hd1080(rate5994));
        s.capturing() = true;
    });
    EXPECT_EQ(switcher->activeFormat(), test::hd1080(rate5994));
    EXPECT_TRUE(switcher->signalStatus().isLocked());
    EXPECT_TRUE(switcher->isCapturing());
}

}  // namespace
}  // namespace velmorant
