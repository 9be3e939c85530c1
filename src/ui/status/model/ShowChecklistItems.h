#pragma once
// The items of the "Get Ready for the Show" checklist as plain rows: each builder reads a plain
// copy of the model (the sheet fills it in) and decides the item's status, its texts and its one
// button. The sheet draws the rows; nothing here touches a widget.
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureState.h"
#include "capture/SignalStatus.h"
#include "media/MediaKind.h"
#include "recording/DiskStatus.h"
#include "recording/RecordingEstimate.h"
#include "streaming/StreamPreset.h"
#include "streaming/StreamState.h"

namespace velmorant {

/// The state of one item.
enum class ChecklistStatus { notReady, ready, needsAttention };

/// What a row's button does.
enum class ChecklistAction { selectInput, startCapture, showRecordings, delaySettings, toggleOutput, testStream, setUpStream };

struct ChecklistButton {
    /// The object name the sheet gives the button ("input", "picture", "drive", "delay",
    /// "output", "streamTest", "stream").
    std::string name;
    std::string title;
    std::string help;
    bool enabled = true;
    ChecklistAction action = ChecklistAction::selectInput;
    bool operator==(const ChecklistButton&) const = default;
};

/// The delay row's holding line.
struct HoldingLine {
    /// A first holding asset exists (its thumbnail shows).
    bool hasAsset = false;
    std::string text;
    bool caution = false;
    bool operator==(const HoldingLine&) const = default;
};

struct ChecklistRow {
    /// "input", "picture", "drive", "delay", "output", "stream".
    std::string id;
    ChecklistStatus status = ChecklistStatus::notReady;
    std::string title;
    /// Empty when the value is the live delay figure (`liveDelay`).
    std::string value;
    bool liveDelay = false;
    std::optional<std::string> note;
    bool showsSpinner = false;
    std::optional<HoldingLine> holding;
    std::optional<ChecklistButton> button;
    bool operator==(const ChecklistRow&) const = default;
};

/// What the items read.
struct ShowChecklistInputs {
    bool hasDevice = false;
    std::string deviceName;
    CaptureState captureState;
    SignalStatus signal;
    DiskStatus disk;
    std::optional<RecordingEstimate> estimate;
    bool delayEnabled = false;
    struct HoldingAsset {
        std::string name;
        MediaKind kind = MediaKind::image;
        bool missing = false;
        bool operator==(const HoldingAsset&) const = default;
    };
    std::optional<HoldingAsset> holding;
    /// Displays connected; the Output row shows from two on.
    int screenCount = 1;
    bool outputWindowShowing = false;
    std::string displayName;
    StreamState streamState;
    std::string presetName;
    StreamDestinationKind destination = StreamDestinationKind::youtube;
    bool streamConfigured = false;
    bool hasKey = false;
    std::optional<std::string> streamTestResult;
    bool isTestingStream = false;

    bool operator==(const ShowChecklistInputs&) const = default;
};

namespace ShowChecklistItems {

ChecklistRow inputRow(const ShowChecklistInputs& in);
ChecklistRow pictureRow(const ShowChecklistInputs& in);
ChecklistRow driveRow(const ShowChecklistInputs& in);
ChecklistRow delayRow(const ShowChecklistInputs& in);
HoldingLine holdingLine(const ShowChecklistInputs& in);
ChecklistRow outputRow(const ShowChecklistInputs& in);
ChecklistRow streamRow(const ShowChecklistInputs& in);
/// The rows in the sheet's order; the Output row only with two or more displays.
std::vector<ChecklistRow> rows(const ShowChecklistInputs& in);

/// The delay row's live value: "<delay> behind live", the delay rounded to whole seconds.
std::string delayValue(double viewerDelaySeconds);

}  // namespace ShowChecklistItems

}  // namespace velmorant
