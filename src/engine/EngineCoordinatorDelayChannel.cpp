// The delay channel of every recording series, as the coordinator composes it: the delay
// channel service (the edit list, the delay engine and its varispeed sound path into the Program
// bus) built once over the recording and the bus, and followed on the main thread; the review
// engine on which a cut is previewed before it airs, and the recording of Program as aired,
// built beside each new channel right after the series' replay engine.
#include <cmath>

#include <fmt/format.h>

#include "app/AlertsModel.h"
#include "app/Clocks.h"
#include "app/DelayEditsModel.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/FollowSnapshots.h"
#include "app/StatusPublication.h"
#include "base/MainExecutor.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/ReturnToLive.h"
#include "delaychannel/ReturnToLiveHost.h"
#include "format/AlertTitles.h"
#include "capture/CaptureSession.h"
#include "capture/TimeFormatter.h"
#include "delay/ProgramDelayEngine.h"
#include "delay/ProgramTimeline.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "engine/ModelDelayChannelShow.h"
#include "recordingservice/RecordingService.h"
#include "media/WaveformStore.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"
#include "recording/RecordingEngine.h"
#include "recording/SignalGapStore.h"
#include "settings/AppSettings.h"
#include "timeline/TimelineDataSource.h"
#include "timeline/TimelineThumbnailService.h"
#include "timeline/TimelineVersionCoalescer.h"
#include "replay/ProgramRecorder.h"
#include "replay/ReplayAudioFeeder.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {

ReplayEngine* EngineCoordinator::reviewEngine() { return replayTransport_->review(); }
ProgramDelayEngine* EngineCoordinator::delayEngine() { return delayChannel_->engine(); }
ProgramTimeline* EngineCoordinator::programTimeline() { return delayChannel_->timeline(); }
namespace {

DelayChannelService::Configuration delayChannelConfiguration(const AppSettings& settings) {
    DelayChannelService::Configuration configuration;
    configuration.editAudioFadeMs = settings.editAudioFadeMs();
    configuration.minimumSafetySeconds = settings.minimumSafetySeconds();
    configuration.warningSeconds = settings.delayWarningSeconds();
    configuration.delayEnabled = settings.programDelayEnabled();
    configuration.delaySeconds = settings.programDelaySeconds();
    configuration.changesBySpeed = settings.delayChangesBySpeed();
    configuration.speedPercent = settings.delaySpeedPercent();
    configuration.catchUpAtPauses = settings.catchUpAtPauses();
    return configuration;
}

}  // namespace

void EngineCoordinator::buildDelayChannel() {
    AppSettings& settings = model_.settings;
    DelayChannelService::Dependencies dependencies;
    dependencies.main = environment_.mainExecutor;
    dependencies.recording = capture_.service->recorder();
    dependencies.sessionFolder = [recorder = capture_.service->recorder()](const Uuid& series) {
        return recorder->sessionDirectory(series);
    };
    dependencies.bus = program_.programBus;
    dependencies.playout = environment_.playout;
    dependencies.configuration = delayChannelConfiguration(settings);
    // Called on the main thread by the coordinator's own status tick and edits; the channel
    // lets it go at shutdown, before the coordinator's state goes.
    dependencies.show = std::make_shared<ModelDelayChannelShow>(model_, program_.programBus, capture_.waveforms,
                                                                [this] { return liveFrame(); });
    delayChannel_ = std::make_unique<DelayChannelService>(std::move(dependencies));

    // The channel follows the settings it reads as they change.
    auto follow = [this] { delayChannel_->configure(delayChannelConfiguration(model_.settings)); };
    delayChannelConnections_.add(settings.editAudioFadeMs.connect([follow](double) { follow(); }));
    delayChannelConnections_.add(settings.minimumSafetySeconds.connect([follow](double) { follow(); }));
    delayChannelConnections_.add(settings.delayWarningSeconds.connect([follow](double) { follow(); }));
    delayChannelConnections_.add(settings.programDelayEnabled.connect([follow](bool) { follow(); }));
    delayChannelConnections_.add(settings.programDelaySeconds.connect([follow](double) { follow(); }));
    delayChannelConnections_.add(settings.delayChangesBySpeed.connect([follow](bool) { follow(); }));
    delayChannelConnections_.add(settings.delaySpeedPercent.connect([follow](double) { follow(); }));
    delayChannelConnections_.add(settings.catchUpAtPauses.connect([follow](bool) { follow(); }));

    // Its events arrive on the main thread.
    delayChannelConnections_.add(delayChannel_->connectStateChange(
        [this](const ProgramDelayStatus& status, const ProgramDelayState& next, bool) {
            delayStateChanged(status, next);
        }));
    delayChannelConnections_.add(delayChannel_->connectSkippedExpired([this](double seconds) {
        model_.alertsModel.post(
            OperatorAlert::Severity::critical, "Program skipped footage that was gone",
            fmt::format("{:.1f} s was deleted before it aired: the delay is longer than the recording keeps. "
                        "Raise Keep the last in Settings \u203a Recording.",
                        seconds));
    }));
    // The model's Program state takes the edit list's count and, told within the channel's own
    // tick and edits on the main thread, its figures.
    ProgramState& program = model_.programState;
    delayChannelConnections_.add(
        delayChannel_->connectEditCount([&program](int64_t count) { program.takeEditCount(count); }));
    delayChannelConnections_.add(delayChannel_->connectEditFigures(
        [&program](const EditListFigures& figures) { program.take(figures); }));
    delayChannelConnections_.add(followAlerts(*delayChannel_, model_.alertsModel));
    // The return to live hears the channel's catch-up finishing and reaching live itself.
    returnToLive_ = std::make_unique<ReturnToLive>(
        ReturnToLive::Environment{delayChannel_.get(), program_.programBus, makeReturnToLiveHost()});
}

void EngineCoordinator::applyProgramClocks(const ProgramDelayStatus& status) {
    ClocksSnapshot clocks = model_.clocks.snapshot();
    StatusPublication::putProgramPositions(clocks, status, model_.recordingState.engine());
    model_.clocks.apply(clocks);
}

void EngineCoordinator::buildChannelTwo(const RecordingSeries& series) {
    DelayChannelService& channel = *delayChannel_;
    const AppSettings& settings = model_.settings;
    const FrameRate rate = series.format.frameRate;

    endStaleEmergency();
    channel.stopEngine();
    if (ReplayEngine* review = replayTransport_->review()) review->exitToLive();

    model_.delayEditsModel.returnToLiveProgress.set(std::nullopt);
    channel.build(series, liveFrameProvider());
    // A channel already shut down builds nothing.
    if (!channel.engine()) return;
    const std::shared_ptr<ProgramTimeline>& timeline = channel.sharedTimeline();

    buildReviewEngine(series);

    // The editing timeline takes the new series: a decoder of its thumbnails, its rate, identity
    // and edit list; its sound peaks and signal gaps start again at the new rate.
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    MainExecutor* main = environment_.mainExecutor;
    auto thumbnails = TimelineThumbnailService::create(capture_.service->recorder(), series.format);
    thumbnails->setOnThumbnail([alive, main](int64_t) {
        main->post([alive] {
            if (auto self = alive.lock()) (*self)->timeline_.version->report();
        });
    });
    timeline_.data->refill(std::move(thumbnails), rate, series.id, timeline);

    replaceProgramRecorder(series);

    if (!settings.programDelayEnabled()) return;
    channel.startEngine(rate, !settings.programStartsWhenBuilt());
    if (program_.programBus->current() == ProgramSource::media) {
        AppLog::shared().notice(LogCategory::ui, [] {
            return std::string("Recording started with Media on Program; Media stays on air");
        });
        return;
    }
    cancelPendingTake();
    program_.programBus->switchTo(ProgramSource::editedDelay, TransitionStyle::cut());
    model_.programState.showSource(ProgramSource::editedDelay);
}

void EngineCoordinator::delayStateChanged(const ProgramDelayStatus& status, const ProgramDelayState& next) {
    model_.programState.takeDelayStatus(status);
    applyProgramClocks(status);
    // The alert comes first: the delay channel's holding automation hears the state after this
    // listener, so what it does next follows the alert in the list.
    if (next == ProgramDelayState::hold(HoldReason::safety))
        model_.alertsModel.post(OperatorAlert::Severity::warning, AlertTitles::programDelayLow,
                                "Holding the last clean frame until the safety buffer recovers.");
}

void EngineCoordinator::buildReviewEngine(const RecordingSeries& series) {
    replayTransport_->buildReview(series, [list = std::weak_ptr<ProgramTimeline>(delayChannel_->sharedTimeline())] {
        const auto held = list.lock();
        return held ? held->removedRanges() : std::vector<HalfOpenFrameRange>{};
    });
}

void EngineCoordinator::finishProgramRecorder() {
    ReplayDelay& parts = replayDelay_;
    if (!parts.programRecorder) return;
    parts.programRecorderTicks.disconnect();
    parts.programRecorder->finish([] {});
    parts.programRecorder.reset();
}

void EngineCoordinator::stopDelayChannel() {
    DelayChannelService& channel = *delayChannel_;
    model_.delayEditsModel.returnToLiveProgress.set(std::nullopt);
    channel.setSafetyOverride(std::nullopt);
    channel.setStoppedWithCapture(channel.engine() != nullptr);
    channel.stopEngine();
    if (ReplayEngine* review = replayTransport_->review()) review->exitToLive();
    finishProgramRecorder();
}

void EngineCoordinator::stopPlayout() {
    ReplayTransportService& transport = *replayTransport_;
    delayChannel_->stopEngine();
    if (ReplayEngine* review = transport.review()) review->exitToLive();
    finishProgramRecorder();
    if (ReplayEngine* show = transport.show()) show->exitToLive();
    if (ReplayEngine* angle = transport.angle()) angle->exitToLive();
}

void EngineCoordinator::replaceProgramRecorder(const RecordingSeries& series) {
    ReplayDelay& parts = replayDelay_;
    finishProgramRecorder();
    const AppSettings& settings = model_.settings;
    if (!settings.recordProgramOutput()) return;
    const auto& recorder = capture_.service->recorder();
    std::filesystem::path folder =
        settings.recordingRootURL() / ("Session " + TimeFormatter::sessionStamp(series.startDate));
    // The recording's own folder of this series, once made. Until then the folder the recording
    // names is an earlier series' (whose Program.mov is there already): this series' folder is
    // being made under the name above before any picture reaches the movie, and made here
    // first, the recording would take another name.
    const auto own = recorder->sessionDirectory(series.id);
    const bool beingMade = !own && recorder->sessionDirectory();
    if (own) folder = *own;
    std::error_code error;
    if (!beingMade) std::filesystem::create_directories(folder, error);
    if (error) {
        AppLog::shared().error(LogCategory::recording, [&] {
            return fmt::format("Program is not recorded: cannot make {}: {}", folder.string(), error.message());
        });
        return;
    }
    parts.programRecorder = ProgramRecorder::make(capture_.service->recorder(), folder, series.format, series.codec);
    parts.programRecorderTicks = program_.programClock->connect(parts.programRecorder);
}

}  // namespace velmorant
