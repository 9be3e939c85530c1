#pragma once
// The figures of the diagnostics window, assembled by the status tick. Every number starts at 0.
#include <cstdint>
#include <optional>

#include "program/ProgramClockStatistics.h"

namespace velmorant {

struct DiagnosticsSnapshot {
    /// Frames per second measured at the input.
    double captureFPS = 0;
    /// Frames per second of the series' rate while the recording session captures, else 0.
    double expectedFPS = 0;
    /// Frames lost between the input and the segment files.
    int64_t droppedFrames = 0;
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
