// The armed take's spoken arming and its own cancel after 8 seconds, on a hand-moved clock.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeckFixture.h"
#include "base/MainScheduler.h"
#include "control/ArmedTakeController.h"
#include "control/DeckSpeech.h"

namespace velmorant {
namespace {

// The fixture is the controller's host as well as its owner, so a cancel made by the controller
// runs in a circle: it calls clearPendingProgramSource, which goes through setPending and back
// into the controller's pendingChanged. Tests therefore see the same notifications whether the
// model or the controller clears the take.
class ArmedTakeTest : public ::testing::Test, public ArmedTakeController::Host {
protected:
    void SetUp() override {
        speech.setSink(&sink);
        // The time callback reads the same scheduler that runs the timers, so the countdown and
        // the automatic cancel cannot drift apart when a test advances the clock.
        controller = std::make_unique<ArmedTakeController>(*this, timers, speech, [this] { return timers.now(); });
    }

    std::optional<ProgramSource> pendingProgramSource() const override { return pending; }
    void clearPendingProgramSource() override { setPending(std::nullopt); }
    double viewerDelaySeconds() const override { return viewerDelay; }

    /// As the model does: every change is told.
    void setPending(std::optional<ProgramSource> source) {
        // An assignment of the value already held stops here, so clearing twice tells the
        // controller once and the circle through clearPendingProgramSource ends.
        if (source == pending) return;
        // The value is stored before the controller is told, so a controller that asks the host
        // during pendingChanged reads the new source.
        pending = source;
        controller->pendingChanged(source);
    }
    std::vector<std::string> said() const {
        std::vector<std::string> lines;
        for (const auto& line : sink.said) lines.push_back(line.text);
        return lines;
    }

    ManualScheduler timers;
    DeckSpeech speech;
    test::RecordingSink sink;
    std::optional<ProgramSource> pending;
    double viewerDelay = 8.4;
    // Declared last and so destroyed first, while the scheduler, the speech queue and the sink it
    // was built on still exist.
    std::unique_ptr<ArmedTakeController> controller;
};

const std::string inputArmed =
    "Input take armed. Bypasses the 8 seconds delay. Return confirms, Escape cancels. Cancels in 8 seconds.";

TEST_F(ArmedTakeTest, AnArmedTakeIsSpokenAndCancelsItselfOnceAfterEightSeconds) {
    setPending(ProgramSource::live);
    EXPECT_EQ(said(), std::vector<std::string>{inputArmed});
    EXPECT_EQ(controller->armed(), ProgramSource::live);
    EXPECT_EQ(ArmedTakeController::countdownText(controller->secondsLeft()), "Cancels in 0:08");
    // 8 - 2.5 leaves 5.5 s, which the countdown rounds up to 0:06.
    timers.advance(2.5);
    EXPECT_EQ(ArmedTakeController::countdownText(controller->secondsLeft()), "Cancels in 0:06");
    // 2.5 + 5.49 = 7.99 s keeps the take armed; the next 0.02 s brings the clock to 8.01 s and
    // past the deadline.
    timers.advance(5.49);
    EXPECT_EQ(pending, ProgramSource::live);
    timers.advance(0.02);
    EXPECT_EQ(said(), (std::vector<std::string>{inputArmed, "Take cancelled."}));
    EXPECT_EQ(pending, std::nullopt);
    EXPECT_EQ(controller->armed(), std::nullopt);
    timers.advance(30);
    EXPECT_EQ(said().size(), 2u);
}

TEST_F(ArmedTakeTest, ACancelTakeOrOtherClearLeavesTheWaitSilent) {
    struct Case {
        const char* name;
        double at;
        bool viaCancel;
        std::vector<std::string> after;
    };
    // An explicit cancel is spoken, while a clear that comes from the model is silent. The 7.9 s
    // case clears just before the deadline, where a wait left running would speak almost at once.
    const std::vector<Case> cases{
        {"Cancel at 3 s", 3, true, {inputArmed, "Take cancelled."}},
        {"Take at 7.9 s", 7.9, false, {inputArmed}},
        {"Escape clears it at 1 s", 1, false, {inputArmed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.said.clear();
        setPending(ProgramSource::live);
        timers.advance(c.at);
        if (c.viaCancel)
            controller->cancel();
        else
            setPending(std::nullopt);  // confirmed or cleared by the model
        EXPECT_EQ(pending, std::nullopt);
        // 20 s runs well past the deadline of this case, so a wait that outlived the clear would
        // add a line here.
        timers.advance(20);
        EXPECT_EQ(said(), c.after);
    }
}

TEST_F(ArmedTakeTest, ANewSourceRestartsTheWaitAndTheOldOneNeverCancelsIt) {
    setPending(ProgramSource::live);
    timers.advance(5);
    setPending(ProgramSource::replay);
    ASSERT_EQ(said().size(), 2u);
    EXPECT_EQ(said()[1],
              "Vazaro take armed. Bypasses the 8 seconds delay. Return confirms, Escape cancels. Cancels in 8 seconds.");
    timers.advance(3);  // 8 s after the first arming
    EXPECT_EQ(pending, ProgramSource::replay);
    EXPECT_EQ(said().size(), 2u);
    timers.advance(5);  // 8 s after the second
    EXPECT_EQ(pending, std::nullopt);
    EXPECT_EQ(said().back(), "Take cancelled.");
    EXPECT_EQ(said().size(), 3u);
}

TEST_F(ArmedTakeTest, AControllerMadeWhileATakeWaitsArmsIt) {
    // Set directly instead of through setPending, so the fixture's own controller hears nothing
    // and the line below can come only from the late one, which must read the host as it is built.
    pending = ProgramSource::replay;
    viewerDelay = 0.4;
    ArmedTakeController late(*this, timers, speech, [this] { return timers.now(); });
    EXPECT_EQ(late.armed(), ProgramSource::replay);
    EXPECT_EQ(said().back(),
              "Vazaro take armed. Bypasses the 0 seconds delay. Return confirms, Escape cancels. Cancels in 8 seconds.");
}

TEST(ArmedTakeTexts, TheCountdownRoundsUpToWholeSeconds) {
    const std::vector<std::pair<double, std::string>> cases{
        {8, "Cancels in 0:08"}, {7.01, "Cancels in 0:08"}, {0.2, "Cancels in 0:01"}, {0, "Cancels in 0:00"}, {-3, "Cancels in 0:00"},
    };
    for (const auto& [left, text] : cases) EXPECT_EQ(ArmedTakeController::countdownText(left), text) << left;
}

}  // namespace
}  // namespace velmorant
