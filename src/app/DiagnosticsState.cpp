/*
 * Builds the next diagnostics snapshot from one status tick and publishes it through a throttle.
 * The previous snapshot is the starting point, and the tick's capture, recording and system
 * figures are laid over it. The loss totals are recomputed from the per-recording rows, so the
 * rows must be complete before the sums are taken.
 */
#include "app/DiagnosticsState.h"

#include <algorithm>

#include "app/RecordingTick.h"
#include "app/StatusPublication.h"

namespace velmorant {

void DiagnosticsState::take(const DiagnosticsTick& tick, const RecordingTick& recording, const EngineStatus& status,
                            double now) {
    // Starting from the last snapshot lets figures that a tick leaves out, such as the system
    // sample, the Program clock or the decode time, keep their earlier values.
    DiagnosticsSnapshot next = diagnostics();
    const CaptureStatistics& capture = tick.capture;
    const RecordingStatistics& written = recording.statistics;
    next.captureFPS = capture.measuredFPS;
    const bool capturing = status.captureState.kind() == CaptureState::Kind::capturing;
    const double frameSeconds = EngineStatus::frameSeconds(status.frameRate);
    // A frame of 0.04 s gives 25; a length that is not positive gives 0 and avoids the division.
    next.expectedFPS = capturing && frameSeconds > 0 ? 1.0 / frameSeconds : 0;
    // The assignment discards the previous tick's rows, so the main recording comes first and
    // nothing piles up.
    next.recordingDrops = {{DiagnosticsSnapshot::mainRecordingName,
                            capture.framesDroppedBackpressure + capture.framesLostInDevice + written.lostFrames(),
                            capture.deviceGapFrames, written.pausedFrames}};
    next.recordingDrops.insert(next.recordingDrops.end(), tick.otherRecordingDrops.begin(), tick.otherRecordingDrops.end());
    // The totals were copied from the last snapshot and must restart at 0, or each tick would add
    // the losses again.
    next.droppedFrames = next.gapFrames = next.pausedFrames = 0;
    for (const RecordingDrops& drops : next.recordingDrops) {
        next.droppedFrames += drops.dropped;
        next.gapFrames += drops.gaps;
        next.pausedFrames += drops.paused;
    }
    next.deviceGapFrames = capture.deviceGapFrames;
    next.encodedFrames = written.encodedFrames;
    next.writtenFrames = written.writtenFrames;
    next.encodeQueueDepth = written.encodeQueueDepth;
    next.writeQueueDepth = std::max<int64_t>(0, written.encodedFrames - written.writtenFrames);
    next.diskWriteBytesPerSecond = written.writeBytesPerSecond;
    next.bufferHeldSeconds = status.bufferHeldSeconds();
    next.bufferConfiguredSeconds = recording.bufferDurationSeconds;
    next.ramRingBytes = written.ringBytes;
    next.ramRingFrames = written.ringFrames;
    next.uptimeSeconds = tick.uptimeSeconds;
    if (const std::optional<SystemStats::Sample>& sample = tick.system) {
        next.cpuUsage = sample->cpuPercent;
        next.memoryBytes = sample->memoryBytes;
        next.gpuUsage = sample->gpuPercent;
    }
    if (tick.programClock) next.programClock = *tick.programClock;
    next.liveCoalesced = tick.liveCoalesced;
    next.liveLatencyMs = tick.liveLatencyMs;
    if (tick.replayDecodeMs) next.replayDecodeMs = *tick.replayDecodeMs;
    StatusPublication::publishDiagnostics(diagnostics, next, now, diagnosticsThrottle_);
}

}  // namespace velmorant
