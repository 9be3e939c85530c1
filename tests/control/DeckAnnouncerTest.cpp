/*
 * Feeds the announcer changes of tally, stream, safety level, source, delay build and alerts, then
 * compares the lines spoken and their priority. The announcer reads the current values back
 * through a callback, so the helpers store a new value in the record before they report the
 * change. Time moves by hand: short advances let a batch be spoken, longer ones let a level settle
 * or a repeat window pass. Reading the lines also removes them, so an unchecked advance discards
 * what earlier steps said. The speech queue is shared by the process and is reset around each test
 * by the base fixture.
 */
#include "control/DeckAnnouncer.h"

#include <gtest/gtest.h>

#include "DeckFixture.h"

namespace velmorant::test {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Announcement and outside the unnamed one. Failed comparisons then show the text and the priority
// instead of raw bytes.
void PrintTo(const Announcement& line, std::ostream* os) { *os << '"' << line.text << '"' << (line.high ? " (high)" : ""); }

namespace {

// The announcer over a record of values, on the fixture's manual clock, speaking through the
// shared queue into the recording sink.
class DeckAnnouncerTest : public DeckTest {
protected:
    void SetUp() override {
        // The base goes first: it resets the shared queue and gives it the manual clock and the
        // sink before the announcer is made.
        DeckTest::SetUp();
        v.tally = TallyKind::noOutput;
        v.safety = SafetyLevel::safe;
        v.delayState = ProgramDelayState::onAir();
        v.programDelayEnabled = true;
        // The values callback returns a copy of the record at the time of the call, so a test may
        // change v at any point and the next read sees it.
        announcer = std::make_unique<DeckAnnouncer>([this] { return v; }, clock, [this] { return steadyNow(); });
        announcer->appear(stream);
    }
    void TearDown() override {
        // The announcer is destroyed before the base takes the scheduler and the sink away from
        // the shared queue.
        announcer.reset();
        DeckTest::TearDown();
    }
    std::chrono::steady_clock::time_point steadyNow() const {
        // The manual clock counts seconds as a double; the cast truncates them to whole ticks of
        // the steady clock, which gives the announcer time points that move with the test.
        return std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(clock.now())));
    }
    /// Moves the clock on and returns the lines spoken meanwhile (batches included).
    std::vector<Announcement> after(double seconds) {
        clock.advance(seconds);
        // The lines are taken out of the sink, so a line counts in one expectation and not again
        // in the next.
        std::vector<Announcement> said = std::move(sink.said);
        sink.said.clear();
        return said;
    }
    void tally(TallyKind to) {
        const TallyKind from = v.tally;
        v.tally = to;
        announcer->tallyChanged(from, to);
    }
    void streamTo(const StreamState& to) {
        const StreamState from = stream;
        stream = to;
        // Live alone counts as live: reconnecting, waiting, failed and offline all set the flag to
        // false.
        v.streamLive = to.kind == StreamState::Kind::live;
        announcer->streamChanged(from, to);
    }
    void safety(SafetyLevel to) {
        v.safety = to;
        announcer->safetyChanged(to);
    }

public:
    AnnouncerValues v;
    StreamState stream;
    std::unique_ptr<DeckAnnouncer> announcer;
};

using Lines = std::vector<Announcement>;

TEST_F(DeckAnnouncerTest, TheStreamThatPutsProgramOnAirSpeaksForTheTallyInEitherOrder) {
    // Two changes reported together, stream first, give one high line that covers both instead of
    // a stream line and a tally line.
    streamTo(StreamState::live(Date()));
    tally(TallyKind::onAir);
    EXPECT_EQ(after(0.2), (Lines{{"Stream live. Program on air.", true}}));
    streamTo(StreamState::offline());
    after(3);

    tally(TallyKind::noOutput);
    after(3);
    v.streamLive = true;  // the model's stream is live; its change is handled after the tally's
    tally(TallyKind::onAir);
    streamTo(StreamState::live(Date()));
    EXPECT_EQ(after(0.2), (Lines{{"Stream live. Program on air.", true}}));

    streamTo(StreamState::offline());
    tally(TallyKind::noOutput);
    after(3);
    // The same stream change now loses both its second sentence and its high priority, because the
    // stream is not what carries Program.
    v.outputWindowShowing = true;
    streamTo(StreamState::live(Date()));
    EXPECT_EQ(after(0.2), (Lines{{"Stream live.", false}})) << "the output window carries Program";
}

TEST_F(DeckAnnouncerTest, ASafetyHoldIsSpokenOnlyOnceItSettles) {
    tally(TallyKind::onAir);
    after(3);
    tally(TallyKind::safetyHold);
    // Half a second is under the 1 s settling time, so neither the hold nor the return from it is
    // spoken.
    after(0.5);
    tally(TallyKind::onAir);
    EXPECT_TRUE(after(3).empty()) << "through a safety hold within 1 s";

    tally(TallyKind::safetyHold);
    EXPECT_EQ(after(1.2), (Lines{{"Program holding for safety.", true}}));
    tally(TallyKind::onAir);
    EXPECT_EQ(after(1.2), (Lines{{"Program resumed, on air.", false}}));
}

TEST_F(DeckAnnouncerTest, ASourceChangeSpeaksForTheTallyThatFollowsIt) {
    v.programIsOnAir = true;
    v.programSource = ProgramSource::live;
    announcer->sourceChanged(ProgramSource::live);
    // The tally follows 0.3 s after the source and still adds no line of its own; the source line
    // already ends with "on air".
    clock.advance(0.3);
    tally(TallyKind::onAir);
    EXPECT_EQ(after(1), (Lines{{"Input on Program, bypassing the delay, on air.", true}}));

    // Into the delay during a safety hold: one line, no settled hold line, the resume later.
    tally(TallyKind::safetyHold);
    v.programSource = ProgramSource::editedDelay;
    announcer->sourceChanged(ProgramSource::editedDelay);
    EXPECT_EQ(after(1.5), (Lines{{"Delay on Program, holding for safety, on air.", true}}));
    tally(TallyKind::onAir);
    EXPECT_EQ(after(1.5), (Lines{{"Program resumed, on air.", false}}));
}

TEST_F(DeckAnnouncerTest, StreamLines) {
    // Written straight into the record, so the announcer is not told of a tally change and the
    // lines below come from the stream alone.
    v.tally = TallyKind::onAir;
    streamTo(StreamState::live(Date()));
    after(4);
    // Three attempts in a row are one loss, so the connection line is spoken once.
    streamTo(StreamState::reconnecting(1));
    streamTo(StreamState::reconnecting(2));
    streamTo(StreamState::reconnecting(3));
    EXPECT_EQ(after(1), (Lines{{"Stream connection lost. Program off air. Reconnecting.", true}}));
    // From reconnecting, the end leaves out "Program off air", which the loss line has already
    // said. The "ended live" case below, with no loss before it, includes it.
    streamTo(StreamState::offline());
    EXPECT_EQ(after(4), (Lines{{"Stream ended.", false}}));

    struct Case {
        const char* name;
        StreamState from, to;
        Lines said;
    };
    // A failure message is trimmed: one of white space alone counts as none and gives way to
    // "Program off air.", while " Key refused. " is spoken without its outer spaces. Waiting is
    // silent unless the stream was live, and an end after a failure adds nothing.
    const Case cases[] = {
        {"failed with spaces", StreamState::live(Date()), StreamState::failed("  \n "), {{"Stream failed. Program off air.", true}}},
        {"failed with a message", StreamState::connecting(), StreamState::failed(" Key refused. "),
         {{"Stream failed. Key refused.", true}}},
        {"receiver left", StreamState::live(Date()), StreamState::waiting(9000),
         {{"Stream receiver left. Program off air. Waiting for it to call again.", true}}},
        {"waiting, not live before", StreamState::connecting(), StreamState::waiting(9000), {}},
        {"ended live", StreamState::live(Date()), StreamState::offline(), {{"Stream ended. Program off air.", false}}},
        {"ended after failing", StreamState::failed("x"), StreamState::offline(), {}},
    };
    for (const Case& c : cases) {
        stream = c.from;
        v.streamLive = c.from.kind == StreamState::Kind::live;
        // Brings the announcer into the starting state by a change from offline; the advance after
        // it discards whatever that says, so the comparison sees the second change alone.
        announcer->streamChanged(StreamState::offline(), c.from);
        after(4);
        streamTo(c.to);
        EXPECT_EQ(after(4), c.said) << c.name;
    }
}

TEST_F(DeckAnnouncerTest, SafetyLevelsSettleAndKeepApart) {
    safety(SafetyLevel::warning);
    clock.advance(0.5);
    safety(SafetyLevel::safe);
    EXPECT_TRUE(after(3).empty()) << "back within 1 s";

    safety(SafetyLevel::warning);
    EXPECT_EQ(after(2), (Lines{{"Delay low.", false}}));
    // The gap counts from the last safety line: 1 + 3.9 = 4.9 s is still too early although the
    // level settled long ago, and 0.4 s more makes 5.3 s.
    safety(SafetyLevel::safe);  // 1 s after "Delay low."
    EXPECT_TRUE(after(3.9).empty()) << "not before 5 s after the last safety line";
    EXPECT_EQ(after(0.4), (Lines{{"Delay safe.", false}}));

    safety(SafetyLevel::critical);
    EXPECT_EQ(after(1.5), (Lines{{"Do not go live. The delay is under the minimum.", true}}));
    safety(SafetyLevel::warning);
    after(1.5);
    // The previous critical line is less than 5 s old here. Critical still has to settle for 1 s
    // but does not wait for the gap between safety lines.
    safety(SafetyLevel::critical);
    EXPECT_EQ(after(1.2), (Lines{{"Do not go live. The delay is under the minimum.", true}})) << "without the 5 s wait";

    v.delayState = ProgramDelayState::hold(HoldReason::waitingForFrames);
    safety(SafetyLevel::safe);
    EXPECT_TRUE(after(6).empty()) << "never while the delay builds";
}

TEST_F(DeckAnnouncerTest, BuildBands) {
    struct Case {
        const char* name;
        std::vector<double> remaining;
        Lines said;
    };
    // The start speaks the remaining time in minutes, rounded up: 400 s is 6.67 and becomes 7.
    // After that a line comes when a band is reached, at 300 s and 60 s, so 350, 200 and 30 are
    // silent. Half a second is too little to announce, and a start that is not a number stays
    // silent even when a usable value follows.
    const Case cases[] = {
        {"starts above 5 min", {400, 350, 300, 200, 60, 30},
         {{"Delay building. Program starts in 7 minutes.", false},
          {"Delay building. Program starts in 5 minutes.", false},
          {"Delay building. Program starts in 1 minute.", false}}},
        {"starts at 2 min", {120, 90, 60, 10},
         {{"Delay building. Program starts in 2 minutes.", false}, {"Delay building. Program starts in 1 minute.", false}}},
        {"starts at half a second", {0.5, 0.2}, {}},
        {"not a number", {std::nan(""), 10}, {}},
    };
    for (const Case& c : cases) {
        std::optional<DelayBuild> last;
        for (double left : c.remaining) {
            // Remaining time is the target less the part built, so 400 s left is written as {600,
            // 1000}.
            const DelayBuild next{1000 - left, 1000};
            announcer->buildChanged(last, next);
            last = next;
            clock.advance(0.2);
        }
        // The delay is still on hold as the build ends, so no "Delay ready" line is spoken; the
        // on-air ending further down does speak. The second call, from nothing to nothing, must
        // add no line either.
        v.delayState = ProgramDelayState::hold(HoldReason::waitingForFrames);
        announcer->buildChanged(last, std::nullopt);
        announcer->buildChanged(std::nullopt, std::nullopt);
        EXPECT_EQ(after(4), c.said) << c.name;
        v.delayState = ProgramDelayState::onAir();
    }

    // A new target is not spoken.
    announcer->buildChanged(DelayBuild{0, 30}, DelayBuild{1, 300});
    EXPECT_TRUE(after(4).empty());

    // The end on air, with the level low: one announcement.
    v.delayFrames = 1800;
    v.frameRate = FrameRate{1001, 60000};
    // Set without the safety helper, so "Delay low." comes from reading the level as the build
    // ends and joins that line instead of settling into one of its own.
    v.safety = SafetyLevel::warning;
    announcer->buildChanged(DelayBuild{29.9, 30}, std::nullopt);
    EXPECT_EQ(after(0.5), (Lines{{"Delay ready. Program is running 30 seconds behind. Delay low.", false}}));
}

TEST_F(DeckAnnouncerTest, NewAlerts) {
    const auto alert = [](AnnouncedAlert::Severity severity, std::string title, std::string detail = "") {
        return AnnouncedAlert{Uuid::random(), severity, std::move(title), std::move(detail)};
    };
    using S = AnnouncedAlert::Severity;
    // An info alert is spoken only soon after a deck key. The first one comes 0.3 s after it; the
    // one called Later comes at 0.3 + 0.2 + 2 = 2.5 s and stays silent.
    DeckSpeech::shared().lastDeckKeyAt = steadyNow();
    clock.advance(0.3);
    const AnnouncedAlert key = alert(S::info, "No take armed", "Press T to arm a take; Return confirms it.");
    announcer->alertsChanged({}, {key});
    EXPECT_EQ(after(0.2), (Lines{{"No take armed. Press T to arm a take; Return confirms it.", false}}));

    clock.advance(2);
    const AnnouncedAlert late = alert(S::info, "Later");
    const AnnouncedAlert warning = alert(S::warning, "Disk low", "  ");
    const AnnouncedAlert stream = alert(S::critical, "Stream Dropped");
    const AnnouncedAlert spoken = alert(S::critical, "Already said");
    DeckSpeech::shared().markSpoken(spoken.id);
    // The first argument holds the ids already present, so the earlier alert is not announced
    // again. The warning's detail is only spaces and adds nothing to its title.
    announcer->alertsChanged({key.id}, {key, late, warning, stream, spoken});
    EXPECT_EQ(after(0.2), (Lines{{"Disk low.", false}})) << "a warning is spoken; a late info, a stream and a spoken alert not";

    // The two alerts titled A have different ids, so both are new. The second is spoken although
    // the first was 0.4 s before, because B came between; the A after it directly repeats the last
    // line and is dropped.
    const AnnouncedAlert a = alert(S::warning, "A"), b = alert(S::warning, "B"), a2 = alert(S::warning, "A");
    announcer->alertsChanged({}, {a});
    after(0.2);
    announcer->alertsChanged({a.id}, {a, b});
    after(0.2);
    announcer->alertsChanged({a.id, b.id}, {a, b, a2});
    EXPECT_EQ(after(0.2), (Lines{{"A.", false}})) << "A, B, A: all three";
    announcer->alertsChanged({}, {alert(S::warning, "A")});
    EXPECT_TRUE(after(0.2).empty()) << "the same line again within 3 s";
}

TEST_F(DeckAnnouncerTest, TenThousandBuildChangesStayCheap) {
    std::optional<DelayBuild> last;
    for (int i = 0; i < 10000; ++i) {
        // The build goes from 0 to 99.99 of 200 s, so at least 100.01 s remain. The clock stands
        // still during the loop, so all the changes fall at one instant.
        const DelayBuild next{i * 0.01, 200};
        announcer->buildChanged(last, next);
        last = next;
    }
    EXPECT_EQ(after(0.2).size(), 1u) << "the start only; the 60 s band is not reached";
}

}  // namespace
}  // namespace velmorant::test
