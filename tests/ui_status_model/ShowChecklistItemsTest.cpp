// The show checklist's rows as plain tables: status, texts, buttons and their help.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StatusTestSupport.h"
#include "capture/CaptureFormat.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/status/model/ShowChecklistItems.h"

namespace velmorant {
namespace {

using Status = ChecklistStatus;
using test::lasting;

// Feeds plain input structs to the checklist's row functions and compares the rows that come back.
// The tests start from available(), a present drive named Media with 12 GB free and everything
// else at its default, and change just the fields a case is about. The drive and stream tables
// take fresh inputs for each case, while the picture table keeps one struct and overwrites its two
// varying fields.
ShowChecklistInputs available() {
    ShowChecklistInputs in;
    in.disk.isAvailable = true;
    in.disk.volumeName = "Media";
    in.disk.freeBytes = 12'000'000'000;
    return in;
}

TEST(ShowChecklistItems, InputAndPicture) {
    ShowChecklistInputs in = available();
    ChecklistRow input = ShowChecklistItems::inputRow(in);
    EXPECT_EQ(input.status, Status::notReady);
    EXPECT_EQ(input.value, "Not selected");
    EXPECT_EQ(input.button->title, "Select Input\u2026");
    ChecklistRow picture = ShowChecklistItems::pictureRow(in);
    EXPECT_EQ(picture.value, "Not recording");
    // The button is optional and the next lines dereference it, so a missing one has to end the
    // test here.
    ASSERT_TRUE(picture.button);
    EXPECT_FALSE(picture.button->enabled);
    // The shortcut goes through the helper instead of being spelled out, so the expected text
    // follows whatever form the helper gives the keys.
    EXPECT_EQ(picture.button->help, "Start Recording (" + shortcutText("Ctrl+Shift+R") + "). Select an input first.");

    // The capture state is still the default one. Selecting a device is enough to enable the
    // button and to change the second sentence of its help.
    in.hasDevice = true;
    in.deviceName = "Camera 1";
    EXPECT_EQ(ShowChecklistItems::inputRow(in).status, Status::ready);
    EXPECT_EQ(ShowChecklistItems::inputRow(in).value, "Camera 1");
    EXPECT_TRUE(ShowChecklistItems::pictureRow(in).button->enabled);
    EXPECT_EQ(ShowChecklistItems::pictureRow(in).button->help,
              "Start Recording (" + shortcutText("Ctrl+Shift+R") + "). Starts recording the input.");

    // Which format comes first doesn't matter, because the cases expect that same format's
    // standardName(). The list needs at least one entry for front().
    const CaptureFormat format = CaptureFormat::commonFormats().front();
    struct Case {
        CaptureState state;
        SignalStatus signal;
        Status status;
        std::string value;
        bool button;
    };
    // The two starting cases differ only in the signal: a locked signal already makes the row
    // ready and shows the format, while an unknown one leaves the starting text. An error's
    // message is shown as it is. The button is there for the idle and error states and absent
    // while a recording starts, runs or reconnects.
    const std::vector<Case> cases{
        {CaptureState::starting(), SignalStatus::unknown(), Status::notReady, "Starting recording\u2026", false},
        {CaptureState::capturing(), SignalStatus::noSignal(), Status::needsAttention, "No signal: check the cable", false},
        {CaptureState::capturing(), SignalStatus::locked(format), Status::ready, format.standardName(), false},
        {CaptureState::starting(), SignalStatus::locked(format), Status::ready, format.standardName(), false},
        {CaptureState::reconnecting(), SignalStatus::unknown(), Status::needsAttention, "Reconnecting to Camera 1\u2026", false},
        {CaptureState::error("The card went away."), SignalStatus::unknown(), Status::needsAttention, "The card went away.", true},
        {CaptureState::idle(), SignalStatus::unknown(), Status::notReady, "Not recording", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Only these two fields change from case to case. The device set above stays, and the
        // reconnecting text takes the name Camera 1 from it.
        in.captureState = c.state;
        in.signal = c.signal;
        const ChecklistRow row = ShowChecklistItems::pictureRow(in);
        EXPECT_EQ(row.status, c.status);
        EXPECT_EQ(row.value, c.value);
        EXPECT_EQ(row.button.has_value(), c.button);
    }
}

TEST(ShowChecklistItems, RecordingDrive) {
    struct Case {
        std::string name;
        // Changes a fresh available() input, so a case spells out only how it differs from a
        // healthy drive.
        std::function<void(ShowChecklistInputs&)> setup;
        Status status;
        std::string value;
    };
    // lasting(1200) has 1.2 GB free at 1 MB/s, which is 1200 seconds or 20 minutes, and asks for
    // attention; 45 minutes is ready. The cases place the limit somewhere between the two without
    // fixing it. In the slow case two warnings are set and the text names the slow drive.
    const std::vector<Case> cases{
        {"twenty minutes", [](ShowChecklistInputs& in) { in.estimate = lasting(1200); }, Status::needsAttention,
         "Media \u00B7 about 20 min"},
        {"forty-five minutes", [](ShowChecklistInputs& in) { in.estimate = lasting(2700); }, Status::ready,
         "Media \u00B7 about 45 min"},
        {"almost full hidden by a time left",
         [](ShowChecklistInputs& in) {
             in.estimate = lasting(2700);
             // This warning changes neither status nor text compared with the plain forty-five
             // minutes case: a known time left takes precedence over it.
             in.disk.warnings = {StorageWarning::almostFull};
         },
         Status::ready, "Media \u00B7 about 45 min"},
        {"thirty seconds", [](ShowChecklistInputs& in) { in.estimate = lasting(30); }, Status::needsAttention,
         "Media \u00B7 about under a minute"},
        {"no room, a shortfall",
         [](ShowChecklistInputs& in) {
             RecordingEstimate estimate;
             estimate.inputs.bytesPerSecond = 1e6;
             // The shortfall is 2.345678901 GB and the text says 2.4, although the nearest tenth
             // is 2.3. The amount is rounded up, so that freeing what the text asks for is enough.
             estimate.inputs.minimumFreeBytes = 2'345'678'901;
             in.estimate = estimate;
         },
         Status::needsAttention, "Media \u00B7 not enough space: free 2.4 GB more"},
        {"no room, no shortfall",
         [](ShowChecklistInputs& in) {
             // Unlike the case above, no minimum is set, so there is no shortfall to name. The
             // text then asks for 1 GB rather than for nothing.
             RecordingEstimate estimate;
             estimate.inputs.bytesPerSecond = 1e6;
             in.estimate = estimate;
         },
         Status::needsAttention, "Media \u00B7 not enough space: free 1 GB more"},
        {"never fills",
         [](ShowChecklistInputs& in) {
             // The buffer length keeps its default here, whereas lasting() sets 1e12 seconds so
             // that the buffer never fits. That difference makes the drive count as never filling;
             // with lasting(1000), the same 1 GB at 1 MB/s would run out after 1000 seconds.
             RecordingEstimate estimate;
             estimate.inputs.bytesPerSecond = 1e6;
             estimate.inputs.freeBytes = 1'000'000'000;
             in.estimate = estimate;
         },
         Status::ready, "Media \u00B7 records without filling the drive"},
        {"placeholder name, no estimate", [](ShowChecklistInputs& in) { in.disk.volumeName = "\u2014"; }, Status::ready,
         "12 GB free"},
        {"slow", [](ShowChecklistInputs& in) { in.disk.warnings = {StorageWarning::slowWrites, StorageWarning::almostFull}; },
         Status::needsAttention, "Media \u00B7 Drive too slow"},
        {"unavailable without a name",
         [](ShowChecklistInputs& in) {
             // The 12 GB from available() are still set, so this also shows that free space isn't
             // reported for an unavailable drive.
             in.disk.isAvailable = false;
             in.disk.volumeName = "";
         },
         Status::notReady, "Checking the drive\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that no estimate or warning carries over into the next one.
        ShowChecklistInputs in = available();
        c.setup(in);
        const ChecklistRow row = ShowChecklistItems::driveRow(in);
        EXPECT_EQ(row.status, c.status);
        EXPECT_EQ(row.value, c.value);
        EXPECT_EQ(row.button->title, "Show\u2026");
    }
}

TEST(ShowChecklistItems, DelayAndHolding) {
    ShowChecklistInputs in = available();
    ChecklistRow delay = ShowChecklistItems::delayRow(in);
    // A delay that is off asks for attention instead of counting as not ready, and the row then
    // has no holding line.
    EXPECT_EQ(delay.status, Status::needsAttention);
    EXPECT_EQ(delay.value, "Off: mistakes can't be removed");
    EXPECT_FALSE(delay.holding);
    EXPECT_EQ(delay.note, "Long delay? Set it before you start recording.");
    EXPECT_EQ(delay.button->help, "Settings (" + shortcutText("Ctrl+,") + "). Opens Program Delay to set the delay.");

    // The delay and the capture are switched on together, so the checks below don't tell which of
    // the two removes the note about long delays.
    in.delayEnabled = true;
    in.captureState = CaptureState::capturing();
    delay = ShowChecklistItems::delayRow(in);
    EXPECT_EQ(delay.status, Status::ready);
    EXPECT_TRUE(delay.liveDelay);
    EXPECT_EQ(delay.note, std::nullopt);
    ASSERT_TRUE(delay.holding);
    EXPECT_EQ(delay.holding->text, "No holding slide (viewers see the first frame while it builds)");
    EXPECT_FALSE(delay.holding->hasAsset);

    // The media kind picks the word slide or video. The asset's last flag puts missing into the
    // text and comes back as the last field of the line.
    in.holding = ShowChecklistInputs::HoldingAsset{"Intermission", MediaKind::image, true};
    EXPECT_EQ(ShowChecklistItems::holdingLine(in), (HoldingLine{true, "Holding slide missing: Intermission", true}));
    in.holding = ShowChecklistInputs::HoldingAsset{"Opening Titles", MediaKind::video, false};
    EXPECT_EQ(ShowChecklistItems::holdingLine(in), (HoldingLine{true, "Holding video: Opening Titles", false}));

    // Seconds are rounded here, not cut: 95.6 becomes 96, which reads 1:36, and 8.4 becomes 8. A
    // negative delay is held at 0.
    EXPECT_EQ(ShowChecklistItems::delayValue(95.6), "1:36 behind live");
    EXPECT_EQ(ShowChecklistItems::delayValue(8.4), "8 s behind live");
    EXPECT_EQ(ShowChecklistItems::delayValue(-3), "0 s behind live");
}

TEST(ShowChecklistItems, OutputRow) {
    ShowChecklistInputs in = available();
    // A connected display alone leaves the row not ready; it takes outputWindowShowing, set
    // further down, to make it ready and turn the button from Show to Hide.
    in.displayName = "Projector";
    ChecklistRow output = ShowChecklistItems::outputRow(in);
    EXPECT_EQ(output.status, Status::notReady);
    EXPECT_EQ(output.value, "Projector connected \u00B7 Output Window off");
    EXPECT_EQ(output.button->title, "Show");
    EXPECT_EQ(output.button->help, "Show Output Window (" + shortcutText("Ctrl+Shift+F") +
                                       "). Shows Program full screen on Projector; people in the room become viewers.");
    in.outputWindowShowing = true;
    output = ShowChecklistItems::outputRow(in);
    EXPECT_EQ(output.status, Status::ready);
    EXPECT_EQ(output.value, "Showing Program on Projector");
    EXPECT_EQ(output.button->title, "Hide");
}

TEST(ShowChecklistItems, StreamRow) {
    struct Case {
        std::string name;
        std::function<void(ShowChecklistInputs&)> setup;
        std::string title;
        Status status;
        std::string value;
        // Compared with the button's name, not its title. The name tells the setup button, stream,
        // from the test button, streamTest.
        std::string button;
        bool enabled;
    };
    // Serves as a whole setup in one case and as the first step in others. Those capture it by
    // reference, so they must run while this local is alive.
    const auto configured = [](ShowChecklistInputs& in) {
        in.streamConfigured = true;
        in.presetName = "Sunday";
    };
    const std::vector<Case> cases{
        {"not set up", [](ShowChecklistInputs&) {}, "YouTube Live", Status::notReady, "Not set up", "stream", true},
        {"never tested", configured, "YouTube Live", Status::notReady, "Sunday \u00B7 not tested yet", "streamTest", true},
        {"testing",
         [&](ShowChecklistInputs& in) {
             configured(in);
             in.isTestingStream = true;
         },
         "YouTube Live", Status::notReady, "Testing\u2026", "streamTest", false},
        {"failed test",
         [&](ShowChecklistInputs& in) {
             configured(in);
             // Only the result text differs from the never tested case, and the row shows it
             // unchanged, without the preset name.
             in.streamTestResult = "Enter a stream key first.";
         },
         "YouTube Live", Status::needsAttention, "Enter a stream key first.", "streamTest", true},
        {"SRT passed without a key",
         [&](ShowChecklistInputs& in) {
             configured(in);
             // SRT is ready on a good result without a key. The next case has a good result and no
             // key either, but for YouTube that falls back to not tested yet.
             in.destination = StreamDestinationKind::srt;
             in.streamTestResult = "Connected to the receiver";
         },
         "SRT", Status::ready, "Sunday \u00B7 connected", "streamTest", true},
        {"YouTube passed, key removed",
         [&](ShowChecklistInputs& in) {
             configured(in);
             in.streamTestResult = "Connected";
         },
         "YouTube Live", Status::notReady, "Sunday \u00B7 not tested yet", "streamTest", true},
        {"RTMP passed with a key, no preset name",
         [&](ShowChecklistInputs& in) {
             configured(in);
             // Without a preset name to put in front, the value is the single word with a capital
             // letter, not the lower-case form that follows the name and the dot.
             in.presetName.clear();
             in.destination = StreamDestinationKind::customRTMP;
             in.hasKey = true;
             in.streamTestResult = "Connected";
         },
         "Custom RTMP", Status::ready, "Connected", "streamTest", true},
        {"live",
         [&](ShowChecklistInputs& in) {
             configured(in);
             // Being live disables the test button but doesn't stand in for a test: with no
             // result, the row still reads not tested yet.
             in.streamState = StreamState::live(Date());
         },
         "YouTube Live", Status::notReady, "Sunday \u00B7 not tested yet", "streamTest", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowChecklistInputs in = available();
        c.setup(in);
        const ChecklistRow row = ShowChecklistItems::streamRow(in);
        EXPECT_EQ(row.title, c.title);
        EXPECT_EQ(row.status, c.status);
        EXPECT_EQ(row.value, c.value);
        // Compared with the input itself, so the spinner is expected in the testing case and
        // nowhere else.
        EXPECT_EQ(row.showsSpinner, in.isTestingStream);
        ASSERT_TRUE(row.button);
        EXPECT_EQ(row.button->name, c.button);
        EXPECT_EQ(row.button->enabled, c.enabled);
    }
    ShowChecklistInputs in = available();
    configured(in);
    in.streamState = StreamState::connecting();
    EXPECT_EQ(ShowChecklistItems::streamRow(in).button->help, "The stream is already running");
}

}  // namespace
}  // namespace velmorant
