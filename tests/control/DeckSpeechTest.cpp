/*
 * Drives the shared DeckSpeech with a clock moved by hand and reads what reaches a recording sink.
 * Lines said close together form one batch, which a timer hands to the sink as a single
 * announcement with one priority. The speech object is shared across the process, so a test that
 * swaps in a local sink has to put the old one back.
 */
#include "control/DeckSpeech.h"

#include <gtest/gtest.h>

#include "DeckFixture.h"

namespace velmorant::test {
namespace {

using DeckSpeechTest = DeckTest;

TEST_F(DeckSpeechTest, LinesWithinTheWindowAreJoinedInOrderAndSpokenOnce) {
    DeckSpeech& speech = DeckSpeech::shared();
    speech.say("Program off air.", false);
    clock.advance(0.1);
    speech.say("Delay low.", false);
    // 0.1 + 0.049 puts the clock at 0.149 s, just short of the window, and the next 0.002 s
    // crosses it. A window restarted by the second line would still be open then.
    clock.advance(0.049);
    EXPECT_TRUE(sink.said.empty()) << "the window runs from the first line";
    clock.advance(0.002);
    EXPECT_EQ(sink.said, (std::vector<Announcement>{{"Program off air. Delay low.", false}}));
}

TEST_F(DeckSpeechTest, RepeatsJoinOnceAndRaiseThePriority) {
    struct Case {
        bool firstHigh, secondHigh, expectHigh;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        // The sink keeps earlier announcements, so without this the second case would compare
        // against two.
        sink.said.clear();
        DeckSpeech::shared().say("Vazaro on air.", c.firstHigh);
        DeckSpeech::shared().say("Vazaro on air.", c.secondHigh);
        EXPECT_EQ(spoken(), (std::vector<Announcement>{{"Vazaro on air.", c.expectHigh}}))
            << c.firstHigh << c.secondHigh;
    }
}

TEST_F(DeckSpeechTest, AnEmptyLineChangesNothingNotEvenThePriority) {
    DeckSpeech::shared().say("", true);
    EXPECT_EQ(clock.pending(), 0u) << "no batch was started";
    // Had the empty line left its high priority behind, this low line would come out high.
    DeckSpeech::shared().say("Hold.", false);
    EXPECT_EQ(spoken(), (std::vector<Announcement>{{"Hold.", false}}));
}

TEST_F(DeckSpeechTest, ALineAfterTheFlushStartsASecondAnnouncement) {
    DeckSpeech::shared().say("Program off air.", false);
    clock.advance(0.2);
    DeckSpeech::shared().say("Delay low.", true);
    EXPECT_EQ(spoken(), (std::vector<Announcement>{{"Program off air.", false}, {"Delay low.", true}}));
}

TEST_F(DeckSpeechTest, ALineSaidWhileTheBatchIsSpokenGoesIntoTheNextBatch) {
    class EchoSink final : public AnnouncementSink {
    public:
        void announce(const std::string& text, bool high) override {
            said.push_back({text, high});
            // Only the first announcement echoes; answering the echo as well would start new
            // batches without end.
            if (said.size() == 1) DeckSpeech::shared().say("Echo.", false);
        }
        std::vector<Announcement> said;
    } echo;
    DeckSpeech::shared().setSink(&echo);
    DeckSpeech::shared().say("First.", true);
    clock.advance(1);
    EXPECT_EQ(echo.said, (std::vector<Announcement>{{"First.", true}, {"Echo.", false}}));
    // echo dies with this test while the shared speech lives on, so its pointer must not stay set.
    DeckSpeech::shared().setSink(&sink);
}

TEST_F(DeckSpeechTest, WithoutASchedulerEachLineIsSpokenAtOnce) {
    DeckSpeech::shared().setScheduler(nullptr);
    DeckSpeech::shared().say("Hold.", true);
    EXPECT_EQ(sink.said, (std::vector<Announcement>{{"Hold.", true}}));
}

TEST_F(DeckSpeechTest, TheNewest32SpokenAlertsAreKeptInOrder) {
    std::vector<Uuid> ids;
    // One more than the limit, so exactly the first id drops out.
    for (int i = 0; i < 33; ++i) {
        ids.push_back(Uuid::random());
        DeckSpeech::shared().markSpoken(ids.back());
    }
    EXPECT_FALSE(DeckSpeech::shared().wasSpoken(ids.front()));
    EXPECT_EQ(DeckSpeech::shared().spokenAlertIDs(), std::vector<Uuid>(ids.begin() + 1, ids.end()));
}

TEST_F(DeckSpeechTest, NoDeckKeyHasBeenPressedAtStart) {
    EXPECT_FALSE(DeckSpeech::shared().lastDeckKeyAt.has_value());
}

}  // namespace
}  // namespace velmorant::test
