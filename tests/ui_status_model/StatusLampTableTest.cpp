// The lamp builders and the visible-lamp rule over plain state copies: the exact texts, symbols,
// tones, actions and spoken labels of the nine lamps, one table per lamp.
#include <gtest/gtest.h>

#include "StatusTestSupport.h"

#include <functional>

#include "app/RecordingPause.h"
#include "capture/CaptureFormat.h"
#include "recording/RecordingEstimate.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/status/model/StatusLampTable.h"

namespace velmorant {
namespace {

using test::lasting;

/// A chosen input, capturing a locked signal, recording to an available drive.
StatusLampSources recordingSources() {
    // Every table row starts from a fresh copy of this baseline and changes what it needs. It sets
    // no series ID, recording flag, stream state or delay, so untouched it makes the recording
    // lamp read "Starting…" and the program lamp "Delay off". Changing a value here shifts the
    // expectations of many rows at once.
    StatusLampSources s;
    s.engine.deviceID = CaptureDeviceID{};
    s.engine.captureState = CaptureState::capturing();
    s.engine.signal = SignalStatus::locked(CaptureFormat::commonFormats().front());
    s.engine.format = CaptureFormat::commonFormats().front();
    s.engine.disk.isAvailable = true;
    s.engine.disk.volumeName = "Media";
    // The free-space figure is in decimal gigabytes: 12,000,000,000 bytes is what the "no
    // estimate" disk row expects as "12 GB free".
    s.engine.disk.freeBytes = 12'000'000'000;
    s.inputs.hasDevice = true;
    // The capture state is held twice, once for the engine and once for the lamp inputs, and is
    // copied here a single time. A row that later changes `s.engine.captureState` leaves this copy
    // at capturing.
    s.inputs.captureState = s.engine.captureState;
    s.inputs.signalLocked = true;
    return s;
}

// The defaults let a row stop early, but they don't all mean the same. A missing `help` skips the
// help check, while a missing `tone` or `moving` is still compared, so such a row asserts a
// neutral tone and no moving part.
struct Expect {
    std::string value;
    std::string symbol;
    LampTone tone = LampTone::neutral;
    std::optional<std::string> help = std::nullopt;
    std::optional<LampMoving> moving = std::nullopt;
};

// `setup` edits the baseline in place before the lamp is built, so an empty lambda stands for the
// baseline itself.
struct Case {
    std::string name;
    std::function<void(StatusLampSources&)> setup;
    Expect expect;
};

// Runs one lamp's table. It goes through `StatusLamps::lamp` rather than the builder for that
// lamp, so the choice of builder by ID is tested along with the texts. The EXPECT macros don't
// stop the loop, so one run reports every failing row.
void check(StatusLampID id, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built inside the loop so that no row sees what an earlier row set, which keeps the rows
        // free to be reordered.
        StatusLampSources s = recordingSources();
        c.setup(s);
        const Lamp lamp = StatusLamps::lamp(id, s);
        EXPECT_EQ(lamp.id, id);
        EXPECT_EQ(lamp.value, c.expect.value);
        EXPECT_EQ(lamp.symbol, c.expect.symbol);
        EXPECT_EQ(lamp.tone, c.expect.tone);
        EXPECT_EQ(lamp.moving, c.expect.moving);
        // Rows that don't spell out the help text are skipped here, so a changed help text shows
        // up just in the rows that give one.
        if (c.expect.help) EXPECT_EQ(lamp.help, *c.expect.help);
    }
}

// Both suffixes start with a space because they are appended straight after a sentence that
// already has its full stop.
const std::string clickSuffix = " Click to stop recording or show recordings.";
const std::string delaySuffix = " Click to set the delay and Minimum Delay.";

TEST(StatusLampTable, RecordingLampRows) {
    // Used in two ways below: as a whole setup for the "locked, drive full" row, and called from
    // inside another setup that also takes the signal away. That second lambda captures it by
    // reference, which holds because `check` runs all setups before this test body ends.
    const auto stopped = [](StatusLampSources& s) { s.engine.disk.warnings = {StorageWarning::belowMinimum}; };
    const std::string waits = "Recording starts with the first picture from the input." + clickSuffix;
    // The rows fix which condition wins when several hold. A failure text or a drive problem
    // outranks a missing signal, and a missing signal outranks the wait for a series. A locked
    // signal with a series ID but no recording flag reads "Stopped: check drive", whereas the same
    // state without a series still reads "Starting…".
    check(StatusLampID::recording,
          {
              {"recording",
               [](StatusLampSources& s) {
                   s.engine.isRecording = true;
                   // The help text turns the configured buffer into minutes: 1800 s / 60 gives
                   // "the last 30 min".
                   s.engine.bufferConfiguredSeconds = 1800;
               },
               {"Recording", "record.circle", LampTone::neutral, "Vazaro keeps the last 30 min." + clickSuffix,
                LampMoving::recordingElapsed}},
              {"failure while starting",
               [](StatusLampSources& s) {
                   // The capture state alone would give the neutral "Starting…", as the "starting"
                   // row shows. The failure text set next to it must replace that with a critical
                   // lamp whose help opens with the failure itself.
                   s.engine.captureState = CaptureState::starting();
                   s.engine.recordingFailure = "The drive refused the file.";
               },
               {"Not recording", "exclamationmark.circle", LampTone::critical, "The drive refused the file." + clickSuffix}},
              // A drive below its minimum pauses the recording, as the drive lamp and the alert say.
              {"no signal, drive full",
               [&](StatusLampSources& s) {
                   // With the signal gone the lamp would otherwise say "Waits for picture". That
                   // would mislead, since a picture coming back would not restart recording on a
                   // full drive.
                   s.engine.signal = SignalStatus::noSignal();
                   stopped(s);
               },
               {"Paused: drive full", "exclamationmark.circle", LampTone::critical,
                RecordingPauses::explanation(RecordingPause::driveFull) + clickSuffix}},
              {"drive full and gone",
               [](StatusLampSources& s) {
                   // The full-drive warning is put first on purpose for this check: the missing
                   // drive still wins, so the result must follow the rank of the warnings and not
                   // their place in the list.
                   s.engine.disk.warnings = {StorageWarning::belowMinimum, StorageWarning::unavailable};
               },
               {"Paused: drive missing", "exclamationmark.circle", LampTone::critical,
                RecordingPauses::explanation(RecordingPause::driveMissing) + clickSuffix}},
              {"no signal, drive can't keep up",
               [](StatusLampSources& s) {
                   // The same check as for a full drive, for a drive that is too slow: the drive
                   // problem is shown even though no picture is arriving.
                   s.engine.signal = SignalStatus::noSignal();
                   s.engine.disk.warnings = {StorageWarning::cannotKeepUp};
               },
               {"Stopped: check drive", "exclamationmark.circle", LampTone::critical}},
              {"no signal", [](StatusLampSources& s) { s.engine.signal = SignalStatus::unknown(); },
               {"Waits for picture", "record.circle", LampTone::neutral, waits}},
              {"locked with a series but not recording", [](StatusLampSources& s) { s.engine.seriesID = Uuid(); },
               {"Stopped: check drive", "exclamationmark.circle", LampTone::critical}},
              {"locked, drive full", stopped, {"Paused: drive full", "exclamationmark.circle", LampTone::critical}},
              {"locked, drive can't keep up",
               [](StatusLampSources& s) { s.engine.disk.warnings = {StorageWarning::cannotKeepUp}; },
               {"Stopped: check drive", "exclamationmark.circle", LampTone::critical}},
              {"locked, no series", [](StatusLampSources&) {}, {"Starting\u2026", "record.circle", LampTone::neutral, waits}},
              {"reconnecting", [](StatusLampSources& s) { s.engine.captureState = CaptureState::reconnecting(); },
               {"Reconnecting\u2026", "record.circle", LampTone::neutral}},
              {"starting", [](StatusLampSources& s) { s.engine.captureState = CaptureState::starting(); },
               {"Starting\u2026", "record.circle", LampTone::neutral, waits}},
              {"error", [](StatusLampSources& s) { s.engine.captureState = CaptureState::error("Lost the card"); },
               {"Off", "record.circle", LampTone::neutral,
                "Not recording. Click to open Recordings. Start recording with " + shortcutText("Ctrl+Shift+R") + "."}},
          });

    // The click depends on the capture state and must match what the help text promises. Idle
    // opens the Recordings tab, and capturing opens the menu from which recording can be stopped.
    // The same `s` is reused, so the order of these assignments matters.
    StatusLampSources s = recordingSources();
    s.engine.captureState = CaptureState::idle();
    EXPECT_EQ(StatusLamps::recordingLamp(s).action, Lamp::Action::openTab(ShelfTab::recordings));
    s.engine.captureState = CaptureState::capturing();
    EXPECT_EQ(StatusLamps::recordingLamp(s).action, Lamp::Action::recordingMenu());
    EXPECT_TRUE(StatusLamps::recordingLamp(s).essential);
}

// Fixes the limits between the tones on both sides. 600 s and 1800 s already belong to the milder
// tone, so 599 is critical and 600 is caution, 1799 is caution and 1800 is neutral.
TEST(StatusLampTable, DiskTimeLeftTones) {
    // Minutes are rounded down, so the lamp doesn't promise more time than there is: 599 s is 9.98
    // min and reads "9 min left". 7500 s is 7200 + 300 and reads "2 h 5 min left". Zero, negative
    // and NaN must all read as no room. NaN needs its own row because each ordered comparison with
    // it is false, so a plain `seconds <= 0` test would let it through.
    const std::vector<std::tuple<double, std::string, LampTone>> cases{
        {0, "No room to record", LampTone::critical},       {-5, "No room to record", LampTone::critical},
        {std::nan(""), "No room to record", LampTone::critical}, {599, "9 min left", LampTone::critical},
        {600, "10 min left", LampTone::caution},            {1799, "29 min left", LampTone::caution},
        {1800, "30 min left", LampTone::neutral},           {7500, "2 h 5 min left", LampTone::neutral},
    };
    for (const auto& [seconds, value, tone] : cases) {
        SCOPED_TRACE(seconds);
        const auto [gotValue, gotTone] = StatusLamps::diskTimeLeft(seconds);
        EXPECT_EQ(gotValue, value);
        EXPECT_EQ(gotTone, tone);
    }
}

TEST(StatusLampTable, DiskLampWarningsAndTimeLeft) {
    // Makes a setup from a list of warnings. The inner lambda must copy `list`, because it runs
    // inside `check`, long after this call and its parameter are gone.
    const auto warnings = [](std::vector<StorageWarning> list) {
        return [list](StatusLampSources& s) { s.engine.disk.warnings = list; };
    };
    // The warnings rank from missing drive, through full and can't keep up, to too slow and almost
    // full. Several rows list the weaker warning first, so taking the first entry of the list
    // would fail them. The symbol isn't tied to the tone alone: a caution from a warning keeps
    // "internaldrive", while a caution from the time left uses "exclamationmark.circle".
    check(StatusLampID::disk,
          {
              {"not available whatever the warnings",
               [](StatusLampSources& s) {
                   // Availability is a flag separate from the warnings. When it is false the drive
                   // counts as missing even if the list holds nothing but a slow-write warning.
                   s.engine.disk.isAvailable = false;
                   s.engine.disk.warnings = {StorageWarning::slowWrites};
               },
               {"Drive missing", "exclamationmark.triangle.fill", LampTone::critical}},
              {"unavailable", warnings({StorageWarning::almostFull, StorageWarning::unavailable}),
               {"Drive missing", "exclamationmark.triangle.fill", LampTone::critical}},
              {"below minimum beats cannot keep up", warnings({StorageWarning::cannotKeepUp, StorageWarning::belowMinimum}),
               {"Full: recording paused", "exclamationmark.triangle.fill", LampTone::critical}},
              {"cannot keep up", warnings({StorageWarning::cannotKeepUp}),
               {"Can't keep up", "exclamationmark.triangle.fill", LampTone::critical}},
              {"slow beats almost full", warnings({StorageWarning::almostFull, StorageWarning::slowWrites}),
               {"Drive too slow", "internaldrive", LampTone::caution}},
              {"almost full", warnings({StorageWarning::almostFull}), {"Almost full", "internaldrive", LampTone::caution}},
              {"almost full dropped when time is left",
               [](StatusLampSources& s) {
                   // An estimate replaces the vague "Almost full" with a figure: 900 s gives "15
                   // min left". The lamp keeps the caution tone, now because 900 lies between 600
                   // and 1800.
                   s.engine.disk.warnings = {StorageWarning::almostFull};
                   s.estimate = lasting(900);
               },
               {"15 min left", "exclamationmark.circle", LampTone::caution}},
              {"time left neutral", [](StatusLampSources& s) { s.estimate = lasting(7500); },
               {"2 h 5 min left", "internaldrive", LampTone::neutral}},
              {"time left critical", [](StatusLampSources& s) { s.estimate = lasting(120); },
               {"2 min left", "exclamationmark.triangle.fill", LampTone::critical}},
              {"no estimate", [](StatusLampSources&) {},
               {"12 GB free", "internaldrive", LampTone::neutral,
                "Recording drive. Click to see free space and change the drive."}},
          });

    // Without an estimate the lamp falls back to free space, and the spoken label is then the
    // visible value with "Disk: " in front.
    StatusLampSources s = recordingSources();
    Lamp lamp = StatusLamps::diskLamp(s);
    EXPECT_FALSE(lamp.essential);
    EXPECT_EQ(lamp.accessibility, "Disk: 12 GB free");
    EXPECT_EQ(lamp.action, Lamp::Action::openTab(ShelfTab::recordings));

    s.estimate = lasting(7500);
    lamp = StatusLamps::diskLamp(s);
    EXPECT_FALSE(lamp.essential);
    // The spoken label writes the units out, "2 hours 5 minutes", where the visible value has "2 h
    // 5 min", so the two strings have to be kept in step by hand when the wording changes.
    EXPECT_EQ(lamp.accessibility, "Disk: 2 hours 5 minutes of recording left");
    // Compares the help text up to its first full stop and then its ending. The part in between is
    // left open except that it must name the volume, so its wording can change without breaking
    // this test.
    EXPECT_EQ(lamp.help.substr(0, lamp.help.find('.')), "About 2 h 5 min of recording");
    EXPECT_TRUE(lamp.help.ends_with(". Click to see free space and change the drive.")) << lamp.help;
    EXPECT_NE(lamp.help.find("Media"), std::string::npos) << "the detail names the drive: " << lamp.help;

    // 300 s is under the 600 s limit and makes the lamp essential, whereas the 7500 s above did
    // not.
    s.estimate = lasting(300);
    EXPECT_TRUE(StatusLamps::diskLamp(s).essential);
}

// The usable space is the free space less the minimum, 3.1 - 1 = 2.1 GB in all rows but the last.
// Each expected time is that space divided by the rate of whatever still grows.
TEST(StatusLampTable, DiskLampOverARollingBufferCountsWhatTheBufferFrees) {
    // The drive of a recording whose buffer rolls: once the buffer is full it deletes as fast as
    // it records, so only what never expires (Program.mov, or everything while the whole show is
    // kept) runs the drive out.
    struct Row {
        const char* name;
        // A buffer with less held than configured is still growing. With 60 of 180 s held it has
        // 120 s left to fill before old material starts to be deleted.
        double bufferSeconds, heldSeconds;
        double freeGB, minimumGB;
        double megabytesPerSecond;
        /// Program.mov's growth in MB/s; 0: Program not recorded.
        double programMegabytesPerSecond;
        // When set, the buffer deletes nothing, so its full rate counts against the drive even
        // though it already holds its configured length.
        bool keepsEverything;
        std::string shown;
    };
    // A growing buffer at 10 MB/s needs 120 × 10 = 1.2 GB, which fits in 2.1 GB, so free space is
    // shown. At 20 MB/s it needs 2.4 GB and runs out after 2.1 GB / 20 MB/s = 105 s, shown as 1
    // min. With a full buffer and Program.mov at 1 MB/s, the 35 MB/s is left out and 2100 s gives
    // 35 min. With the whole show kept, 10 MB/s gives 210 s, shown as 3 min, and adding 10 MB/s
    // for Program.mov halves that.
    const Row rows[] = {
        {"full buffer, fits: not running out", 180, 180, 3.1, 1, 35, 0, false, "3.1 GB free"},
        {"buffer still growing, fits", 180, 60, 3.1, 1, 10, 0, false, "3.1 GB free"},
        {"buffer still growing, will not fit", 180, 60, 3.1, 1, 20, 0, false, "1 min left"},
        {"full buffer, Program.mov grows", 180, 180, 3.1, 1, 35, 1, false, "35 min left"},
        {"growing buffer and Program.mov", 180, 60, 3.1, 1, 10, 10, false, "1 min left"},
        {"whole show kept: everything grows", 180, 180, 3.1, 1, 10, 0, true, "3 min left"},
        {"whole show kept, with Program.mov", 180, 180, 3.1, 1, 10, 10, true, "1 min left"},
        {"free space under the minimum", 180, 180, 0.9, 1, 10, 0, false, "No room to record"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StatusLampSources s = recordingSources();
        RecordingEstimate::Inputs in;
        // The table is in decimal GB and MB/s for easy sums by hand, while the estimate takes
        // bytes. The factors 1e9 and 1e6 must stay decimal or the worked times no longer come out.
        in.freeBytes = int64_t(row.freeGB * 1e9);
        in.minimumFreeBytes = int64_t(row.minimumGB * 1e9);
        in.bytesPerSecond = row.megabytesPerSecond * 1e6;
        in.bufferSeconds = row.bufferSeconds;
        in.bufferHeldSeconds = row.heldSeconds;
        // Derived from the rate so that a row can't ask for Program.mov to be recorded at 0 MB/s.
        in.recordsProgram = row.programMegabytesPerSecond > 0;
        in.programBytesPerSecond = row.programMegabytesPerSecond * 1e6;
        in.keepsEverything = row.keepsEverything;
        // Free space goes to both the drive status and the estimate. Rows that aren't running out
        // show the figure from the drive status, so without this line they would show the 12 GB of
        // the baseline in place of 3.1 GB.
        s.engine.disk.freeBytes = in.freeBytes;
        s.estimate = RecordingEstimate{in};
        EXPECT_EQ(StatusLamps::diskLamp(s).value, row.shown);
    }
}

// The dropped lamp's warning flag must change symbol, tone, help and `essential` together. The
// second half covers the audio lamp.
TEST(StatusLampTable, DroppedAndAudioLamps) {
    StatusLampSources s = recordingSources();
    Lamp dropped = StatusLamps::droppedLamp(s);
    EXPECT_EQ(dropped.value, "0");
    EXPECT_EQ(dropped.moving, LampMoving::droppedFrames);
    EXPECT_EQ(dropped.symbol, "film");
    EXPECT_FALSE(dropped.essential);
    EXPECT_EQ(dropped.action, Lamp::Action::diagnostics("dropped"));
    // Just the warning flag changes here, so the differences that follow come from it alone and
    // not from a count of frames.
    s.droppedWarning = true;
    dropped = StatusLamps::droppedLamp(s);
    EXPECT_EQ(dropped.symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(dropped.tone, LampTone::caution);
    EXPECT_TRUE(dropped.essential);
    EXPECT_EQ(dropped.help, "Frames were dropped in the last minute. Click to see them in Diagnostics.");

    const auto health = [](AudioHealth h) { return [h](StatusLampSources& s) { s.audioHealth = h; }; };
    // An audio health state counts while capture runs. The last row keeps the clipping state but
    // goes idle, and must show the same dash and neutral tone as no audio health at all, so a
    // stale alarm doesn't stay lit.
    check(StatusLampID::audio, {
                                   {"clipping", health(AudioHealth::clipping),
                                    {"Clipping", "exclamationmark.triangle.fill", LampTone::critical}},
                                   {"silent", health(AudioHealth::silent), {"Silent", "waveform.slash", LampTone::caution}},
                                   {"ok", health(AudioHealth::ok), {"OK", "waveform", LampTone::neutral}},
                                   {"none", health(AudioHealth::none), {"\u2014", "waveform", LampTone::neutral}},
                                   {"clipping while idle",
                                    [](StatusLampSources& s) {
                                        s.audioHealth = AudioHealth::clipping;
                                        s.engine.captureState = CaptureState::idle();
                                    },
                                    {"\u2014", "waveform", LampTone::neutral}},
                               });
}

TEST(StatusLampTable, ProgramLampRows) {
    // Builds the setup for a row with the delay turned on. `more` is optional and runs last, so a
    // row can add to or override what is set here.
    const auto delay = [](ProgramDelayState state, std::function<void(StatusLampSources&)> more = {}) {
        return [state, more](StatusLampSources& s) {
            // This is what separates two similar rows: with the delay disabled the lamp reads
            // "Delay off", while an enabled delay whose state is off reads "Waits for recording".
            s.inputs.delayEnabled = true;
            s.inputs.delayState = state;
            // Kept in line with the state, so that a row waiting for frames also has the building
            // flag and no other row has it by accident.
            s.inputs.isBuilding = state == ProgramDelayState::hold(HoldReason::waitingForFrames);
            // An empty `std::function` throws `std::bad_function_call` when called, so rows
            // without extra setup depend on this test.
            if (more) more(s);
        };
    };
    const std::string go = shortcutText("Ctrl+Return");
    // Covers the lamp's states in one table. For an operator hold, the program source picks the
    // wording: the edited delay gives plain "Hold", and a replay gives "Hold (Vazaro on Program)"
    // with help on getting back. For an emergency, a viewer note replaces the standard sentence
    // about the fallback. On air is normally "Delayed", but the safety-critical flag turns it into
    // the critical "Do not go live".
    check(StatusLampID::program,
          {
              {"delay off", [](StatusLampSources&) {},
               {"Delay off", "minus.circle", LampTone::neutral, "The program delay is off. Click to turn it on in Settings."}},
              {"ready", delay(ProgramDelayState::hold(HoldReason::waitingForFrames), [](StatusLampSources& s) {
                   // Both flags are needed to tell three rows apart that share the same hold
                   // reason. Both set gives "Ready". With `awaitingGo` alone the lamp still builds
                   // and the help says Go To Program comes next. With neither, the help says
                   // Program starts by itself once the delay is full.
                   s.awaitingGo = s.readyForGo = true;
               }),
               {"Ready", "checkmark.circle", LampTone::neutral,
                "The delay has recorded. Go To Program (" + go + ") puts it on Program." + delaySuffix}},
              {"building, awaiting go",
               delay(ProgramDelayState::hold(HoldReason::waitingForFrames), [](StatusLampSources& s) { s.awaitingGo = true; }),
               {"Building", "hourglass", LampTone::neutral,
                "The delay is still recording. Then Go To Program (" + go + ") puts it on Program." + delaySuffix,
                LampMoving::building}},
              {"building", delay(ProgramDelayState::hold(HoldReason::waitingForFrames)),
               {"Building", "hourglass", LampTone::neutral,
                "The delay is still recording. Program starts when it is full." + delaySuffix, LampMoving::building}},
              {"hold on the delay",
               delay(ProgramDelayState::hold(HoldReason::operatorPause),
                     [](StatusLampSources& s) { s.programSource = ProgramSource::editedDelay; }),
               {"Hold", "hand.raised.fill", LampTone::caution}},
              {"hold with Vazaro on Program",
               delay(ProgramDelayState::hold(HoldReason::operatorPause),
                     [](StatusLampSources& s) { s.programSource = ProgramSource::replay; }),
               {"Hold (Vazaro on Program)", "hand.raised.fill", LampTone::caution,
                "Only the delayed program is frozen; viewers see Vazaro. Back to Delay (" + shortcutText("Ctrl+L") +
                    "), or Resume Program (H)." + delaySuffix}},
              {"safety hold", delay(ProgramDelayState::hold(HoldReason::safety)),
               {"Hold \u00B7 Safety", "exclamationmark.shield.fill", LampTone::caution}},
              {"emergency with a note",
               delay(ProgramDelayState::hold(HoldReason::emergency),
                     [](StatusLampSources& s) { s.emergencyViewerNote = "Viewers still see Input."; }),
               {"Emergency Cut", "exclamationmark.octagon.fill", LampTone::critical, "Viewers still see Input." + delaySuffix}},
              {"emergency", delay(ProgramDelayState::hold(HoldReason::emergency)),
               {"Emergency Cut", "exclamationmark.octagon.fill", LampTone::critical,
                "Viewers see the fallback. Clear Emergency (" + shortcutText("Ctrl+Shift+X") + ")." + delaySuffix}},
              {"media on Program", delay(ProgramDelayState::hold(HoldReason::mediaOnProgram)),
               {"Waiting for Media", "pause.circle", LampTone::neutral}},
              {"off", delay(ProgramDelayState::off()),
               {"Waits for recording", "minus.circle", LampTone::neutral,
                "The program delay starts when recording starts (" + shortcutText("Ctrl+Shift+R") + ")." + delaySuffix}},
              {"on air under the minimum",
               delay(ProgramDelayState::onAir(), [](StatusLampSources& s) { s.inputs.safetyCritical = true; }),
               {"Do not go live", "xmark.shield.fill", LampTone::critical}},
              {"on air", delay(ProgramDelayState::onAir()),
               {"Delayed", "clock.arrow.circlepath", LampTone::neutral, std::nullopt, LampMoving::delayFigure}},
          });
    EXPECT_EQ(StatusLamps::programLamp(recordingSources()).action, Lamp::Action::settings(SettingsSection::programDelay));
}

TEST(StatusLampTable, InputLampRows) {
    const std::string help =
        "Input signal. Click to open Diagnostics. Start or stop recording with " + shortcutText("Ctrl+Shift+R") + ".";
    // Changes the engine's capture state and leaves the copy in `s.inputs` at capturing, so these
    // rows pass as long as the input lamp reads the engine's.
    const auto capture = [](CaptureState state) { return [state](StatusLampSources& s) { s.engine.captureState = state; }; };
    // A missing device outranks the capture state and signal, which the baseline leaves at
    // capturing and locked. A locked signal shows the standard name of its format and falls back
    // to "Signal" when the format is absent. Rows without a tone still assert neutral.
    check(StatusLampID::input,
          {
              {"no device", [](StatusLampSources& s) { s.engine.deviceID.reset(); },
               {"Not selected", "video", LampTone::neutral, "No input selected. Click to choose one."}},
              {"idle", capture(CaptureState::idle()), {"Not recording", "video", LampTone::neutral, help}},
              {"starting", capture(CaptureState::starting()), {"Starting\u2026", "arrow.triangle.2.circlepath"}},
              {"no signal", [](StatusLampSources& s) { s.engine.signal = SignalStatus::noSignal(); },
               {"No signal", "video.slash.fill", LampTone::critical}},
              {"locked", [](StatusLampSources&) {}, {CaptureFormat::commonFormats().front().standardName(), "video"}},
              {"locked without format", [](StatusLampSources& s) { s.engine.format.reset(); }, {"Signal", "video"}},
              {"reconnecting", capture(CaptureState::reconnecting()),
               {"Reconnecting\u2026", "arrow.triangle.2.circlepath", LampTone::caution}},
              {"error", capture(CaptureState::error("Card gone")), {"Recording stopped", "video.slash.fill", LampTone::critical}},
          });
    StatusLampSources s = recordingSources();
    // `s.inputs.hasDevice` stays true here, so the lamp must go by the engine's device ID. Without
    // one, the click opens the device sheet and a spoken hint says so.
    s.engine.deviceID.reset();
    EXPECT_EQ(StatusLamps::inputLamp(s).action, Lamp::Action::deviceSheet());
    EXPECT_EQ(StatusLamps::inputLamp(s).hint, "Opens input selection");
    // Starting over brings the device ID back, and with it the Diagnostics action and no hint.
    s = recordingSources();
    EXPECT_EQ(StatusLamps::inputLamp(s).action, Lamp::Action::openTab(ShelfTab::diagnostics));
    EXPECT_EQ(StatusLamps::inputLamp(s).hint, std::nullopt);
}

TEST(StatusLampTable, StreamLampRows) {
    // Makes a stream setup whose defaults are a good connection and no problem, so a row names
    // just what differs. The inner lambda copies its values because it runs after this call has
    // returned.
    const auto stream = [](StreamState state, StreamConnectionQuality quality = StreamConnectionQuality::good,
                           std::optional<StreamProblem> problem = std::nullopt) {
        return [=](StatusLampSources& s) {
            s.inputs.streamState = state;
            s.streamQuality = quality;
            s.streamProblem = problem;
        };
    };
    // One start time shared by the four live rows. The exact moment doesn't matter, because the
    // running time isn't part of `value`: it is announced through `LampMoving::streamElapsed`.
    const StreamState live = StreamState::live(Date());
    // A healthy live stream has the critical tone, and a poor or bad connection lowers it to
    // caution and drops the moving time. The reason for a failure comes from the stream problem
    // and not from the message "x" passed to `failed`, which must not appear in the value. While
    // waiting for a receiver, a problem changes the tone and leaves the text alone.
    check(StatusLampID::stream,
          {
              {"live, good", stream(live),
               {"Live", "dot.radiowaves.left.and.right", LampTone::critical,
                "Stream state. Click to open the Stream inspector.", LampMoving::streamElapsed}},
              {"live, excellent", stream(live, StreamConnectionQuality::excellent),
               {"Live", "dot.radiowaves.left.and.right", LampTone::critical, std::nullopt, LampMoving::streamElapsed}},
              {"live, poor", stream(live, StreamConnectionQuality::poor),
               {"Live \u00B7 weak connection", "dot.radiowaves.left.and.right", LampTone::caution}},
              {"live, bad", stream(live, StreamConnectionQuality::bad),
               {"Live \u00B7 weak connection", "dot.radiowaves.left.and.right", LampTone::caution}},
              {"reconnecting", stream(StreamState::reconnecting(3)),
               {"Reconnecting\u2026", "arrow.triangle.2.circlepath", LampTone::caution}},
              {"failed", stream(StreamState::failed("x")), {"Failed", "exclamationmark.triangle.fill", LampTone::critical}},
              {"failed, network",
               stream(StreamState::failed("x"), StreamConnectionQuality::offline, StreamProblem::network),
               {"Stopped: network", "exclamationmark.triangle.fill", LampTone::critical}},
              {"failed, encoder",
               stream(StreamState::failed("x"), StreamConnectionQuality::offline, StreamProblem::encoder),
               {"Stopped: encoder", "exclamationmark.triangle.fill", LampTone::critical}},
              {"waiting", stream(StreamState::waiting(9000)),
               {"Waiting for a receiver", "antenna.radiowaves.left.and.right", LampTone::neutral}},
              {"waiting with a problem",
               stream(StreamState::waiting(9000), StreamConnectionQuality::offline, StreamProblem::network),
               {"Waiting for a receiver", "antenna.radiowaves.left.and.right", LampTone::caution}},
              {"offline", stream(StreamState::offline()),
               {"Offline", "antenna.radiowaves.left.and.right.slash", LampTone::neutral}},
              {"connecting", stream(StreamState::connecting()),
               {"Connecting\u2026", "arrow.triangle.2.circlepath", LampTone::neutral}},
          });
    StatusLampSources s = recordingSources();
    // The baseline leaves the stream state at its default, for which the lamp isn't essential.
    // Connecting is already enough to make it so, before the stream is live.
    EXPECT_FALSE(StatusLamps::streamLamp(s).essential);
    s.inputs.streamState = StreamState::connecting();
    EXPECT_TRUE(StatusLamps::streamLamp(s).essential);
}

TEST(StatusLampTable, OutputLampRows) {
    // Starts with the full stop that ends the list or failure text in front of it, so those texts
    // are written below without one.
    const std::string click = ". Click for Settings \u203A Outputs.";
    // Returns a setup instead of applying it. The rows that combine outputs therefore call it at
    // once with their own `s`, as in `ndi(...)(s)`.
    const auto ndi = [](OutputState state, int receivers) {
        return [=](StatusLampSources& s) {
            s.ndiOutput.state = state;
            s.ndiOutput.receivers = receivers;
        };
    };
    // Running outputs are listed in the value with a middle dot between them and in the help with
    // commas. Any failure takes over both texts and turns the tone to caution, so outputs that
    // still run are no longer named.
    check(StatusLampID::output,
          {
              {"nothing", [](StatusLampSources&) {},
               {"Off", "display", LampTone::neutral, "Program also goes to: nothing besides the stream" + click}},
              {"window missing while NDI runs",
               [&](StatusLampSources& s) {
                   // The window is asked for but `outputWindowShowing` stays unset, which is what
                   // makes it wait for its display. NDI runs with two receivers in this row and
                   // still isn't mentioned, because the problem comes first.
                   s.showOutputWindow = true;
                   ndi(OutputState::running(), 2)(s);
               },
               {"Output Window waits for its display", "display.trianglebadge.exclamationmark", LampTone::caution,
                "Output Window waits for its display" + click}},
              {"NDI and hardware",
               [&](StatusLampSources& s) {
                   ndi(OutputState::running(), 2)(s);
                   s.hardwareOutput.state = HardwareProgramOutputStatus::State::running;
                   s.hardwareOutput.deviceName = "DeckLink Mini";
               },
               {"NDI \u00B7 2 \u00B7 DeckLink Mini", "display", LampTone::neutral,
                "Program also goes to: NDI \u00B7 2, DeckLink Mini" + click}},
              {"window and NDI without receivers",
               [&](StatusLampSources& s) {
                   s.outputWindowShowing = true;
                   // With no receivers the count is left out, giving "NDI" and not "NDI · 0". Two
                   // receivers give "NDI · 2" in the row before.
                   ndi(OutputState::running(), 0)(s);
               },
               {"Window \u00B7 NDI", "display"}},
              {"unnamed hardware",
               [](StatusLampSources& s) { s.hardwareOutput.state = HardwareProgramOutputStatus::State::running; },
               {"Hardware", "display"}},
              {"two failures",
               [&](StatusLampSources& s) {
                   // The value has room for the first failure, and the help joins both with a full
                   // stop. NDI comes before the hardware output.
                   ndi(OutputState::failed("no network"), 0)(s);
                   s.hardwareOutput.state = HardwareProgramOutputStatus::State::failed;
                   s.hardwareOutput.failure = "card busy";
               },
               {"NDI: no network", "display.trianglebadge.exclamationmark", LampTone::caution,
                "NDI: no network. Hardware output: card busy" + click}},
              {"Program recording stopped",
               [](StatusLampSources& s) {
                   // The window is showing, but the stopped Program recording outranks it. The
                   // value uses a short fixed text, and the full failure message goes into the
                   // help.
                   s.outputWindowShowing = true;
                   s.programRecordingFailure = "Program recording stopped: Operation not permitted";
               },
               {"Program.mov stopped", "display.trianglebadge.exclamationmark", LampTone::caution,
                "Program recording stopped: Operation not permitted" + click}},
              {"Program recording stopped behind a failed output",
               [&](StatusLampSources& s) {
                   // With a failed output as well, the recording failure moves behind it: the
                   // value names NDI and the help lists both, in that order.
                   ndi(OutputState::failed("no network"), 0)(s);
                   s.programRecordingFailure = "Program recording: Is a directory";
               },
               {"NDI: no network", "display.trianglebadge.exclamationmark", LampTone::caution,
                "NDI: no network. Program recording: Is a directory" + click}},
          });
    EXPECT_FALSE(StatusLamps::outputLamp(recordingSources()).essential);
}

// Checks the wording on both sides of the plural: the value reads the same for any count, while
// the help switches from "1 clip export" to "3 clip exports".
TEST(StatusLampTable, ExportsLampWording) {
    StatusLampSources s = recordingSources();
    s.inputs.pendingExports = 1;
    Lamp lamp = StatusLamps::exportsLamp(s);
    EXPECT_EQ(lamp.value, "1 in progress");
    EXPECT_EQ(lamp.help, "1 clip export in progress. Click to open Clips.");
    s.inputs.pendingExports = 3;
    lamp = StatusLamps::exportsLamp(s);
    EXPECT_EQ(lamp.value, "3 in progress");
    EXPECT_EQ(lamp.help, "3 clip exports in progress. Click to open Clips.");
    EXPECT_EQ(lamp.symbol, "arrow.down.circle");
    EXPECT_EQ(lamp.action, Lamp::Action::openTab(ShelfTab::clips));
}

TEST(StatusLampTable, VisibleLamps) {
    using enum StatusLampID;
    // The rule for visible lamps takes just the small `StatusLampInputs`, not the full sources, so
    // each row starts from its defaults and not from `recordingSources()`.
    const auto visible = [](std::function<void(StatusLampInputs&)> setup, bool showAll) {
        StatusLampInputs in;
        setup(in);
        return StatusLamps::visibleLamps(in, showAll);
    };
    // Turning the delay on and leaving all else at its default hides the program lamp, which the
    // "fresh" row shows while the delay is off.
    const auto delayOnOff = [](StatusLampInputs& in) { in.delayEnabled = true; };
    // The state with the fewest reasons to show more: device, locked signal and delay are all in
    // order, so the input and program lamps drop out and the dropped and audio lamps come in.
    const auto capturingLocked = [](StatusLampInputs& in) {
        in.hasDevice = true;
        in.captureState = CaptureState::capturing();
        in.signalLocked = true;
        in.delayEnabled = true;
    };
    struct Row {
        std::string name;
        std::function<void(StatusLampInputs&)> setup;
        bool showAll;
        std::vector<StatusLampID> expected;
    };
    // The lists are compared as vectors, so the order of the lamps is tested as well as their
    // presence. Recording and disk lead each list. Even with `showAll`, the exports lamp needs a
    // pending export: the row without one ends at output, and the row with one adds exports at the
    // end.
    const std::vector<Row> rows{
        {"fresh", [](StatusLampInputs&) {}, false, {recording, disk, program, input}},
        {"delay on and off", delayOnOff, false, {recording, disk, input}},
        {"delay on and off, show all", delayOnOff, true, {recording, disk, dropped, audio, program, input, stream, output}},
        {"capturing locked", capturingLocked, false, {recording, disk, dropped, audio}},
        {"capturing without signal",
         [&](StatusLampInputs& in) {
             // Applies the full capturing setup first and then removes the signal. The order
             // matters, since the helper would set the lock again. The input lamp comes back,
             // while dropped and audio stay.
             capturingLocked(in);
             in.signalLocked = false;
         },
         false,
         {recording, disk, dropped, audio, input}},
        {"one export, show all", [](StatusLampInputs& in) { in.pendingExports = 1; }, true,
         {recording, disk, dropped, audio, program, input, stream, output, exports}},
        {"building", [](StatusLampInputs& in) {
             // The delay is on, as in the row that hides the program lamp, so its return here is
             // due to the building flag alone.
             in.delayEnabled = true;
             in.isBuilding = true;
         },
         false, {recording, disk, program, input}},
        {"stream and outputs",
         [](StatusLampInputs& in) {
             // A chosen device that isn't capturing doesn't bring up the input lamp, unlike the
             // rows without a device. Stream and output appear for their own reasons, connecting
             // and the output problem.
             in.hasDevice = true;
             in.delayEnabled = true;
             in.streamState = StreamState::connecting();
             in.outputProblem = true;
         },
         false,
         {recording, disk, stream, output}},
        {"input in error", [](StatusLampInputs& in) {
             in.hasDevice = true;
             in.delayEnabled = true;
             // The device is chosen, so it is the error that brings the input lamp back. Dropped
             // and audio stay away because capture isn't running.
             in.captureState = CaptureState::error("x");
         },
         false, {recording, disk, input}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(visible(row.setup, row.showAll), row.expected);
    }
}

// Raw values are matched exactly, including case: "Recording" must not find the recording lamp,
// and unknown text gives `nullopt` and not a default lamp.
TEST(StatusLampTable, LampIDsByRawValue) {
    EXPECT_EQ(StatusLampIDs::fromRaw("output"), StatusLampID::output);
    EXPECT_EQ(StatusLampIDs::fromRaw(""), std::nullopt);
    EXPECT_EQ(StatusLampIDs::fromRaw("Recording"), std::nullopt);
    // The first and last entries match the order in which `visibleLamps` lists the lamps, from
    // recording to exports.
    EXPECT_EQ(StatusLampIDs::allCases.front(), StatusLampID::recording);
    EXPECT_EQ(StatusLampIDs::allCases.back(), StatusLampID::exports);
    // Takes each ID to text and back, so an ID added to `allCases` without a matching raw value
    // fails here: an empty optional doesn't equal any ID.
    for (StatusLampID id : StatusLampIDs::allCases) EXPECT_EQ(StatusLampIDs::fromRaw(StatusLampIDs::rawValue(id)), id);
}

}  // namespace
}  // namespace velmorant
