// Construction, wiring and the life of the engine coordinator: the engines in their fixed order,
// the callbacks that hop to the main thread, the launch tasks, the status timer and shutdown.
#include "delaychannel/DelayChannelService.h"
#include "engine/EngineCoordinator.h"
#include "app/OutputWindowFollower.h"
#include "engine/LibraryMediaInputSources.h"

#include "app/Clocks.h"
#include "app/MediaModel.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/StreamingState.h"
#include "audio/Meters.h"
#include "capture/VideoFrameStore.h"
#include "ingest/SRTInputProvider.h"
#include "app/InputFamilies.h"
#include "audio/AudioMeterEngine.h"
#include "base/MainExecutor.h"
#include "base/MainScheduler.h"
#include "program/Switcher.h"
#include "clips/ClipExporter.h"
#include "clipservice/RecordingsAndClipsService.h"
#include "clipservice/RecordingsAndClipsSettings.h"
#include "diagnostics/AppLog.h"
#include "engine/CoordinatorConfiguration.h"
#include "engine/FrameStoreOutput.h"
#include "audioservice/AudioMonitoringSettings.h"
#include "engine/ModelHoldingShow.h"
#include "engine/ModelMediaSettings.h"
#include "engine/ModelRecordingSettings.h"
#include "replay/MonitorAudioOutput.h"
#include "engine/OnDutyActivity.h"
#include "engine/ProgramMeterOutput.h"
#include "engine/Unowned.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "mediaservice/MediaService.h"
#include "mediaservice/MediaTakeHost.h"
#include "delaychannel/EmergencyCut.h"
#include "delaychannel/EmergencyCutHost.h"
#include "delaychannel/ReturnToLive.h"
#include "delaychannel/ReturnToLiveHost.h"
#include "media/WaveformStore.h"
#include "outputservice/OutputsService.h"
#include "outputservice/OutputsSettings.h"
#include "overlayservice/OverlayService.h"
#include "overlayservice/OverlaySettings.h"
#include "program/CpuProgramCompositor.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"
#include "recording/InputRecorders.h"
#include "recording/RecordingEngine.h"
#include "recording/SignalGapStore.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"
#include "streamservice/StreamsService.h"
#include "streamservice/StreamsSettings.h"
#include "timeline/TimelineDataSource.h"
#include "timeline/TimelineVersionCoalescer.h"
#include "replay/AudioPlaybackEngine.h"
#include "replayservice/ReplayTransportHost.h"
#include "replayservice/ReplayTransportService.h"
#include "switcherservice/SwitcherService.h"
#include "switcherservice/SwitcherSettings.h"
#include "recordingservice/RecordingInputs.h"
#include "recordingservice/RecordingService.h"
#include "recordingservice/RecordingSettings.h"
#include "audioservice/AudioMonitoringService.h"
#include "mediaservice/MediaTake.h"

namespace velmorant {

namespace {

/// The timeline's frame rate until a series names its own.
const FrameRate timelineFrameRate{1001, 60000};

}  // namespace

EngineFolders EngineCoordinator::chooseFolders(const RunMode& mode, std::shared_ptr<CredentialStore> credentialStore,
                                               std::optional<std::filesystem::path> presetDirectory,
                                               std::optional<std::filesystem::path> mediaDirectory) {
    EngineFolders folders = EngineFolders::forRun(mode, std::move(credentialStore));
    // A private base folder wins over folders passed in: such runs never touch the real ones.
    if (mode.isDevelopmentCopy()) return folders;
    folders.presetDirectory = std::move(presetDirectory);
    folders.mediaDirectory = std::move(mediaDirectory);
    return folders;
}

EngineCoordinator::EngineCoordinator(AppState& state, std::shared_ptr<CredentialStore> credentialStore,
                                     std::optional<std::filesystem::path> presetDirectory,
                                     std::optional<std::filesystem::path> mediaDirectory, Environment environment)
    : model_(EngineModelLink::forModel(state)),
      environment_(std::move(environment)),
      alive_(std::make_shared<EngineCoordinator*>(this)) {
    if (!environment_.mainExecutor || !environment_.scheduler)
        throw std::invalid_argument("EngineCoordinator needs a main executor and a scheduler");
    AppSettings& settings = model_.settings;

    // The fields' initial values: both capture sessions, the audio players and meters, the
    // timeline data and the lock boxes.
    makeMonitoring();
    program_.programMeters = std::make_shared<AudioMeterEngine>();
    // The editing timeline's one data source, shared with the model; the monitor sink fills its
    // sound peaks and gaps, each new series refills the rest.
    timeline_.data = std::make_shared<TimelineDataSource>(timelineFrameRate);
    timeline_.version = std::make_unique<TimelineVersionCoalescer>(
        *environment_.scheduler, [this] { model_.clocks.raiseTimelineDataVersion(); });
    model_.timelineData = timeline_.data;
    capture_.waveforms = timeline_.data->waveforms;
    // The recording service's capture sessions and input meters; its recorders come later.
    capture_.settings = std::make_unique<ModelRecordingSettings>(model_);
    capture_.inputs = makeRecordingInputs();
    capture_.service = RecordingService::create(
        RecordingService::Environment{environment_.mainExecutor, capture_.settings.get(), capture_.inputs.get(),
                                      unowned(model_.liveFrameStore), timeline_.data->waveforms, timeline_.data->gaps});
    connectRecording();
    duty_.onDuty = std::make_unique<OnDutyActivity>(environment_.stayAwake);
    constructionStep("fields");

    folders_ = chooseFolders(environment_.mode, std::move(credentialStore), std::move(presetDirectory),
                             std::move(mediaDirectory));
    constructionStep("folders");
    model_.srtProvider->setSecretLookup(srtPassphraseLookup(folders_.credentialStore));
    constructionStep("srtSecret");
    // The stream preset store comes with the streaming setup; until then there are no presets.
    constructionStep("presetStore");
    media_.settings = std::make_unique<ModelMediaSettings>(model_);
    media_.service = std::make_unique<MediaService>(
        MediaService::Environment{environment_.mainExecutor, folders_.mediaDirectory, media_.settings.get()});
    constructionStep("thumbnails");
    constructionStep("mediaLibrary");
    buildOutputWindow();
    constructionStep("outputWindow");
    buildRecording();
    buildProgram();
    buildSwitcher();
    buildDelayChannel();
    buildReplayTransport();
    installSessionSinks();
    buildMedia();

    // Drives coming and going change the mount table; the media library then looks again.
    media_.service->followDrives();
    // The operator's stream presets (the built-in ones on a first run) from the presets folder.
    buildStreams();
    const auto selection = CoordinatorConfiguration::launchPresetSelection(model_.streamingState.streamPresets.get(),
                                                                           settings.selectedStreamPresetID());
    if (selection != settings.selectedStreamPresetID()) settings.selectedStreamPresetID.set(selection);
    constructionStep("streamPresets");
    program_.programBus->setDefaultTransition(settings.programTransition());
    connections_.add(program_.programBus->connectSourceChange([hop = mainHop()](ProgramSource) {
        hop([](EngineCoordinator& self) {
            // Read again when the task runs: the bus may have switched since.
            const ProgramSource source = self.program_.programBus->current();
            self.model_.programState.showSource(source);
            self.delayFollowsProgram(self.program_.programBus->current());
        });
    }));
    constructionStep("programBus.onSourceChange");
    buildOutputs();
    attachOnAirTap();
    streamConfigurationChanged();
    createLaunchTasks();
    startStorage();
    installSessionCallbacks();
    followMockFormat();
    followOutputFormat();
    followNDITally();
    followListening();
    startStatusTimer();
    if (environment_.underTest) quietEarlierTestCoordinators();
}

EngineCoordinator::~EngineCoordinator() {
    // The engines stop first, and with them every call from their threads; only then goes the
    // token that the main-thread tasks hold, so the tasks they posted meanwhile find no one.
    stopEngines();
    delayChannel_->shutdown();
    alive_.reset();
    // The model may hold the data source longer; the series' decoder and its recorder go now.
    timeline_.data->thumbnails.reset();
    timeline_.data->timeline.reset();
}

void EngineCoordinator::constructionStep(std::string_view name) {
    if (environment_.onStep) environment_.onStep(name);
}

std::function<void(std::function<void(EngineCoordinator&)>)> EngineCoordinator::mainHop() const {
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    MainExecutor* main = environment_.mainExecutor;
    return [alive, main](std::function<void(EngineCoordinator&)> work) {
        main->post([alive, work = std::move(work)] {
            // Once the engines are shut down, their late events change nothing.
            if (auto self = alive.lock(); self && !(*self)->shutDown_) work(**self);
        });
    };
}

std::function<void()> EngineCoordinator::onceThisTaskIsOver(void (EngineCoordinator::*work)()) {
    auto posted = std::make_shared<bool>(false);
    return [this, posted, work] {
        if (*posted) return;
        *posted = true;
        mainHop()([posted, work](EngineCoordinator& self) {
            *posted = false;
            (self.*work)();
        });
    };
}

void EngineCoordinator::buildRecording() {
    capture_.service->makeRecorders();
    constructionStep("recorder");
    constructionStep("inputRecorders");
    constructionStep("storage");
    constructionStep("storage.providers");
    // The service makes the show's clip exporter and the clip library.
    buildListings();
    constructionStep("exporter");
    constructionStep("clipLibrary");
}

void EngineCoordinator::buildProgram() {
    const AppSettings& settings = model_.settings;
    // The bus mixes fades and dissolves and the clock darkens fade to black; each has its own
    // compositor, as one renders on one thread at a time.
    program_.programBus =
        std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>(), std::make_shared<CpuProgramCompositor>());
    installOverlays();
    constructionStep("programBus");
    program_.programClock = ProgramClock::create(settings.captureConfiguration().format.frameRate,
                                                 unowned(model_.programFrameStore),
                                                 std::make_shared<CpuProgramCompositor>());
    program_.programClock->setMonitorStore(unowned(model_.programMonitorFrameStore));
    constructionStep("programClock");
    program_.programClock->setGain(CoordinatorConfiguration::masterGain(settings.audioMixer().masterDB));
    program_.programClock->setFtbAudio(settings.fadeToBlackIncludesAudio());
    constructionStep("programClock.gain");
    program_.programClock->setBus(program_.programBus);
    constructionStep("programBus->programClock");
    program_.monitorAudio = std::make_shared<MonitorAudioOutput>(
        monitoring_.service->headphonePlayer(AudioMonitoringService::HeadphonePlayer::program));
    connections_.add(program_.programClock->connect(program_.monitorAudio));
    constructionStep("monitorAudio");
    program_.programMeters->setOutput(model_.meters.programStore());
    program_.programMeters->reset(2);
    program_.programMeterOutput = std::make_shared<ProgramMeterOutput>(program_.programMeters);
    connections_.add(program_.programClock->connect(program_.programMeterOutput));
    constructionStep("programMeterOutput");
    program_.programClock->start();
    constructionStep("programClock.start");
    capture_.service->attachProgram(program_.programBus, model_.meters.store());
    constructionStep("monitorSink");
}

void EngineCoordinator::installSessionSinks() {
    // The session has no device yet: nothing is delivered while the sinks are connected.
    capture_.service->connectSinks();
    constructionStep("session.addSink(monitorSink)");
    constructionStep("session.addSink(recorder)");
    constructionStep("session.setInputSink(inputRecorders)");
    // The monitor volume is the playback engine's own until monitor output devices are chosen.
    constructionStep("monitorVolume");
}

void EngineCoordinator::buildMedia() {
    MediaService& media = *media_.service;
    media.buildPlayers(MediaService::Players{
        program_.programBus, &model_.mediaPreviewFrameStore,
        monitoring_.service->headphonePlayer(AudioMonitoringService::HeadphonePlayer::previewSolo),
        environment_.makeMediaPlayer});
    constructionStep("mediaPlayer");
    constructionStep("mediaPreviewBus");
    constructionStep("previewPlayer");
    constructionStep("previewSolo");
    media_.takeHost = makeMediaTakeHost();
    media_.take = std::make_unique<MediaTake>(MediaTake::Environment{
        environment_.mainExecutor, environment_.scheduler, environment_.clock, &media, media_.settings.get(),
        program_.programBus, media_.takeHost.get()});
    replayDelay_.emergency = std::make_unique<EmergencyCut>(EmergencyCut::Environment{
        delayChannel_.get(), program_.programBus, program_.programClock, makeEmergencyCutHost()});
    // Media inputs play what the library holds unless a test gives its own sources.
    if (!switcherSide_.service->mediaSources())
        switcherSide_.service->setMediaSources(std::make_shared<LibraryMediaInputSources>(media.sharedLibrary()));
    {
        const MediaLibrary::Document document = media.library().document();
        model_.mediaModel.mediaDocument.forceSet(MediaDocument{document.assets, document.playlists});
    }
    // Told on the main thread: the model takes the document at once, so a task queued after the
    // library's change already reads it. The connection ends before the coordinator's state goes.
    connections_.add(media.connectDocumentChange([this](const MediaLibrary::Document& document) {
        if (!shutDown_) model_.mediaModel.mediaDocument.forceSet(MediaDocument{document.assets, document.playlists});
    }));
    // Told on the main thread while the service runs; the connection ends before the
    // coordinator's state goes.
    connections_.add(media.connectPlaylistEnded([this](const Uuid& id) {
        if (!shutDown_) playlistEnded(id);
    }));
    constructionStep("media.callbacks");
    // Called on the main thread, by the coordinator's own delay channel only, which lets its
    // automation go at shutdown before the coordinator's state goes.
    delayChannel_->holdWith(std::make_shared<ModelHoldingShow>(
        model_, media.library(),
        [this](const MediaPlaylist& playlist, int startAt) { return playHoldingAutomatically(playlist, startAt); }));
    constructionStep("holdingAutomation");
}

void EngineCoordinator::createLaunchTasks() {
    const AppSettings& settings = model_.settings;
    auto task = [this](const char* name, double delay, void (*body)(EngineCoordinator&)) {
        scheduleLaunchTask(name, delay, body);
        constructionStep(std::string("task ") + name);
    };
    task("deferredStartup", deferredStartupDelay, [](EngineCoordinator& self) { self.runDeferredStartup(); });
    if (settings.autoStartCapture()) {
        if (model_.recordingState.engine().deviceID)
            task("autoStart", autoStartDelay, [](EngineCoordinator& self) { self.autoStartIfIdle(); });
        else
            status_.autoStartAwaits = settings.selectedDeviceID();
    }
    if (settings.showOutputWindow()) outputWindowChanged(true);
    if (settings.hardwareOutput().enabled)
        task("hardwareOutput", hardwareOutputDelay, [](EngineCoordinator& self) { self.hardwareOutputChanged(); });
    if (settings.ndiOutput().enabled) ndiOutputChanged();
    if (!settings.autoStartCapture())
        task("idleMonitor", idleMonitorDelay, [](EngineCoordinator& self) { self.monitorIfIdle(); });
}

void EngineCoordinator::scheduleLaunchTask(const char* name, double delay, void (*body)(EngineCoordinator&)) {
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    // The handle stays until the coordinator goes: a timer is not let go while it fires.
    status_.pendingTasks.insert(name);
    status_.launchTasks[name] = environment_.scheduler->after(delay, [alive, name, body] {
        auto self = alive.lock();
        if (!self) return;
        (*self)->status_.pendingTasks.erase(name);
        body(**self);
    });
}

std::vector<std::string> EngineCoordinator::pendingLaunchTasks() const {
    return {status_.pendingTasks.begin(), status_.pendingTasks.end()};
}

void EngineCoordinator::startStorage() {
    capture_.service->startStorage();
    constructionStep("storage.start");
}

void EngineCoordinator::installSessionCallbacks() {
    // The service tells what it hears through the signals `connectRecording` connected.
    capture_.service->listen();
    constructionStep("session.callbacks");
}

void EngineCoordinator::startStatusTimer() {
    status_.launchTime = statusNow();
    status_.systemStatsQueue = std::make_unique<SerialQueue>(std::string(RunMode::builtAppID()) + ".system-stats",
                                                             SerialQueue::Priority::utility);
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    MainExecutor* main = environment_.mainExecutor;
    // Each firing only posts the publication; a slow one never stacks timer callbacks.
    status_.timer = environment_.scheduler->every(statusInterval, [alive, main] {
        main->post([alive] {
            if (auto self = alive.lock()) (*self)->publishStatus();
        });
    });
    constructionStep("statusTimer");
}

void EngineCoordinator::stopEngines() {
    status_.timer.reset();
    status_.systemStatsQueue.reset();
    status_.launchTasks.clear();
    status_.pendingTasks.clear();
    // The delay and the replay engines stop and Program as aired is finished before the
    // recording they read ends.
    stopPlayout();
    // Each session releases its device, ending its series, before it stops taking work, and
    // while the recorders are still connected to it: the series' end reaches them, so the open
    // segment is closed and indexed instead of being left unfinished.
    if (capture_.service) capture_.service->stopSessions();
    connections_.clear();
    listings_.tallyTimer.reset();
    replayTransport_->shutdown();
    if (listings_.service) listings_.service->shutdown();
    if (outputs_.service) outputs_.service->shutdown();
    if (streams_.service) streams_.service->shutdown();
    if (overlays_.service) overlays_.service->shutdown();
    if (media_.take) media_.take->shutdown();
    // The players first, the library with them.
    if (media_.service) media_.service->shutdown();
    if (monitoring_.service) monitoring_.service->shutdown();
    if (switcherSide_.service) switcherSide_.service->shutdown();
    if (program_.programClock) program_.programClock->shutdown();
    // The live sinks, the recorders and the storage monitor, in that order.
    if (capture_.service) capture_.service->shutdown();
}

// ---- Engines and stores.

SwitcherDevice* EngineCoordinator::switcher() { return runningSwitcher().get(); }
ProgramBus* EngineCoordinator::programBus() { return program_.programBus.get(); }
ProgramClock* EngineCoordinator::programClock() { return program_.programClock.get(); }
RecordingEngine* EngineCoordinator::recorder() { return capture_.service->recorder().get(); }
InputRecorders* EngineCoordinator::inputRecorders() { return capture_.service->inputRecorders().get(); }
MediaLibrary* EngineCoordinator::mediaLibrary() { return &media_.service->library(); }
MediaPlayer* EngineCoordinator::mediaPlayer() { return media_.service->programPlayer(); }
MediaPlayer* EngineCoordinator::previewPlayer() { return media_.service->previewPlayer(); }
StreamPresetStore* EngineCoordinator::presetStore() { return streams_.service->presetStore(); }

}  // namespace velmorant
