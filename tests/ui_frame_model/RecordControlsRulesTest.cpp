// The record item's form and menu rows, and the recording pill's texts, without widgets.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "RecordedInputs.h"
#include "ui/frame/model/RecordControls.h"
#include "ui/frame/model/RecordingElapsedPill.h"
#include "recording/EngineStatus.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using Row = RecordedInputsMenu::Row;
using test::camera;
using test::input;
using test::startHelpWithoutInput;

// The random part gives each call a different device, so two media inputs built here do not share
// an id.
CaptureDeviceID media() { return {CaptureManufacturer::mock, "media:" + Uuid::random().toString()}; }
// The id is fixed, with nothing random in it. The menu test expects the input built on it to
// appear in neither list of inputs.
CaptureDeviceID replay() { return {CaptureManufacturer::mock, "replay"}; }

// Keeps the rows in their order, so one comparison of the result checks which rows a section has
// and how they are sorted.
std::vector<std::string> titles(const RecordedInputsMenu::Section& section) {
    std::vector<std::string> result;
    for (const Row& row : section.rows) result.push_back(row.title);
    return result;
}

// Starting, capturing and reconnecting all give the Stop form, while idle and error give the
// Record form. A lost device therefore offers a new start, and a capture that is only starting can
// already be stopped.
TEST(RecordControls, TheFormFollowsWhetherCaptureIsActive) {
    struct Case {
        CaptureState state;
        bool hasDevice;
        const char* title;
        // An empty text means the help is not compared for that case.
        std::string help;
        const char* accessible;
    } cases[] = {
        {CaptureState::idle(), false, "Record", startHelpWithoutInput, "Start Recording"},
        {CaptureState::idle(), true, "Record",
         "Start Recording (Ctrl+Shift+R). Records Program and the inputs you pick with the arrow (or the dot on each tile).",
         "Start Recording"},
        {CaptureState::error("Device lost"), true, "Record",
         "Start Recording (Ctrl+Shift+R). Records Program and the inputs you pick with the arrow (or the dot on each tile).",
         "Start Recording"},
        {CaptureState::starting(), true, "Stop",
         "Stop Recording (Ctrl+Shift+R). Ends this recording; the delay and replay stop with it. The arrow picks which "
         "inputs are recorded.",
         "Stop Recording"},
        {CaptureState::capturing(), true, "Stop", "", "Stop Recording"},
        {CaptureState::reconnecting(), true, "Stop", "", "Stop Recording"},
    };
    for (const Case& c : cases) {
        const auto view = RecordControls::derive({c.state, c.hasDevice});
        // Several cases share a title, so the state's message is added to help tell them apart
        // when one fails.
        SCOPED_TRACE(c.title + std::string(" ") + c.state.message());
        EXPECT_EQ(view.title, c.title);
        // The symbol is tied to the view's own recording flag and not to a column of the table, so
        // the two have to change together.
        EXPECT_EQ(view.symbol, view.recording ? "stop.fill" : "record.circle");
        if (!c.help.empty()) EXPECT_EQ(view.help, c.help);
        EXPECT_EQ(view.accessible, c.accessible);
    }
}

// The first section picks the one thing the recording follows: Program or a single input. The
// second picks the inputs recorded separately, and the third holds the switch for that separate
// recording.
TEST(RecordedInputsMenu, OffersMediaInputsToFollowButNeverTheReplayInputAndOnlyCamerasOnTheirOwn) {
    RecordedInputsMenu menu;
    menu.inputs = {input(1, "Camera A", camera("a")), input(2, "Camera B", camera("b")), input(3, "Intro", media()),
                   input(4, "Replay", replay())};
    // Camera B is chosen in both sections by its id. The two choices are separate fields, so each
    // section has to find its own mark.
    menu.recordedInputID = menu.inputs[1].id;
    menu.replayPicks = {menu.inputs[1].id};
    const auto sections = RecordedInputsMenu::sections(menu);
    // Stops the test here if a section is absent, because the lines below index all three.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].header, "Record");
    EXPECT_EQ(titles(sections[0]), (std::vector<std::string>{"The Switched Show (Program)", "Input 1  Camera A",
                                                             "Input 2  Camera B", "Input 3  Intro"}));
    // Program is row 0, so input 2 is at row 2 here. The second section has no such leading row,
    // and the same camera is at row 1 there.
    EXPECT_FALSE(sections[0].rows[0].checked);
    EXPECT_TRUE(sections[0].rows[2].checked);
    EXPECT_EQ(sections[1].header, "Record on Their Own, for Vazaro");
    // The media input is gone from this list although the first section offers it. These titles
    // also start with the bare number, without the word "Input".
    EXPECT_EQ(titles(sections[1]), (std::vector<std::string>{"1  Camera A", "2  Camera B"}));
    EXPECT_FALSE(sections[1].rows[0].checked);
    EXPECT_TRUE(sections[1].rows[1].checked);
    EXPECT_FALSE(sections[2].header.has_value());
    EXPECT_EQ(titles(sections[2]), std::vector<std::string>{"Record Inputs on Their Own"});
}

TEST(RecordedInputsMenu, EdgeCasesOfTheRows) {
    // No inputs: the show alone, and the note instead of toggles.
    RecordedInputsMenu empty;
    auto sections = RecordedInputsMenu::sections(empty);
    EXPECT_EQ(titles(sections[0]), std::vector<std::string>{"The Switched Show (Program)"});
    // With no recorded input chosen, the mark falls on Program.
    EXPECT_TRUE(sections[0].rows[0].checked);
    EXPECT_EQ(titles(sections[1]), std::vector<std::string>{"No cameras yet: add an input with the + tile."});
    // The row is told apart by its kind as well as its text.
    EXPECT_EQ(sections[1].rows[0].kind, Row::Kind::note);

    // A stored input that is not listed: nothing is on.
    RecordedInputsMenu menu;
    menu.inputs = {input(1, "Camera A", camera("a"))};
    // A fresh random id matches no listed input. Unlike an empty choice, it does not fall back to
    // marking Program, so the loop below expects each row to be off, row 0 included.
    menu.recordedInputID = Uuid::random();
    sections = RecordedInputsMenu::sections(menu);
    for (const Row& row : sections[0].rows) EXPECT_FALSE(row.checked) << row.title;

    // Recording inputs on their own switched off: the marks stay, the toggles cannot change.
    menu.recordInputs = false;
    // The pick is set while separate recording is off. Its row must still show the mark but be
    // disabled, so the choice is visible again when the switch is turned back on.
    menu.replayPicks = {menu.inputs[0].id};
    menu.recording = true;
    sections = RecordedInputsMenu::sections(menu);
    EXPECT_TRUE(sections[1].rows[0].checked);
    EXPECT_FALSE(sections[1].rows[0].enabled);
    EXPECT_EQ(sections[2].rows[0].title, "Record Inputs on Their Own (from the Next Recording)");
    EXPECT_FALSE(sections[2].rows[0].checked);
    // The switch itself stays usable during a recording; its title says that the change waits for
    // the next one.
    EXPECT_TRUE(sections[2].rows[0].enabled);
}

// Each case leaves the series start empty, so the pill has to show a text in place of a running
// time. The cases give several reasons to wait at once to show which one wins: a failure beats
// reconnecting, and reconnecting beats a missing signal.
TEST(RecordingElapsedPill, TheWaitingTextByPrecedence) {
    struct Case {
        const char* what;
        // Filled by position: recording flag, series start, failure text, capture state, signal.
        RecordingElapsedPill inputs;
        const char* text;
        ToolbarInk ink;
    } cases[] = {
        {"failure over everything",
         {false, std::nullopt, "Disk full", CaptureState::reconnecting(), SignalStatus::noSignal()},
         "Not Recording", ToolbarInk::destructive},
        {"reconnecting over a missing signal",
         {false, std::nullopt, std::nullopt, CaptureState::reconnecting(), SignalStatus::noSignal()},
         "Reconnecting\u2026", ToolbarInk::secondary},
        {"capturing without signal", {false, std::nullopt, std::nullopt, CaptureState::capturing(), SignalStatus::noSignal()},
         "Waiting for picture", ToolbarInk::secondary},
        {"capturing, signal unknown", {false, std::nullopt, std::nullopt, CaptureState::capturing(), SignalStatus::unknown()},
         "Waiting for picture", ToolbarInk::secondary},
        {"starting", {false, std::nullopt, std::nullopt, CaptureState::starting(), SignalStatus::unknown()}, "Starting\u2026",
         ToolbarInk::secondary},
        {"recording without a series start yet",
         {true, std::nullopt, std::nullopt, CaptureState::capturing(), SignalStatus::locked(CaptureFormat{})},
         "Starting\u2026", ToolbarInk::secondary},
    };
    for (const Case& c : cases) {
        const auto view = RecordingElapsedPill::derive(c.inputs);
        EXPECT_FALSE(view.start.has_value()) << c.what;
        EXPECT_EQ(view.waitingText, c.text) << c.what;
        EXPECT_EQ(view.ink, c.ink) << c.what;
        EXPECT_EQ(view.accessible, std::string("Recording, ") + c.text) << c.what;
        // The failure's own words, such as "Disk full", go to the help, while the pill itself says
        // only "Not Recording".
        EXPECT_EQ(view.help, c.inputs.recordingFailure ? *c.inputs.recordingFailure
                                                       : "Recording starts with the first picture from the input.")
            << c.what;
    }
    // A drive that pauses the recording is told as the pause, whatever the signal.
    EngineStatus full;
    full.captureState = CaptureState::capturing();
    full.signal = SignalStatus::locked(CaptureFormat{});
    full.disk.isAvailable = true;
    full.disk.warnings = {StorageWarning::belowMinimum};
    // The first step picks the pill's inputs out of the engine's status and the second derives the
    // view, so both are tested together here.
    const auto paused = RecordingElapsedPill::derive(RecordingElapsedPill::read(full));
    EXPECT_EQ(paused.waitingText, "Paused: drive full");
    EXPECT_EQ(paused.ink, ToolbarInk::destructive);
    EXPECT_EQ(paused.help, RecordingPauses::explanation(RecordingPause::driveFull));
    // The low-space warning is still set, so this also shows that a missing drive is reported
    // ahead of a full one.
    full.disk.isAvailable = false;
    EXPECT_EQ(RecordingElapsedPill::derive(RecordingElapsedPill::read(full)).waitingText, "Paused: drive missing");
    // The drive is still marked as missing. A running recording with a series start shows its time
    // all the same.
    full.isRecording = true;
    full.seriesStartDate = Date{} + 1000h;
    EXPECT_TRUE(RecordingElapsedPill::derive(RecordingElapsedPill::read(full)).start);

    const Date start = Date{} + 1000h;
    const auto running = RecordingElapsedPill::derive(
        {true, start, std::nullopt, CaptureState::capturing(), SignalStatus::locked(CaptureFormat{})});
    // The pill passes the start on unchanged; the elapsed time is worked out from it by the label
    // tested below.
    EXPECT_EQ(running.start, start);
}

TEST(RecordingElapsedLabel, TheRunningTime) {
    const Date start = Date{} + 1000h;
    // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds. The extra 900 ms are dropped,
    // not rounded up to 1:02:06.
    EXPECT_EQ(RecordingElapsedLabel::text(RecordingElapsedLabel::elapsed(start, start + 3725s + 900ms)), "1:02:05");
    EXPECT_EQ(RecordingElapsedLabel::help(3725), "Recording for 1:02:05.");
    EXPECT_EQ(RecordingElapsedLabel::accessible(3725), "Recording, 1 hour, 2 minutes, 5 seconds");
    // A series start ahead of the clock (the clock was set back) reads zero until it is reached.
    EXPECT_EQ(RecordingElapsedLabel::elapsed(start, start - 30s), 0);
    EXPECT_EQ(RecordingElapsedLabel::text(RecordingElapsedLabel::elapsed(start, start - 30s)), "0:00:00");
}

}  // namespace
}  // namespace velmorant
