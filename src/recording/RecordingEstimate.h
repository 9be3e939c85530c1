#pragma once
// How long the recording drive lasts, and how many bytes it lacks to keep the minimum free space.
#include <cstdint>
#include <optional>

namespace velmorant {

struct RecordingEstimate {
    struct Inputs {
        int64_t freeBytes = 0;
        int64_t minimumFreeBytes = 0;
        double bytesPerSecond = 0;
        /// Length of the rolling buffer; once it is full, old footage is deleted as new arrives.
        double bufferSeconds = 0;
        /// Program is recorded as well, at the same data rate, and never expires.
        bool recordsProgram = false;
        /// Bytes of the current recording's segments; 0 when nothing is recording.
        int64_t currentISOBytes = 0;
        /// Bytes of older recordings that may be deleted to make room.
        int64_t reclaimableBytes = 0;
        /// Seconds the rolling buffer already holds; absent when nothing is recording.
        std::optional<double> bufferHeldSeconds;
        /// The whole show is kept: nothing expires, so the buffer never frees a byte.
        bool keepsEverything = false;
        /// The rate at which the Program recording grows, bytes per second, when it differs
        /// from `bytesPerSecond` (which also counts the inputs recorded on their own, whose
        /// buffers roll like the main one); 0 or less: `bytesPerSecond`.
        double programBytesPerSecond = 0;
        /// The part of `bytesPerSecond` that the inputs recorded on their own write, beside the
        /// main recording (at the input codec); 0 when none is.
        double separateInputsBytesPerSecond = 0;

        bool operator==(const Inputs&) const = default;
    };

    /// Seconds of footage after which the recording's own bytes tell its rate.
    static constexpr double measuredAfterSeconds = 10;

    Inputs inputs;

    /// Seconds until the drive is full: 0 without room, absent when the data rate is not positive
    /// or when the drive never fills (the buffer fits and nothing else grows). Once the buffer
    /// is full, what it deletes makes room for what it records: only the Program recording, or
    /// everything when the whole show is kept, goes on filling the drive.
    std::optional<double> secondsLeft() const;
    /// Bytes missing to keep `minimumFreeBytes` free; 0 when nothing is missing.
    int64_t shortfallBytes() const;

    bool operator==(const RecordingEstimate&) const = default;
};

}  // namespace velmorant
