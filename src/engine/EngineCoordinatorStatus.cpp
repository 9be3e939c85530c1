// The status tick: twenty times a second, on the main thread, engine state is read under each
// engine's own short lock (never two at once) and written into the model only where the
// interface can see a change; the positions that move with every frame go into `Clocks`.
#include "app/AlertsModel.h"
#include "app/Clocks.h"
#include "app/DiagnosticsState.h"
#include "app/RecordingState.h"
#include "audio/Meters.h"
#include "app/RecordingTick.h"
#include "base/HostTime.h"
#include "base/MainExecutor.h"
#include "capture/CaptureSession.h"
#include "delaychannel/DelayChannelService.h"
#include "diagnostics/PerfMonitor.h"
#include "diagnostics/PerfSignpost.h"
#include "engine/EngineCoordinator.h"
#include "recordingservice/LiveMonitorSink.h"
#include "engine/RecordingUpkeep.h"
#include "overlayservice/OverlayService.h"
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

    const RecordingTick recording = readRecording();
    // Program as aired pauses with the recording when the drive is below its minimum, so that
    // "nothing new is being written" holds for the whole drive.
    if (replayDelay_.programRecorder) replayDelay_.programRecorder->setPaused(recording.statistics.storageHalted);
    ClocksSnapshot clocks = model_.clocks.snapshot();

    const EngineStatus status = model_.recordingState.take(recording, now, clocks, model_.alertsModel);
    tickDuty(status);

    if (++status_.tickCount % ticksPerSecond == 0) everySecond();

    delayChannel_->tick(now);
    const std::optional<double> replayDecodeMs = publishPlayoutStatus(clocks, status, now);
    model_.diagnosticsState.take(readDiagnostics(now, replayDecodeMs), recording, status, now);
    model_.meters.refresh(status.captureState.isActive(), now);
    // Overlay fades keep moving while no source delivers pictures.
    if (overlays_.service) overlays_.service->keepFadesMoving();
    model_.alertsModel.pruneAlerts(std::chrono::system_clock::now());
    publishStreamAndMedia(now, clocks);
    publishListingsAndTally();
    updateMonitoring();

    model_.clocks.apply(clocks);
    PerfSignpost::end(signpostName, signpost);
}

RecordingTick EngineCoordinator::readRecording() const {
    const std::shared_ptr<RecordingEngine>& recorder = capture_.service->recorder();
    RecordingTick tick;
    if (recorder) tick.statistics = recorder->statistics();
    std::shared_ptr<const SegmentIndex> index = recorder ? recorder->index() : nullptr;
    tick.latestFrame = capture_.service->session() ? capture_.service->session()->latestFrame() : -1;
    tick.oldestFrame = index ? index->oldestFrame() : std::nullopt;
    if (!tick.oldestFrame && recorder) {
        if (const std::optional<FrameRange> ring = recorder->ringRange()) tick.oldestFrame = ring->lowerBound;
    }
    tick.disk = capture_.service->storage() ? capture_.service->storage()->status() : DiskStatus{};
    const AppSettings& settings = model_.settings;
    tick.bufferDurationSeconds = settings.bufferDurationSeconds();
    tick.keepWholeRecording = settings.keepWholeRecording();
    return tick;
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
            return RecordingUpkeep::isDroppedSegment(file, *folder, *index);
        });
}

void EngineCoordinator::publishPerformance() {
    model_.diagnosticsState.perf.set(PerfMonitor::shared().snapshot().rounded());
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

DiagnosticsTick EngineCoordinator::readDiagnostics(double now, std::optional<double> replayDecodeMs) const {
    DiagnosticsTick tick;
    tick.replayDecodeMs = replayDecodeMs;
    if (capture_.service->session()) tick.capture = capture_.service->session()->statistics();
    tick.uptimeSeconds = now - status_.launchTime;
    tick.system = status_.systemSample;
    if (program_.programClock) tick.programClock = program_.programClock->stats();
    tick.liveCoalesced = capture_.service->monitorSink().coalesced();
    tick.liveLatencyMs = model_.latestLiveLatencyMs;
    tick.otherRecordingDrops = readOtherRecordingDrops();
    return tick;
}

}  // namespace velmorant
