#pragma once
// What the status tick reads of the recording engines and hands to the model, which writes from
// it the recording's status and the diagnostics figures.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/DiagnosticsSnapshot.h"
#include "capture/CaptureStatistics.h"
#include "diagnostics/SystemStats.h"
#include "program/ProgramClockStatistics.h"
#include "recording/DiskStatus.h"
#include "recording/RecordingEngine.h"

namespace velmorant {

struct RecordingTick {
    /// The recorder's statistics; all 0 without a recorder.
    RecordingStatistics statistics;
    /// The storage monitor's drive status; the default without a monitor.
    DiskStatus disk;
    /// The recording session's newest frame; −1 before the first or without a session.
    int64_t latestFrame = -1;
    /// The recording's oldest frame: the index's, else the first of the recorder's ring.
    std::optional<int64_t> oldestFrame;
    /// The settings' buffer length and whether the whole recording is kept.
    double bufferDurationSeconds = 0;
    bool keepWholeRecording = false;
};

/// What the diagnostics figures take beyond the recording's tick and status.
struct DiagnosticsTick {
    /// The recording session's statistics; all 0 without a session.
    CaptureStatistics capture;
    double uptimeSeconds = 0;
    /// The newest sample of the process's cost; absent before the first.
    std::optional<SystemStats::Sample> system;
    /// The Program clock's statistics; absent without a clock (the figures before stay).
    std::optional<ProgramClockStatistics> programClock;
    /// Live frames the monitor sink replaced before Program took them.
    int64_t liveCoalesced = 0;
    double liveLatencyMs = 0;
    /// The replay engine's decode time when the replay was read this tick; absent: the figure
    /// before stays.
    std::optional<double> replayDecodeMs;
    /// What the recordings beside the main one lost: each input's own, then Program's.
    std::vector<RecordingDrops> otherRecordingDrops;
};

}  // namespace velmorant
