/*
 * Checks the rules that turn an input's state into its tile's status note, help, accessibility
 * texts and border. Most tests start from default facts around one input, set the fields a case
 * names and compare the complete result, so a changed default or a reworded sentence shows up
 * here. The border rule takes its three flags directly. No widget is built, and the tests share no
 * state.
 */
#include <gtest/gtest.h>

#include "TileTestSupport.h"
#include "ui/tiles/model/InputTileRules.h"

namespace velmorant {
namespace {

using namespace InputTileRules;

// Fields other than the input keep their defaults, and the cases below rely on them for whatever
// they don't set.
InputTileFacts factsOf(SwitcherInputState input) {
    InputTileFacts facts;
    facts.input = std::move(input);
    return facts;
}

TEST(InputTileRules, StatusNoteExplainsAMissingPicture) {
    struct Case {
        const char* what;
        bool failed, hasStore, recording, showsInputs, hasSignal;
        std::optional<std::string> note;
    };
    // The rows follow the order of precedence. A failure comes first. With a store, a missing
    // signal is reported while recording or monitoring, and otherwise there is no note. Without a
    // store, recording beats monitoring, and an idle input gets the general hint.
    const Case cases[] = {
        {"failure wins even with a picture", true, true, true, false, true, "Disconnected"},
        {"failure wins without a store", true, false, false, false, false, "Disconnected"},
        {"store, recording, no signal", false, true, true, false, false, "No signal"},
        {"store, monitoring, no signal", false, true, false, true, false, "No signal"},
        {"store, recording, signal", false, true, true, false, true, std::nullopt},
        {"store, neither recording nor monitoring", false, true, false, false, false, std::nullopt},
        {"no store, monitoring", false, false, false, true, false, "Opening…"},
        {"no store, idle", false, false, false, false, false, "Shows while recording"},
        {"no store, recording", false, false, true, false, false, "Starts with the next recording"},
        {"no store, recording and monitoring", false, false, true, true, false, "Starts with the next recording"},
    };
    for (const auto& c : cases) {
        InputTileFacts facts = factsOf(test::tileInput(2, "Cam"));
        if (c.failed) facts.input.failure = "Disconnected";
        facts.hasStore = c.hasStore, facts.recording = c.recording, facts.showsInputs = c.showsInputs;
        facts.hasSignal = c.hasSignal;
        EXPECT_EQ(statusNote(facts), c.note) << c.what;
    }
}

TEST(InputTileRules, OnlyAFailedCaptureInputCanBeLookedForAgain) {
    const Uuid source = Uuid::random();
    struct Case {
        SwitcherInputState input;
        bool failed, expected;
    };
    // Two things must hold: the input has failed, and its persistent ID is neither the replay one
    // nor one starting with "media:". The family does not settle it, as the mock rows go both
    // ways.
    const Case cases[] = {
        {test::tileInput(2, "Cam"), true, true},
        {test::tileInput(2, "Cam"), false, false},
        {test::tileInput(3, "Feed", CaptureManufacturer::ndi), true, true},
        {test::mediaInput(4, source), true, false},
        // The prefix counts whatever the family.
        {test::tileInput(4, "Odd", CaptureManufacturer::usb, "media:not-a-uuid"), true, false},
        {test::replayInput(5), true, false},
        // A mock test source other than the replay input is a capture input.
        {test::tileInput(6, "Pattern", CaptureManufacturer::mock, "mock-1"), true, true},
    };
    for (const auto& c : cases) {
        // The cases are const, so the failure goes on a copy.
        SwitcherInputState input = c.input;
        if (c.failed) input.failure = "Disconnected";
        EXPECT_EQ(canLookAgain(input), c.expected) << input.deviceID.persistentID;
    }
    EXPECT_EQ(lookAgainHelp(test::tileInput(2, "Cam")),
              "Look for Cam's device again (a cable replugged, a network source back).");
}

TEST(InputTileRules, HelpSaysWhatTheStateMeans) {
    struct Case {
        bool live, preview, onAir, chosen;
        std::string sentence;
    };
    // For a live input, being on air picks the sentence about viewers, and an input chosen in the
    // Record menu changes what is said about recording. So live and on air claims "it is recorded"
    // when nothing is chosen, and drops that claim when something is.
    const Case cases[] = {
        {false, false, false, false,
         "Click for Preview (3); Shift+3 cuts it to Live. Double-click for Input Settings."},
        {true, false, true, false, "On air: it is recorded and viewers get it through Program."},
        {true, false, true, true, "On air: viewers get it through Program."},
        {true, false, false, false, "Live: this is what records and goes through the delay."},
        {true, false, false, true, "Live: on Program (the recording follows the input chosen in the Record menu)."},
        {false, true, true, false, "In Preview: Cut (C) or Auto (F) makes it Live."},
        // Live wins over Preview.
        {true, true, false, false, "Live: this is what records and goes through the delay."},
    };
    for (const auto& c : cases) {
        InputTileFacts facts = factsOf(test::tileInput(3, "Wide"));
        facts.isLive = c.live, facts.isPreview = c.preview, facts.liveOnAir = c.onAir;
        facts.recordedInputChosen = c.chosen;
        // Every case uses input 3, so the keys named in the first sentence, 3 and Shift+3, come
        // from its number.
        EXPECT_EQ(help(facts), "Input 3: Wide. " + c.sentence);
    }
    // A failure is added after the usual sentence, not put in its place, and gets its own full
    // stop.
    InputTileFacts failed = factsOf(test::tileInput(3, "Wide"));
    failed.input.failure = "Disconnected";
    EXPECT_EQ(help(failed),
              "Input 3: Wide. Click for Preview (3); Shift+3 cuts it to Live. Double-click for Input Settings. "
              "Disconnected.");
}

TEST(InputTileRules, AccessibilityValueListsStateSoundAndFormat) {
    CaptureFormat hd;
    // An interlaced format is labelled by its field rate, two fields a frame: 29.97 frames a
    // second reads as 1080i59.94.
    hd.width = 1920, hd.height = 1080, hd.frameRate = FrameRate::fromFps(29.97);
    hd.scanMode = ScanMode::interlacedUpperFieldFirst;

    InputTileFacts both = factsOf(test::tileInput(1, "Cam A"));
    // Being heard takes the place of the phrase about sound following Live, so the two never
    // appear together in these values.
    both.isLive = both.isPreview = both.heard = both.hasSignal = true;
    both.input.format = hd;
    EXPECT_EQ(accessibilityValue(both), "Live, Preview, heard, 1080i59.94");

    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; one with a
        // capture would not convert.
        void (*change)(InputTileFacts&);
        std::string value;
    };
    // Several rows set hasSignal just to keep "No signal" out of a value that records. The last
    // row leaves it unset and expects the failure alone, so a failure replaces that note. Live
    // adds "recording" when no recorded input is chosen, since the recording then follows Live.
    const Case cases[] = {
        {"on air", [](InputTileFacts& f) { f.isLive = f.liveOnAir = true; }, "Live, on air, sound follows Live"},
        {"live, recording follows it", [](InputTileFacts& f) { f.isLive = f.recording = f.hasSignal = true; },
         "Live, recording, sound follows Live"},
        {"live, another input recorded",
         [](InputTileFacts& f) { f.isLive = f.recording = f.hasSignal = f.recordedInputChosen = true; },
         "Live, sound follows Live"},
        {"recorded input while recording",
         [](InputTileFacts& f) { f.isRecorded = f.recordedInputChosen = f.recording = f.hasSignal = true; },
         "being recorded, sound follows Live"},
        {"recorded input idle", [](InputTileFacts& f) { f.isRecorded = f.recordedInputChosen = true; },
         "chosen to record, sound follows Live"},
        {"gain at silence", [](InputTileFacts& f) { f.input.audio.gainDB = -60; }, "sound off"},
        {"gain just above silence", [](InputTileFacts& f) { f.input.audio.gainDB = -59.9; }, "sound follows Live"},
        {"muted", [](InputTileFacts& f) { f.input.audio.muted = true; }, "sound off"},
        {"mode off", [](InputTileFacts& f) { f.input.audio.mode = SwitcherAudioMode::off; }, "sound off"},
        {"recording without signal", [](InputTileFacts& f) { f.recording = true; }, "sound follows Live, No signal"},
        {"failure", [](InputTileFacts& f) { f.input.failure = "Disconnected", f.recording = true; },
         "sound follows Live, Disconnected"},
    };
    for (const auto& c : cases) {
        InputTileFacts facts = factsOf(test::tileInput(2, "Cam"));
        // Each change starts from new facts, so nothing carries over from the row before.
        c.change(facts);
        EXPECT_EQ(accessibilityValue(facts), c.value) << c.what;
    }
    EXPECT_EQ(accessibilityLabel(test::tileInput(3, "Wide")), "Input 3, Wide");
}

TEST(InputTileRules, BorderFollowsTheTally) {
    using Kind = Border::Kind;
    // The flags are live, preview and on air. Live wins over preview, and on air matters only
    // together with live. The third number is the second plus 3 in each row, as in 2.5 and 5.5,
    // and the final flag is set for the two live kinds.
    EXPECT_EQ(border(true, true, true), (Border{Kind::liveOnAir, 3, 6, true}));
    EXPECT_EQ(border(true, false, false), (Border{Kind::live, 3, 6, true}));
    EXPECT_EQ(border(false, true, true), (Border{Kind::preview, 2.5, 5.5, false}));
    EXPECT_EQ(border(false, false, true), (Border{Kind::none, 1, 4, false}));
}

}  // namespace
}  // namespace velmorant
