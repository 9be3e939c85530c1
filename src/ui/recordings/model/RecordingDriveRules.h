#pragma once
// The recording drive box's rules: the headline of the time left, the drive's state and tint,
// the capacity gauge, the stat grid's figures and the caution about what the next recording
// deletes, as pure functions of plain values (table-tested), and the box's whole view state
// derived from the model's values in one step.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QColor>

#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"
#include "recording/DiskStatus.h"
#include "recording/RecordingDrives.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

class AppSettings;
struct DiagnosticsState;
struct ListingsState;
struct RecordingState;

/// One figure of the stat grid with its caption.
struct Stat {
    std::string title;
    std::string value;
    std::string detail;
    /// None: the primary text colour.
    std::optional<Theme::Role> role;
    /// Value and detail are shortened in the middle (a path), else at the end.
    bool middleTruncate = false;
    /// When set, the figure is this text of the model's diagnostics, kept live by a leaf of its own.
    std::function<std::string(const DiagnosticsState&)> valueLeaf;

    /// Compares everything but the leaf function (only whether there is one).
    bool operator==(const Stat& other) const {
        return title == other.title && value == other.value && detail == other.detail && role == other.role &&
               middleTruncate == other.middleTruncate && bool(valueLeaf) == bool(other.valueLeaf);
    }
};

/// What the recording drive box shows, worked out from plain values.
class RecordingDriveRules {
public:
    struct Headline {
        std::string text;
        /// None: the primary colour, or the secondary one when `secondary`.
        std::optional<Theme::Role> role;
        bool secondary = false;
        /// A symbol name; empty: none.
        std::string symbol;
        std::string accessibleLabel;
        std::string toolTip;
        bool operator==(const Headline&) const = default;
    };
    struct StatusText {
        std::string text;
        std::optional<Theme::Role> role;
        bool operator==(const StatusText&) const = default;
    };
    struct Caution {
        std::string line;
        std::string full;
        bool operator==(const Caution&) const = default;
    };
    struct Gauge {
        std::string label;
        bool labelMissing = false;
        std::string valueText;
        /// Used bytes over capacity, 0…1; a drive of no capacity reads as empty.
        double fraction = 0;
        QColor tint;
        std::string accessibleLabel;
        std::string accessibleValue;
        bool operator==(const Gauge&) const = default;
    };

    /// Everything the box shows, read from the model.
    struct Inputs {
        std::optional<RecordingEstimate> estimate;
        std::optional<std::string> missingDrive;
        std::string driveName;
        RecordingCodec codec = RecordingCodec::proRes422;
        /// Capturing in any active state (starting, capturing, reconnecting).
        bool recording = false;
        /// The list holds a session that is not the running one.
        bool olderRecordingListed = false;
        DiskStatus disk;
        /// The format the codec's data rate is estimated for.
        CaptureFormat format;
        std::filesystem::path recordingRoot;
        bool operator==(const Inputs&) const = default;
    };
    struct ViewState {
        Headline headline;
        std::optional<std::string> detail;
        std::optional<Caution> caution;
        Gauge gauge;
        std::vector<Stat> stats;
        bool operator==(const ViewState&) const = default;
    };

    /// `driveFull`: the drive's status reads "Full: recording paused", which no time left
    /// may contradict (the recorder keeps its halt until its next segment).
    static Headline headline(const std::optional<RecordingEstimate>& estimate,
                             const std::optional<std::string>& missingDrive, bool driveFull = false);
    static std::optional<Caution> caution(const std::optional<RecordingEstimate>& estimate, bool recording,
                                          bool olderRecordingListed);
    static StatusText status(const DiskStatus& disk);
    static QColor diskColour(const DiskStatus& disk);
    static Gauge gauge(const DiskStatus& disk);
    static std::vector<Stat> statCells(const DiskStatus& disk, RecordingCodec codec, const CaptureFormat& format,
                                       const std::filesystem::path& recordingRoot);
    /// "%.0f MB/s" of a byte rate.
    static std::string writeRate(double bytesPerSecond);
    static ViewState derive(const Inputs& in);
    /// The inputs as the recording state, the listings and the settings hold them now, with the
    /// box's drive list.
    static Inputs read(const RecordingState& recording, const ListingsState& listings, const AppSettings& settings,
                       const std::vector<RecordingDrive>& drives);
};

}  // namespace velmorant
