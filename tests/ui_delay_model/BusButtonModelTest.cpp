// The Program bus chips' rules over values made in the test: the help rules, which chip is in
// Preview, the remaining build time and the spoken value.
#include "ui/delay/model/BusButtonModel.h"

#include <gtest/gtest.h>

#include "format/UIFormat.h"

namespace velmorant {
namespace {

using S = ProgramSource;

// Feeds hand-made BusInputs to BusButtonModel::of, which works out the state of one source's chip,
// and checks its help, flags and spoken value. Tests of the derived model start from these values,
// with the delay on Program and replay in Preview, and change what a rule needs. Build progress is
// passed in when the remaining time is read, so one model can serve while the delay fills. The
// spoken value is also tested on models filled by hand.
BusInputs inputs() {
    BusInputs in;
    in.delayEnabled = true;
    in.program = S::editedDelay;
    in.previewSource = S::replay;
    return in;
}

TEST(BusButtonModel, HelpRulesFirstMatchWins) {
    struct Case {
        const char* name;
        BusInputs in;
        S source;
        std::string help;
    };
    // Each row stores its own copy of the inputs, so a block can go on changing them for its next
    // row without touching the earlier ones.
    std::vector<Case> cases;
    {
        BusInputs in = inputs();
        in.program = S::replay;
        // Reasons are indexed by source. A reason that is set disables that chip, and its text is
        // placed inside the help.
        in.reasons[size_t(S::replay)] = "Nothing recorded yet.";
        cases.push_back({"stopped on Program", in, S::replay,
                         "Vazaro is on Program but has stopped. Nothing recorded yet. Or choose another source."});
    }
    {
        BusInputs in = inputs();
        in.program = S::media;
        in.cueName = "Clip";
        cases.push_back({"media on Program, another in Preview", in, S::media,
                         "Media is on Program. Clip is in Preview; Take (T) puts it on Program in its place."});
        // The cue name is still set; without this rule the help would offer to take what is
        // already playing.
        in.mediaPreviewIsOnProgram = true;
        cases.push_back({"the cued media is what plays", in, S::media, "Media is on Program."});
    }
    {
        BusInputs in = inputs();
        in.cueName = "Clip";
        // The cue and the empty player are both true here, so the help must separate them: Take
        // still works, while the chip itself is disabled.
        in.reasons[size_t(S::media)] = "Nothing is loaded.";
        cases.push_back({"cued, nothing loaded", in, S::media,
                         "Media. Clip is in Preview; Take (T) puts it on Program. This chip cuts the program player "
                         "straight to Program, and it has nothing loaded."});
    }
    {
        BusInputs in = inputs();
        in.reasons[size_t(S::replay)] = "Nothing recorded yet.";
        cases.push_back({"unavailable", in, S::replay, "Vazaro. Nothing recorded yet."});
        // The replay reason is still set but belongs to another chip, so the armed text for the
        // input is unaffected.
        in.pending = S::live;
        cases.push_back({"armed", in, S::live, "Input is armed. Press Return to take it, Esc to cancel."});
        cases.push_back({"input", inputs(), S::live,
                         "Input: the camera or feed with no delay. Asks first while the delay is running."});
        cases.push_back({"media without a cue", inputs(), S::media, "Media: the cued playlist or holding media."});
    }
    {
        BusInputs in = inputs();
        in.program = S::live;
        in.building = true;
        cases.push_back({"building", in, S::editedDelay, "Cue Delay. Delay takes Program as soon as the delay is ready."});
        in.delayCued = true;
        cases.push_back({"cued", in, S::editedDelay, "Cancel Cue. Delay will not take Program when it is ready."});
        // The cue is still set, but its text applies while the delay is building, so the plain
        // help returns.
        in.building = false;
        cases.push_back({"delay", in, S::editedDelay, "Delay: Program with the delay and your edits."});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BusButtonModel m = BusButtonModel::of(c.in, c.source);
        EXPECT_EQ(m.help, c.help);
        // The expected state is read from the row's own inputs, so each row also checks that a
        // reason and nothing else disables the chip.
        EXPECT_EQ(m.isEnabled, !c.in.reason(c.source).has_value());
    }
}

TEST(BusButtonModel, MediaIsPreviewWheneverCuedOtherChipsOnlyOffProgramAndWithoutTheSwitcherPreview) {
    BusInputs in = inputs();
    in.program = S::media;
    in.previewSource = S::media;
    in.cueName = "Clip";
    const BusButtonModel media = BusButtonModel::of(in, S::media);
    // Media can be on Program and in Preview together, since another item may be cued while one
    // plays.
    EXPECT_TRUE(media.isPreview);
    EXPECT_TRUE(media.onProgram);
    EXPECT_EQ(media.accessibilityValue(std::nullopt), "On Program, In preview");

    in = inputs();
    in.previewSource = S::replay;
    EXPECT_TRUE(BusButtonModel::of(in, S::replay).isPreview);
    // Replay is still the preview source, but the monitor shows the switcher's preview, so the
    // chip must not claim it.
    in.switcherPreviewOnMonitor = true;
    EXPECT_FALSE(BusButtonModel::of(in, S::replay).isPreview);
    in = inputs();
    in.previewSource = S::editedDelay;
    EXPECT_FALSE(BusButtonModel::of(in, S::editedDelay).isPreview) << "on Program, not Preview";
}

TEST(BusButtonModel, RemainingBuildTimeRoundsUpAndSpeaksIt) {
    BusInputs in = inputs();
    in.program = S::live;
    in.building = true;
    BusButtonModel m = BusButtonModel::of(in, S::editedDelay);
    const DelayBuild build{12.4, 30};
    // 30 - 12.4 = 17.6, rounded up to 18 so that the time given is not too short.
    EXPECT_EQ(m.remainingSeconds(build), 18);
    EXPECT_EQ(m.fullHelp(build), m.help + " Ready in 18 s.");
    EXPECT_EQ(m.fullValue(build), "Building, ready in " + UIFormat::spokenDuration(18));
    in.delayCued = true;
    // The model took its values when it was made, so it has to be built again to see the cue.
    m = BusButtonModel::of(in, S::editedDelay);
    EXPECT_EQ(m.fullValue(build), "Cued, starts in " + UIFormat::spokenDuration(18));
    // Built past the target, or a figure that is not a number: never a negative or unknown time.
    EXPECT_EQ(m.remainingSeconds(DelayBuild{31, 30}), 0);
    EXPECT_EQ(m.remainingSeconds(DelayBuild{std::nan(""), 30}), std::nullopt);
    // With no known time the help stays as it was, without a "Ready in" ending.
    EXPECT_EQ(m.fullHelp(DelayBuild{std::nan(""), 30}), m.help);
    EXPECT_EQ(BusButtonModel::of(inputs(), S::live).remainingSeconds(build), std::nullopt) << "not building";
}

TEST(BusButtonModel, SpokenValueParts) {
    BusButtonModel m;
    m.onProgram = true;
    m.onAir = true;
    EXPECT_EQ(m.accessibilityValue(std::nullopt), "On Program, on air");
    // A disabled chip reads Stopped while on Program and Unavailable when off it.
    m.isEnabled = false;
    EXPECT_EQ(m.accessibilityValue(std::nullopt), "On Program, on air, Stopped");
    m = {};
    m.isEnabled = false;
    EXPECT_EQ(m.accessibilityValue(std::nullopt), "Unavailable");
    // The chip is still disabled, but being in Preview is spoken in place of Unavailable.
    m.isPreview = true;
    EXPECT_EQ(m.accessibilityValue(std::nullopt), "In preview");
    // The reset also makes the chip enabled again, which is the default, so Armed stands alone.
    m = {};
    m.isArmed = true;
    EXPECT_EQ(m.accessibilityValue(std::nullopt), "Armed");
}

}  // namespace
}  // namespace velmorant
