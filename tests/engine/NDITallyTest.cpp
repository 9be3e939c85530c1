// The tally told to NDI sources: the decision for one device from the switcher, Program's source
// and the recorded input; which devices are told; and, over the simulated runtime, a source
// received through the model's NDI provider seeing each change, with status ticks and without them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CoordinatorFixture.h"
#include "capture/MockCaptureDevice.h"
#include "devices/ndi/NDICaptureProvider.h"
#include "devices/ndi/NDIRuntime.h"
#include "devices/ndi/NDISimulatedRuntime.h"
#include "devices/ndi/VVNDI.h"
#include "switcherservice/NDITally.h"
#include "app/InputFamilies.h"

namespace velmorant {
namespace {

using Tally = NDICaptureDevice::Tally;

// The table cases all ask about `camera`; `other` is a second NDI device that can hold a switcher
// input or the recording in its place.
const CaptureDeviceID camera{CaptureManufacturer::ndi, "MACHINE (Camera)"};
const CaptureDeviceID other{CaptureManufacturer::ndi, "MACHINE (Other)"};
const Uuid inputA = Uuid::random(), inputB = Uuid::random(), inputC = Uuid::random();

SwitcherInputState input(const Uuid& id, const CaptureDeviceID& device) {
    SwitcherInputState state;
    state.id = id;
    state.deviceID = device;
    return state;
}

// The cases fix two paths. A device on the switcher is judged by its input alone: on Program when
// that input is live and the source is live or the edited delay, on preview when it is the preview
// input, whatever the source. A device not on the switcher is on Program only when it is the
// recorded one and the source is live or the edited delay, and it is never on preview.
TEST(NDITallyTest, TheSwitcherProgramAndTheRecordedInputDecideThePair) {
    SwitcherState onSwitcher;
    onSwitcher.inputs = {input(inputA, camera), input(inputB, other)};
    SwitcherState notOnSwitcher;
    notOnSwitcher.inputs = {input(inputB, other)};
    // Two inputs carry `camera`, inputA listed first. With inputC both live and preview, the
    // answer still comes from inputA, which is neither, so the pair is {false, false}.
    SwitcherState twice;
    twice.inputs = {input(inputA, camera), input(inputC, camera)};

    // Takes the state by value, so each case gets its own copy and the three base states stay
    // unchanged for the rows that follow.
    auto with = [](SwitcherState state, std::optional<Uuid> live, std::optional<Uuid> preview) {
        state.liveID = live;
        state.previewID = preview;
        return state;
    };
    struct Case {
        const char* what;
        SwitcherState switcher;
        ProgramSource source;
        std::optional<CaptureDeviceID> recorded;
        Tally expected;
    };
    const std::vector<Case> cases{
        {"live, Program live", with(onSwitcher, inputA, inputB), ProgramSource::live, std::nullopt, {true, false}},
        {"live, Program the edited delay", with(onSwitcher, inputA, inputB), ProgramSource::editedDelay, std::nullopt,
         {true, false}},
        {"live, Program replay", with(onSwitcher, inputA, inputB), ProgramSource::replay, std::nullopt, {false, false}},
        {"live, Program media", with(onSwitcher, inputA, std::nullopt), ProgramSource::media, std::nullopt,
         {false, false}},
        {"preview, Program live", with(onSwitcher, inputB, inputA), ProgramSource::live, std::nullopt, {false, true}},
        {"preview, Program replay", with(onSwitcher, inputB, inputA), ProgramSource::replay, std::nullopt,
         {false, true}},
        {"live and preview", with(onSwitcher, inputA, inputA), ProgramSource::live, std::nullopt, {true, true}},
        {"on the switcher, neither live nor preview, though recorded", with(onSwitcher, inputB, inputB),
         ProgramSource::live, camera, {false, false}},
        {"no live or preview input at all", with(onSwitcher, std::nullopt, std::nullopt), ProgramSource::live,
         std::nullopt, {false, false}},
        {"recorded, not on the switcher", with(notOnSwitcher, inputB, inputB), ProgramSource::live, camera,
         {true, false}},
        {"recorded, not on the switcher, Program the edited delay", with(notOnSwitcher, inputB, inputB),
         ProgramSource::editedDelay, camera, {true, false}},
        {"recorded, not on the switcher, Program replay", with(notOnSwitcher, inputB, inputB), ProgramSource::replay,
         camera, {false, false}},
        {"neither on the switcher nor recorded", with(notOnSwitcher, inputB, inputB), ProgramSource::live, other,
         {false, false}},
        {"nothing recorded", with(notOnSwitcher, inputB, inputB), ProgramSource::live, std::nullopt, {false, false}},
        {"the first input carrying the device counts", with(twice, inputC, inputC), ProgramSource::live, std::nullopt,
         {false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NDITally::tally(c.switcher, c.source, c.recorded, camera), c.expected) << c.what;
}

// The idle device starts from {false, true}, while its input is live with Program live and would
// earn {true, false}. The two pairs differ in both fields, so any write to the device would show.
// The test pattern is in the list so that apply() also has to get past a device that isn't NDI.
TEST(NDITallyTest, DevicesThatAreNotCapturingAndOtherKindsAreLeftAsTheyAre) {
    auto idle = std::make_shared<NDICaptureDevice>("MACHINE (Camera)");
    idle->setTally({false, true});
    std::shared_ptr<CaptureDevice> pattern = std::make_shared<MockCaptureDevice>(
        MockCaptureDevice::Source::testPattern(), CaptureFormat::commonFormats().front());
    const std::vector<std::shared_ptr<CaptureDevice>> devices{idle, pattern};
    SwitcherState switcher;
    switcher.inputs = {input(inputA, camera)};
    switcher.liveID = inputA;
    NDITally::apply(devices, switcher, ProgramSource::live, camera);
    EXPECT_EQ(idle->tally(), (Tally{false, true}));
}

// A sender of the simulated runtime, received as a source through the model's NDI provider.
class NDITallyThroughTheTick : public test::CoordinatorFixture {
protected:
    // The order matters: the simulation is installed before the runtime is first asked whether it
    // loaded, the sender exists before discovery looks for it, and the device is already receiving
    // when build() runs.
    void SetUp() override {
        NDISimulatedRuntime::install();
        // The runtime is probed once per process: a test run before this one without the
        // simulation leaves NDI off for the rest of the process.
        if (!NDIRuntime::loaded()) GTEST_SKIP() << "NDI was probed without the simulated runtime in this process";
        // The simulated runtime is one shared instance for the process, so it is reset before and
        // after each test to keep tallies and senders from carrying over.
        sim().reset();
        sender = VVNDISenderCreate("Camera");
        ASSERT_NE(sender, nullptr);
        ASSERT_EQ(VVNDISenderFullName(sender), sim().fullName("Camera"));
        state->ndiProvider->beginDiscovery();
        // Discovery and, below, the connection complete asynchronously, so both are waited for. A
        // tally can only reach the sender once a receiver is connected to it.
        ASSERT_TRUE(drainUntil([&] { return state->ndiProvider->device(sim().fullName("Camera")) != nullptr; }));
        device = state->ndiProvider->device(sim().fullName("Camera"));
        device->start(CaptureConfiguration{});
        ASSERT_TRUE(drainUntil([&] { return sim().receivers(sim().fullName("Camera")) > 0; }));
        build();
    }
    // Google Test runs this even when SetUp skipped or stopped at a failed assertion, so either
    // member may still be null. The receiving side is shut down before the sender it is connected
    // to is destroyed.
    void TearDown() override {
        if (device) device->shutdown();
        if (sender) VVNDISenderDestroy(sender);
        sim().reset();
    }
    static NDISimulatedRuntime& sim() { return NDISimulatedRuntime::shared(); }

    /// Runs one tick and waits until the sender has been told `expected`.
    bool sourceSees(Tally expected) {
        // One tick only: if it does not carry the change, the wait below runs no further tick that
        // could hide it.
        coordinator->publishStatus();
        const std::string source = sim().fullName("Camera");
        return drainUntil([&] {
            // Read at the sender's end, so the pair has travelled through the receiver and is not
            // just what the device remembers. The runtime's Tally is a type of its own, hence the
            // comparison field by field.
            const NDISimulatedRuntime::Tally seen = sim().tally(source);
            return seen.onProgram == expected.onProgram && seen.onPreview == expected.onPreview;
        });
    }

    /// Waits, running no tick, until the sender has been told `expected`.
    bool sourceSeesWithoutATick(Tally expected) {
        const std::string source = sim().fullName("Camera");
        return drainUntil([&] {
            const NDISimulatedRuntime::Tally seen = sim().tally(source);
            return seen.onProgram == expected.onProgram && seen.onPreview == expected.onPreview;
        });
    }

    std::shared_ptr<NDICaptureDevice> device;
    // Owned by the fixture: made by VVNDISenderCreate and released with VVNDISenderDestroy in
    // TearDown.
    void* sender = nullptr;
};

TEST_F(NDITallyThroughTheTick, TheSourceSeesEachChangeOfSwitcherAndProgram) {
    SwitcherState switcher;
    // Uses the id the provider gave the device, because the tally finds a device's input by
    // comparing ids.
    switcher.inputs = {input(inputA, device->info().id), input(inputB, other)};
    switcher.liveID = inputA;
    switcher.previewID = inputB;
    state->switcher.set(switcher);
    state->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::live; });
    EXPECT_TRUE(sourceSees({true, false}));

    state->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::replay; });
    EXPECT_TRUE(sourceSees({false, false}));
    state->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::editedDelay; });
    EXPECT_TRUE(sourceSees({true, false}));

    // `switcher` is a local copy; edits to it count for nothing until it is set on the model
    // again.
    switcher.liveID = inputB;
    switcher.previewID = inputA;
    state->switcher.set(switcher);
    EXPECT_TRUE(sourceSees({false, true}));
    EXPECT_EQ(device->tally(), (Tally{false, true}));

    // Once the device stops, the tick leaves its pair alone.
    device->stop();
    // The switcher now asks for {true, false}. The device keeping {false, true} after a tick shows
    // that a stopped device was passed over, not that the values happened to agree.
    switcher.liveID = inputA;
    state->switcher.set(switcher);
    coordinator->publishStatus();
    EXPECT_EQ(device->tally(), (Tally{false, true}));
}

TEST_F(NDITallyThroughTheTick, EachChangeOfWhatDecidesTheTallyReachesTheSourceWithoutATick) {
    // Hides the file's `camera` constant, so the steps below match and record the device really
    // being received.
    const CaptureDeviceID camera = device->info().id;
    SwitcherState switcher;
    switcher.inputs = {input(inputA, camera), input(inputB, other)};
    struct Step {
        const char* what;
        std::function<void()> change;
        Tally expected;
    };
    // The steps build on one another and must run in this order: "on preview", for example, relies
    // on the switcher inputs and the live source left by the steps before it. The lambdas hold
    // `switcher` by reference and edit the same copy each time.
    const std::vector<Step> steps{
        {"live on the switcher",
         [&] {
             switcher.liveID = inputA;
             switcher.previewID = inputB;
             state->switcher.set(switcher);
         },
         {true, false}},
        {"Program on replay", [&] { state->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::replay; }); },
         {false, false}},
        {"Program live again", [&] { state->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::live; }); },
         {true, false}},
        {"on preview",
         [&] {
             switcher.liveID = inputB;
             switcher.previewID = inputA;
             state->switcher.set(switcher);
         },
         {false, true}},
        {"off the switcher but recorded",
         [&] {
             // With its input gone, the live and preview ids no longer speak for this device, so
             // the recorded input decides and the pair goes from {false, true} to {true, false}.
             switcher.inputs = {input(inputB, other)};
             state->switcher.set(switcher);
             state->engine.mutate([&](EngineStatus& engine) { engine.deviceID = camera; });
         },
         {true, false}},
        {"recording another device",
         [&] { state->engine.mutate([&](EngineStatus& engine) { engine.deviceID = other; }); },
         {false, false}},
    };
    for (const Step& step : steps) {
        // The sender is waited for first; the device's own pair is then compared at once, since it
        // has to be set before the sender can hear of it.
        step.change();
        EXPECT_TRUE(sourceSeesWithoutATick(step.expected)) << step.what;
        EXPECT_EQ(device->tally(), step.expected) << step.what;
    }
    // Shows that the changes of the model carried the tally by themselves: had a status tick run,
    // it could have delivered them instead.
    EXPECT_EQ(coordinator->statusTickCountForTests(), 0);
}

TEST_F(NDITallyThroughTheTick, AnInputThatBeganReceivingUnannouncedIsToldWithinASecond) {
    SwitcherState switcher;
    switcher.inputs = {input(inputA, device->info().id)};
    switcher.liveID = inputA;
    state->switcher.set(switcher);
    ASSERT_TRUE(sourceSeesWithoutATick({true, false}));

    // Stopped, its pair is left alone; started again, nothing in the model changes.
    device->stop();
    // While stopped, the device would be due {false, true}. It keeps {true, false}, and since the
    // model is not touched again after the restart, no change is left to announce the new pair.
    switcher.liveID.reset();
    switcher.previewID = inputA;
    state->switcher.set(switcher);
    // Lets work queued by the change run first; otherwise the check below could pass merely
    // because nothing had happened yet.
    executor.drain();
    EXPECT_EQ(device->tally(), (Tally{true, false}));
    device->start(CaptureConfiguration{});
    ASSERT_TRUE(drainUntil([&] { return sim().receivers(sim().fullName("Camera")) > 0; }));
    EXPECT_EQ(device->tally(), (Tally{true, false}));

    // Moves the test's scheduler on by one second without real waiting. This is what brings the
    // restarted device up to date, with no call to publishStatus() in the test.
    scheduler.advance(1.0);
    EXPECT_TRUE(sourceSeesWithoutATick({false, true}));
    EXPECT_EQ(device->tally(), (Tally{false, true}));
}

}  // namespace
}  // namespace velmorant
