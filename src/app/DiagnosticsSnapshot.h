#pragma once
// The figures of the diagnostics window, assembled by the status tick. Every number starts at 0.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "program/ProgramClockStatistics.h"

namespace velmorant {

/// The pictures one recording lost, by the recording's name, and apart from them the frames
/// it holds no picture for because its source sent none (device and signal gaps) or because
/// recording was paused (drive full).
struct RecordingDrops {
    std::string name;
    int64_t dropped = 0;
    int64_t gaps = 0;
    int64_t paused = 0;
    bool operator==(const RecordingDrops&) const = default;
};

struct DiagnosticsSnapshot {
    static constexpr const char* mainRecordingName = "Main recording";
    static constexpr const char* programRecordingName = "Program";

    /// Frames per second measured at the input.
    double captureFPS = 0;
    /// Frames per second of the series' rate while the recording session captures, else 0.
    double expectedFPS = 0;
    /// Frames lost between the inputs and the files, in every recording: the sum of
    /// `recordingDrops`' `dropped` (back-pressure, the card bridges, the encoders and writers).
    int64_t droppedFrames = 0;
    /// Frames of every recording that their source never sent, and that passed while recording
    /// was paused: the sums of `recordingDrops`' `gaps` and `paused`, never in `droppedFrames`.
    int64_t gapFrames = 0;
    int64_t pausedFrames = 0;
    /// What each recording lost: the main recording (with the capture session's own drops)
    /// first, then each input's own recording, then Program's.
    std::vector<RecordingDrops> recordingDrops;
    /// Frames the capture session found missing from the device.
    int64_t deviceGapFrames = 0;
    int64_t encodedFrames = 0;
    int64_t writtenFrames = 0;
    int64_t encodeQueueDepth = 0;
    /// Encoded minus written, never below 0.
    int64_t writeQueueDepth = 0;
    double diskWriteBytesPerSecond = 0;
    double bufferHeldSeconds = 0;
    double bufferConfiguredSeconds = 0;
    int64_t ramRingBytes = 0;
    int64_t ramRingFrames = 0;
    /// Process CPU use in percent.
    double cpuUsage = 0;
    int64_t memoryBytes = 0;
    /// Absent when the system does not report it.
    std::optional<double> gpuUsage;
    double liveLatencyMs = 0;
    double replayDecodeMs = 0;
    double uptimeSeconds = 0;
    ProgramClockStatistics programClock;
    /// Live frames replaced by a newer one before Program took them.
    int64_t liveCoalesced = 0;

    bool operator==(const DiagnosticsSnapshot&) const = default;
};

}  // namespace velmorant
