// The deck controls' rules as plain functions: media times (including values no integer holds),
// the timecode and transport chips, the Preview media time and scrub bar, the media cue bars,
// the live picture-in-picture's chip, and the take column's Back button and its texts.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "ui/stage/model/PreviewControlRules.h"

namespace velmorant {
namespace {

namespace R = PreviewControlRules;

// Each test feeds plain values to the rule functions and compares the texts, slider numbers and
// flags that the controls would show, with no widget or player involved. The media times come
// first because the scrub and cue bars show their times in the same form, with the slider held in
// range while the text keeps the true time. The Back button and its help are both worked out from
// one TakeColumnInputs, which the tests build from a common starting state. NaN and infinity
// appear throughout, since converting them to an integer is undefined in C++.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(PreviewControlRules, MediaTimesNeverReachAnIntegerTheyDoNotFit) {
    // The slider counts milliseconds: 65.9 s of 120 gives 65900 of 120000. Its value is held
    // between 0 and the maximum, while the text keeps a position past the end, so 130.5 s reads
    // 2:10 with the slider at 120000. A length that is zero or unusable gives a maximum of 100,
    // and 5 s against it stops at 100. A negative position reads 0:00, but one that is no usable
    // number reads as dashes.
    struct Case {
        const char* name;
        double position, length;
        int maximum, value;
        const char* text;
        const char* accessibility;
    } cases[] = {
        {"within the file", 65.9, 120, 120000, 65900, "1:05 / 2:00", "1:05 of 2:00"},
        {"a length of 0", 0, 0, 100, 0, "0:00 / 0:00", "0:00 of 0:00"},
        {"a position past the end", 130.5, 120, 120000, 120000, "2:10 / 2:00", "2:10 of 2:00"},
        {"a negative position", -3.7, 10, 10000, 0, "0:00 / 0:10", "0:00 of 0:10"},
        {"a position that is not a number", nan, 10, 10000, 0, "--:-- / 0:10", "--:-- of 0:10"},
        {"an infinite position", inf, 10, 10000, 0, "--:-- / 0:10", "--:-- of 0:10"},
        {"a position below minus infinity's reach", -inf, 10, 10000, 0, "--:-- / 0:10", "--:-- of 0:10"},
        {"a position past 2^63 seconds", 1e19, 10, 10000, 0, "--:-- / 0:10", "--:-- of 0:10"},
        {"a length that is not a number", 5, nan, 100, 100, "0:05 / --:--", "0:05 of --:--"},
        {"an infinite length", 5, inf, 100, 100, "0:05 / --:--", "0:05 of --:--"},
        {"a length past 2^63 seconds", 5, 1e19, 100, 100, "0:05 / --:--", "0:05 of --:--"},
        // Whole seconds fit, milliseconds do not fit an int: the slider holds them at its limit.
        {"a length of 30 years", 1e9, 1e9, INT_MAX, INT_MAX, "277777:46:40 / 277777:46:40",
         "277777:46:40 of 277777:46:40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const R::MediaSlider s = R::mediaSlider(c.position, c.length);
        EXPECT_EQ(s.maximum, c.maximum);
        EXPECT_EQ(s.value, c.value);
        EXPECT_EQ(s.timeText, c.text);
        EXPECT_EQ(s.accessibilityValue, c.accessibility);
    }
    // The edges of a signed 64-bit count: -2^63 fits, 2^63 does not.
    EXPECT_EQ(R::wholeSeconds(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
    // A plain comparison with the largest int64_t would not catch this value, since that limit
    // rounds up to 2^63 when converted to double.
    EXPECT_EQ(R::wholeSeconds(9223372036854775808.0), std::nullopt);
    // The largest double below 2^63: doubles of this size lie 1024 apart.
    EXPECT_EQ(R::wholeSeconds(9223372036854774784.0), int64_t(9223372036854774784));
    // Cut towards zero, not rounded down, which would give -3.
    EXPECT_EQ(R::wholeSeconds(-2.9), -2);
}

TEST(PreviewControlRules, TheTimecodeChipPrefersThePlayheadAndNamesNoPosition) {
    // The rate is given as a frame's duration, 1001/30000 s, which is 29.97 frames a second.
    const FrameRate ntsc(1001, 30000);
    struct Case {
        const char* name;
        std::optional<int64_t> head, live;
        FrameRate rate;
        const char* text;
        const char* accessibility;
    } cases[] = {
        {"no frame at all", std::nullopt, std::nullopt, ntsc, "--:--:--:--", "No position"},
        {"the playhead over a newer live frame", 1800, 99999, ntsc, "00:01:00;02", "00:01:00;02"},
        {"the live frame without a playhead", std::nullopt, 1800, ntsc, "00:01:00;02", "00:01:00;02"},
        {"59.94 drop-frame", 3600, std::nullopt, FrameRate(1001, 60000), "00:01:00;04", "00:01:00;04"},
    };
    // Drop-frame counting skips the numbers ;00 and ;01 at the start of each minute except every
    // tenth, so frame 1800 is 00:01:00;02. At 59.94 four numbers are skipped, so frame 3600 is
    // ;04. With a playhead, the live frame is ignored, however much newer it is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const R::TimecodeChip chip = R::timecodeChip(c.head, c.live, c.rate);
        EXPECT_EQ(chip.text, c.text);
        EXPECT_EQ(chip.accessibilityValue, c.accessibility);
    }
    // A footage rate of zero is the formatter's unusable rate, not a division by zero.
    FrameRate zero;
    zero.timescale = 0;
    EXPECT_EQ(R::timecodeChip(100, std::nullopt, zero).text, "--:--:--:--");
}

TEST(PreviewControlRules, TheTransportChipSaysPausedWhateverTheSpeed) {
    const auto playing = R::transportChip(true, ReplaySpeed::normal, false);
    EXPECT_EQ(playing.title, "1\u00D7");
    EXPECT_EQ(playing.symbol, "play.fill");
    EXPECT_EQ(playing.accessibilityLabel, "Playing at 1\u00D7");
    const auto reverse = R::transportChip(true, ReplaySpeed::reverseHalf, true);
    // The sign is U+2212, a true minus, and the times sign U+00D7; a plain hyphen or letter x
    // would not match.
    EXPECT_EQ(reverse.title, "\u22120.5\u00D7");
    // The third argument comes back as the chip's caution colour.
    EXPECT_TRUE(reverse.cautionColour);
    // Normal, fast and reverse speeds all give the same paused chip, so no speed is shown while
    // nothing moves.
    for (ReplaySpeed speed : {ReplaySpeed::normal, ReplaySpeed::octuple, ReplaySpeed::reverseHalf}) {
        const auto paused = R::transportChip(false, speed, false);
        EXPECT_EQ(paused.title, "Paused");
        EXPECT_EQ(paused.symbol, "pause.fill");
        EXPECT_EQ(paused.accessibilityLabel, "Paused");
    }
}

TEST(PreviewControlRules, PreviewMediaTimeFollowsTheScrubAndShowsStillsAsStill) {
    // A still has no running time, so the scrub position and length passed with it are ignored.
    EXPECT_EQ(R::previewMediaTime(true, 12.0, 3, 60), (R::MediaTimeState{"Still", "Still image"}));
    // The scrub position wins over the player's 3 s, and 12.9 is cut to 12, not rounded to 13.
    EXPECT_EQ(R::previewMediaTime(false, 12.9, 3, 60),
              (R::MediaTimeState{"0:12 / 1:00", "Preview media time 0:12 / 1:00"}));
    // Without a scrub the player's clock is used. 3725 s is 1 h 2 min 5 s, and hours appear only
    // when there are some.
    EXPECT_EQ(R::previewMediaTime(false, std::nullopt, 3.99, 3725).text, "0:03 / 1:02:05");
    EXPECT_EQ(R::previewMediaTime(false, nan, 3, nan).text, "--:-- / --:--");
}

TEST(PreviewControlRules, TheScrubBarNamesItsMediaAndClampsTheShownValue) {
    const auto idle = R::scrubBar(false, 0, std::nullopt, 0, std::nullopt, false);
    EXPECT_EQ(idle.soloName, "the media in Preview");
    EXPECT_EQ(idle.playTitle, "Play Preview");
    EXPECT_EQ(idle.playSymbol, "play.fill");
    EXPECT_EQ(idle.slider.maximum, 100);
    // The clock reads 7.5 s in a file of 4 s: the handle stops at 4000 while the spoken value
    // still says 0:07.
    const auto playing = R::scrubBar(true, 4, std::nullopt, 7.5, std::string("Opener"), true);
    EXPECT_EQ(playing.soloName, "Opener");
    EXPECT_TRUE(playing.soloOn);
    EXPECT_EQ(playing.playTitle, "Pause Preview");
    EXPECT_EQ(playing.playHelp, "Pause Preview (Space).");
    EXPECT_EQ(playing.slider.value, 4000) << "past the end: at the end";
    EXPECT_EQ(playing.slider.accessibilityValue, "0:07 of 0:04") << "the true position";
    // The dragged value wins over the player's clock.
    EXPECT_EQ(R::scrubBar(true, 4, 1.25, 3, std::nullopt, false).slider.value, 1250);
}

TEST(PreviewControlRules, CueBarsWordTheirControlsAfterTheMedia) {
    // Auto Play that has not been set counts as on; only an explicit false turns it off.
    EXPECT_TRUE(R::autoPlayShown(std::nullopt));
    EXPECT_FALSE(R::autoPlayShown(false));

    // After the name come playing, length, position, loop, Auto Play and solo. The length of 0
    // here differs from the position of 2, so the text shows which is which.
    const auto cue = R::switcherCueBar("Opener", false, 0, 2, true, true, false);
    EXPECT_EQ(cue.playTitle, "Play Opener");
    EXPECT_EQ(cue.slider.maximum, 100);
    EXPECT_EQ(cue.slider.timeText, "0:02 / 0:00") << "the true length";
    EXPECT_EQ(cue.sliderLabel, "Opener position");
    EXPECT_EQ(cue.loop.help, "Loop is on: Opener starts again when it ends. Click to stop at its end.");
    EXPECT_EQ(cue.autoPlay.help, "Auto Play is on: Opener plays when it goes Live and goes back to here when it "
                                 "leaves. Click to play and pause it yourself.");
    // The media is playing in this call, so the button offers Pause; loop and Auto Play are off,
    // which brings out the other help text.
    const auto paused = R::switcherCueBar("Opener", true, 60, 2, false, false, true);
    EXPECT_EQ(paused.playHelp, "Pause Opener where it is (Space): it goes Live from there.");
    EXPECT_EQ(paused.autoPlay.help,
              "Auto Play is off: going Live or leaving does not start, stop or rewind Opener; Play and Pause do.");
    EXPECT_TRUE(paused.soloOn);

    // 61 s of 95 reads 1:01 / 1:35. The help warns that viewers see the effect, which the cue
    // bar's help does not say.
    const auto live = R::liveMediaBar("Opener", true, 95, 61, false, true, true);
    EXPECT_EQ(live.title, "Opener \u00B7 1:01 / 1:35");
    EXPECT_TRUE(live.onAir);
    EXPECT_EQ(live.statusHelp, "On air: these controls change what viewers see.");
    EXPECT_EQ(live.playHelp, "Pause Opener on air.");
    EXPECT_EQ(live.loop.help, "Loop: start Opener again when it ends.");
    // An unusable position turns only its own half into dashes; the length stays readable.
    EXPECT_EQ(R::liveMediaBar("Opener", false, 95, nan, false, true, false).title, "Opener \u00B7 --:-- / 1:35");
}

TEST(PreviewControlRules, ThePictureInPictureNamesTheRecordedOrLiveInput) {
    SwitcherInputState stage, cam;
    stage.number = 2, stage.name = "Stage";
    cam.number = 3, cam.name = "Cam";
    // The chip of the inset: the name the stage's switching texts give it, marked by its source.
    const auto chip = [](const std::optional<SwitcherInputState>& recorded, bool clocked, bool canSwitch,
                         const std::optional<SwitcherInputState>& live, bool lost) {
        // Two steps: the stage texts choose the name, then livePiP() marks it. Whether an input is
        // recorded is passed separately, because the name alone does not tell REC from Live.
        return R::livePiP(StageTexts::switcherLiveName(recorded, clocked, canSwitch, live), recorded.has_value(), lost);
    };
    // A recorded input wins whatever the rest says. Without one, the live input is named only if
    // the switcher is clocked, can switch and has a live input; the last three rows each take away
    // one of these and get the plain word Input.
    struct Case {
        const char* name;
        std::optional<SwitcherInputState> recorded;
        bool clocked, canSwitch;
        std::optional<SwitcherInputState> live;
        const char* chip;
    } cases[] = {
        {"the recorded input even with another on Live", stage, true, true, cam, "REC \u00B7 2 Stage"},
        {"the recorded input on an unclocked switcher", stage, false, false, std::nullopt, "REC \u00B7 2 Stage"},
        {"the live input of a clocked switcher", std::nullopt, true, true, cam, "Live \u00B7 3 Cam"},
        {"a clocked switcher whose live input has gone", std::nullopt, true, true, std::nullopt, "Input"},
        {"an unclocked switcher", std::nullopt, false, true, cam, "Input"},
        {"nothing to switch", std::nullopt, true, false, cam, "Input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chip(c.recorded, c.clocked, c.canSwitch, c.live, false).chipText, c.chip);
    }
    // The lost signal is put into the accessibility label as well, so it is not conveyed by the
    // picture alone.
    const auto lost = chip(stage, true, true, cam, true);
    EXPECT_TRUE(lost.showsNoSignal);
    EXPECT_EQ(lost.accessibilityLabel, "Input picture-in-picture, no signal");
    EXPECT_EQ(chip(stage, true, true, cam, false).accessibilityLabel, "Input picture-in-picture");
}

// The common starting state: the delay is on air and Program already shows it, which is also the
// normal source. Back then has nothing to do, so each case changes just the fields that give it
// something.
R::TakeColumnInputs delayRunning() {
    R::TakeColumnInputs in;
    in.programDelayEnabled = true;
    in.delayState = ProgramDelayState::Kind::onAir;
    in.programSource = ProgramSource::editedDelay;
    in.normalSource = ProgramSource::editedDelay;
    return in;
}

TEST(PreviewControlRules, TheBackButtonShowsNamesAndEnablesByTheDelayAndTheSource) {
    using S = ProgramSource;
    // The defaults mean no delay, with the live input as both the normal source and what is on
    // Program.
    R::TakeColumnInputs off;  // delay disabled, Program on its normal source (live)
    R::TakeColumnInputs parked = delayRunning();
    R::TakeColumnInputs inspecting = delayRunning();
    // Program is on the delay already, but a deck that has left its parked place gives Back
    // something to return from.
    inspecting.deckIsParked = false;
    R::TakeColumnInputs archive = delayRunning();
    archive.archiveOpen = true;
    R::TakeColumnInputs cues = delayRunning();
    cues.programSource = S::media;
    // While the delay still builds, the button cues it for later, and its title and label change
    // to say so.
    cues.backCuesDelay = true;
    R::TakeColumnInputs bypass = delayRunning();
    bypass.programSource = S::replay;
    // The bypass flag is what makes the button prominent; the title shortens to To Delay while the
    // label keeps the full Back to Delay.
    bypass.bypass = true;
    R::TakeColumnInputs waits = delayRunning();
    waits.delayState = ProgramDelayState::Kind::hold;
    // Waiting for capture disables the button even though Program is away from its normal source.
    waits.backWaitsForCapture = true;
    waits.programSource = S::live;
    // Starts from the defaults, so the normal source is the input: media on Program makes the
    // button appear although the delay is off.
    R::TakeColumnInputs offButElsewhere;
    offButElsewhere.programSource = S::media;
    struct Case {
        const char* name;
        R::TakeColumnInputs in;
        bool shows;
        const char* title;
        const char* label;
        bool enabled, prominent;
    } cases[] = {
        {"delay disabled, on the normal source", off, false, "Back", "Back to Input", true, false},
        {"delay running, on the delay, parked", parked, true, "Back", "Back to Delay", false, false},
        {"delay running, inspecting", inspecting, true, "Back", "Back to Delay", true, false},
        {"delay running, parked with an archive", archive, true, "Back", "Back to Delay", true, false},
        {"building delay as the normal source", cues, true, "Cue Delay", "Cue Delay", true, false},
        {"Vazaro on Program while the delay runs", bypass, true, "To Delay", "Back to Delay", true, true},
        {"before any capture", waits, true, "Back", "Back to Delay", false, false},
        {"delay disabled, media on Program", offButElsewhere, true, "To Input", "Back to Input", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const R::BackButtonState s = R::backButton(c.in);
        EXPECT_EQ(s.shows, c.shows);
        // For a hidden button the other fields are not compared.
        if (!c.shows) continue;
        EXPECT_EQ(s.title, c.title);
        EXPECT_EQ(s.accessibilityLabel, c.label);
        EXPECT_EQ(s.enabled, c.enabled);
        EXPECT_EQ(s.prominent, c.prominent);
    }
}

TEST(PreviewControlRules, TheBackHelpNamesTheShortcutAndWhatTheDelayStillNeeds) {
    using S = ProgramSource;
    // The build is passed in this case too, but with no capture yet the help names the recording
    // shortcut and gives no time.
    R::TakeColumnInputs waits = delayRunning();
    waits.backWaitsForCapture = true;
    R::TakeColumnInputs cues = delayRunning();
    cues.backCuesDelay = true;
    cues.programSource = S::media;
    R::TakeColumnInputs back = delayRunning();
    R::TakeColumnInputs held = delayRunning();
    // Replay is on Program while the delay is the normal source: the one state here whose help
    // adds the sentence on the held frame.
    held.programSource = S::replay;
    R::TakeColumnInputs toInput;
    toInput.programSource = S::media;
    // Seconds built, then the target: 10 - 6.2 leaves 3.8, shown as 4 s.
    const DelayBuild building{6.2, 10};
    struct Case {
        const char* name;
        R::TakeColumnInputs in;
        std::optional<DelayBuild> build;
        const char* help;
    } cases[] = {
        {"waits for capture", waits, building, "Back to Delay (Ctrl+L). Delay starts with recording (Ctrl+Shift+R)."},
        {"cues the building delay", cues, building,
         "Cue Delay (Ctrl+L). Delay takes Program when it is ready (in 4 s); Media stays on Program until then."},
        {"the delay is built", back, std::nullopt, "Back to Delay (Ctrl+L). Puts Delay back on Program."},
        {"Program already on the building delay", back, building,
         "Back to Delay (Ctrl+L). Puts Delay back on Program."},
        {"the normal source is the input", toInput, building, "Back to Input (Ctrl+L). Puts Input back on Program."},
        {"the delay builds while Vazaro airs", held, building,
         "Back to Delay (Ctrl+L). Puts Delay back on Program. Viewers see the held frame until the delay is ready "
         "(in 4 s)."},
        {"built past its target", held, DelayBuild{12, 10},
         "Back to Delay (Ctrl+L). Puts Delay back on Program. Viewers see the held frame until the delay is ready "
         "(in 0 s)."},
        {"a target that is not a number", held, DelayBuild{1, nan},
         "Back to Delay (Ctrl+L). Puts Delay back on Program. Viewers see the held frame until the delay is ready "
         "(in 0 s)."},
        {"a target of 90 s", held, DelayBuild{0.5, 90},
         "Back to Delay (Ctrl+L). Puts Delay back on Program. Viewers see the held frame until the delay is ready "
         "(in 1:30)."},
    };
    // The time left never goes below zero: 12 built of 10 gives 0 s, and so does a NaN target. 0.5
    // of 90 leaves 89.5, shown as 1:30, so a minute or more switches to the clock form. When
    // Program is on the delay already, or the normal source is the input, the build adds nothing
    // to the text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // backHelpInputs() reduces the column's state and the build to what the wording needs, and
        // StageTexts writes the sentence, so both are tested together.
        EXPECT_EQ(StageTexts::backHelp(R::backHelpInputs(c.in, c.build)), c.help);
    }
}

TEST(PreviewControlRules, TheBypassValueCountsWholeSeconds) {
    struct Case {
        bool bypass;
        std::optional<double> elapsed;
        const char* value;
    } cases[] = {
        {true, 0.0, "Program off the delay for 0 seconds"},
        {true, 0.99, "Program off the delay for 0 seconds"},
        {true, 1.0, "Program off the delay for 1 seconds"},
        {true, 2.7, "Program off the delay for 2 seconds"},
        {true, -5.0, "Program off the delay for 0 seconds"},
        {true, nan, "Program off the delay for 0 seconds"},
        {true, std::nullopt, ""},
        {false, 3.0, ""},
    };
    // Seconds are cut, so 0.99 still counts as 0 and 2.7 as 2. A negative or NaN time reads as 0,
    // while no bypass or no elapsed time gives an empty text.
    for (const Case& c : cases) EXPECT_EQ(R::bypassValue(c.bypass, c.elapsed), c.value);
}

}  // namespace
}  // namespace velmorant
