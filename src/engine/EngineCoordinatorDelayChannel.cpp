// The delay channel of every recording series: a fresh edit list, the delay engine that airs
// the recording late through it into the Program bus, the varispeed sound path that lets the
// delay play faster or slower with its pitch kept, the review engine on which a cut is previewed
// before it airs, and the recording of Program as aired. Built on the main thread right after
// the series' replay engine. The engines' picture and sound callbacks stay on their queues and
// touch only the bus, the feeders, the stage (under its lock) and the edit list (under its lock).
#include <cmath>

#include <fmt/format.h>

#include "app/AppState.h"
#include "base/MainExecutor.h"
#include "format/AlertTitles.h"
#include "capture/CaptureSession.h"
#include "capture/TimeFormatter.h"
#include "delay/ProgramDelayEngine.h"
#include "delay/ProgramTimeline.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "engine/ReplaySoundGate.h"
#include "engine/StatusPublication.h"
#include "engine/Unowned.h"
#include "engine/VarispeedAudioStage.h"
#include "media/WaveformStore.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"
#include "recording/RecordingEngine.h"
#include "recording/SignalGapStore.h"
#include "settings/AppSettings.h"
#include "timeline/TimelineDataSource.h"
#include "timeline/TimelineThumbnailService.h"
#include "timeline/TimelineVersionCoalescer.h"
#include "replay/AudioPlaybackEngine.h"
#include "replay/FrameLocator.h"
#include "replay/ProgramRecorder.h"
#include "replay/ReplayAudioFeeder.h"

namespace velmorant {

namespace {

/// The longest sound fade after an edit, in milliseconds.
constexpr double longestEditFadeMs = 250;

}  // namespace

ReplayEngine* EngineCoordinator::reviewEngine() { return replayDelay_.reviewEngine.get(); }
ProgramDelayEngine* EngineCoordinator::delayEngine() { return replayDelay_.delayEngine.get(); }
ProgramTimeline* EngineCoordinator::programTimeline() { return replayDelay_.programTimeline.get(); }

int64_t EngineCoordinator::editFadeInSamples(double milliseconds) {
    if (std::isnan(milliseconds)) return 0;
    const double clamped = std::clamp(milliseconds, 0.0, longestEditFadeMs);
    return int64_t(clamped / 1000 * double(VarispeedAudioStage::format.sampleRate));
}

SafetyBuffer EngineCoordinator::currentSafety(const FrameRate& rate) const {
    const AppSettings& settings = state_.settings();
    return safetyMargins(settings.minimumSafetySeconds(), settings.delayWarningSeconds(),
                         replayDelay_.safetyOverrideSeconds, rate);
}

SafetyBuffer EngineCoordinator::safetyMargins(double minimum, double warning, std::optional<double> override,
                                              const FrameRate& rate) {
    SafetyBuffer safety;
    safety.frameRate = rate;
    if (override && minimum > *override) {
        // A lower minimum for a while; the warning mark stays where the settings put it.
        safety.minimumSeconds = *override;
        safety.warningSeconds = warning > 0 ? std::max(warning, minimum) : minimum * 1.5;
    } else {
        safety.minimumSeconds = minimum;
        safety.warningSeconds = warning;
    }
    return safety;
}

void EngineCoordinator::applyProgramClocks(const ProgramDelayStatus& status) {
    ClocksSnapshot clocks = state_.clocks.snapshot();
    StatusPublication::putProgramPositions(clocks, status, state_.engine());
    state_.clocks.apply(clocks);
}

void EngineCoordinator::buildChannelTwo(const RecordingSeries& series) {
    ReplayDelay& parts = replayDelay_;
    const AppSettings& settings = state_.settings();
    const FrameRate rate = series.format.frameRate;

    endStaleEmergency();
    if (parts.delayEngine) parts.delayEngine->stop();
    if (parts.reviewEngine) parts.reviewEngine->exitToLive();

    auto timeline = std::make_shared<ProgramTimeline>(rate);
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    MainExecutor* main = environment_.mainExecutor;
    if (!parts.editWriter) parts.editWriter = std::make_shared<SerialQueue>("com.torvanel.Velmorant.editlist",
                                                                            SerialQueue::Priority::utility);
    timeline->setOnChange([alive, main, list = std::weak_ptr<ProgramTimeline>(timeline)](
                              const std::vector<EditDecision>& decisions) {
        const int64_t count = int64_t(decisions.size());
        main->post([alive, list, count] {
            auto self = alive.lock();
            if (!self) return;
            EngineCoordinator& coordinator = **self;
            // Without a session folder the edit list lives in memory only.
            const std::optional<std::filesystem::path> folder = coordinator.capture_.recorder->sessionDirectory();
            if (folder)
                coordinator.replayDelay_.editWriter->async([list, folder = *folder] {
                    if (auto held = list.lock()) held->write(folder);
                });
            coordinator.state_.programDelay.mutate([&](ProgramDelayStatus& status) { status.editCount = count; });
        });
    });

    parts.safetyOverrideSeconds.reset();
    state_.delayEditsModel.returnToLiveProgress.set(std::nullopt);
    const SafetyBuffer safety = currentSafety(rate);

    auto locator = std::make_shared<FrameLocator>(capture_.recorder);
    auto engine = ProgramDelayEngine::create(locator, timeline, std::make_shared<VideoFrameStore>(), series.format,
                                             safety, environment_.playout);
    parts.delayConnections.clear();
    parts.programTimeline = timeline;
    parts.delayEngine = engine;
    if (holding_.automation) holding_.automation->reset();
    wireDelayEngine(series);

    buildReviewEngine(series);

    // The editing timeline takes the new series: a decoder of its thumbnails, its rate, identity
    // and edit list; its sound peaks and signal gaps start again at the new rate.
    auto thumbnails = TimelineThumbnailService::create(capture_.recorder, series.format);
    thumbnails->setOnThumbnail([alive, main](int64_t) {
        main->post([alive] {
            if (auto self = alive.lock()) (*self)->timeline_.version->report();
        });
    });
    timeline_.data->refill(std::move(thumbnails), rate, series.id, timeline);

    replaceProgramRecorder(series);

    parts.delayStoppedWithCapture = false;

    if (!settings.programDelayEnabled()) return;
    engine->start(configuredDelayFrames(rate), !settings.programStartsWhenBuilt());
    if (program_.programBus->current() == ProgramSource::media) {
        AppLog::shared().notice(LogCategory::ui, [] {
            return std::string("Recording started with Media on Program; Media stays on air");
        });
        return;
    }
    cancelPendingTake();
    program_.programBus->switchTo(ProgramSource::editedDelay, TransitionStyle::cut());
    state_.program.mutate([](ProgramStatus& program) { program.source = ProgramSource::editedDelay; });
}

void EngineCoordinator::wireDelayEngine(const RecordingSeries& series) {
    ReplayDelay& parts = replayDelay_;
    ProgramDelayEngine& engine = *parts.delayEngine;
    const std::shared_ptr<ProgramBus> bus = program_.programBus;
    engine.setLiveFrameProvider(liveFrameProvider());
    parts.delayConnections.add(engine.connectOutput(
        [bus](const DisplayFrame& frame) { bus->submitFrame(frame, ProgramSource::editedDelay); }));

    // Sound: feeder → varispeed stage → bus.
    auto stage = std::make_shared<VarispeedAudioStage>(
        [bus](const CaptureAudioPacket& packet) { bus->submitAudio(packet, ProgramSource::editedDelay); });
    auto feeder = std::make_shared<ReplayAudioFeeder>(capture_.recorder);
    parts.delayConnections.add(
        feeder->connectOutput([stage](const CaptureAudioPacket& packet) { stage->process(packet); }));
    parts.delayConnections.add(
        feeder->connectDiscontinuity([bus] { bus->markAudioDiscontinuity(ProgramSource::editedDelay); }));
    feeder->setFadeInSamples(editFadeInSamples(state_.settings().editAudioFadeMs()));
    parts.delaySpeedStage = stage;
    parts.delayFeeder = feeder;
    delay_.delaySpeed = 1;
    parts.delayGrowing = false;

    // Faster playback skips pictures; their sound is fed all the same (when the gap is small and
    // nothing in it was removed) so that the stretcher has it to compress.
    const std::optional<AudioFormat> audio = series.audio;
    const FrameRate rate = series.format.frameRate;
    auto lastFed = std::make_shared<std::optional<int64_t>>();
    parts.delayConnections.add(engine.connectFrameShown(
        [feeder = std::weak_ptr<ReplayAudioFeeder>(feeder), stage, audio, rate, lastFed,
         list = std::weak_ptr<ProgramTimeline>(parts.programTimeline)](int64_t frame) {
            const auto held = feeder.lock();
            if (!audio || !held) return;
            const auto frames = delaySoundFrames(*lastFed, frame, stage->ratio(), [&](FrameRange skipped) {
                // Read under the edit list's own lock; a list already replaced removes nothing.
                const auto timeline = list.lock();
                return timeline && timeline->removedFrames(skipped) > 0;
            });
            *lastFed = frame;
            for (int64_t fed : frames) held->feed(fed, rate, *audio);
        }));

    std::weak_ptr<EngineCoordinator*> alive = alive_;
    MainExecutor* main = environment_.mainExecutor;
    const double frameSeconds = rate.seconds(1);
    parts.delayConnections.add(engine.connectEvent([alive, main, frameSeconds](const ProgramDelayEngine::Event& event) {
        if (event.kind != ProgramDelayEngine::Event::Kind::skippedExpired) return;
        const double seconds = double(event.frames) * frameSeconds;
        main->post([alive, seconds] {
            auto self = alive.lock();
            if (!self) return;
            (*self)->state_.alertsModel.post(
                OperatorAlert::Severity::critical, "Program skipped footage that was gone",
                fmt::format("{:.1f} s was deleted before it aired: the delay is longer than the recording keeps. "
                            "Raise Keep the last in Settings \u203a Recording.",
                            seconds));
        });
    }));
    parts.delayConnections.add(engine.connectStateChange(
        [alive, main, weakEngine = std::weak_ptr<ProgramDelayEngine>(parts.delayEngine)](const ProgramDelayState& next) {
            main->post([alive, weakEngine, next] {
                auto self = alive.lock();
                auto held = weakEngine.lock();
                if (self && held) (*self)->delayStateChanged(held, next);
            });
        }));
}

void EngineCoordinator::delayStateChanged(const std::shared_ptr<ProgramDelayEngine>& engine,
                                          const ProgramDelayState& next) {
    const ProgramDelayStatus status = engine->status();
    if (status != state_.programDelay()) state_.programDelay.set(status);
    applyProgramClocks(status);
    // The alert comes first: what the holding automation does next follows it in the list.
    if (next == ProgramDelayState::hold(HoldReason::safety))
        state_.alertsModel.post(OperatorAlert::Severity::warning, AlertTitles::programDelayLow,
                                "Holding the last clean frame until the safety buffer recovers.");
    if (holding_.automation && engine == replayDelay_.delayEngine)
        holding_.automation->delayStateChanged(next, std::chrono::system_clock::now());
}

void EngineCoordinator::buildReviewEngine(const RecordingSeries& series) {
    ReplayDelay& parts = replayDelay_;
    auto locator = std::make_shared<FrameLocator>(capture_.recorder);
    auto review = ReplayEngine::create(locator, unowned(state_.reviewFrameStore), series.format, environment_.playout);
    parts.reviewConnections.clear();
    review->setLiveFrameProvider(liveFrameProvider());
    review->setCommittedSkips([list = std::weak_ptr<ProgramTimeline>(parts.programTimeline)] {
        const auto held = list.lock();
        return held ? held->removedRanges() : std::vector<HalfOpenFrameRange>{};
    });
    auto feeder = std::make_shared<ReplayAudioFeeder>(capture_.recorder);
    parts.reviewConnections.add(feeder->connectOutput([player = players_.reviewPlayer](const CaptureAudioPacket& packet) {
        if (player->running()) player->enqueue(packet);
    }));
    const std::optional<AudioFormat> audio = series.audio;
    const FrameRate rate = series.format.frameRate;
    parts.reviewConnections.add(review->connectFrameShown([feeder, audio, rate](int64_t frame, double speed) {
        if (!audio) return;
        if (speed != 1.0) {
            feeder->requestReset();
            return;
        }
        feeder->feed(frame, rate, *audio);
    }));
    parts.reviewFeeder = std::move(feeder);
    parts.reviewEngine = std::move(review);
}

void EngineCoordinator::finishProgramRecorder() {
    ReplayDelay& parts = replayDelay_;
    if (!parts.programRecorder) return;
    parts.programRecorderTicks.disconnect();
    parts.programRecorder->finish([] {});
    parts.programRecorder.reset();
}

void EngineCoordinator::stopDelayChannel() {
    ReplayDelay& parts = replayDelay_;
    state_.delayEditsModel.returnToLiveProgress.set(std::nullopt);
    parts.safetyOverrideSeconds.reset();
    parts.delayStoppedWithCapture = parts.delayEngine != nullptr;
    if (parts.delayEngine) parts.delayEngine->stop();
    if (parts.reviewEngine) parts.reviewEngine->exitToLive();
    finishProgramRecorder();
}

void EngineCoordinator::stopPlayout() {
    ReplayDelay& parts = replayDelay_;
    if (parts.delayEngine) parts.delayEngine->stop();
    if (parts.reviewEngine) parts.reviewEngine->exitToLive();
    finishProgramRecorder();
    if (parts.replay) parts.replay->exitToLive();
    if (ReplayEngine* angle = angleReplayEngine()) angle->exitToLive();
}

void EngineCoordinator::replaceProgramRecorder(const RecordingSeries& series) {
    ReplayDelay& parts = replayDelay_;
    finishProgramRecorder();
    const AppSettings& settings = state_.settings();
    if (!settings.recordProgramOutput()) return;
    std::filesystem::path folder;
    if (const auto session = capture_.recorder->sessionDirectory())
        folder = *session;
    else
        folder = settings.recordingRootURL() / ("Session " + TimeFormatter::sessionStamp(series.startDate));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        AppLog::shared().error(LogCategory::recording, [&] {
            return fmt::format("Program is not recorded: cannot make {}: {}", folder.string(), error.message());
        });
        return;
    }
    parts.programRecorder = ProgramRecorder::make(capture_.recorder, folder, series.format, series.codec);
    parts.programRecorderTicks = program_.programClock->connect(parts.programRecorder);
}

}  // namespace velmorant
