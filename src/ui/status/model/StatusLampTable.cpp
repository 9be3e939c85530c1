/*
 * Collects state from several models into plain values and turns them into finished lamps.
 * `StatusLampSources::read` takes the snapshot, including the visibility record from
 * `StatusLampInputs::read`. `build` lets `visibleLamps` pick the ids from that record and passes
 * them to `lamp`, which dispatches to the matching builder. In the builders' if chains the first
 * match wins, so reordering a chain changes which state is shown. The functions after the two
 * reads work on the snapshot alone. The mapping between ids and their names stands apart from this
 * path.
 */
#include "ui/status/model/StatusLampTable.h"

#include <algorithm>

#include "app/DelayDiskEstimate.h"
#include "app/OutputsState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/ProgramStatusTexts.h"
#include "app/RecordingPause.h"
#include "app/RecordingSetupQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/StreamingState.h"
#include "format/RecordingEstimateText.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/DisplayTitles.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant {

namespace {

// Both suffixes begin with a space because they are appended to a finished sentence.
const std::string clickSuffix = " Click to stop recording or show recordings.";
const std::string delaySuffix = " Click to set the delay and Minimum Delay.";
/// The output lamp's value while the recording of Program as aired is its only problem.
constexpr const char* programRecordingStoppedValue = "Program.mov stopped";

// The warnings that the recording lamp treats as a stop. `almostFull` and `slowWrites` are left
// out; on the disk lamp they are mere cautions.
bool driveBlocked(const DiskStatus& disk) {
    return std::any_of(disk.warnings.begin(), disk.warnings.end(), [](StorageWarning w) {
        return w == StorageWarning::belowMinimum || w == StorageWarning::unavailable || w == StorageWarning::cannotKeepUp;
    });
}

// The lamp starts neutral, without value, symbol or live figure, and not essential; the builders
// change what differs.
Lamp make(StatusLampID id, const char* title, Lamp::Action action) {
    Lamp lamp;
    lamp.id = id;
    lamp.title = title;
    lamp.action = std::move(action);
    return lamp;
}

// Sets the three visible parts together and leaves `moving`, `help`, `essential` and the action
// alone, so the order of this call and those assignments doesn't matter.
void look(Lamp& lamp, std::string value, const char* symbol, LampTone tone) {
    lamp.value = std::move(value);
    lamp.symbol = symbol;
    lamp.tone = tone;
}

}  // namespace

StatusLampInputs StatusLampInputs::read(const RecordingState& recording, const ProgramState& program,
                                        const StreamingState& streaming, const OutputsState& outputs,
                                        const ReplayActionsModel& replay, const AppSettings& settings) {
    StatusLampInputs in;
    const EngineStatus& engine = recording.engine();
    in.hasDevice = engine.deviceID.has_value();
    in.captureState = engine.captureState;
    in.signalLocked = engine.signal.isLocked();
    in.isRecording = engine.isRecording;
    in.delayEnabled = settings.programDelayEnabled();
    in.delayState = program.programDelay().state;
    in.isBuilding = program.isDelayBuilding(settings);
    in.safetyCritical = program.programDelay().safety == SafetyLevel::critical;
    in.streamState = streaming.stream().state;
    const bool windowShowing = program.program().outputWindowShowing;
    const auto ndi = outputs.ndiOutput().state.kind;
    const auto hardware = outputs.hardwareOutput().state;
    in.outputsShowing = windowShowing || ndi == OutputState::Kind::running ||
                        hardware == HardwareProgramOutputStatus::State::running;
    // Independent of `outputsShowing`: NDI running beside a failed hardware output sets both. A
    // window that is wanted in the settings but not showing counts as a problem, while one that is
    // switched off does not.
    in.outputProblem = ndi == OutputState::Kind::failed || hardware == HardwareProgramOutputStatus::State::failed ||
                       (settings.showOutputWindow() && !windowShowing) ||
                       recording.programRecordingFailure().has_value();
    in.pendingExports = int64_t(replay.pendingExports().size());
    return in;
}

// Reads the models in one go. `droppedWarning` is taken over as given: whether a drop is recent
// enough to warn about is for the caller to decide.
StatusLampSources StatusLampSources::read(const StatusLampParts& parts, bool droppedWarning) {
    const RecordingState& recording = parts.recording;
    const ProgramState& program = parts.program;
    const StreamingState& streaming = parts.streaming;
    const OutputsState& outputs = parts.outputs;
    const AppSettings& settings = parts.settings;
    StatusLampSources s;
    // Some facts, such as whether the Output Window shows, are held both in `inputs` and in a
    // field of their own. Filling both in the same call keeps a lamp's visibility and its text in
    // agreement.
    s.inputs = StatusLampInputs::read(recording, program, streaming, outputs, parts.replay, settings);
    s.engine = recording.engine();
    s.estimate = recording.recordingEstimate();
    s.codec = recordingSetupCodec(recording, settings);
    s.audioHealth = parts.meters.health();
    s.awaitingGo = program.programDelay().awaitingGo;
    s.readyForGo = program.programDelay().readyForGo;
    s.programSource = program.program().source;
    s.outputWindowShowing = program.program().outputWindowShowing;
    s.showOutputWindow = settings.showOutputWindow();
    s.emergencyViewerNote = parts.status.emergencyViewerNote();
    s.streamQuality = streaming.streamHealth().quality;
    s.streamProblem = streaming.streamHealth().problem;
    s.ndiOutput = outputs.ndiOutput();
    s.hardwareOutput = outputs.hardwareOutput();
    s.programRecordingFailure = recording.programRecordingFailure();
    s.droppedWarning = droppedWarning;
    return s;
}

namespace StatusLamps {

// Walks from what the recorder reports to what the capture state suggests: running, failed,
// paused, then the capture kinds. The static "Recording" text set first is what the label reads,
// while the chip draws the elapsed time.
Lamp recordingLamp(const StatusLampSources& s) {
    const EngineStatus& engine = s.engine;
    const CaptureState::Kind capture = engine.captureState.kind();
    const bool active = engine.captureState.isActive();
    const bool signalLost = !engine.signal.isLocked();
    const bool blocked = driveBlocked(engine.disk);
    const std::string stoppedHelp =
        "Recording has stopped because of the recording drive. Click to stop recording or open Recordings; free up "
        "space or choose another drive in Settings \u203A Recording.";
    const std::string waitsHelp =
        "Recording starts with the first picture from the input. Click to stop recording or show recordings.";

    Lamp lamp = make(StatusLampID::recording, "Recording", Lamp::Action::recordingMenu());
    lamp.essential = true;
    if (engine.isRecording) {
        look(lamp, "Recording", "record.circle", LampTone::neutral);
        lamp.moving = LampMoving::recordingElapsed;
        lamp.help = "Vazaro keeps the last " + UIFormat::seconds(engine.bufferConfiguredSeconds) + "." + clickSuffix;
    } else if (active && engine.recordingFailure) {
        // The failure counts while capture is active. After capture has ended, an old failure no
        // longer claims the lamp here.
        look(lamp, "Not recording", "exclamationmark.circle", LampTone::critical);
        lamp.help = *engine.recordingFailure + clickSuffix;
    } else if (const RecordingPause pause = RecordingPauses::of(engine); pause != RecordingPause::none) {
        // The drive lamp and the alert say "paused" too: the recorder carries on by itself.
        look(lamp, RecordingPauses::shortText(pause), "exclamationmark.circle", LampTone::critical);
        lamp.help = RecordingPauses::explanation(pause) + clickSuffix;
    } else if (capture == CaptureState::Kind::capturing && signalLost) {
        // A missing picture explains the wait unless a drive warning blocks recording too; then
        // the drive comes first, as a returning picture alone would not help.
        if (blocked) {
            look(lamp, "Stopped: check drive", "exclamationmark.circle", LampTone::critical);
            lamp.help = stoppedHelp;
        } else {
            look(lamp, "Waits for picture", "record.circle", LampTone::neutral);
            lamp.help = waitsHelp;
        }
    } else if (capture == CaptureState::Kind::capturing) {
        // A series without recording is read as a recording that had begun and then stopped.
        // Without a series and without a blocking warning, the first picture is still expected, so
        // the lamp says "Starting…".
        if (engine.seriesID || blocked) {
            look(lamp, "Stopped: check drive", "exclamationmark.circle", LampTone::critical);
            lamp.help = stoppedHelp;
        } else {
            look(lamp, "Starting\u2026", "record.circle", LampTone::neutral);
            lamp.help = waitsHelp;
        }
    } else if (capture == CaptureState::Kind::reconnecting) {
        look(lamp, "Reconnecting\u2026", "record.circle", LampTone::neutral);
        lamp.help = "Recording carries on when the input reconnects. Click to stop recording or show recordings.";
    } else if (capture == CaptureState::Kind::starting) {
        look(lamp, "Starting\u2026", "record.circle", LampTone::neutral);
        lamp.help = waitsHelp;
    } else {
        // Covers the idle and error states. The click leads to the Recordings tab instead of the
        // menu, as there is nothing to stop.
        look(lamp, "Off", "record.circle", LampTone::neutral);
        lamp.action = Lamp::Action::openTab(ShelfTab::recordings);
        lamp.help = "Not recording. Click to open Recordings. Start recording with " + shortcutText("Ctrl+Shift+R") + ".";
    }
    return lamp;
}

std::pair<std::string, LampTone> diskTimeLeft(double seconds) {
    // NaN reads as no room: it is no time left that anyone could count on.
    if (!(seconds > 0)) return {"No room to record", LampTone::critical};
    // The bounds belong to the calmer side: 599 seconds are critical, 600 and 1799 are caution,
    // 1800 are neutral. The checklist's drive row uses the same 1800, so a change here should be
    // made there too.
    const LampTone tone = seconds < 600 ? LampTone::critical : seconds < 1800 ? LampTone::caution : LampTone::neutral;
    return {RecordingEstimateText::hoursMinutes(seconds) + " left", tone};
}

// Shared by the disk lamp and the checklist's drive row, so both name the same warning.
std::optional<StorageWarning> shownDiskWarning(const DiskStatus& disk, std::optional<double> secondsLeft) {
    std::vector<StorageWarning> warnings = disk.warnings;
    // A known time left says more than "almost full" and has its own tones. It is erased before
    // the ranking and from a copy: with `almostFull` alone and 7200 seconds left, the result is
    // none and the lamp shows the time in neutral.
    if (secondsLeft) std::erase(warnings, StorageWarning::almostFull);
    return ProgramStatusTexts::worstWarning(warnings);
}

Lamp diskLamp(const StatusLampSources& s) {
    const DiskStatus& disk = s.engine.disk;
    const std::optional<double> left = s.estimate ? s.estimate->secondsLeft() : std::nullopt;
    const std::optional<StorageWarning> worst = shownDiskWarning(disk, left);

    Lamp lamp = make(StatusLampID::disk, "Disk", Lamp::Action::openTab(ShelfTab::recordings));
    // Starts as essential and is taken back below for the two calm readings: a neutral time left
    // and the plain free space.
    lamp.essential = true;
    // Either sign of a missing drive is enough. It is tested first because the space figures
    // further down mean nothing without a drive.
    if (!disk.isAvailable || worst == StorageWarning::unavailable) {
        look(lamp, "Drive missing", "exclamationmark.triangle.fill", LampTone::critical);
    } else if (worst == StorageWarning::belowMinimum) {
        look(lamp, "Full: recording paused", "exclamationmark.triangle.fill", LampTone::critical);
    } else if (worst == StorageWarning::cannotKeepUp) {
        look(lamp, "Can't keep up", "exclamationmark.triangle.fill", LampTone::critical);
    } else if (worst == StorageWarning::slowWrites) {
        look(lamp, "Drive too slow", "internaldrive", LampTone::caution);
    } else if (worst == StorageWarning::almostFull) {
        look(lamp, "Almost full", "internaldrive", LampTone::caution);
    } else if (left) {
        auto [value, tone] = diskTimeLeft(*left);
        // The symbol follows the tone, so the urgency can be told without colour.
        const char* symbol = tone == LampTone::neutral   ? "internaldrive"
                             : tone == LampTone::caution ? "exclamationmark.circle"
                                                         : "exclamationmark.triangle.fill";
        look(lamp, std::move(value), symbol, tone);
        lamp.essential = tone != LampTone::neutral;
    } else {
        // Reached without an estimate, and also with one that has no end, where there is no time
        // to show.
        look(lamp, DelayDiskEstimate::shortBytes(disk.freeBytes) + " free", "internaldrive", LampTone::neutral);
        lamp.essential = false;
    }

    const std::string click = "Click to see free space and change the drive.";
    // Depends on the estimate and not on the warning, so the figures stay in the help while a
    // warning fills the value.
    if (!s.estimate) {
        lamp.help = "Recording drive. " + click;
    } else {
        lamp.help = RecordingEstimateText::headline(left, s.estimate->shortfallBytes()) + ". " +
                    RecordingEstimateText::detail(estimateDetailParts(*s.estimate, disk.volumeName, s.codec)) + ". " +
                    click;
    }
    // The time is worded for speech instead of using the chip's short form. Zero and NaN fail the
    // test and fall back to the lamp's value.
    lamp.accessibility = left && *left > 0
                             ? "Disk: " + RecordingEstimateText::spokenHoursMinutes(*left) + " of recording left"
                             : "Disk: " + lamp.value;
    return lamp;
}

Lamp droppedLamp(const StatusLampSources& s) {
    Lamp lamp = make(StatusLampID::dropped, "Dropped", Lamp::Action::diagnostics("dropped"));
    lamp.value = "0";
    // The count is not part of `StatusLampSources`, so this names the live figure that the chip
    // draws.
    lamp.moving = LampMoving::droppedFrames;
    // The warning makes the lamp essential, which keeps its value in the narrowest row. Without
    // it, tone and `essential` stay as `make` left them.
    if (s.droppedWarning) {
        lamp.symbol = "exclamationmark.triangle.fill";
        lamp.tone = LampTone::caution;
        lamp.essential = true;
        lamp.help = "Frames were dropped in the last minute. Click to see them in Diagnostics.";
    } else {
        lamp.symbol = "film";
        lamp.help = "Frames the input dropped this recording. Click to open Diagnostics.";
    }
    return lamp;
}

Lamp audioLamp(const StatusLampSources& s) {
    Lamp lamp = make(StatusLampID::audio, "Audio", Lamp::Action::openTab(ShelfTab::diagnostics));
    lamp.help = "Input audio: OK, silent or clipping. Click to open Diagnostics.";
    // Health counts while capture is active. Otherwise the dash shows, so the last reading of a
    // stopped input doesn't pass for a current one.
    const bool active = s.engine.captureState.isActive();
    if (active && s.audioHealth == AudioHealth::clipping) {
        look(lamp, "Clipping", "exclamationmark.triangle.fill", LampTone::critical);
        lamp.essential = true;
    } else if (active && s.audioHealth == AudioHealth::silent) {
        look(lamp, "Silent", "waveform.slash", LampTone::caution);
        lamp.essential = true;
    } else if (active && s.audioHealth == AudioHealth::ok) {
        look(lamp, "OK", "waveform", LampTone::neutral);
    } else {
        // Also the answer for an active input whose health is none of the three states above.
        look(lamp, "\u2014", "waveform", LampTone::neutral);
    }
    return lamp;
}

// Tests the setting first, then a build, then the reasons for a hold, and last a delay that is off
// or running. The later texts rely on the earlier tests: "Delayed" means that the delay is on, not
// building and not held for one of the reasons above it.
Lamp programLamp(const StatusLampSources& s) {
    Lamp lamp = make(StatusLampID::program, "Program", Lamp::Action::settings(SettingsSection::programDelay));
    lamp.essential = true;
    const StatusLampInputs& in = s.inputs;
    const std::string go = shortcutText("Ctrl+Return");
    const std::string back = shortcutText("Ctrl+L");
    // Appends the click sentence, so the texts passed in must end as complete sentences.
    const auto help = [&](std::string text) { lamp.help = std::move(text) + delaySuffix; };
    // The static "Building" serves the label; the chip draws the progress.
    const auto building = [&] {
        look(lamp, "Building", "hourglass", LampTone::neutral);
        lamp.moving = LampMoving::building;
    };
    // Comparing an empty optional with a reason gives false, so the chain needs no separate test
    // for "no hold".
    const std::optional<HoldReason> hold = in.delayState.holdReason();

    if (!in.delayEnabled) {
        look(lamp, "Delay off", "minus.circle", LampTone::neutral);
        // Assigned directly instead of through `help`: this text has its own click sentence, and
        // `delaySuffix` would add a second one.
        lamp.help = "The program delay is off. Click to turn it on in Settings.";
    } else if (in.isBuilding && s.awaitingGo && s.readyForGo) {
        // Needs both flags. `readyForGo` without `awaitingGo` falls through to the plain building
        // text, where Program starts without the operator.
        look(lamp, "Ready", "checkmark.circle", LampTone::neutral);
        help("The delay has recorded. Go To Program (" + go + ") puts it on Program.");
    } else if (in.isBuilding && s.awaitingGo) {
        building();
        help("The delay is still recording. Then Go To Program (" + go + ") puts it on Program.");
    } else if (in.isBuilding || hold == HoldReason::waitingForFrames) {
        // Waiting for frames reads as a build even when `isBuilding` is false. Since `awaitingGo`
        // was handled above for a build, the text can promise that Program starts when the delay
        // is full.
        building();
        help("The delay is still recording. Program starts when it is full.");
    } else if (hold == HoldReason::operatorPause && s.programSource == ProgramSource::editedDelay) {
        // The delayed program itself is on Program, so viewers see the frozen frame and resuming
        // is the one way on.
        look(lamp, "Hold", "hand.raised.fill", LampTone::caution);
        help("Program is frozen on this frame. Resume Program (H).");
    } else if (hold == HoldReason::operatorPause) {
        // Another source is on Program, so the hold doesn't reach the viewers. The value names
        // that source, and the help offers the way back before the resume.
        const std::string source = ProgramStatusTexts::sourceWord(s.programSource);
        look(lamp, "Hold (" + source + " on Program)", "hand.raised.fill", LampTone::caution);
        help("Only the delayed program is frozen; viewers see " + source + ". Back to Delay (" + back +
             "), or Resume Program (H).");
    } else if (hold == HoldReason::safety) {
        look(lamp, "Hold \u00B7 Safety", "exclamationmark.shield.fill", LampTone::caution);
        // No command is named, unlike in the operator's hold, because this one ends by itself.
        help("The delay fell below Minimum Delay. Program resumes on its own when it recovers.");
    } else if (hold == HoldReason::emergency) {
        look(lamp, "Emergency Cut", "exclamationmark.octagon.fill", LampTone::critical);
        // The note describes what viewers see now; the general sentence with the shortcut stands
        // in when there is none.
        help(s.emergencyViewerNote.value_or("Viewers see the fallback. Clear Emergency (" +
                                            shortcutText("Ctrl+Shift+X") + ")."));
    } else if (hold == HoldReason::mediaOnProgram) {
        look(lamp, "Waiting for Media", "pause.circle", LampTone::neutral);
        help("Media is on Program: the delay waits where viewers last saw it, so nothing is skipped. Back to Delay (" +
             back + ") plays on from there.");
    } else if (in.delayState.kind() == ProgramDelayState::Kind::off) {
        // The delay is switched on but its state is off, which the lamp explains as waiting for
        // recording.
        look(lamp, "Waits for recording", "minus.circle", LampTone::neutral);
        help("The program delay starts when recording starts (" + shortcutText("Ctrl+Shift+R") + ").");
    } else if (in.safetyCritical) {
        // Tested after the holds, so it speaks of a delay that runs but is too short. A safety
        // hold has its own, milder text above.
        look(lamp, "Do not go live", "xmark.shield.fill", LampTone::critical);
        help("Running, but the delay is under Minimum Delay. Do not go live until it builds back up.");
    } else {
        look(lamp, "Delayed", "clock.arrow.circlepath", LampTone::neutral);
        // The chip shows the current delay figure, which is what "this much" in the help refers
        // to.
        lamp.moving = LampMoving::delayFigure;
        help("Program runs behind the input by this much, after the cuts not aired yet. Click to change the delay.");
    }
    return lamp;
}

Lamp inputLamp(const StatusLampSources& s) {
    const EngineStatus& engine = s.engine;
    Lamp lamp = make(StatusLampID::input, "Input", Lamp::Action::openTab(ShelfTab::diagnostics));
    lamp.essential = true;
    // The general help for a chosen input; the branch without a device replaces it.
    lamp.help = "Input signal. Click to open Diagnostics. Start or stop recording with " + shortcutText("Ctrl+Shift+R") + ".";
    // Returns early, because without a device the capture state has nothing to say. The click then
    // opens the input selection instead of Diagnostics.
    if (!engine.deviceID) {
        look(lamp, "Not selected", "video", LampTone::neutral);
        lamp.help = "No input selected. Click to choose one.";
        lamp.action = Lamp::Action::deviceSheet();
        lamp.hint = "Opens input selection";
        return lamp;
    }
    switch (engine.captureState.kind()) {
        case CaptureState::Kind::idle: look(lamp, "Not recording", "video", LampTone::neutral); break;
        case CaptureState::Kind::starting:
            look(lamp, "Starting\u2026", "arrow.triangle.2.circlepath", LampTone::neutral);
            break;
        case CaptureState::Kind::capturing:
            // A lost signal during capture is critical. With a lock but no format yet, the lamp
            // says "Signal" instead of a format name.
            if (!engine.signal.isLocked())
                look(lamp, "No signal", "video.slash.fill", LampTone::critical);
            else
                look(lamp, engine.format ? engine.format->standardName() : "Signal", "video", LampTone::neutral);
            break;
        case CaptureState::Kind::reconnecting:
            look(lamp, "Reconnecting\u2026", "arrow.triangle.2.circlepath", LampTone::caution);
            break;
        case CaptureState::Kind::error: look(lamp, "Recording stopped", "video.slash.fill", LampTone::critical); break;
    }
    return lamp;
}

Lamp streamLamp(const StatusLampSources& s) {
    const StreamState& state = s.inputs.streamState;
    Lamp lamp = make(StatusLampID::stream, "Stream", Lamp::Action::openTab(ShelfTab::stream));
    lamp.help = "Stream state. Click to open the Stream inspector.";
    // An offline stream may lose its value in a narrow row; the other states keep theirs.
    lamp.essential = state.kind != StreamState::Kind::offline;
    switch (state.kind) {
        case StreamState::Kind::live:
            if (s.streamQuality == StreamConnectionQuality::poor || s.streamQuality == StreamConnectionQuality::bad) {
                // `moving` stays unset here: the running clock would take the place of the words
                // "weak connection" in the chip.
                look(lamp, "Live \u00B7 weak connection", "dot.radiowaves.left.and.right", LampTone::caution);
            } else {
                // A healthy live stream wears the on-air colour.
                look(lamp, "Live", "dot.radiowaves.left.and.right", LampTone::critical);
                // The chip draws the elapsed time, while "Live" remains the text of the label.
                lamp.moving = LampMoving::streamElapsed;
            }
            break;
        case StreamState::Kind::reconnecting:
            look(lamp, "Reconnecting\u2026", "arrow.triangle.2.circlepath", LampTone::caution);
            break;
        case StreamState::Kind::failed: {
            // Stays "Failed" when no problem is known; otherwise the value names the cause.
            std::string value = "Failed";
            if (s.streamProblem) {
                switch (*s.streamProblem) {
                    case StreamProblem::destination: value = "Stopped: destination"; break;
                    case StreamProblem::network: value = "Stopped: network"; break;
                    case StreamProblem::encoder: value = "Stopped: encoder"; break;
                }
            }
            look(lamp, std::move(value), "exclamationmark.triangle.fill", LampTone::critical);
            break;
        }
        case StreamState::Kind::waiting:
            // Waiting is normal and neutral by itself. A known problem turns it to caution without
            // changing the text.
            look(lamp, title(state), "antenna.radiowaves.left.and.right",
                 s.streamProblem ? LampTone::caution : LampTone::neutral);
            break;
        case StreamState::Kind::offline:
            look(lamp, title(state), "antenna.radiowaves.left.and.right.slash", LampTone::neutral);
            break;
        case StreamState::Kind::connecting:
            look(lamp, title(state), "arrow.triangle.2.circlepath", LampTone::neutral);
            break;
    }
    return lamp;
}

namespace {
// Puts the separator between parts, not at the ends: "A" and "B" with ". " give "A. B", and an
// empty list gives an empty text.
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : separator) + part;
    return out;
}
}  // namespace

Lamp outputLamp(const StatusLampSources& s) {
    // Running outputs and problems are gathered apart. A single problem is enough to push the
    // destinations out of both value and help.
    std::vector<std::string> destinations, problems;
    // A window that shows is a destination. One that is wanted but doesn't show is a problem, by
    // the same rule as `outputProblem`, so a lamp shown for that reason also has a text for it.
    if (s.outputWindowShowing)
        destinations.push_back("Window");
    else if (s.showOutputWindow)
        problems.push_back("Output Window waits for its display");
    switch (s.ndiOutput.state.kind) {
        case OutputState::Kind::running:
            // With two receivers the part reads "NDI · 2"; with none it is plain "NDI".
            destinations.push_back(s.ndiOutput.receivers > 0 ? "NDI \u00B7 " + std::to_string(s.ndiOutput.receivers) : "NDI");
            break;
        case OutputState::Kind::failed: problems.push_back("NDI: " + s.ndiOutput.state.failure); break;
        case OutputState::Kind::off: break;
    }
    switch (s.hardwareOutput.state) {
        case HardwareProgramOutputStatus::State::running:
            // Falls back to a general word when the device has no name, as an empty part would
            // leave a gap in the list.
            destinations.push_back(s.hardwareOutput.deviceName.empty() ? "Hardware" : s.hardwareOutput.deviceName);
            break;
        case HardwareProgramOutputStatus::State::failed:
            problems.push_back("Hardware output: " + s.hardwareOutput.failure);
            break;
        case HardwareProgramOutputStatus::State::off: break;
    }
    // The failure's own text says what stopped; the value names the output.
    if (s.programRecordingFailure) problems.push_back(*s.programRecordingFailure);

    Lamp lamp = make(StatusLampID::output, "Output", Lamp::Action::settings(SettingsSection::outputs));
    const std::string click = ". Click for Settings \u203A Outputs.";
    if (!problems.empty()) {
        // With the failure set and one entry in the list, that entry must be the failure itself,
        // so the short fixed value can stand for its long text. With more entries the first one
        // shows, in the order window, NDI, hardware.
        const bool onlyProgramRecording = s.programRecordingFailure && problems.size() == 1;
        look(lamp, onlyProgramRecording ? std::string(programRecordingStoppedValue) : problems.front(),
             "display.trianglebadge.exclamationmark", LampTone::caution);
        // The chip has room for one problem; the help lists them all.
        lamp.help = joined(problems, ". ") + click;
    } else {
        // The same list is joined with dots for the chip and with commas for the sentence in the
        // help.
        look(lamp, destinations.empty() ? "Off" : joined(destinations, " \u00B7 "), "display", LampTone::neutral);
        lamp.help = "Program also goes to: " +
                    (destinations.empty() ? std::string("nothing besides the stream") : joined(destinations, ", ")) + click;
    }
    return lamp;
}

Lamp exportsLamp(const StatusLampSources& s) {
    // Taken from `inputs`, the figure that also decides visibility, so `build` does not produce a
    // lamp with "0 in progress".
    const int64_t n = s.inputs.pendingExports;
    Lamp lamp = make(StatusLampID::exports, "Exports", Lamp::Action::openTab(ShelfTab::clips));
    look(lamp, std::to_string(n) + " in progress", "arrow.down.circle", LampTone::neutral);
    // The singular needs its own sentence: 1 gives "1 clip export", 2 gives "2 clip exports".
    lamp.help = n == 1 ? std::string("1 clip export in progress. Click to open Clips.")
                       : std::to_string(n) + " clip exports in progress. Click to open Clips.";
    return lamp;
}

Lamp lamp(StatusLampID id, const StatusLampSources& s) {
    // Without a default case, compilers can warn when an id is added to the enum but not here. The
    // return after the switch serves a value outside the enum.
    switch (id) {
        case StatusLampID::recording: return recordingLamp(s);
        case StatusLampID::disk: return diskLamp(s);
        case StatusLampID::dropped: return droppedLamp(s);
        case StatusLampID::audio: return audioLamp(s);
        case StatusLampID::program: return programLamp(s);
        case StatusLampID::input: return inputLamp(s);
        case StatusLampID::stream: return streamLamp(s);
        case StatusLampID::output: return outputLamp(s);
        case StatusLampID::exports: return exportsLamp(s);
    }
    return recordingLamp(s);
}

// Decides from the plain record which lamps appear. `showAll` brings in the quiet lamps, but not
// an exports lamp without exports. Recording and disk show regardless.
std::vector<StatusLampID> visibleLamps(const StatusLampInputs& in, bool showAll) {
    const CaptureState::Kind capture = in.captureState.kind();
    const bool active = in.captureState.isActive();
    std::vector<StatusLampID> ids;
    // Walking `allCases` gives the result its left-to-right order, so callers need not sort. An id
    // left out of that array would not appear in the bar.
    for (StatusLampID id : StatusLampIDs::allCases) {
        bool shown = false;
        switch (id) {
            case StatusLampID::recording:
            case StatusLampID::disk: shown = true; break;
            // Both describe the running input, so without `showAll` they wait for an active
            // capture.
            case StatusLampID::dropped:
            case StatusLampID::audio: shown = showAll || active; break;
            case StatusLampID::program:
                // Hidden in one case: the delay is on, nothing is building and its state is off.
                // That is the "Waits for recording" reading. A delay that is switched off does
                // show, as a reminder.
                shown = showAll || !in.delayEnabled || in.isBuilding || in.delayState.kind() != ProgramDelayState::Kind::off;
                break;
            case StatusLampID::input:
                // Shows when the input needs attention. An idle input with a device, a starting
                // one and a locked one stay hidden; a lost lock counts while capturing, as a lock
                // isn't expected before that.
                shown = showAll || !in.hasDevice || capture == CaptureState::Kind::error ||
                        capture == CaptureState::Kind::reconnecting ||
                        (capture == CaptureState::Kind::capturing && !in.signalLocked);
                break;
            case StatusLampID::stream: shown = showAll || in.streamState.kind != StreamState::Kind::offline; break;
            case StatusLampID::output: shown = showAll || in.outputsShowing || in.outputProblem; break;
            // `showAll` is left out on purpose of the count: zero exports give no lamp.
            case StatusLampID::exports: shown = in.pendingExports > 0; break;
        }
        if (shown) ids.push_back(id);
    }
    return ids;
}

std::vector<Lamp> build(const StatusLampSources& s, bool showAll) {
    std::vector<Lamp> lamps;
    // Visibility and content come from the same snapshot, so a lamp can't appear for a state that
    // its text no longer describes.
    for (StatusLampID id : visibleLamps(s.inputs, showAll)) lamps.push_back(lamp(id, s));
    return lamps;
}

}  // namespace StatusLamps

namespace StatusLampIDs {

// `fromRaw` compares against these names, so changing one also changes which text it accepts.
std::string_view rawValue(StatusLampID id) {
    switch (id) {
        case StatusLampID::recording: return "recording";
        case StatusLampID::disk: return "disk";
        case StatusLampID::dropped: return "dropped";
        case StatusLampID::audio: return "audio";
        case StatusLampID::program: return "program";
        case StatusLampID::input: return "input";
        case StatusLampID::stream: return "stream";
        case StatusLampID::output: return "output";
        case StatusLampID::exports: return "exports";
    }
    return "recording";
}

std::optional<StatusLampID> fromRaw(std::string_view raw) {
    // Searches through `rawValue` instead of keeping a second table, so the two directions can't
    // drift apart. "audio" gives the audio lamp; "Audio" and an empty text give none.
    for (StatusLampID id : allCases)
        if (rawValue(id) == raw) return id;
    return std::nullopt;
}

}  // namespace StatusLampIDs

}  // namespace velmorant
