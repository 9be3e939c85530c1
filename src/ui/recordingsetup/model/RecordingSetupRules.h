#pragma once
// The recording setup section's rules: the Record-to items (the drives, the folder when it is no
// drive's default one), the codecs with their size per hour, the buffer lengths the delay
// allows, the locks and tips while recording, the footer lines and the question before
// keep-whole-show goes off, from the model's values copied into `Inputs`.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"
#include "recording/RecordingDrives.h"
#include "recording/RecordingEstimate.h"

namespace velmorant {

struct RecordingSetupRules {
    /// The buffer lengths offered, in seconds.
    static constexpr std::array<double, 8> bufferLengths{15, 30, 60, 120, 300, 600, 1800, 3600};
    static const QString stopRecordingText;

    struct RootItem {
        enum class Kind { drive, custom, divider, other };
        Kind kind = Kind::custom;
        QString text;
        std::string symbol;
        /// The drive's volume root, for a drive.
        std::filesystem::path url;
        bool operator==(const RootItem&) const = default;
    };
    struct BufferItem {
        QString text;
        double seconds = 0;
        bool enabled = true;
        bool operator==(const BufferItem&) const = default;
    };

    /// The model's values the section shows, copied on each change.
    struct Inputs {
        bool recording = false;
        std::vector<RecordingDrive> drives;
        std::filesystem::path recordingRoot;
        /// The standard recordings folder (the start-up drive's default folder).
        std::filesystem::path standardRoot;
        std::optional<std::string> missingDrive;
        bool diskAvailable = false;
        std::string diskVolumeName;
        int64_t diskFreeBytes = 0;
        /// The frame format the sizes are for.
        CaptureFormat format;
        RecordingCodec codec = RecordingCodec::proRes422;
        double buffer = 1800;
        /// The delay the buffer must cover, once sampled; none before.
        std::optional<double> footageDelay;
        double programDelaySeconds = 30;
        bool keepWholeShow = false;
        bool recordProgram = true;
        std::optional<RecordingEstimate> estimate;
    };
    struct ViewState {
        std::vector<RootItem> rootItems;
        int rootSelection = 0;
        std::vector<QString> codecItems;
        int codecSelection = 0;
        std::vector<BufferItem> bufferItems;
        int bufferSelection = 0;
        bool controlsEnabled = true;
        QString rootTip, codecTip, bufferTip, wholeShowTip, programTip;
        bool keepWholeShow = false;
        bool recordProgram = true;
        QString folderPath, sizes;
        /// At most one of the two is not empty.
        QString stopLine, caution;
        bool operator==(const ViewState&) const = default;
    };

    /// The item that stands for the recording folder while no drive is listed yet.
    static QString loadingTitle(const Inputs& in);
    /// The shortest buffer the delay allows: the sampled delay (else the set one, rounded up)
    /// plus two minutes.
    static double minimumBuffer(std::optional<double> footageDelay, double programDelaySeconds);
    /// The offered lengths, those below `minimum` disabled unless in use, and "Custom (…)" for a
    /// length in use that is none of them.
    static std::vector<BufferItem> bufferItems(double current, double minimum);
    static ViewState derive(const Inputs& in);

    /// The question before keep-whole-show goes off while recording, for `deletes` seconds.
    static QString wholeShowOffTitle(double deletes);
    static QString wholeShowOffButton(double deletes);
    static QString wholeShowOffMessage(double bufferSeconds);
};

}  // namespace velmorant
