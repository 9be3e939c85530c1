// The go-live confirmation's rules over values made in the test: which face shows, what viewers
// see, the building choice, the warnings and blocking, the steps going live takes and the summary.
#include "ui/golive/model/GoLiveConfirmation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmorant {
namespace {

using Rules = GoLiveConfirmation;
using Inputs = GoLiveConfirmation::Inputs;
using Step = GoLiveConfirmation::Step;

/// Ready to go live: configured, recording a locked signal, no delay.
Inputs ready() {
    // The stream state, the delay, the build and the building choice keep their defaults here, so
    // a test that depends on one of them sets it on the copy it gets back.
    Inputs in;
    in.streamConfigured = true;
    in.captureActive = true;
    in.hasDevice = true;
    in.deviceName = "DeckLink Duo";
    in.inputName = "SDI 1";
    return in;
}

// The two arguments reach only the build itself. The delay after the build stays 30 s and Start
// Now's stays 12 s whatever is passed, so a test that builds to another length has to set those
// fields too.
Inputs building(double built = 12.6, double target = 30) {
    Inputs in = ready();
    in.delayEnabled = true;
    in.build = DelayBuild{built, target};
    in.delayAfterBuildSeconds = 30;
    in.startNowDelaySeconds = 12;
    return in;
}

// An unconfigured stream gets the confirmation only while something is already under way: live,
// connecting, waiting or reconnecting. Offline and failed show the other face.
TEST(GoLiveRules, WhichFaceShows) {
    using K = StreamState::Kind;
    struct Row {
        K state;
        bool confirmation;
    };
    for (const Row& row : std::vector<Row>{{K::offline, false}, {K::failed, false}, {K::live, true},
                                           {K::connecting, true}, {K::waiting, true}, {K::reconnecting, true}}) {
        // Made afresh for each row, because the first expectation needs a stream that is not
        // configured and the lines below switch that on.
        Inputs in;
        in.streamState = row.state;
        EXPECT_EQ(Rules::showsConfirmation(in), row.confirmation) << int(row.state);
        // Once the stream is configured the state no longer matters: offline and failed show the
        // confirmation as well.
        in.streamConfigured = true;
        EXPECT_TRUE(Rules::showsConfirmation(in));
    }
}

// The caution goes with the rows where nothing stands between the input and the viewers, or where
// they get black. Each delayed row, built or still building, goes without it.
TEST(GoLiveRules, WhatViewersSee) {
    struct Row {
        Inputs in;
        const char* text;
        bool caution;
    };
    Inputs stopped = ready();
    stopped.captureActive = false;
    Inputs noDelayLive = ready();
    Inputs noDelayReplay = ready();
    noDelayReplay.programSource = ProgramSource::replay;
    Inputs delayed = ready();
    delayed.delayEnabled = true;
    // Shown as 30 s: the half second is rounded up, not cut to 29.
    delayed.viewerDelaySeconds = 29.5;
    Inputs startNow = building();
    // The text must take Start Now's 12 s here, not the 30 s the finished build would give.
    startNow.buildingChoice = BuildingChoice::startNow;
    Inputs holding = building();
    holding.hasHoldingMedia = true;
    // The title begins with a capital because it also opens an option's text. Inside the viewers'
    // sentence the expected text has it as "the holding image".
    holding.holdingTitle = "The holding image \u201cSlate\u201d";
    Inputs firstFrame = building();
    Inputs midShow = building();
    // With no holding media and no choice made, this build falls to the first-frame option.
    // Resuming mid-show changes only which frame is named.
    midShow.resumesMidShow = true;
    const std::vector<Row> table{
        {stopped, "Program \u00b7 black until you start recording (Ctrl+Shift+R)", true},
        {noDelayLive, "Program \u00b7 Input, no delay", true},
        {noDelayReplay, "Program \u00b7 switches to Input, no delay", true},
        {delayed, "Program \u00b7 Delay, 30 s behind live", false},
        {startNow, "Program \u00b7 Delay, 12 s behind live", false},
        {holding, "Program \u00b7 the holding image \u201cSlate\u201d, then Delay, 30 s behind live", false},
        {firstFrame, "Program \u00b7 the first recorded frame, then Delay, 30 s behind live", false},
        {midShow, "Program \u00b7 the current Program frame, then Delay, 30 s behind live", false},
    };
    for (const Row& row : table) {
        const auto seen = Rules::viewersSee(row.in);
        EXPECT_EQ(seen.text, row.text);
        EXPECT_EQ(seen.caution, row.caution) << row.text;
    }
}

// The stored choice is a wish and the effective one is what can be done. The steps below change
// one input at a time on the same value, so their order matters.
TEST(GoLiveRules, EffectiveChoice) {
    using C = BuildingChoice;
    EXPECT_EQ(Rules::effectiveChoice(ready()), C::firstFrame);  // no build
    Inputs in = building();
    EXPECT_EQ(Rules::effectiveChoice(in), C::firstFrame);  // no holding, no choice
    // The holding option keeps its place in the list without any media, so the positions stay
    // fixed: 0 holding, 1 first frame, 2 Start Now.
    EXPECT_EQ(Rules::optionTexts(in)[0], "A holding slide (none chosen yet)");
    in.hasHoldingMedia = true;
    // Nothing has been chosen yet, so the holding media becomes the default as soon as there is
    // some.
    EXPECT_EQ(Rules::effectiveChoice(in), C::holdingMedia);
    in.buildingChoice = C::startNow;
    EXPECT_EQ(Rules::effectiveChoice(in), C::startNow);
    // The presence of a reason is what rules Start Now out. Holding media is still there at this
    // point, yet the fallback is the first frame: a refused choice does not go back to the
    // default.
    in.startNowUnavailableReason = "Start Now works once more than Minimum Delay (10 s) remains after your cuts.";
    EXPECT_EQ(Rules::effectiveChoice(in), C::firstFrame);
    // The fallback left the stored choice alone, so Start Now returns by itself once the reason is
    // gone.
    in.startNowUnavailableReason.reset();
    EXPECT_EQ(Rules::effectiveChoice(in), C::startNow);
    in.buildingChoice = C::holdingMedia;
    in.hasHoldingMedia = false;
    EXPECT_EQ(Rules::effectiveChoice(in), C::firstFrame);
}

// The asset is named only when the playlist is a holding one and the asset is there and not
// missing. Otherwise the title falls back to the playlist's name, and without a playlist to a
// general wording.
TEST(GoLiveRules, HoldingTitleAndBuildingTexts) {
    MediaPlaylist holding;
    holding.kind = PlaylistKind::holding;
    holding.name = "Holding";
    MediaAsset slate;
    slate.name = "Slate";
    slate.kind = MediaKind::image;
    EXPECT_EQ(Rules::holdingTitle(holding, slate), "The holding image \u201cSlate\u201d");
    slate.kind = MediaKind::audio;
    EXPECT_EQ(Rules::holdingTitle(holding, slate), "The holding video \u201cSlate\u201d");
    slate.missing = true;
    EXPECT_EQ(Rules::holdingTitle(holding, slate), "The Holding playlist");
    EXPECT_EQ(Rules::holdingTitle(holding, std::nullopt), "The Holding playlist");
    MediaPlaylist preShow;
    preShow.kind = PlaylistKind::preShow;
    preShow.name = "Pre-Show";
    // The asset is usable again, so only the playlist's kind can make the next title leave it out.
    slate.missing = false;
    EXPECT_EQ(Rules::holdingTitle(preShow, slate), "The Pre-Show playlist");
    EXPECT_EQ(Rules::holdingTitle(std::nullopt, std::nullopt), "Holding media");

    // Recorded seconds are cut, not rounded: 12.6 reads as 12, where rounding would claim 13. The
    // viewers' delay further up is treated differently, with 29.5 reading as 30.
    EXPECT_EQ(Rules::buildingText({12.6, 30}),
              "Your 30 s delay is still building (12 s recorded). Until it is ready, viewers will see:");
    // A build aiming at nothing still reads sensibly.
    EXPECT_EQ(Rules::buildingText({0, 0}),
              "Your 0 s delay is still building (0 s recorded). Until it is ready, viewers will see:");
    // An armed delay records on past its length while it waits for Go: it reads ready, as the
    // band says, never "still building" with more recorded than it needs.
    EXPECT_EQ(Rules::buildingText({40.2, 10}, true),
              "Your 10 s delay is ready: 10 s recorded. Until you choose Go To Program (Ctrl+Return), viewers will see:");
    Inputs in = building();
    in.hasHoldingMedia = true;
    in.holdingTitle = "The holding image \u201cSlate\u201d";
    // Comparing the whole list fixes the order as well as the words, and other expectations pick
    // options by position.
    EXPECT_EQ(Rules::optionTexts(in),
              (std::vector<std::string>{
                  "The holding image \u201cSlate\u201d, then the show from the start of the recording",
                  "The first recorded frame, then the show from the start of the recording",
                  "The show now, with a 12 s delay"}));
    in.resumesMidShow = true;
    EXPECT_EQ(Rules::optionTexts(in)[1], "The current Program frame, then the show from there");
}

TEST(GoLiveRules, WarningsAndBlocking) {
    // Reduces the warnings to their ids in order, so the comparisons below check the sequence as
    // well as which ones are present.
    auto ids = [](const Inputs& in) {
        std::vector<std::string> list;
        for (const auto& w : Rules::warnings(in)) list.push_back(w.id);
        return list;
    };
    Inputs in = ready();
    EXPECT_TRUE(ids(in).empty());
    EXPECT_FALSE(Rules::isBlocked(in));

    in.safetyCritical = true;
    in.captureActive = false;
    in.noSignal = true;  // excluded by the stopped capture
    // The delay warning comes before the capture one, which lets the role check below take the
    // first entry.
    EXPECT_EQ(ids(in), (std::vector<std::string>{"critical", "capture"}));
    EXPECT_TRUE(Rules::isBlocked(in));
    EXPECT_EQ(Rules::warnings(in)[0].role, Theme::Role::destructive);

    // Only the pre-show: listed, not blocking.
    in = ready();
    // The capture runs and there is a signal, so the pre-show is the only thing left to list.
    in.mediaPlaying = true;
    EXPECT_EQ(ids(in), std::vector<std::string>{"media"});
    EXPECT_EQ(Rules::warnings(in)[0].title, "The pre-show stops when you go live and viewers see the camera.");
    EXPECT_FALSE(Rules::isBlocked(in));

    // No signal while the holding media covers the build: listed, not blocking; no pre-show warning.
    in = building();
    // No choice is set, so the holding media is the effective one. That is what takes the blocking
    // off the missing signal and leaves the pre-show unnamed.
    in.hasHoldingMedia = true;
    in.noSignal = true;
    in.mediaPlaying = true;
    EXPECT_EQ(ids(in), std::vector<std::string>{"signal"});
    EXPECT_FALSE(Rules::isBlocked(in));
    // The frozen frame chosen instead: the signal blocks and the pre-show is named.
    in.buildingChoice = BuildingChoice::firstFrame;
    // The holding media is still available here. What counts is the option in effect, not what
    // could have been shown.
    EXPECT_EQ(ids(in), (std::vector<std::string>{"signal", "media"}));
    EXPECT_TRUE(Rules::isBlocked(in));
    EXPECT_EQ(Rules::warnings(in)[1].title, "The pre-show stops when you go live, and viewers see the first recorded "
                                            "frame until the delay is ready.");
}

TEST(GoLiveRules, ABuildIsJudgedByTheDelayViewersGetNotBySecondsBuiltSoFar) {
    // The engine reads critical while the first seconds build; viewers get the delay the
    // build ends with, or Start Now's when that is chosen.
    struct Case {
        const char* name;
        bool building;
        std::optional<BuildingChoice> choice;
        double afterBuild, startNow;
        bool underMinimum;
    };
    // Numbers against the 15 s minimum: 20 is above it and passes, 15 exactly still counts as
    // under, Start Now at 4 is under and at 16 is over. The delay has to be longer than the
    // minimum, not equal to it.
    const Case cases[] = {
        {"no build: the running delay is under the minimum", false, std::nullopt, 0, 0, true},
        {"building to 20 s over a 15 s minimum", true, std::nullopt, 20, 4, false},
        {"building to the minimum itself", true, std::nullopt, 15, 4, true},
        {"Start Now at 4 s", true, BuildingChoice::startNow, 20, 4, true},
        {"Start Now at 16 s", true, BuildingChoice::startNow, 20, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only 3 s are built, which is under 15 in each building row. If the seconds built so far
        // were judged, the rows expecting no warning would fail.
        Inputs in = c.building ? building(3, 20) : ready();
        in.safetyCritical = true;
        in.minimumSafetySeconds = 15;
        // Replaces the 30 and 12 the helper filled in, which do not follow its target argument.
        in.delayAfterBuildSeconds = c.afterBuild;
        in.startNowDelaySeconds = c.startNow;
        in.buildingChoice = c.choice;
        EXPECT_EQ(Rules::delayUnderMinimum(in), c.underMinimum);
        const auto warnings = Rules::warnings(in);
        EXPECT_EQ(!warnings.empty() && warnings[0].id == "critical", c.underMinimum);
        // The capture and the signal are in order in these inputs, so the delay warning alone
        // decides whether going live is blocked.
        EXPECT_EQ(Rules::isBlocked(in), c.underMinimum);
        // Without the engine's critical level nothing is under the minimum.
        in.safetyCritical = false;
        EXPECT_FALSE(Rules::delayUnderMinimum(in));
    }
}

// The steps are compared as a sequence. Clearing a pending source comes first, and Start Now has
// to act before the go-live is confirmed; the holding media or the cued delay follows the
// confirmation.
TEST(GoLiveRules, WhatGoLiveDoes) {
    using C = BuildingChoice;
    struct Row {
        bool pending, building;
        C choice;
        bool hasHolding, onAir;
        std::vector<Step> steps;
    };
    // Without a build the choice is ignored, as the first row shows with Start Now. Holding media
    // splits on whether Program is on air: on air it is kept and the delay cued, off air the media
    // is played. With no holding media to play, only the confirmation remains.
    const std::vector<Row> table{
        {false, false, C::startNow, true, true, {Step::confirmGoLive}},
        {false, true, C::firstFrame, true, false, {Step::confirmGoLive}},
        {false, true, C::startNow, false, false, {Step::startDelayNow, Step::confirmGoLive}},
        {false, true, C::holdingMedia, true, true, {Step::confirmGoLiveKeepingProgram, Step::cueDelay}},
        {false, true, C::holdingMedia, true, false, {Step::confirmGoLive, Step::playHoldingMedia}},
        {false, true, C::holdingMedia, false, false, {Step::confirmGoLive}},
        {true, true, C::startNow, false, false, {Step::clearPendingSource, Step::startDelayNow, Step::confirmGoLive}},
        {true, false, C::firstFrame, false, false, {Step::clearPendingSource, Step::confirmGoLive}},
    };
    // The rows carry no names, so the index is what identifies a failing one.
    for (size_t i = 0; i < table.size(); ++i) {
        const Row& row = table[i];
        EXPECT_EQ(Rules::goLiveSteps(row.pending, row.building, row.choice, row.hasHolding, row.onAir), row.steps)
            << "row " << i;
    }
}

TEST(GoLiveRules, SummaryRows) {
    Inputs in = ready();
    in.resolutionName = "1080p30";
    in.videoBitrateMbps = 4.5;
    // Cut to whole thousands: 128,999 reads as 128 kbps, not 129.
    in.audioBitrate = 128'999;
    auto rows = Rules::rows(in);
    // Stops the test here if a row is missing, since the lines below index up to the last one.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1].value, "DeckLink Duo \u00b7 SDI 1");
    EXPECT_EQ(rows[2].value, "1080p30 \u00b7 4.5 Mbps");
    EXPECT_EQ(rows[3].value, "48 kHz \u00b7 128 kbps");
    EXPECT_EQ(rows[4].value, "Not recording");
    // A whole number loses its decimals and reads 6, while 4.5 keeps its one.
    in.videoBitrateMbps = 6;
    // An empty input name must take its separator away too, leaving the device name alone.
    in.inputName.clear();
    // The mock row is added at the end, so the positions of the other five do not move.
    in.isMock = true;
    in.isRecording = true;
    rows = Rules::rows(in);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1].value, "DeckLink Duo");
    EXPECT_EQ(rows[2].value, "1080p30 \u00b7 6 Mbps");
    EXPECT_EQ(rows[4].value, "Continues");
    EXPECT_EQ(rows[5].value, "Mock streaming (Settings \u203a Streaming)");
    // The device name is still filled in. The missing device wins over it.
    in.hasDevice = false;
    EXPECT_EQ(Rules::inputDescription(in), "Not selected");
    // No event name is set yet, so the subtitle is the destination alone, without a separator.
    EXPECT_EQ(Rules::subtitle(in), "YouTube Live");
    in.eventName = "Sunday Service";
    in.destination = StreamDestinationKind::customRTMP;
    EXPECT_EQ(Rules::subtitle(in), "Custom RTMP \u00b7 Sunday Service");
}

}  // namespace
}  // namespace velmorant
