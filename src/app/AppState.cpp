/*
 * Builds the application's model from stored settings and holds a few of its small actions. The
 * constructor creates the input providers, puts the device manager over them, copies settings into
 * the observable `engine` and `replay` states, and subscribes to the log and to device changes
 * before monitoring starts. Later actions follow one path: store the setting, update the mirrored
 * state, then tell the engines if `services` holds any. Log entries are posted to the main
 * executor and find the model through a weak pointer.
 */
#include "app/AppState.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/AppServices.h"
#include "app/InputFamilies.h"
#include "app/MediaSwitcherTake.h"
#include "base/MainExecutor.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/MockCaptureProvider.h"
#include "capture/TimeFormatter.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {
constexpr size_t recentLogCapacity = 500;

// No stored device counts as not NDI.
bool isNDI(const std::optional<CaptureDeviceID>& id) { return id && id->manufacturer == CaptureManufacturer::ndi; }
}  // namespace

// Members initialise in declaration order, and `mediaModel` is declared before `settings_`, so
// `*settingsIn` is still valid when it is read. Moving `settings_` above it would dereference an
// emptied pointer.
AppState::AppState(std::unique_ptr<AppSettings> settingsIn, MainExecutor& mainExecutor)
    // The media component reads the settings object itself, which moves into `settings_` intact.
    : ndiProvider(std::make_shared<NDICaptureProvider>()),
      mediaModel(*settingsIn, [this] { refreshSwitcherFromSettings(); }),
      settings_(std::move(settingsIn)),
      mainExecutor_(mainExecutor),
      alive_(std::make_shared<AppState*>(this)) {
    AppSettings& settings = *settings_;

    // The input families, and the device manager over them in this order.
    const bool playsSampleFile = settings.mockSource() == MockSource::sampleFile;
    mockProvider = std::make_shared<MockCaptureProvider>(
        settings.mockFormat(), playsSampleFile ? settings.mockSampleFileURL() : std::nullopt);
    deckLinkProvider = DeckLinkCaptureProvider::create();
    networkProvider = std::make_shared<NetworkCaptureProvider>(parsedNetworkURL(settings.networkSourceURL()));
    srtProvider = std::make_shared<SRTInputProvider>(settings.srtInputs());
    // AJA devices are filtered out here because the AJA provider in the list below covers them.
    auto usbProvider = std::make_shared<UVCCaptureProvider>(
        CaptureManufacturer::usb,
        [](const PlatformCaptureDevice& device) { return !UVCCaptureProvider::isAJA(device); },
        makeUdevDeviceEnumerator(), mainExecutor);
    deviceManager = std::make_unique<CaptureDeviceManager>(
        CaptureDeviceManager::Providers{deckLinkProvider, AJACaptureProvider::make(makeUdevDeviceEnumerator(), mainExecutor), usbProvider, networkProvider,
                                        ndiProvider, srtProvider, mockProvider},
        mainExecutor);

    // Discovery also starts with its setting off when the selected device or a switcher input is
    // an NDI source.
    const auto& inputs = settings.switcherInputs();
    if (settings.ndiDiscovery() || isNDI(settings.selectedDeviceID()) ||
        std::any_of(inputs.begin(), inputs.end(),
                    [](const SwitcherInputSetting& input) { return isNDI(input.deviceID); }))
        ndiProvider->beginDiscovery();

    engine.mutate([&](EngineStatus& status) {
        status.bufferConfiguredSeconds = settings.bufferDurationSeconds();
        status.codec = settings.codec();
    });
    replay.mutate([&](ReplayStatus& status) {
        status.delaySeconds = settings.defaultDelaySeconds();
        status.delayFrames = TimelineMath::delayFrames(settings.defaultDelaySeconds(), engine().frameRate);
    });

    // Entries reach `recentLog` on the main thread, and only while the model exists.
    std::weak_ptr<AppState*> weakModel = alive_;
    logObserver_ = log().addObserver([weakModel, &mainExecutor](const LogEntry& entry) {
        // This test only spares a pointless post; the lock inside the task decides, since the
        // model may go in between.
        if (weakModel.expired()) return;
        mainExecutor.post([weakModel, entry] {
            auto model = weakModel.lock();
            if (!model) return;
            (*model)->alertsModel.recentLog.mutate([&](std::vector<LogEntry>& recent) {
                recent.push_back(entry);
                // Drops the oldest entries first: at 501 entries one is erased, leaving 500.
                if (recent.size() > recentLogCapacity)
                    recent.erase(recent.begin(), recent.end() - std::ptrdiff_t(recentLogCapacity));
            });
        });
    });
    log().notice(LogCategory::app, [] { return "Launched: " + AppLog::systemSummary(); });

    // Connected before monitoring starts, so that the first device list is not missed.
    devicesChangedConnection_ = deviceManager->connectDevicesChanged(
        [this](const std::vector<CaptureDeviceInfo>& devices) { devicesChanged(devices); });
    deviceManager->startMonitoring();
    syncEngineInputFromSettings();
    refreshSwitcherFromSettings();
    followSidebarWithDeckFocus();
}

AppLog& AppState::log() const { return AppLog::shared(); }

// Stops new entries; tasks already posted find `alive_` expired and do nothing.
AppState::~AppState() {
    log().removeObserver(logObserver_);
}

// The frame count depends on both the delay and the frame rate, so it goes stale when either
// changes.
void AppState::recomputeDelayFrames() {
    replay.mutate([&](ReplayStatus& status) {
        status.delayFrames = TimelineMath::delayFrames(status.delaySeconds, engine().frameRate);
    });
}

void AppState::setBufferDuration(double seconds) {
    // The finite test is needed as well: NaN passes `seconds <= 0` as false, and so does positive
    // infinity.
    if (!std::isfinite(seconds) || seconds <= 0) {
        log().warning(LogCategory::recording, [&] {
            return fmt::format("Buffer length not changed: {} s is not a positive number of seconds", seconds);
        });
        return;
    }
    // Stored first, because `recordingConfiguration` below is built from the settings. Without
    // engines or a recorder, only the setting and the status change.
    settings_->bufferDurationSeconds.set(seconds);
    engine.mutate([&](EngineStatus& status) { status.bufferConfiguredSeconds = seconds; });
    if (const auto& engines = services.get())
        if (RecordingEngine* recorder = engines->recorder())
            recorder->update(engines->recordingConfiguration(*settings_));
}

bool AppState::mediaSourceIsAvailable(const Uuid& id) {
    const auto& assets = mediaModel.assetsByID();
    // A known asset settles the answer here, so a missing one returns false without a look at the
    // playlists.
    if (auto found = assets.find(id); found != assets.end()) return !found->second.missing;
    // A playlist counts while it has something to play.
    const auto& playlists = mediaModel.mediaDocument().playlists;
    // Only emptiness is tested: a playlist whose items all point to missing files still counts as
    // available.
    return std::any_of(playlists.begin(), playlists.end(),
                       [&](const MediaPlaylist& playlist) { return playlist.id == id && !playlist.items.empty(); });
}

bool AppState::hasEngines() const { return services.get() != nullptr; }

// The listener gets no argument, so it has to ask `hasEngines` whether engines came or went.
Connection AppState::connectEnginesChanged(std::function<void()> listener) {
    return services.connect([listener = std::move(listener)](const auto&) { listener(); });
}

}  // namespace velmorant
