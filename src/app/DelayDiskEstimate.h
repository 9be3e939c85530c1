#pragma once
// How much disk the recording buffer takes for a program delay, and whether the recording
// drive has room for it: the figures and texts the delay settings show before the operator
// sets a delay and while one runs. Computed from a small record of the recording's status and
// settings; never fails. Plain C++, any thread.
#include <cstdint>
#include <optional>
#include <string>

#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"
#include "recording/DiskStatus.h"

namespace velmorant {

struct DelayDiskEstimate {
    /// Bytes the whole recording buffer for the delay takes at the estimated rate.
    int64_t bytesNeeded = 0;
    /// Free space less the reserve covers what is still to be written.
    bool fits = true;
    /// "Holds about … of <codec> on <drive> · … free."
    std::string summary;
    /// The shortage with advice; none when it fits.
    std::optional<std::string> warning;

    bool operator==(const DelayDiskEstimate&) const = default;

    /// What the estimate reads.
    struct Input {
        /// The delay asked about, in seconds.
        double delaySeconds = 0;
        /// The recorded format (the test input's when the recording has none).
        CaptureFormat format;
        RecordingCodec codec = RecordingCodec::proRes422;
        bool isRecording = false;
        /// The measured write rate; used instead of the nominal one while recording.
        double measuredBytesPerSecond = 0;
        /// Seconds of recording held now.
        double bufferHeldSeconds = 0;
        double bufferDurationSeconds = 0;
        bool programDelayEnabled = false;
        /// The free space the recording keeps, in decimal gigabytes.
        double minimumFreeSpaceGB = 0;
        DiskStatus disk;
    };
    static DelayDiskEstimate estimate(const Input& input);

    /// A byte count in short decimal units: "0 bytes", "999 bytes", "1.3 MB", "12 GB".
    static std::string shortBytes(int64_t bytes);
    /// A double byte count as whole bytes: 0 for zero, negative, infinite or NaN values,
    /// 9,000,000,000,000,000 at or above that, else the fraction dropped.
    static int64_t wholeBytes(double bytes);
};

}  // namespace velmorant
