// The Program side's rules over plain values: the building slate and the Start Now question, the
// bypass rule, the tally, the title help, the base slate, the clock and timecode texts, the chip
// row, the bypass chip's texts, the outputs chip's lights, and the Live monitor's texts.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "capture/TimeFormatter.h"
#include "ui/stage/model/LiveMonitorRules.h"
#include "ui/stage/model/ProgramMonitorRules.h"
#include "ui/stage/model/ProgramOutputsRules.h"
#include "ui/stage/model/ProgramStageRules.h"

namespace velmorant {
namespace {

// Not-a-number compares false with everything, so an ordinary minimum or maximum may let it
// through. The tests feed it in as built time, target, position and duration.
const double nanRule = std::numeric_limits<double>::quiet_NaN();

// A running build with both times in seconds. Program is on the edited delay, holding media
// exists, and the armed, ready and cued flags keep their defaults. The Start Now delay is a fixed
// 25 s that does not follow the built time, so tests of that message set their own figure.
ProgramBuildInputs building(double built, double target) {
    ProgramBuildInputs in;
    in.build = DelayBuild{built, target};
    in.isDelayBuilding = true;
    in.hasHoldingMedia = true;
    in.source = ProgramSource::editedDelay;
    in.startNowDelaySeconds = 25;
    return in;
}

// Reduces a slate to its button titles in order, so one comparison checks which buttons exist and
// how they are arranged. The Live monitor tests use it too.
std::vector<std::string> titles(const MonitorSlate& slate) {
    std::vector<std::string> result;
    for (const auto& action : slate.actions) result.push_back(action.title);
    return result;
}

// Checks the texts and the progress bar against the same pair of times. Progress is built divided
// by target, kept between 0 and 1: 25.8 of 30 gives 0.86. The last rows push each time out of
// range and expect the seconds and the bar to stay sensible together.
TEST(ProgramBuildingSlate, MessagesProgressAndActionsFollowTheBuild) {
    struct Case {
        const char* name;
        ProgramBuildInputs in;
        // Three states in one value: empty leaves holding media out of the message, true says
        // "Holding slide on air" and false says "Holding video on air".
        std::optional<bool> holdingIsImage;
        std::string title, symbol, message;
        double progress;
        std::vector<std::string> actions;
    };
    // Takes the inputs by value, changes the copy and hands it back, so a row can adjust one flag
    // in place while the table stays const.
    auto with = [](ProgramBuildInputs in, auto change) {
        change(in);
        return in;
    };
    // The flags act on separate parts of the slate. A cued delay changes "the delay is ready in"
    // to "the show starts in". Readiness swaps Start Now for Go To Program. Program already being
    // on media removes Play Holding Media. For the odd times, 40 of 30 counts as finished, -5
    // counts as nothing built and so leaves 30 s rather than 35, and a target that is not a number
    // counts as no time left.
    const Case cases[] = {
        {"building", building(25.8, 30), std::nullopt, "Delay Building", "hourglass", "Program starts in 5 s.", 25.8 / 30,
         {"Play Holding Media", "Start Now\u2026"}},
        {"holding slide, delay cued", with(building(25.8, 30), [](auto& in) { in.delayCued = true; }), true,
         "Delay Building", "hourglass", "Holding slide on air \u00B7 the show starts in 5 s.", 25.8 / 30,
         {"Play Holding Media", "Start Now\u2026"}},
        {"holding video, not cued", building(25.8, 30), false, "Delay Building", "hourglass",
         "Holding video on air \u00B7 the delay is ready in 5 s.", 25.8 / 30, {"Play Holding Media", "Start Now\u2026"}},
        {"armed, not ready", with(building(25.8, 30), [](auto& in) { in.awaitingGo = true; }), std::nullopt,
         "Delay Building", "hourglass", "Ready in 5 s, then Go To Program.", 25.8 / 30,
         {"Play Holding Media", "Start Now\u2026"}},
        {"ready", with(building(30, 30), [](auto& in) { in.awaitingGo = in.readyForGo = true; }), true, "Delay Ready",
         "checkmark.circle", "Holding slide on air \u00B7 30 s recorded. Go To Program starts the show 30 s behind Live.",
         1, {"Play Holding Media", "Go To Program"}},
        {"Program on media", with(building(25.8, 30), [](auto& in) { in.source = ProgramSource::media; }), std::nullopt,
         "Delay Building", "hourglass", "Program starts in 5 s.", 25.8 / 30, {"Start Now\u2026"}},
        {"target 0", building(0, 0), std::nullopt, "Delay Building", "hourglass", "Program starts in 0 s.", 1,
         {"Play Holding Media", "Start Now\u2026"}},
        {"past the target", building(40, 30), std::nullopt, "Delay Building", "hourglass", "Program starts in 0 s.", 1,
         {"Play Holding Media", "Start Now\u2026"}},
        {"negative built", building(-5, 30), std::nullopt, "Delay Building", "hourglass", "Program starts in 30 s.", 0,
         {"Play Holding Media", "Start Now\u2026"}},
        {"target not a number", building(10, nanRule), std::nullopt, "Delay Building", "hourglass",
         "Program starts in 0 s.", 1, {"Play Holding Media", "Start Now\u2026"}},
        {"built not a number", building(nanRule, 30), std::nullopt, "Delay Building", "hourglass",
         "Program starts in 30 s.", 0, {"Play Holding Media", "Start Now\u2026"}},
    };
    for (const Case& c : cases) {
        // Adds the row's name to every failure below, since the checks themselves do not print it.
        SCOPED_TRACE(c.name);
        const MonitorSlate slate = ProgramBuildingSlate::make(c.in, c.holdingIsImage);
        EXPECT_EQ(slate.title, c.title);
        EXPECT_EQ(slate.systemImage, c.symbol);
        EXPECT_EQ(slate.message, c.message);
        // The next check dereferences the progress, so an empty one has to end the test here.
        ASSERT_TRUE(slate.progress);
        // A small tolerance is used because 25.8 / 30 has no exact binary value.
        EXPECT_NEAR(*slate.progress, c.progress, 1e-9);
        EXPECT_EQ(titles(slate), c.actions);
        EXPECT_TRUE(slate.dimsVideo);
        EXPECT_EQ(slate.style, MonitorSlate::Style::slate);
    }
    // Without a build: the plain building slate.
    ProgramBuildInputs none = building(1, 2);
    // The isDelayBuilding flag stays set, so the fallback must depend on the absent build and not
    // on that flag.
    none.build.reset();
    EXPECT_EQ(ProgramBuildingSlate::make(none, std::nullopt), ProgramBuildingSlate::building());
    // Remaining time is rounded up: 4.2 s left reads 5 s.
    EXPECT_EQ(ProgramBuildingSlate::remainingSeconds({25.8, 30}), 5);
}

// Follows the buttons beyond their titles: which one is prominent, when one is disabled, what its
// help says and what it asks before acting.
TEST(ProgramBuildingSlate, ActionsCarryTheirHelpStateAndConfirmation) {
    ProgramBuildInputs ready = building(30, 30);
    // Both flags are set together, as in the "ready" row above; the second button is then Go To
    // Program and the one to stand out.
    ready.awaitingGo = ready.readyForGo = true;
    const MonitorSlate readySlate = ProgramBuildingSlate::make(ready, std::nullopt);
    // The checks below index into the actions, so a wrong count must stop the test first.
    ASSERT_EQ(readySlate.actions.size(), 2u);
    EXPECT_TRUE(readySlate.actions[1].prominent);
    EXPECT_FALSE(readySlate.actions[0].prominent);
    EXPECT_EQ(readySlate.actions[1].help,
              "Go To Program (Ctrl+Return). Program plays from 30 s behind Live; recording carries on, and you can cut "
              "anything Program has not reached.");

    ProgramBuildInputs refused = building(10, 30);
    // Without holding media the button stays in place but is disabled, and its help tells the
    // operator where to choose some. This differs from Program being on media, where the button is
    // left out.
    refused.hasHoldingMedia = false;
    // A reason does two jobs: it disables Start Now and takes the place of the usual sentence in
    // its help, after the button's name.
    refused.startNowUnavailableReason = "Record at least 5 s first.";
    const MonitorSlate slate = ProgramBuildingSlate::make(refused, std::nullopt);
    ASSERT_EQ(slate.actions.size(), 2u);
    EXPECT_FALSE(slate.actions[0].isEnabled);
    EXPECT_EQ(slate.actions[0].help,
              "Play Holding Media. Choose a holding slide or video in Settings \u203A Program Delay or the Holding "
              "playlist in Media (Ctrl+Alt+2) first.");
    EXPECT_FALSE(slate.actions[1].isEnabled);
    EXPECT_EQ(slate.actions[1].help, "Start Now. Record at least 5 s first.");
    // The confirmation is attached even while the button is disabled, so its texts can be checked
    // on the refused slate.
    ASSERT_TRUE(slate.actions[1].confirm);
    EXPECT_EQ(slate.actions[1].confirm->confirmTitle, "Start Now");
    EXPECT_EQ(slate.actions[1].confirm->cancelTitle, "Keep Building");

    // The same build times without a reason: Start Now is enabled and its help returns to the
    // general sentence.
    const MonitorSlate allowed = ProgramBuildingSlate::make(building(10, 30), std::nullopt);
    EXPECT_TRUE(allowed.actions[1].isEnabled);
    EXPECT_EQ(allowed.actions[1].help, "Start Now. Starts Program with the delay recorded so far.");
}

// The message has two forms. The short one names the delay viewers will get; the long one also
// explains why that is less than what was recorded.
TEST(ProgramBuildingSlate, StartNowMessageNamesTheRecordedSecondsOnlyWhenCutsLieAhead) {
    // The built time is cut to whole seconds here, so 12.9 s reads as "12 s recorded" in the
    // second message. The remaining time of a build goes the other way and is rounded up.
    ProgramBuildInputs in = building(12.9, 30);
    in.startNowDelaySeconds = 10;
    EXPECT_EQ(ProgramBuildingSlate::startNowMessage(in, *in.build),
              "Start the program now with a 10 s delay? Viewers will be 10 s behind instead of 30 s, and you can only "
              "cut what is in those 10 s.");
    // Any cut ahead of Program calls for the longer wording. The 60 frames themselves do not
    // appear in the text; both figures in it come from the 10 s delay and the 12.9 s built.
    in.removedAheadOfProgramFrames = 60;
    EXPECT_EQ(ProgramBuildingSlate::startNowMessage(in, *in.build),
              "Start the program now? Your cuts leave 10 s of the 12 s recorded, so viewers will be 10 s behind "
              "instead of 30 s, and you can only cut what is in those 10 s.");
}

// Bypassing needs four things together: a live or replay source, the delay enabled, a delay state
// other than off, and no archive. The rows that expect false break these conditions in turn.
TEST(StageRules, ProgramBypassesTheDelayOnlyFromLiveOrReplayWithTheDelayRunning) {
    // A delay that is holding while it waits for frames counts as running, so the replay row with
    // this state still expects a bypass.
    const auto on = ProgramDelayState::onAir(), off = ProgramDelayState::off(),
               building = ProgramDelayState::hold(HoldReason::waitingForFrames);
    struct Case {
        ProgramSource source;
        bool enabled;
        ProgramDelayState state;
        bool archive;
        bool bypasses;
    } cases[] = {
        {ProgramSource::media, true, on, false, false},       {ProgramSource::editedDelay, true, on, false, false},
        {ProgramSource::live, true, on, true, false},         {ProgramSource::live, true, off, false, false},
        {ProgramSource::live, false, on, false, false},       {ProgramSource::live, true, on, false, true},
        {ProgramSource::replay, true, building, false, true}, {ProgramSource::replay, true, on, true, false},
    };
    // The rows have no names, so the source, the enabled flag and the archive flag are printed to
    // tell them apart.
    for (const Case& c : cases)
        EXPECT_EQ(StageRules::programBypassesDelay(c.source, c.enabled, c.state, c.archive), c.bypasses)
            << int(c.source) << c.enabled << c.archive;
}

// The rows show an order of precedence. An active emergency wins over everything. Next, on the
// edited delay, an operator pause or safety hold gives hold and an emergency hold gives emergency,
// whether or not Program is on air. What remains is decided by the on-air flag: onAir or neutral.
TEST(ProgramMonitorRules, TallyTellsHoldAndEmergencyApart) {
    using H = HoldReason;
    // Holds for waiting frames and for media on Program do not colour the tally; those rows fall
    // through to the on-air flag. For live and media sources the hold reason is ignored, so an
    // emergency hold with media on Program still reads neutral.
    struct Case {
        bool emergency;
        ProgramSource source;
        ProgramDelayState state;
        bool onAir;
        MonitorTally tally;
    } cases[] = {
        {true, ProgramSource::live, ProgramDelayState::off(), false, MonitorTally::emergency},
        {false, ProgramSource::editedDelay, ProgramDelayState::hold(H::operatorPause), false, MonitorTally::hold},
        {false, ProgramSource::editedDelay, ProgramDelayState::hold(H::safety), true, MonitorTally::hold},
        {false, ProgramSource::editedDelay, ProgramDelayState::hold(H::emergency), true, MonitorTally::emergency},
        {false, ProgramSource::editedDelay, ProgramDelayState::hold(H::waitingForFrames), true, MonitorTally::onAir},
        {false, ProgramSource::editedDelay, ProgramDelayState::hold(H::mediaOnProgram), false, MonitorTally::neutral},
        {false, ProgramSource::editedDelay, ProgramDelayState::off(), true, MonitorTally::onAir},
        {false, ProgramSource::editedDelay, ProgramDelayState::onAir(), false, MonitorTally::neutral},
        {false, ProgramSource::live, ProgramDelayState::hold(H::operatorPause), true, MonitorTally::onAir},
        {false, ProgramSource::media, ProgramDelayState::hold(H::emergency), false, MonitorTally::neutral},
    };
    for (const Case& c : cases) {
        ProgramMonitorInputs in;
        in.isEmergencyActive = c.emergency;
        in.source = c.source;
        in.delayState = c.state;
        in.programIsOnAir = c.onAir;
        EXPECT_EQ(ProgramMonitorRules::tally(in), c.tally) << int(c.source) << " " << toString(*c.state.holdReason());
    }
}

// The delay is the frame count times the frame duration, rounded to the nearest second. 625 frames
// at 1/50 s are 12.5 s and read 13; 1798 frames at 1001/60000 s are about 29.997 s and read 30. A
// negative count reads 0.
TEST(ProgramMonitorRules, TitleHelpRoundsTheDelayToWholeSeconds) {
    const auto on = ProgramDelayState::onAir();
    // The sentence about the delay appears when the delay is enabled and its state is not off. The
    // third and fourth rows switch off one of the two each and expect the bare title.
    struct Case {
        bool enabled;
        ProgramDelayState state;
        int64_t frames;
        FrameRate rate;
        std::string help;
    } cases[] = {
        {true, on, 625, FrameRate(1, 50), "Program: what viewers see. It runs 13 s behind live."},
        {true, on, 1798, FrameRate(1001, 60000), "Program: what viewers see. It runs 30 s behind live."},
        {true, ProgramDelayState::off(), 625, FrameRate(1, 50), "Program: what viewers see."},
        {false, on, 625, FrameRate(1, 50), "Program: what viewers see."},
        {true, on, -40, FrameRate(1, 50), "Program: what viewers see. It runs 0 s behind live."},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgramMonitorRules::titleHelp(c.enabled, c.state, c.frames, c.rate), c.help);
    // A rate with a zero member divides as 1 fps; a huge count stays a finite figure.
    FrameRate broken;
    // With the duration at zero, 90 frames count as 90 s. This also shows the change of format
    // from a minute upwards: 1:30 instead of a number of seconds.
    broken.duration = 0;
    EXPECT_EQ(ProgramMonitorRules::titleHelp(true, on, 90, broken), "Program: what viewers see. It runs 1:30 behind live.");
    // Starts again from a default rate, so the zero duration from the check above does not carry
    // over and the timescale alone is zero.
    broken = FrameRate();
    broken.timescale = 0;
    EXPECT_EQ(ProgramMonitorRules::titleHelp(true, on, 5, broken), "Program: what viewers see. It runs 5 s behind live.");
    // The largest count at 50 fps is about 1.8e17 seconds, which strains both the multiplication
    // and the conversion to text. No exact figure is demanded.
    const std::string huge =
        ProgramMonitorRules::titleHelp(true, on, std::numeric_limits<int64_t>::max(), FrameRate(1, 50));
    // A reverse search limited to position 0 can match at the start alone, so a result of 0 means
    // the text begins with this phrase.
    EXPECT_EQ(huge.rfind("Program: what viewers see. It runs ", 0), 0u);
}

// The base slate depends on Program's source, whether capture runs, the state of the build,
// whether holding media is on air, and the compact layout. The expected chips are listed with it
// because showsChips takes the slate as its input.
TEST(ProgramMonitorRules, BaseSlateFollowsRecordingAndTheBuild) {
    using S = MonitorSlate::Style;
    // The delay is enabled in all inputs made here. The three flags are, in order, capture
    // running, delay building and holding media on air.
    auto in = [](ProgramSource source, bool capture, bool buildingNow, bool holding) {
        ProgramMonitorInputs v;
        v.programDelayEnabled = true;
        v.source = source;
        v.captureActive = capture;
        v.isDelayBuilding = buildingNow;
        v.holdingOnAir = holding;
        return v;
    };
    struct Case {
        const char* name;
        ProgramMonitorInputs in;
        bool compact;
        std::optional<std::string> title;
        // The defaults fit the rows without a slate: chips are shown there, and style and dimming
        // are not compared.
        S style = S::slate;
        bool dims = true;
        bool chips = true;
    };
    ProgramMonitorInputs off = in(ProgramSource::editedDelay, false, false, false);
    // Apart from the delay being disabled, this is the "idle, edited delay" state, which does get
    // a slate. The flag alone must remove it.
    off.programDelayEnabled = false;
    ProgramMonitorInputs ready = in(ProgramSource::editedDelay, true, true, false);
    ready.awaitingGo = ready.readyForGo = true;
    // Where a build slate covers the edited delay, the full layout uses a card that leaves the
    // chips visible and the compact one a plain slate that hides them. With a live source the
    // slate needs holding media on air; it is then an undimmed card, even in the compact layout,
    // so the picture stays visible.
    const Case cases[] = {
        {"delay off", off, false, std::nullopt},
        {"idle, edited delay", in(ProgramSource::editedDelay, false, false, false), false,
         "Program Starts with Recording", S::slate, true, false},
        {"idle, live", in(ProgramSource::live, false, false, false), false, std::nullopt},
        {"building, full", in(ProgramSource::editedDelay, true, true, false), false, "Delay Building", S::card, true, true},
        {"building, compact", in(ProgramSource::editedDelay, true, true, false), true, "Delay Building", S::slate, true,
         false},
        {"ready", ready, false, "Delay Ready", S::card, true, true},
        {"building, live with holding", in(ProgramSource::live, true, true, true), true, "Delay Building", S::card,
         false, true},
        {"building, live without holding", in(ProgramSource::live, true, true, false), false, std::nullopt},
        {"running", in(ProgramSource::editedDelay, true, false, false), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto slate = ProgramMonitorRules::baseSlate(c.in, c.compact);
        // Once this holds, the slate and the expected title are both present or both absent, so
        // the dereferences below the skip are valid.
        ASSERT_EQ(slate.has_value(), c.title.has_value());
        // Checked before the skip because a picture without a slate has an answer too: the chips
        // are shown.
        EXPECT_EQ(ProgramMonitorRules::showsChips(slate), c.chips);
        if (!slate) continue;
        EXPECT_EQ(slate->title, *c.title);
        EXPECT_EQ(slate->style, c.style);
        EXPECT_EQ(slate->dimsVideo, c.dims);
        // The idle slate may carry a message; a build slate here must not. This sets it apart from
        // ProgramBuildingSlate::make, which puts the countdown in its message.
        EXPECT_FALSE(slate->message && slate->title != "Program Starts with Recording");
    }
    // The idle message names 30 s although these inputs set no delay length.
    const auto waiting = ProgramMonitorRules::baseSlate(in(ProgramSource::editedDelay, false, false, false), false);
    EXPECT_EQ(waiting->systemImage, "timer");
    EXPECT_EQ(waiting->message, "Appears 30 s after recording starts.");
    EXPECT_EQ(ProgramMonitorRules::baseSlate(ready, false)->systemImage, "checkmark.circle");
}

// The functions receive values for several sources at once and must pick the one that belongs to
// Program's source. The calls therefore leave some slots empty or fill the wrong ones to catch a
// mix-up.
TEST(ProgramMonitorRules, ClockAndTimecodeTextsFollowProgramsSource) {
    // A fixed instant keeps the test independent of the current time. The expected text comes from
    // the shared formatter, so the choice of value is checked here and not the clock format.
    const Date date = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    const std::string dated = TimeFormatter::clockWithTenths(date);
    using S = ProgramSource;
    EXPECT_EQ(ProgramMonitorRules::clockText(S::editedDelay, date, std::nullopt, std::nullopt, 0, 0), dated);
    // The first and third dates are given and the second is empty. Live reads the second and must
    // show the placeholder rather than borrow one of its neighbours.
    EXPECT_EQ(ProgramMonitorRules::clockText(S::live, date, std::nullopt, date, 0, 0), "--:--:--.-");
    // Replay reads the third date, the only one filled.
    EXPECT_EQ(ProgramMonitorRules::clockText(S::replay, std::nullopt, std::nullopt, date, 0, 0), dated);
    // Media shows position and duration instead of a time of day. Fractions are dropped, so 42.7 s
    // reads 00:00:42, and 210 s reads 00:03:30.
    EXPECT_EQ(ProgramMonitorRules::clockText(S::media, std::nullopt, std::nullopt, std::nullopt, 42.7, 210),
              "00:00:42 / 00:03:30");
    // A position that is not a number reads as zero. In the next check a bad duration does the
    // same without affecting the valid position beside it.
    EXPECT_EQ(ProgramMonitorRules::clockText(S::media, std::nullopt, std::nullopt, std::nullopt, nanRule, 0),
              "00:00:00 / 00:00:00");
    EXPECT_EQ(ProgramMonitorRules::clockText(S::media, std::nullopt, std::nullopt, std::nullopt, 3, nanRule),
              "00:00:03 / 00:00:00");

    // The two rates differ so that using the wrong one changes the result. Replay counts at the
    // archive's rate, 50 / 25 = 2 s, and live at the show's, 100 / 50 = 2 s; swapped, they would
    // read 1 s and 4 s.
    const FrameRate show(1, 50), archive(1, 25);
    // The edited delay reads the first frame number. It is empty, so the placeholder appears
    // although the other two are filled.
    EXPECT_EQ(ProgramMonitorRules::timecodeText(S::editedDelay, std::nullopt, 10, 10, show, archive), "--:--:--:--");
    EXPECT_EQ(ProgramMonitorRules::timecodeText(S::replay, std::nullopt, std::nullopt, 50, show, archive), "00:00:02:00");
    EXPECT_EQ(ProgramMonitorRules::timecodeText(S::live, std::nullopt, 100, std::nullopt, show, archive), "00:00:02:00");
    // Media has no timecode at all: the result is empty, not the dashed placeholder, even with all
    // three frame numbers given.
    EXPECT_EQ(ProgramMonitorRules::timecodeText(S::media, 1, 1, 1, show, archive), std::nullopt);
}

// In the four rows below, the first result is true when either of the first two arguments is, the
// second follows the first argument, and the third needs both of the last two.
TEST(ProgramMonitorRules, ChipRowBypassTextsAndAudienceBadge) {
    using R = ProgramMonitorRules::ChipRow;
    // The parentheses around the braced value are needed: without them the preprocessor would
    // split the macro's arguments at the commas inside the braces.
    EXPECT_EQ(ProgramMonitorRules::chipRow(false, false, true, true), (R{false, false, true}));
    EXPECT_EQ(ProgramMonitorRules::chipRow(false, true, true, true), (R{true, false, true}));
    EXPECT_EQ(ProgramMonitorRules::chipRow(true, false, false, true), (R{true, true, false}));
    EXPECT_EQ(ProgramMonitorRules::chipRow(true, true, true, false), (R{true, true, false}));

    // The first source names what Program shows and the second where the button leads back to. The
    // live source is called "Input" in both places.
    EXPECT_EQ(ProgramMonitorRules::bypassHelp(ProgramSource::live, ProgramSource::editedDelay),
              "Program is showing Input without the delay or your edits. Back to Delay (Ctrl+L).");
    EXPECT_EQ(ProgramMonitorRules::bypassHelp(ProgramSource::replay, ProgramSource::live),
              "Program is showing Vazaro without the delay or your edits. Back to Input (Ctrl+L).");
    // Any start time will do, because the title depends on the difference between the two times
    // passed.
    const Date since = std::chrono::system_clock::now();
    // Without a start time the title leaves out the elapsed part and its separator.
    EXPECT_EQ(ProgramMonitorRules::bypassTitle(false, std::nullopt, since), "Program bypasses the delay");
    // The first argument selects the short wording. 65.9 s elapsed reads 1:05, as the fraction is
    // dropped and not rounded up to 1:06.
    EXPECT_EQ(ProgramMonitorRules::bypassTitle(true, since, since + std::chrono::milliseconds(65'900)),
              "No delay \u00B7 1:05");
    // From an hour upwards the elapsed time gains an hours field, so two hours read 2:00:00 and
    // not 120:00.
    EXPECT_EQ(ProgramMonitorRules::bypassTitle(false, since, since + std::chrono::hours(2)),
              "Program bypasses the delay \u00B7 2:00:00");

    const auto onAir = ProgramMonitorRules::audienceBadge(true, false);
    EXPECT_EQ(onAir.badge.title, "On Air");
    EXPECT_EQ(onAir.badge.kind, TallyBadge::Kind::onAir);
    EXPECT_EQ(onAir.iconSymbol, "dot.radiowaves.left.and.right");
    // The second argument carries through to the badge's compact flag.
    const auto offAir = ProgramMonitorRules::audienceBadge(false, true);
    EXPECT_EQ(offAir.badge.title, "Off Air");
    EXPECT_EQ(offAir.badge.kind, TallyBadge::Kind::noOutput);
    EXPECT_TRUE(offAir.badge.compact);
    EXPECT_EQ(offAir.iconHelp, "Off Air: nobody is receiving Program yet. Go Live or show the Output Window to send it.");
}

// Each output adds at most one light, made of an ID, a symbol, an ink and words. The help text and
// the accessibility label are then built from those words, so both depend on the order of the
// list.
TEST(ProgramOutputsChip, LightsListEveryPlaceProgramGoesInOrder) {
    using K = StreamState::Kind;
    using Ink = ProgramOutputsRules::Ink;
    using Light = ProgramOutputsRules::Light;
    // Starts each check from default inputs, so a light can come from nothing but the change made
    // in that call.
    auto lights = [](auto change) {
        ProgramOutputsRules::Inputs in;
        change(in);
        return ProgramOutputsRules::lights(in);
    };
    EXPECT_TRUE(lights([](auto&) {}).empty());
    // Two of the three streams are live, and the count names just those two. The reconnecting one
    // neither raises the count nor turns the light to caution.
    EXPECT_EQ(lights([](auto& in) { in.streams = {K::live, K::reconnecting, K::live}; }),
              (std::vector<Light>{{"stream", "dot.radiowaves.left.and.right", Ink::onAir, "streaming to 2 destinations"}}));
    // With a single live stream the words drop the number of destinations.
    EXPECT_EQ(lights([](auto& in) { in.streams = {K::offline, K::live}; })[0].words, "streaming");
    // With no live stream, one that is waiting still earns a light, in the caution ink. The
    // offline one beside it has no effect.
    EXPECT_EQ(lights([](auto& in) { in.streams = {K::offline, K::waiting}; }),
              (std::vector<Light>{{"stream", "dot.radiowaves.left.and.right", Ink::caution, "stream connecting"}}));
    // Failed and offline streams alone give no light, unlike a failed hardware or NDI output,
    // which does get one.
    EXPECT_TRUE(lights([](auto& in) { in.streams = {K::failed, K::offline, K::failed}; }).empty());
    // Every state at once: the live ones win.
    EXPECT_EQ(lights([](auto& in) {
                  in.streams = {K::live, K::reconnecting, K::failed, K::waiting, K::offline, K::connecting};
              })[0].words,
              "streaming");

    EXPECT_EQ(lights([](auto& in) {
                  in.hardware.state = HardwareOutputStatus::State::failed;
                  // The device's own failure text is supplied but stays out of the light, whose
                  // words are fixed.
                  in.hardware.failure = "Device busy";
              }),
              (std::vector<Light>{{"hw", "tv.slash", Ink::caution, "hardware output failed"}}));
    EXPECT_EQ(lights([](auto& in) {
                  in.hardware.state = HardwareOutputStatus::State::running;
                  in.hardware.deviceName = "DeckLink Mini Monitor";
              })[0].words,
              "to DeckLink Mini Monitor");

    // An empty light means that none is expected. A receiver count of zero or below reads as no
    // receivers, one is worded without a number, and larger counts are spelled out. The failed and
    // off states disregard the count.
    struct NdiCase {
        OutputState::Kind kind;
        int receivers;
        std::optional<Light> light;
    } ndi[] = {
        {OutputState::Kind::running, 0, Light{"ndi", "network", Ink::secondary, "offered over NDI (no receivers)"}},
        {OutputState::Kind::running, -2, Light{"ndi", "network", Ink::secondary, "offered over NDI (no receivers)"}},
        {OutputState::Kind::running, 1, Light{"ndi", "network", Ink::white, "to an NDI receiver"}},
        {OutputState::Kind::running, 3, Light{"ndi", "network", Ink::white, "to 3 NDI receivers"}},
        {OutputState::Kind::failed, 3, Light{"ndi", "network.slash", Ink::caution, "NDI output failed"}},
        {OutputState::Kind::off, 3, std::nullopt},
    };
    for (const NdiCase& c : ndi) {
        const auto got = lights([&](auto& in) {
            in.ndi = c.kind;
            in.ndiReceivers = c.receivers;
        });
        // Turns the list into an optional so that "no light" can be compared with the table, and
        // avoids indexing an empty list.
        EXPECT_EQ(got.empty() ? std::nullopt : std::optional<Light>(got[0]), c.light) << c.receivers;
    }

    // The recording light needs both the setting and a running capture, so each alone must leave
    // the list empty.
    EXPECT_TRUE(lights([](auto& in) { in.recordProgramOutput = true; }).empty());
    EXPECT_TRUE(lights([](auto& in) { in.captureActive = true; }).empty());
    // Several outputs together fix the order of the list: where Program is sent and recorded comes
    // first, the fade and the mute last.
    const auto all = lights([](auto& in) {
        in.streams = {K::live};
        in.outputWindowShowing = true;
        in.captureActive = in.recordProgramOutput = true;
        in.fadedToBlack = in.muted = true;
    });
    std::vector<std::string> ids;
    for (const auto& light : all) ids.push_back(light.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"stream", "window", "rec", "ftb", "mute"}));
    // Fade to black and mute use the same ink as a live stream, not the caution ink of the
    // failures.
    EXPECT_EQ(all[3].colour, Ink::onAir);
    EXPECT_EQ(all[4].colour, Ink::onAir);
    // The help joins the words in list order and ends with a full stop. The accessibility label
    // below is the same sentence without it.
    EXPECT_EQ(ProgramOutputsRules::help(all),
              "Program is streaming, in the Output Window, recorded (Program.mov), faded to black, audio muted.");
    EXPECT_EQ(ProgramOutputsRules::accessibilityLabel(all),
              "Program is streaming, in the Output Window, recorded (Program.mov), faded to black, audio muted");

    // Once the Program recording stopped, its light says so rather than "recorded".
    EXPECT_EQ(lights([](auto& in) {
                  in.captureActive = in.recordProgramOutput = true;
                  in.programRecordingStopped = true;
              }),
              (std::vector<Light>{{"rec", "exclamationmark.triangle", Ink::caution,
                                   "no longer recorded (Program.mov stopped)"}}));
    // While the drive pauses the recording, Program.mov writes nothing either; a stop still says more.
    EXPECT_EQ(lights([](auto& in) {
                  in.captureActive = in.recordProgramOutput = true;
                  in.recordingPaused = true;
              }),
              (std::vector<Light>{{"rec", "pause.circle", Ink::caution,
                                   "not recorded now (Program.mov paused with the recording)"}}));
    EXPECT_EQ(lights([](auto& in) {
                  in.captureActive = in.recordProgramOutput = true;
                  in.recordingPaused = in.programRecordingStopped = true;
              })[0].words,
              "no longer recorded (Program.mov stopped)");
}

// The first part settles which name the monitor shows; the table then checks the slate for pairs
// of capture and monitor states.
TEST(LiveMonitorRules, TitleSubtitleAndSlateFollowTheInputAndTheCapture) {
    SwitcherInputState camera;
    camera.number = 2;
    camera.name = "Camera B";
    LiveMonitorInputs base;
    base.hasDevice = true;
    base.deviceName = "Cam";

    LiveMonitorInputs recorded = base;
    // A recorded input changes the title to "Recording" by itself, as no capture state is set
    // here. It also wins the subtitle over the blank live input, which would otherwise show a
    // default number and name.
    recorded.recordedInput = camera;
    recorded.liveInput = SwitcherInputState{};
    EXPECT_EQ(LiveMonitorRules::title(recorded), "Recording");
    EXPECT_EQ(LiveMonitorRules::subtitle(recorded), "Input 2 \u00B7 Camera B");
    EXPECT_EQ(LiveMonitorRules::title(base), "Live");
    EXPECT_EQ(LiveMonitorRules::subtitle(base), "Cam");
    LiveMonitorInputs switching = base;
    // With nothing recorded, the live switcher input is named in place of the device.
    switching.liveInput = camera;
    EXPECT_EQ(LiveMonitorRules::subtitle(switching), "Input 2 \u00B7 Camera B");
    // With neither a device nor an input the subtitle is empty rather than a placeholder.
    LiveMonitorInputs none;
    EXPECT_EQ(LiveMonitorRules::subtitle(none), "");

    // Both the recording and the monitor have a state and a signal. The rows often give the pair
    // not in charge a conflicting value, to show that it is ignored.
    struct Case {
        const char* name;
        CaptureState capture, monitor;
        SignalStatus::Kind signal, monitorSignal;
        std::optional<std::string> title, message;
        bool spinner;
        std::vector<std::string> actions;
    };
    using Sig = SignalStatus::Kind;
    // While capture is idle the monitor decides, and its signal can settle the matter before its
    // state: a locked signal removes the slate even while reconnecting. An unknown signal still
    // counts as opening, though the monitor is already capturing. Once capture is under way its
    // own signal is used, so a locked monitor does not hide "No Signal".
    const Case cases[] = {
        {"opening", CaptureState::idle(), CaptureState::capturing(), Sig::unknown, Sig::unknown, "Opening Cam\u2026",
         std::nullopt, true, {}},
        {"monitor no signal", CaptureState::idle(), CaptureState::starting(), Sig::unknown, Sig::noSignal, "No Signal",
         std::nullopt, false, {}},
        {"monitor locked", CaptureState::idle(), CaptureState::reconnecting(), Sig::unknown, Sig::locked, std::nullopt,
         std::nullopt, false, {}},
        {"not recording", CaptureState::idle(), CaptureState::error("x"), Sig::unknown, Sig::locked, "Not Recording",
         "Live shows what is recorded once you start recording.", false, {"Start Recording"}},
        {"starting", CaptureState::starting(), CaptureState::idle(), Sig::unknown, Sig::unknown,
         "Starting Recording\u2026", std::nullopt, true, {}},
        {"capturing, no signal", CaptureState::capturing(), CaptureState::idle(), Sig::noSignal, Sig::locked, "No Signal",
         "Check the cable and the input format.", false, {}},
        {"capturing, locked", CaptureState::capturing(), CaptureState::idle(), Sig::locked, Sig::unknown, std::nullopt,
         std::nullopt, false, {}},
        {"reconnecting", CaptureState::reconnecting(), CaptureState::idle(), Sig::unknown, Sig::unknown,
         "Reconnecting to Cam\u2026", std::nullopt, true, {}},
        {"error", CaptureState::error("Disk full"), CaptureState::idle(), Sig::locked, Sig::locked, "Recording Stopped",
         "Disk full", false, {"Start Recording"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveMonitorInputs in = base;
        in.captureState = c.capture;
        in.monitorState = c.monitor;
        in.signal = c.signal;
        in.monitorSignal = c.monitorSignal;
        const auto slate = LiveMonitorRules::slate(in);
        // Stops on a mismatch, so that past the skip both the slate and the expected title can be
        // dereferenced.
        ASSERT_EQ(slate.has_value(), c.title.has_value());
        if (!slate) continue;
        EXPECT_EQ(slate->title, *c.title);
        EXPECT_EQ(slate->message, c.message);
        // The spinner belongs to the states that are still in progress: opening, starting and
        // reconnecting.
        EXPECT_EQ(slate->showsSpinner, c.spinner);
        EXPECT_EQ(titles(*slate), c.actions);
        EXPECT_TRUE(slate->dimsVideo);
    }
    LiveMonitorInputs noDevice = base;
    noDevice.hasDevice = false;
    // An error on its own gives "Recording Stopped", as in the row above. Having no device must
    // outrank it, since recording cannot start again before one is chosen.
    noDevice.captureState = CaptureState::error("Disk full");
    const auto select = LiveMonitorRules::slate(noDevice);
    ASSERT_TRUE(select);
    EXPECT_EQ(select->title, "No Input Selected");
    // One button is expected here, where the Preview monitor's slate for the same situation also
    // offers to open a project.
    EXPECT_EQ(titles(*select), (std::vector<std::string>{"Select Input\u2026"}));
    EXPECT_EQ(select->actions[0].help, "Select Input (Ctrl+I). Choose the device to record.");
}

// The mark is checked in order of precedence by changing the same inputs step by step: a failure,
// then recording, then neither.
TEST(LiveMonitorRules, RecordingMarkPrefersTheFailureAndTheTimecodeWaitsForAFrame) {
    LiveMonitorInputs in;
    in.isRecording = true;
    // The recording flag is still set, yet the failure decides the mark, and its text becomes the
    // help.
    in.recordingFailure = "The drive is full.";
    auto mark = LiveMonitorRules::recordingMark(in);
    EXPECT_EQ(mark.text, "Not Recording");
    EXPECT_EQ(mark.help, "The drive is full.");
    EXPECT_EQ(mark.ink, LiveMonitorRules::RecordingMark::Ink::caution);
    // Clearing the failure while the flag stays set brings back the ordinary recording mark.
    in.recordingFailure.reset();
    mark = LiveMonitorRules::recordingMark(in);
    EXPECT_EQ(mark.text, "REC");
    EXPECT_TRUE(mark.semibold);
    in.isRecording = false;
    mark = LiveMonitorRules::recordingMark(in);
    EXPECT_EQ(mark.text, "Not recording");
    EXPECT_EQ(mark.help, "Start recording (Ctrl+Shift+R) to record Live and start the delay.");

    // Without a frame there is nothing to convert, so the placeholder appears. With one, 75 frames
    // at 1/25 s are exactly 3 s and leave a frame field of 00.
    EXPECT_EQ(LiveMonitorRules::timecodeText(std::nullopt, FrameRate(1, 50)), "--:--:--:--");
    EXPECT_EQ(LiveMonitorRules::timecodeText(75, FrameRate(1, 25)), "00:00:03:00");
}

}  // namespace
}  // namespace velmorant
