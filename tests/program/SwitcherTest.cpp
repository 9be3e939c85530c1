// The switcher's inputs and buses: limits, placement, removal, cuts, timed and T-bar
// transitions, announcements to live-aware inputs and what is published.
#include <gtest/gtest.h>

#include "program/SwitcherTestSupport.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using namespace test;

// Fixture for the bus tests: one switcher on a clock that the tests move by hand, and a list of
// the states it publishes. Inputs get plain FakeDevices unless a test names another device type.
class SwitcherBuses : public ::testing::Test {
protected:
    void SetUp() override {
        stateConnection = switcher->connectStateChange([this](const SwitcherState& s) {
            std::lock_guard g(mutex);
            states.push_back(s);
        });
    }
    void TearDown() override {
        switcher->stop();
        // The callback uses the fixture's mutex and states, which are declared after the switcher
        // and so destroyed before it. Without the disconnect, a state published in between would
        // reach dead members.
        stateConnection.disconnect();
    }

    // The device info is built from the name, so calling this twice with one name presents the
    // same device again. Passing an id does the same for the input id. A refusal leaves as a
    // CaptureError.
    template <class Device = FakeDevice>
    std::shared_ptr<SwitcherInput> add(const std::string& name, std::optional<Uuid> id = std::nullopt) {
        auto device = std::make_shared<Device>(fakeInfo(name));
        return switcher->addInput(device, testConfiguration(), name, id.value_or(Uuid::random()));
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& input : switcher->state().inputs) out.push_back(input.name);
        return out;
    }
    // Tests compare this count before and after a call to see whether the call published anything,
    // whatever the state contains.
    size_t published() {
        std::lock_guard g(mutex);
        return states.size();
    }
    /// Starts with live-aware inputs only, which puts the switcher in clocked mode at once.
    void startClocked() {
        switcher->setDrivenByProgramClock(true);
        switcher->start(testConfiguration());
        // Waits for the work that start queued, so that the mode is settled before it is checked.
        switcher->settle();
        ASSERT_TRUE(switcher->state().isClocked);
    }
    double now() const { return HostTime::toSeconds(clock.now()); }

    // Declared before the switcher, which is created on this clock, so the clock also outlives it.
    TestHostClock clock;
    LogCapture log;
    std::shared_ptr<SwitcherUnderTest> switcher = SwitcherUnderTest::create(clock);
    std::mutex mutex;
    std::vector<SwitcherState> states;
    Connection stateConnection;
};

// Turns the outcome of f into one string, so that a single comparison checks that it threw, the
// kind of error and its text. Another kind of CaptureError gives "other: …" and no throw gives "no
// error".
std::string startFailure(const std::function<void()>& f) {
    try {
        f();
    } catch (const CaptureError& e) {
        return e.kind() == CaptureError::Kind::startFailed ? e.detail() : "other: " + e.message();
    }
    return "no error";
}

TEST_F(SwitcherBuses, TakesEightInputsAndKeepsReplayLast) {
    for (int i = 1; i <= 8; ++i) add("Cam " + std::to_string(i));
    EXPECT_EQ(startFailure([&] { add("Cam 9"); }), "The switcher takes up to 8 inputs.");
    EXPECT_EQ(switcher->state().inputs.size(), 8u);

    // Goes in although eight inputs are already there, because an input kept last takes none of
    // the eight places.
    add<KeepsLastDevice>("Replay");
    EXPECT_EQ(names().back(), "Replay");
    // Removes Cam 3, which frees one counted place. Cam 10 then becomes the eighth ordinary input
    // at index 7 and pushes Replay to index 8.
    switcher->removeInput(switcher->state().inputs[2].id);
    add("Cam 10");
    const auto list = names();
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[7], "Cam 10") << "an ordinary input goes before the one kept last";
    EXPECT_EQ(list[8], "Replay");
    const auto& numbers = switcher->state().inputs;
    // Numbers start at 1 and follow the position in the list, so the ninth entry has number 9.
    EXPECT_EQ(numbers.back().number, 9);
}

TEST_F(SwitcherBuses, RefusesTheSameDeviceOrIdTwice) {
    auto first = add("Cam A");
    add("Cam B");
    const auto before = names();
    EXPECT_EQ(startFailure([&] { add("Cam A"); }), "Cam A is already an input.") << "same device id";
    // Here the device is new and the input id is the one in use, so the two checks are tested
    // apart from each other.
    EXPECT_EQ(startFailure([&] { add("Cam C", first->id); }), "Cam C is already an input.") << "same input id";
    EXPECT_EQ(names(), before);
}

TEST_F(SwitcherBuses, PlacesNewInputsOnTheBuses) {
    auto a = add("A");
    auto b = add("B");
    add("C");
    // The first input takes the empty Live, the second the empty Preview, and the third finds both
    // taken and goes on neither.
    EXPECT_EQ(switcher->state().liveID, a->id);
    EXPECT_EQ(switcher->state().previewID, b->id);
    EXPECT_TRUE(log.contains("Switcher: added input 3 C"));

    auto other = SwitcherUnderTest::create(clock);
    other->setStartsInPreview(true);
    auto d = other->addInput(std::make_shared<FakeDevice>(fakeInfo("D")), testConfiguration(), "D", Uuid::random());
    other->addInput(std::make_shared<FakeDevice>(fakeInfo("E")), testConfiguration(), "E", Uuid::random());
    // With this setting the first input goes to Preview and Live stays empty, also when a second
    // input arrives.
    EXPECT_FALSE(other->state().liveID);
    EXPECT_EQ(other->state().previewID, d->id);
}

TEST_F(SwitcherBuses, RemovingInputsMovesTheBuses) {
    auto a = add("A");
    auto b = add("B");
    auto c = add("C");
    switcher->removeInput(a->id);  // Live goes: Preview becomes Live, the first other to Preview
    EXPECT_EQ(switcher->state().liveID, b->id);
    EXPECT_EQ(switcher->state().previewID, c->id);
    // Both buses are taken by B and C, so D is on neither until it is put on Preview.
    auto d = add("D");
    switcher->setPreview(d->id);
    switcher->removeInput(d->id);  // Preview goes: the first input that is not Live
    EXPECT_EQ(switcher->state().previewID, c->id);
    switcher->removeInput(b->id);
    switcher->removeInput(c->id);
    EXPECT_FALSE(switcher->state().liveID);
    EXPECT_FALSE(switcher->state().previewID);
    EXPECT_TRUE(log.contains("Switcher: removed input C"));

    // Starting in Preview: removing Live leaves Live empty.
    switcher->setStartsInPreview(true);
    auto e = add("E");
    auto f = add("F");
    // Takes E from Preview to Live. Removing E afterwards must not promote F, unlike the removal
    // of A above.
    switcher->cut();
    ASSERT_EQ(switcher->state().liveID, e->id);
    switcher->removeInput(e->id);
    EXPECT_FALSE(switcher->state().liveID);
    EXPECT_EQ(switcher->state().previewID, f->id);
}

TEST_F(SwitcherBuses, StripMetersExistOnceTheStripIsMadeAndGoWithTheInput) {
    auto a = add("A");
    EXPECT_FALSE(switcher->meters(a->id));
    // Makes the strip directly, so the test needs no clocked mode and no tick.
    switcher->makeStrip(a->id);
    auto meters = switcher->meters(a->id);
    ASSERT_TRUE(meters);
    switcher->makeStrip(a->id);
    EXPECT_EQ(switcher->meters(a->id), meters) << "one strip per input";
    switcher->removeInput(a->id);
    EXPECT_FALSE(switcher->meters(a->id));
}

TEST_F(SwitcherBuses, RemovingTheNewLiveInputTellsItItIsShown) {
    add("A");
    auto b = add<LiveAwareDevice>("B");
    // A is on Live and B on Preview, so this moves B to Live without any cut, and B's device must
    // still be told.
    switcher->removeInput(switcher->state().liveID.value());
    EXPECT_EQ(std::static_pointer_cast<LiveAwareDevice>(b->device)->shows, 1);
}

TEST_F(SwitcherBuses, CutSwapsTheBusesAndSetPreviewPublishesOnlyChanges) {
    auto a = add("A");
    auto b = add("B");
    auto c = add("C");
    switcher->cut();
    EXPECT_EQ(switcher->state().liveID, b->id);
    EXPECT_EQ(switcher->state().previewID, a->id);
    EXPECT_TRUE(log.contains("Switcher: cut to B"));

    // Counted after the cut, so that the comparison covers just the three setPreview calls that
    // change nothing: the Live input, the one already on Preview and an unknown id.
    const size_t before = published();
    switcher->setPreview(b->id);  // Live
    switcher->setPreview(a->id);  // already on Preview
    switcher->setPreview(Uuid::random());
    EXPECT_EQ(published(), before);
    switcher->setPreview(c->id);
    EXPECT_EQ(published(), before + 1);

    // A is on neither bus here, since C has replaced it on Preview. The old Live input B goes to
    // Preview and C drops off it.
    switcher->cutTo(a->id);
    EXPECT_EQ(switcher->state().liveID, a->id);
    EXPECT_EQ(switcher->state().previewID, b->id);

    const size_t beforeRename = published();
    switcher->renameInput(Uuid::random(), "nobody");
    EXPECT_EQ(published(), beforeRename + 1) << "renaming an unknown input still publishes";
    switcher->renameInput(a->id, "Wide");
    EXPECT_EQ(names()[0], "Wide");
}

TEST_F(SwitcherBuses, TimedTransitionIsACutWhenNotClockedOrWithoutDuration) {
    auto a = add("A");
    auto b = add("B");
    switcher->transition(SwitcherTransitionKind::fade, 1.0);  // not clocked
    EXPECT_EQ(switcher->state().liveID, b->id);
    EXPECT_FALSE(switcher->currentTransition());
    EXPECT_FALSE(switcher->beginManualTransition(SwitcherTransitionKind::wipe));

    // A second switcher that is clocked, so that the zero duration is the one reason left for the
    // transition to become a cut.
    auto running = SwitcherUnderTest::create(clock);
    running->addInput(std::make_shared<LiveAwareDevice>(fakeInfo("M1")), testConfiguration(), "M1", Uuid::random());
    auto m2 = running->addInput(std::make_shared<LiveAwareDevice>(fakeInfo("M2")), testConfiguration(), "M2",
                                Uuid::random());
    running->setDrivenByProgramClock(true);
    running->start(testConfiguration());
    running->settle();
    running->transition(SwitcherTransitionKind::dip, 0);
    EXPECT_EQ(running->state().liveID, m2->id);
    EXPECT_FALSE(running->currentTransition());
    // TearDown stops just the fixture's own switcher.
    running->stop();
    (void)a;
}

TEST_F(SwitcherBuses, TimedTransitionRunsUntilTheTickEndsItAndASecondIsIgnored) {
    auto a = add<LiveAwareDevice>("A");
    auto b = add<LiveAwareDevice>("B");
    startClocked();
    switcher->transition(SwitcherTransitionKind::wipe, 1.0);
    auto t = switcher->currentTransition();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->from, a->id);
    EXPECT_EQ(t->to, b->id);
    EXPECT_EQ(t->kind, SwitcherTransitionKind::wipe);
    EXPECT_EQ(switcher->state().liveID, a->id) << "the buses change when the transition completes";
    EXPECT_TRUE(switcher->state().isTransitioning);
    // The target is told when the transition starts, since its picture is needed from then on, not
    // first when it reaches Live.
    EXPECT_EQ(std::static_pointer_cast<LiveAwareDevice>(b->device)->shows, 1);

    // A quarter of the 1 s transition. Had the 5 s zoom replaced it, the transition would differ
    // from t.
    clock.advance(HostTime::fromSeconds(0.25));
    switcher->transition(SwitcherTransitionKind::zoom, 5.0);
    EXPECT_EQ(switcher->currentTransition(), t);
    EXPECT_NEAR(t->progress(now()), 0.25, 1e-9);
    EXPECT_FALSE(switcher->beginManualTransition(SwitcherTransitionKind::fade)) << "one already runs";

    switcher->removeInput(b->id);
    EXPECT_FALSE(switcher->currentTransition()) << "removing its end cancels it";
}

TEST_F(SwitcherBuses, ReleasedTBarRunsOnOrBackFromWhereItWasLeft) {
    add<LiveAwareDevice>("A");
    add<LiveAwareDevice>("B");
    startClocked();
    struct Case {
        // endsAfter is the time in seconds from the release until the progress reaches its end.
        double position, duration;
        bool reversing;
        double endsAfter;
    };
    // Below the middle the bar runs back, above it runs on, at the speed of a full transition.
    // From 0.3 back takes 0.3 × 0.5 = 0.15 s, and from 0.7 on takes 0.3 × 0.5 = 0.15 s. A duration
    // of 0 is raised to 0.05 s, which gives 0.3 × 0.05 = 0.015 s.
    for (auto c : {Case{0.3, 0.5, true, 0.15}, Case{0.7, 0.5, false, 0.15}, Case{0.7, 0.0, false, 0.015}}) {
        ASSERT_TRUE(switcher->beginManualTransition(SwitcherTransitionKind::slide));
        switcher->setManualPosition(c.position);
        EXPECT_NEAR(switcher->currentTransition()->progress(now()), c.position, 1e-9);
        switcher->releaseManualTransition(c.duration);
        // A copy, so that its progress can be asked for later times without moving the clock.
        auto t = *switcher->currentTransition();
        EXPECT_FALSE(t.manual);
        EXPECT_EQ(t.reversing, c.reversing) << c.position;
        EXPECT_NEAR(t.duration, std::max(c.duration, 0.05), 1e-12);
        EXPECT_NEAR(t.progress(now()), c.position, 1e-9) << "continues from the T-bar's picture";
        const double end = c.reversing ? 0.0 : 1.0;
        EXPECT_NEAR(t.progress(now() + c.endsAfter), end, 1e-9);
        // Halfway through the remaining time it must still be under way, which rules out a jump
        // straight to the end.
        EXPECT_NE(t.progress(now() + c.endsAfter * 0.5), end);
        // Needed before the next case, since a new manual transition is refused while one runs.
        switcher->cut();  // ends it
    }
    // Positions outside 0 … 1 are clamped; without a manual transition nothing changes.
    ASSERT_TRUE(switcher->beginManualTransition(SwitcherTransitionKind::fade));
    switcher->setManualPosition(1.7);
    EXPECT_EQ(switcher->currentTransition()->manual, 1.0);
    switcher->releaseManualTransition(1.0);
    // Comes after the release, so it must neither take hold of the running transition again nor
    // move it.
    switcher->setManualPosition(0.2);
    EXPECT_FALSE(switcher->currentTransition()->manual);
}

TEST_F(SwitcherBuses, TBarIsRefusedWithoutPreview) {
    // A lone input goes to Live and leaves Preview empty, so the bar has no picture to move to.
    add<LiveAwareDevice>("A");
    startClocked();
    const size_t before = published();
    EXPECT_FALSE(switcher->beginManualTransition(SwitcherTransitionKind::fade));
    EXPECT_EQ(published(), before);
}

TEST_F(SwitcherBuses, CutDuringATransitionToAnotherInputHidesThatInput) {
    auto a = add<LiveAwareDevice>("A");
    auto b = add<LiveAwareDevice>("B");
    auto c = add<LiveAwareDevice>("C");
    startClocked();
    switcher->transition(SwitcherTransitionKind::fade, 2.0);  // A → B
    // Changes Preview while the running transition keeps B as its target, so Preview and target
    // are now different inputs.
    switcher->setPreview(c->id);
    ASSERT_TRUE(switcher->currentTransition());
    auto device = [](const std::shared_ptr<SwitcherInput>& i) { return std::static_pointer_cast<LiveAwareDevice>(i->device); };
    // Read just before the cut, so that announcements from the transition's start and the Preview
    // change do not count.
    const int aHides = device(a)->hides, bHides = device(b)->hides, cShows = device(c)->shows;
    switcher->cut();
    EXPECT_EQ(switcher->state().liveID, c->id);
    EXPECT_EQ(switcher->state().previewID, a->id);
    EXPECT_FALSE(switcher->currentTransition());
    EXPECT_EQ(device(a)->hides, aHides + 1);
    // B was told it is shown when the fade began. Without this call it would go on as if shown,
    // although it is on neither bus.
    EXPECT_EQ(device(b)->hides, bHides + 1) << "the abandoned target is hidden";
    EXPECT_EQ(device(c)->shows, cShows + 1);
}

}  // namespace
}  // namespace velmorant
