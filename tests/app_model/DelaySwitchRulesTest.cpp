// The delay switch's rules on their own: the lock, both questions and their messages, the
// preview of a new delay length, and the reading of a typed delay.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

#include "app/DelaySwitchRules.h"

namespace velmorant {
namespace {

namespace R = DelaySwitchRules;
using R::Inputs;

// Delay on and running 30 s behind on the edited delay, nothing by speed, nothing freezes.
Inputs running() {
    // Start state that the preview rows edit. A raise beyond 30 s from here needs more footage,
    // and a lower delay needs the delay to come down.
    Inputs in;
    in.enabled = true;
    in.configuredSeconds = 30;
    in.delayState = ProgramDelayState::onAir();
    in.programSource = ProgramSource::editedDelay;
    in.runningDelaySeconds = 30;
    // Target of the preview's comparison with the request. It equals the running delay here, and
    // rows that test a lowering or a delay already reached replace it.
    in.delayAfterCutsSeconds = 30;
    return in;
}

TEST(DelaySwitchRules, ChangePreviewTakesTheFirstRowThatHolds) {
    const auto bySpeed = [](double s, bool faster) {
        return [=](double) { return std::optional<R::SpeedChange>(R::SpeedChange{s, faster}); };
    };
    // One case per row. The number in the label is the rule's place in the order of precedence,
    // and the table itself isn't sorted by it.
    struct Row {
        const char* what;
        // Edits a fresh running() state, so a row states just what differs from it.
        std::function<void(Inputs&)> set;
        double request;
        std::string text;
    };
    // Several rows meet more than one condition, to pin which wins: row 1 is also held, yet the
    // switched-off text appears. The rounding differs by figure. Recorded time is cut down, so
    // 12.7 s reads 12 s, while the wait goes up: 30 - 12.3 = 17.7 s reads 18 s. A held raise
    // mentions the freeze only if the rounded request exceeds the running delay, so 31 does and
    // 30.4 doesn't.
    const Row table[] = {
        {"1 switched off", [](Inputs& in) { in.enabled = false; in.heldByOperator = true; }, 30,
         "Turn on Program Delay to run Program 30 s behind the input."},
        {"2 nothing recorded", [](Inputs& in) { in.delayState = ProgramDelayState::off(); }, 45,
         "Program starts 45 s behind the input when recording starts."},
        {"3 held, raise", [](Inputs& in) { in.heldByOperator = true; }, 31,
         "Applies when you resume: Program then stays frozen until 31 s has recorded."},
        {"3 during an emergency", [](Inputs& in) { in.heldByOperator = in.emergencyActive = true; }, 31,
         "Applies when you clear the emergency: Program then stays frozen until 31 s has recorded."},
        {"4 held, 30.4 counts as 30", [](Inputs& in) { in.heldByOperator = true; }, 30.4, "Applies when you resume."},
        {"4 held while building",
         [](Inputs& in) { in.heldByOperator = true; in.runningDelaySeconds.reset(); in.build = DelayBuild{5, 30}; }, 60,
         "Applies when you resume."},
        {"5 built beyond the request", [](Inputs& in) { in.build = DelayBuild{12.7, 30}; }, 10,
         "Program starts now, with the 12 s recorded so far."},
        {"6 building on air", [](Inputs& in) { in.build = DelayBuild{12.3, 30}; in.onAir = true; }, 30,
         "Program starts when 30 s has recorded, in about 18 s; viewers see the first frame until then."},
        {"7 building off air", [](Inputs& in) { in.build = DelayBuild{12.3, 30}; }, 30,
         "Program starts when 30 s has recorded, in about 18 s."},
        {"8 lowering by speed",
         [&](Inputs& in) { in.delayAfterCutsSeconds = 20; in.changeBySpeed = bySpeed(19.2, true); }, 19,
         "Program plays at 105 % for about 20 s until it is 19 s behind. Nothing freezes or is skipped, and the "
         "sound keeps its pitch."},
        {"8 raising by speed", [&](Inputs& in) { in.changeBySpeed = bySpeed(200, false); }, 40,
         "Program plays at 95 % for about 3:20 until it is 40 s behind. Nothing freezes or is skipped, and the sound "
         "keeps its pitch."},
        {"8 lowering under Minimum Delay stops at it",
         [&](Inputs& in) {
             // The request of 10 s lies below this minimum, so the target becomes 15.5 s, half a
             // second above it, and the text gives both figures.
             in.minimumSafetySeconds = 15;
             in.delayAfterCutsSeconds = 20;
             in.changeBySpeed = bySpeed(90, true);
         },
         10,
         "Program plays at 105 % for about 1:30 until it is 15.5 s behind, as Minimum Delay is 15 s. Nothing freezes "
         "or is skipped, and the sound keeps its pitch."},
        {"10 already at Minimum Delay",
         [](Inputs& in) {
             in.minimumSafetySeconds = 15;
             // Equal to the raised target of 15.5 s, so nothing is left to change even though the
             // request is 10 s.
             in.delayAfterCutsSeconds = 15.5;
         },
         10, "Program is already 15.5 s behind, as Minimum Delay is 15 s."},
        {"13 pauses shorten no further than Minimum Delay",
         [](Inputs& in) {
             in.minimumSafetySeconds = 15;
             // Still 4.5 s above the 15.5 s target, so a real lowering remains. No speed change is
             // set, which lets the pause rule be reached.
             in.delayAfterCutsSeconds = 20;
             // Chooses between the last two rules: when false, a lowering gets the text about
             // viewers staying behind.
             in.catchUpAtPauses = true;
         },
         10,
         "The delay comes down at pauses in the sound, up to 2 s at a time, until it is 15.5 s, as Minimum Delay is "
         "15 s. Remove or Kill footage ahead of Program to get there sooner."},
        {"9 no delay after cuts", [](Inputs& in) { in.delayAfterCutsSeconds.reset(); }, 40,
         "Program runs 40 s behind the input."},
        {"10 already there", [](Inputs& in) { in.delayAfterCutsSeconds = 20; }, 20.4, "Program is already 20 s behind."},
        {"11 raise viewers see",
         [](Inputs& in) { in.raiseFreezeSeconds = [](double) { return std::optional<double>(10); }; }, 39.6,
         "Viewers see Program frozen for about 10 s while the extra time records. It asks first."},
        {"12 raise nobody sees", [](Inputs& in) { in.delayAfterCutsSeconds = 29.5; }, 40,
         "Program freezes for about 11 s while the extra time records."},
        {"13 lowering at pauses", [](Inputs& in) { in.delayAfterCutsSeconds = 20; in.catchUpAtPauses = true; }, 19,
         "The delay comes down at pauses in the sound, up to 2 s at a time, until it is 19 s. Remove or Kill footage "
         "ahead of Program to get there sooner."},
        {"14 lowering without pauses", [](Inputs& in) { in.delayAfterCutsSeconds = 20.25; }, 19,
         "Viewers stay 20.3 s behind: with Catch up at pauses off, a running delay only comes down when you Remove "
         "or Kill footage ahead of Program."},
    };
    for (const Row& row : table) {
        // Rebuilt for each row, so one row's edits can't reach the next.
        Inputs in = running();
        // Set before the row's own edits. Five per cent gives the 105 % of a lowering and the 95 %
        // of a raise.
        in.speedPercent = 5;
        row.set(in);
        EXPECT_EQ(R::changePreview(in, row.request), row.text) << row.what;
    }
}

// The request is rounded to whole seconds and kept between 1 s and two hours before any text is
// built.
TEST(DelaySwitchRules, ChangePreviewRoundsAndClampsTheRequest) {
    Inputs in;  // switched off: row 1 names the request as counted
    // 2.5 gives 3, so a half goes up and not to the even number. 9000 s is capped at 7200 s, shown
    // as 2:00:00, and a request that is not a number counts as the 1 s minimum.
    const std::pair<double, const char*> table[] = {
        {0, "1 s"}, {-5, "1 s"}, {9000, "2:00:00"}, {2.5, "3 s"}, {2.4, "2 s"}, {std::nan(""), "1 s"},
    };
    for (const auto& [request, text] : table)
        EXPECT_EQ(R::changePreview(in, request), std::string("Turn on Program Delay to run Program ") + text +
                                                     " behind the input.")
            << request;
}

TEST(DelaySwitchRules, LockAndQuestionsFollowTheirTruthTables) {
    // Six inputs, then the three expected answers. With edited false, Program is on the live
    // input.
    struct Row {
        bool enabled, streamLive, edited, onAir, held, capture;
        bool locked, offAsks, onRewinds;
    };
    // The first row would also meet the conditions for the question about turning off, but the
    // lock comes first and suppresses it.
    const Row table[] = {
        // The lock needs all three: on, main stream live, Program on the edited delay.
        {true, true, true, true, false, true, true, false, false},
        {false, true, true, true, false, true, false, false, false},
        {true, false, true, true, false, true, false, true, false},
        {true, true, false, true, false, true, false, false, false},
        // Turning off asks on air on the edited delay, or for a hold even off air.
        {true, false, true, false, false, true, false, false, false},
        {true, false, false, true, false, true, false, false, false},
        {true, false, false, false, true, true, false, true, false},
        {true, true, true, true, true, true, true, false, false},  // locked: never asks
        // Turning on rewinds only off, on air, on the live input, while capture is active.
        {false, false, false, true, false, true, false, false, true},
        {false, false, false, true, false, false, false, false, false},
        {false, false, false, false, false, true, false, false, false},
        {false, false, true, true, false, true, false, false, false},
    };
    for (const Row& row : table) {
        // Fields without a column, such as the delay state and the emergency flag, keep their
        // defaults in each row.
        Inputs in;
        in.enabled = row.enabled;
        in.mainStreamLive = row.streamLive;
        in.programSource = row.edited ? ProgramSource::editedDelay : ProgramSource::live;
        in.onAir = row.onAir;
        in.heldByOperator = row.held;
        in.captureActive = row.capture;
        // Zero-based index, taken from the row's address. This needs the loop variable to be a
        // reference into the table; a copy would give a meaningless difference.
        const auto where = ::testing::Message() << "row " << (&row - table);
        EXPECT_EQ(R::lockedByStream(in), row.locked) << where;
        EXPECT_EQ(R::offNeedsConfirmation(in), row.offAsks) << where;
        EXPECT_EQ(R::onRewindsViewers(in), row.onRewinds) << where;
    }
}

// The recorded length is the live frame minus the oldest, times the frame duration. What the
// configured delay still lacks is the time viewers see a frozen frame.
TEST(DelaySwitchRules, OnMessageCountsWhatIsRecorded) {
    Inputs in;
    in.configuredSeconds = 30;
    // Each frame lasts 1/25 s, so frames 100 to 300 make 200 / 25 = 8 s, and 30 - 8 leaves the 22
    // s in the message.
    in.frameRate = FrameRate(1, 25);
    in.oldestFrame = 100;
    in.liveFrame = 300;  // 8 s
    EXPECT_EQ(R::onMessage(in),
              "Viewers jump back to the first recorded frame and see it frozen until 22 s more has recorded, then see "
              "the recording again from there.");
    // 750 frames / 25 = 30 s. Meeting the configured delay exactly is enough for the message
    // without a freeze.
    in.liveFrame = 850;  // exactly 30 s
    EXPECT_EQ(R::onMessage(in), "Viewers jump back 30 s and see that footage again.");
    // Without a live frame nothing counts as recorded, even though the oldest frame is still set,
    // so the full 30 s are missing.
    in.liveFrame.reset();
    EXPECT_EQ(R::onMessage(in),
              "Viewers jump back to the first recorded frame and see it frozen until 30 s more has recorded, then see "
              "the recording again from there.");
    // Puts back a full 30 s of frames, so that only the missing rate can explain the result below.
    in.liveFrame = 850;
    in.frameRate.timescale = 0;  // no rate: nothing counts as recorded
    EXPECT_NE(R::onMessage(in).find("until 30 s more"), std::string::npos);
}

// On air or off air picks the first sentence. The second goes by precedence: emergency, then hold,
// then neither.
TEST(DelaySwitchRules, OffMessageJoinsItsTwoSentences) {
    const std::string onAir = "Viewers see the live input at once, with no delay and none of your edits.",
                      offAir = "Program switches to the live input, with no delay and none of your edits.";
    const std::string emergency = "The Emergency Cut ends, and Hold and Emergency stop working.",
                      hold = "The hold ends, and Hold and Emergency stop working.",
                      plain = "Hold and Emergency stop working.";
    struct Row {
        bool onAir, emergency, held;
        std::string text;
    };
    // The rows with an emergency are held as well, which shows that the emergency wording replaces
    // the hold wording and isn't added to it.
    const Row table[] = {
        {true, true, true, onAir + " " + emergency},  {true, false, true, onAir + " " + hold},
        {true, false, false, onAir + " " + plain},    {false, true, true, offAir + " " + emergency},
        {false, false, true, offAir + " " + hold},    {false, false, false, offAir + " " + plain},
    };
    for (const Row& row : table) {
        Inputs in;
        in.onAir = row.onAir;
        in.emergencyActive = row.emergency;
        in.heldByOperator = row.held;
        EXPECT_EQ(R::offMessage(in), row.text);
    }
}

// Accepts seconds, minutes:seconds or hours:minutes:seconds, with spaces around the parts and an
// optional s at the end.
TEST(DelaySwitchRules, ParseSecondsReadsTypedDelays) {
    // Parts aren't limited to 59 and may have fractions: 2:75 is 120 + 75 = 195 s, and 1.5:30 is
    // 90 + 30 = 120 s.
    const std::pair<std::string, double> read[] = {
        {"45", 45},       {"2:30", 150},         {"15:00", 900}, {"1:00:00", 3600}, {"45s", 45},
        {"45 S", 45},     {" 2:30 s ", 150},     {"1.5", 1.5},   {"2:75", 195},     {"1.5:30", 120},
        {"1: 30", 90},    {"\n\t45\n", 45},      {"+7", 7},      {"1e2", 100},
    };
    for (const auto& [text, seconds] : read) EXPECT_EQ(R::parseSeconds(text), seconds) << '"' << text << '"';
    // Rejected input gives no value, and so does zero. One bad part spoils the whole text, as in
    // 1:-5, and numbers too large for a double are refused too. The last entry has a zero byte
    // inside: its explicit length keeps the 5 behind it, and the split literal stops \0 and 5 from
    // being read as one octal escape.
    const std::string none[] = {"0",   "0:00", "-5",  "1:-5", "s",   ":30",   "1:",    "1:2:3:4", "abc", "inf",
                                "",    "nan",  "1,5", "45ss", "4 5", "1e400", "1::2", std::string(10000, '9'),
                                std::string("4\0" "5", 3)};
    // Shortened so that a failure on the 10000 digits stays readable.
    for (const auto& text : none) EXPECT_EQ(R::parseSeconds(text), std::nullopt) << '"' << text.substr(0, 20) << '"';
}

TEST(DelaySwitchRules, ParseSecondsIgnoresTheProcessLocale) {
    // Copied at once, since a later setlocale call may overwrite the string this returns.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale on this computer";
    // German uses a decimal comma, so a parser that follows the locale would accept this text and
    // stop at the point in 1.5.
    EXPECT_EQ(R::parseSeconds("1,5"), std::nullopt);
    EXPECT_EQ(R::parseSeconds("1.5"), 1.5);
    // The locale belongs to the whole process, so tests that run later would inherit it. The
    // checks above don't end the test when they fail, so this line is still reached.
    std::setlocale(LC_NUMERIC, before.c_str());
}

// A false first argument decides alone. With it true, the third argument matters only when the
// second is true as well.
TEST(DelaySwitchRules, ProgramModeNeedsTheDelayOn) {
    EXPECT_FALSE(R::isProgramMode(false, false, true));
    EXPECT_TRUE(R::isProgramMode(true, false, false));
    EXPECT_FALSE(R::isProgramMode(true, true, false));
    EXPECT_TRUE(R::isProgramMode(true, true, true));
}

}  // namespace
}  // namespace velmorant
