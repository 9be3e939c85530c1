// The status tick: twenty times a second, on the main thread, engine state is read under each
// engine's own short lock (never two at once) and written into the model only where the
// interface can see a change; the positions that move with every frame go into `Clocks`.
#include <algorithm>

#include "app/AppState.h"
#include "app/StatusPublication.h"
#include "base/HostTime.h"
#include "base/MainExecutor.h"
#include "capture/CaptureSession.h"
#include "diagnostics/PerfMonitor.h"
#include "diagnostics/PerfSignpost.h"
#include "engine/EngineCoordinator.h"
#include "recordingservice/LiveMonitorSink.h"
#include "engine/StatusPublication.h"
#include "program/ProgramClock.h"
#include "recording/RecordingEngine.h"
#include "recording/StorageMonitor.h"
#include "replay/ProgramRecorder.h"
#include "replay/SegmentAssetCache.h"
#include "recordingservice/RecordingService.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

// The tick's once-a-second work runs on every this many ticks.
constexpr int64_t ticksPerSecond = 20;

}  // namespace

double EngineCoordinator::statusNow() const {
    const HostClock& clock = environment_.clock ? *environment_.clock : HostClock::system();
    return HostTime::toSeconds(clock.now());
}

void EngineCoordinator::publishStatus() {
    constexpr std::string_view signpostName = "Coordinator publish";
    const PerfSignpost::IntervalState signpost = PerfSignpost::begin(signpostName);
    ++status_.publications;
    const double now = statusNow();

    const RecordingStatistics recording = capture_.service->recorder() ? capture_.service->recorder()->statistics() : RecordingStatistics{};
    // Program as aired pauses with the recording when the drive is below its minimum, so that
    // "nothing new is being written" holds for the whole drive.
    if (replayDelay_.programRecorder) replayDelay_.programRecorder->setPaused(recording.storageHalted);
    ClocksSnapshot clocks = state_.clocks.snapshot();

    const EngineStatus status = tickEngineStatus(recording, now);
    StatusPublication::publishEngine(state_.engine, status, now, status_.throttles);
    StatusPublication::publishEstimate(state_.recordingEstimate, status.disk.estimate, now, status_.throttles.estimate);
    StatusPublication::putLivePositions(clocks, status);
    tickDuty(status);

    if (++status_.tickCount % ticksPerSecond == 0) everySecond();

    tickDelay(now);
    publishPlayoutStatus(clocks, status, now);
    publishDiagnostics(status, recording, now);
    state_.meters.refresh(status.captureState.isActive(), now);
    state_.alertsModel.pruneAlerts(std::chrono::system_clock::now());
    publishStreamAndMedia(now, clocks);
    publishListingsAndTally();
    updateMonitoring();

    state_.clocks.apply(clocks);
    PerfSignpost::end(signpostName, signpost);
}

EngineStatus EngineCoordinator::tickEngineStatus(const RecordingStatistics& recording, double now) {
    EngineStatus status = state_.engine();
    std::shared_ptr<const SegmentIndex> index = capture_.service->recorder() ? capture_.service->recorder()->index() : nullptr;
    const int64_t latest = capture_.service->session() ? capture_.service->session()->latestFrame() : -1;

    status.hasFrames = latest >= 0;
    status.liveFrame = status.hasFrames ? std::optional<int64_t>(latest) : std::nullopt;
    if (status.liveFrame && status.seriesStartDate) {
        if (auto date = StatusPublication::dateOfFrame(*status.seriesStartDate, latest, status.frameRate))
            status.liveDate = date;
    }
    status.segmentCount = recording.segmentCount;
    status.oldestFrame = index ? index->oldestFrame() : std::nullopt;
    if (!status.oldestFrame && capture_.service->recorder()) {
        if (const std::optional<FrameRange> ring = capture_.service->recorder()->ringRange()) status.oldestFrame = ring->lowerBound;
    }

    const AppSettings& settings = state_.settings();
    std::vector<OperatorAlert> alerts = status_.recordingAlerts.update(
        status, {recording, capture_.service->storage() ? capture_.service->storage()->status() : DiskStatus{}, now,
                 settings.bufferDurationSeconds(), settings.keepWholeRecording()});
    for (OperatorAlert& alert : alerts) state_.alertsModel.append(std::move(alert));
    return status;
}

void EngineCoordinator::everySecond() {
    publishPerformance();
    if (!capture_.service->recorder()) return;
    capture_.service->recorder()->setReaderFloor(playoutReaderFloor());
    // Decoding handles of segments the rolling buffer deleted are let go.
    const std::shared_ptr<const SegmentIndex> index = capture_.service->recorder()->index();
    const std::optional<std::filesystem::path> folder = capture_.service->recorder()->sessionDirectory();
    if (index && folder)
        SegmentAssetCache::shared().evict([&](const std::filesystem::path& file) {
            return StatusPublication::isDroppedSegment(file, *folder, *index);
        });
}

void EngineCoordinator::publishPerformance() {
    state_.perf.set(PerfMonitor::shared().snapshot().rounded());
    if (!status_.systemStatsQueue) return;
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    MainExecutor* main = environment_.mainExecutor;
    status_.systemStatsQueue->async([stats = status_.systemStats, alive, main] {
        const SystemStats::Sample sample = stats->sample();
        main->post([alive, sample] {
            if (auto self = alive.lock(); self && !(*self)->shutDown_) (*self)->status_.systemSample = sample;
        });
    });
}

void EngineCoordinator::publishDiagnostics(const EngineStatus& status, const RecordingStatistics& recording, double now) {
    DiagnosticsSnapshot next = state_.diagnostics();
    const CaptureStatistics capture = capture_.service->session() ? capture_.service->session()->statistics() : CaptureStatistics{};
    next.captureFPS = capture.measuredFPS;
    const bool capturing = status.captureState.kind() == CaptureState::Kind::capturing;
    const double frameSeconds = EngineStatus::frameSeconds(status.frameRate);
    next.expectedFPS = capturing && frameSeconds > 0 ? 1.0 / frameSeconds : 0;
    next.droppedFrames = capture.framesDroppedBackpressure + recording.encoderDropped + recording.writerDropped;
    next.deviceGapFrames = capture.deviceGapFrames;
    next.encodedFrames = recording.encodedFrames;
    next.writtenFrames = recording.writtenFrames;
    next.encodeQueueDepth = recording.encodeQueueDepth;
    next.writeQueueDepth = std::max<int64_t>(0, recording.encodedFrames - recording.writtenFrames);
    next.diskWriteBytesPerSecond = recording.writeBytesPerSecond;
    next.bufferHeldSeconds = status.bufferHeldSeconds();
    next.bufferConfiguredSeconds = state_.settings().bufferDurationSeconds();
    next.ramRingBytes = recording.ringBytes;
    next.ramRingFrames = recording.ringFrames;
    next.uptimeSeconds = now - status_.launchTime;
    if (const std::optional<SystemStats::Sample>& sample = status_.systemSample) {
        next.cpuUsage = sample->cpuPercent;
        next.memoryBytes = sample->memoryBytes;
        next.gpuUsage = sample->gpuPercent;
    }
    if (program_.programClock) next.programClock = program_.programClock->stats();
    next.liveCoalesced = capture_.service->monitorSink().coalesced();
    next.liveLatencyMs = state_.latestLiveLatencyMs;
    StatusPublication::publishDiagnostics(state_.diagnostics, next, now, status_.throttles.diagnostics);
}

}  // namespace velmorant
