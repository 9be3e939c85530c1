/*
 * Turns one `ShowChecklistInputs` copy into display rows without changing it. `rows` calls the
 * builders in display order; a builder starts from a default status and text through `make`, then
 * overrides them as the inputs allow. The drive row takes its warning from
 * `StatusLamps::shownDiskWarning`, so it ranks drive trouble as the status bar's disk lamp does.
 * The delay figure is not in its row: `liveDelay` marks the place and `delayValue` formats the
 * figure separately.
 */
#include "ui/status/model/ShowChecklistItems.h"

#include <cmath>

#include "app/DelayDiskEstimate.h"
#include "format/RecordingEstimateText.h"
#include "format/UIFormat.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/status/model/StatusLampTable.h"

namespace velmorant {

namespace ShowChecklistItems {

namespace {
// Leaves button, note, holding line and spinner at their defaults, so a builder that needs one
// sets it afterwards.
ChecklistRow make(const char* id, ChecklistStatus status, std::string title, std::string value) {
    ChecklistRow row;
    row.id = id;
    row.status = status;
    row.title = std::move(title);
    row.value = std::move(value);
    return row;
}

// The two states in which the rows offer Start Recording and advise setting a long delay first.
// `starting` and `reconnecting` don't count, as a capture attempt is already under way.
bool idleOrError(const CaptureState& state) {
    return state.kind() == CaptureState::Kind::idle || state.kind() == CaptureState::Kind::error;
}
}  // namespace

ChecklistRow inputRow(const ShowChecklistInputs& in) {
    ChecklistRow row = make("input", ChecklistStatus::notReady, "Input", "Not selected");
    if (in.hasDevice) {
        row.status = ChecklistStatus::ready;
        row.value = in.deviceName;
    }
    // Set outside the `if`, so the button stays once an input is chosen and the choice can still
    // be changed.
    row.button = ChecklistButton{"input", "Select Input\u2026", "", true, ChecklistAction::selectInput};
    return row;
}

ChecklistRow pictureRow(const ShowChecklistInputs& in) {
    ChecklistRow row = make("picture", ChecklistStatus::notReady, "Picture", "");
    const bool locked = in.signal.isLocked();
    switch (in.captureState.kind()) {
        case CaptureState::Kind::idle: row.value = "Not recording"; break;
        case CaptureState::Kind::starting:
        case CaptureState::Kind::capturing:
            // A lock without a format is not enough, because the value is the format's name. While
            // starting, that gap reads as progress; while capturing, it becomes the cable warning.
            if (locked && in.signal.format()) {
                row.status = ChecklistStatus::ready;
                row.value = in.signal.format()->standardName();
            } else if (in.captureState.kind() == CaptureState::Kind::starting) {
                row.value = "Starting recording\u2026";
            } else {
                row.status = ChecklistStatus::needsAttention;
                row.value = "No signal: check the cable";
            }
            break;
        case CaptureState::Kind::reconnecting:
            row.status = ChecklistStatus::needsAttention;
            row.value = "Reconnecting to " + in.deviceName + "\u2026";
            break;
        case CaptureState::Kind::error:
            row.status = ChecklistStatus::needsAttention;
            row.value = in.captureState.message();
            break;
    }
    // In the other states the row has no button, so a capture under way can't be started again
    // from here. Without a device the button shows but is disabled, and its help says what to do
    // first.
    if (idleOrError(in.captureState)) {
        const std::string lead = "Start Recording (" + shortcutText("Ctrl+Shift+R") + "). ";
        row.button = ChecklistButton{"picture", "Start Recording",
                                     lead + (in.hasDevice ? "Starts recording the input." : "Select an input first."),
                                     in.hasDevice, ChecklistAction::startCapture};
    }
    return row;
}

ChecklistRow driveRow(const ShowChecklistInputs& in) {
    ChecklistRow row = make("drive", ChecklistStatus::notReady, "Recording Drive", "");
    const DiskStatus& disk = in.disk;
    // Empty for two reasons that the texts below tell apart: there is no estimate, or the estimate
    // has no end because the drive won't fill.
    const std::optional<double> left = in.estimate ? in.estimate->secondsLeft() : std::nullopt;
    std::optional<std::string> warning;
    // Passing `left` matters: once a time is known, "almost full" is dropped and the figure speaks
    // for itself.
    if (const auto worst = StatusLamps::shownDiskWarning(disk, left)) {
        switch (*worst) {
            case StorageWarning::almostFull: warning = "Almost full"; break;
            case StorageWarning::belowMinimum: warning = "Full: recording paused"; break;
            case StorageWarning::unavailable: warning = "Drive missing"; break;
            case StorageWarning::slowWrites: warning = "Drive too slow"; break;
            case StorageWarning::cannotKeepUp: warning = "Can't keep up"; break;
        }
    }
    // NaN counts as short: no figure anyone could rely on.
    const bool timeShort = left && !(*left >= 1800);
    // A warning or short time outranks availability. With no warning on an available drive, 1799
    // seconds left need attention and 1800 are ready. An unavailable drive with neither stays at
    // "not ready".
    row.status = warning || timeShort ? ChecklistStatus::needsAttention
                 : disk.isAvailable   ? ChecklistStatus::ready
                                      : ChecklistStatus::notReady;

    std::vector<std::string> parts;
    // A lone dash counts as no name and is left out.
    if (!disk.volumeName.empty() && disk.volumeName != "\u2014") parts.push_back(disk.volumeName);
    // A warning takes the place of the space figures. An unavailable drive without a warning adds
    // neither.
    if (warning) {
        parts.push_back(*warning);
    } else if (disk.isAvailable) {
        if (!in.estimate) {
            parts.push_back(DelayDiskEstimate::shortBytes(disk.freeBytes) + " free");
        } else if (!left) {
            parts.push_back("records without filling the drive");
        } else if (*left > 0) {
            // Zero and NaN fail this test and end in the shortfall text.
            parts.push_back("about " + RecordingEstimateText::hoursMinutes(*left));
        } else {
            // A shortfall below one byte is replaced by 1'000'000'000 bytes, so the text doesn't
            // ask the user to free nothing.
            const int64_t shortfall = in.estimate->shortfallBytes();
            parts.push_back("not enough space: free " +
                            DelayDiskEstimate::shortBytes(RecordingEstimateText::roundedUp(shortfall < 1 ? 1'000'000'000 : shortfall)) +
                            " more");
        }
    }
    // The separator is skipped while the value is still empty: "Disk A" and "Almost full" give
    // "Disk A · Almost full".
    for (const std::string& part : parts) row.value += (row.value.empty() ? "" : " \u00B7 ") + part;
    // Happens when there is no name, no warning and no available drive.
    if (row.value.empty()) row.value = "Checking the drive\u2026";
    row.button = ChecklistButton{"drive", "Show\u2026",
                                 "Show Recordings (" + shortcutText("Ctrl+Alt+3") +
                                     "). Shows the time left and lets you change the drive.",
                                 true, ChecklistAction::showRecordings};
    return row;
}

std::string delayValue(double viewerDelaySeconds) {
    // 29.6 goes to the formatter as 30. NaN and infinity are handed over as they are.
    const double rounded = std::isfinite(viewerDelaySeconds) ? std::round(viewerDelaySeconds) : viewerDelaySeconds;
    return UIFormat::delay(rounded) + " behind live";
}

HoldingLine holdingLine(const ShowChecklistInputs& in) {
    HoldingLine line;
    if (!in.holding) {
        line.text = "No holding slide (viewers see the first frame while it builds)";
        return line;
    }
    line.hasAsset = true;
    // A missing asset still counts as an asset: the line keeps its name and turns to caution, as
    // in "Holding slide missing: Intro".
    line.caution = in.holding->missing;
    line.text = std::string("Holding ") + (in.holding->kind == MediaKind::image ? "slide" : "video") +
                (in.holding->missing ? " missing: " : ": ") + in.holding->name;
    return line;
}

ChecklistRow delayRow(const ShowChecklistInputs& in) {
    ChecklistRow row = make("delay", ChecklistStatus::needsAttention, "Delay", "Off: mistakes can't be removed");
    if (in.delayEnabled) {
        row.status = ChecklistStatus::ready;
        // Removes the "Off" text from `make`, as the live figure takes its place.
        row.value.clear();
        row.liveDelay = true;
        row.holding = holdingLine(in);
    }
    // Independent of `delayEnabled`, so the advice also shows while the delay is off.
    if (idleOrError(in.captureState)) row.note = "Long delay? Set it before you start recording.";
    row.button = ChecklistButton{"delay", "Settings\u2026",
                                 "Settings (" + shortcutText("Ctrl+,") + "). Opens Program Delay to set the delay.", true,
                                 ChecklistAction::delaySettings};
    return row;
}

ChecklistRow outputRow(const ShowChecklistInputs& in) {
    // The default text says that a display is connected. `rows` ensures this by asking for the row
    // from two displays on; a direct caller has to check it first.
    ChecklistRow row = make("output", ChecklistStatus::notReady, "Output", in.displayName + " connected \u00B7 Output Window off");
    const std::string keys = shortcutText("Ctrl+Shift+F");
    ChecklistButton button{"output", "Show",
                           "Show Output Window (" + keys + "). Shows Program full screen on " + in.displayName +
                               "; people in the room become viewers.",
                           true, ChecklistAction::toggleOutput};
    // Title and help change with the window's state, while the action stays the same toggle.
    if (in.outputWindowShowing) {
        row.status = ChecklistStatus::ready;
        row.value = "Showing Program on " + in.displayName;
        button.title = "Hide";
        button.help = "Hide Output Window (" + keys + "). People in the room stop seeing Program.";
    }
    row.button = button;
    return row;
}

ChecklistRow streamRow(const ShowChecklistInputs& in) {
    ChecklistRow row = make("stream", ChecklistStatus::notReady, "", "");
    switch (in.destination) {
        case StreamDestinationKind::youtube: row.title = "YouTube Live"; break;
        case StreamDestinationKind::customRTMP: row.title = "Custom RTMP"; break;
        case StreamDestinationKind::srt: row.title = "SRT"; break;
    }
    row.showsSpinner = in.isTestingStream;
    // The result is judged by its text: one that starts with exactly "Connected" has passed, and
    // other text counts as a failure shown to the user. Rewording the test's success message would
    // therefore change this row's status.
    const bool passed = in.streamTestResult && in.streamTestResult->starts_with("Connected");
    // The order decides what shows: a missing setup hides a test result, and a running test hides
    // the previous one.
    if (!in.streamConfigured) {
        row.value = "Not set up";
    } else if (in.isTestingStream) {
        row.value = "Testing\u2026";
    } else if (passed && (in.hasKey || in.destination == StreamDestinationKind::srt)) {
        // SRT passes without a key. For the other destinations a passed test without a key ends in
        // "not tested yet", because `passed` also rules out the failure branch.
        row.status = ChecklistStatus::ready;
        row.value = in.presetName.empty() ? "Connected" : in.presetName + " \u00B7 connected";
    } else if (in.streamTestResult && !passed) {
        row.status = ChecklistStatus::needsAttention;
        row.value = *in.streamTestResult;
    } else {
        row.value = in.presetName.empty() ? "Not tested yet" : in.presetName + " \u00B7 not tested yet";
    }

    if (in.streamConfigured) {
        const bool running = in.streamState.isActive();
        // Disabled during a test, so a second one can't be started from here, and while the stream
        // is active; the help gives the reason in the latter case.
        row.button = ChecklistButton{"streamTest", "Test Connection",
                                     running ? "The stream is already running"
                                             : "Test Connection. Checks the server and the stream key without going live.",
                                     !in.isTestingStream && !running, ChecklistAction::testStream};
    } else {
        row.button = ChecklistButton{"stream", "Set Up Stream\u2026",
                                     "Set Up Stream\u2026 (" + shortcutText("Ctrl+Alt+4") +
                                         "). Choose where to stream and paste the stream key.",
                                     true, ChecklistAction::setUpStream};
    }
    return row;
}

std::vector<ChecklistRow> rows(const ShowChecklistInputs& in) {
    std::vector<ChecklistRow> out{inputRow(in), pictureRow(in), driveRow(in), delayRow(in)};
    if (in.screenCount >= 2) out.push_back(outputRow(in));
    out.push_back(streamRow(in));
    return out;
}

}  // namespace ShowChecklistItems

}  // namespace velmorant
