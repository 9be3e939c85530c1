// The model's choice of input 1, the engine status's input fields, the network source, and
// starting and stopping the recording.
#include <algorithm>

#include <QString>
#include <QUrl>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/InputFamilies.h"
#include "base/TrimmedText.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/TimeFormatter.h"
#include "program/MediaInputSource.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

std::string connectionLabel(const AppSettings& settings) {
    return std::string(label(settings.captureConfiguration().connection));
}

}  // namespace

std::optional<std::string> AppState::parsedNetworkURL(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) return std::nullopt;
    return text;
}

bool AppState::isStreamAddress(const std::string& text) {
    if (!parsedNetworkURL(text)) return false;
    // QUrl gives the scheme in lower case; schemes are case-insensitive.
    return QUrl(QString::fromStdString(text), QUrl::StrictMode).scheme().startsWith("http");
}

void AppState::selectDevice(const CaptureDeviceInfo& device, CaptureConnection connection,
                            const CaptureFormat& format, bool autoDetect) {
    AppSettings& settings = *settings_;
    settings.selectedDeviceID.set(device.id);

    auto inputs = settings.switcherInputs();
    std::erase_if(inputs, [&](const SwitcherInputSetting& input) { return input.deviceID == device.id; });
    settings.switcherInputs.set(inputs);

    CaptureConfiguration configuration = settings.captureConfiguration();
    configuration.connection = connection;
    configuration.format = format;
    configuration.autoDetectFormat = autoDetect;
    configuration.audioChannels = std::min(std::max<int64_t>(device.maxAudioChannels, 2),
                                           std::max<int64_t>(settings.meterChannelCount(), 2));
    settings.captureConfiguration.set(configuration);
    if (device.id.manufacturer == CaptureManufacturer::mock) settings.mockFormat.set(format);

    engine.mutate([&](EngineStatus& status) {
        status.deviceName = device.name;
        status.deviceID = device.id;
        status.inputName = std::string(label(connection));
        status.format = format;
        status.frameRate = format.frameRate;
    });
    recomputeDelayFrames();
    log().notice(LogCategory::device, [&] {
        return "Selected " + device.name + " \u00b7 " + std::string(label(connection)) + " \u00b7 " +
               format.description();
    });

    if (engine().captureState.isActive()) {
        // The coordinator runs both on its queue in this order: recording goes on with the new input.
        if (const auto& engines = services.get()) engines->stopCapture();
        startCapture();
    } else if (const auto& engines = services.get()) {
        engines->restartMonitor();
    }
    refreshSwitcherFromSettings();
}

void AppState::syncEngineInputFromSettings() {
    const AppSettings& settings = *settings_;
    const auto& id = settings.selectedDeviceID();
    EngineStatus status = engine();
    if (id && mediaSourceID(*id)) {
        std::string name = "Media";
        if (settings.switcherPrimaryName()) {
            name = *settings.switcherPrimaryName();
        } else {
            const auto& assets = mediaModel.assetsByID();
            if (auto found = assets.find(*mediaSourceID(*id)); found != assets.end()) name = found->second.name;
        }
        status.deviceName = name;
        status.deviceID = id;
        status.inputName = "Media";
    } else if (auto info = id ? deviceManager->info(*id) : std::nullopt) {
        status.deviceName = info->name;
        status.deviceID = id;
        status.inputName = connectionLabel(settings);
    } else if (id && !settings.switcherInputs().empty()) {
        status.deviceName = settings.switcherPrimaryName().value_or("Input 1");
        status.deviceID = id;
        status.inputName = connectionLabel(settings);
    } else {
        status.deviceName = "No device";
        status.deviceID.reset();
        status.inputName = "\u2014";
        engine.set(std::move(status));
        return;
    }
    status.format = settings.captureConfiguration().format;
    status.frameRate = settings.captureConfiguration().format.frameRate;
    engine.set(std::move(status));
    recomputeDelayFrames();
}

void AppState::devicesChanged(const std::vector<CaptureDeviceInfo>& devices) {
    auto listed = [&](const CaptureDeviceID& id) {
        return std::find_if(devices.begin(), devices.end(), [&](const CaptureDeviceInfo& info) { return info.id == id; });
    };
    if (const auto& current = engine().deviceID) {
        if (auto found = listed(*current); found != devices.end())
            engine.mutate([&](EngineStatus& status) { status.deviceName = found->name; });
    } else if (const auto& selected = settings_->selectedDeviceID()) {
        if (auto found = listed(*selected); found != devices.end())
            engine.mutate([&](EngineStatus& status) {
                status.deviceName = found->name;
                status.deviceID = *selected;
                status.inputName = connectionLabel(*settings_);
            });
    }
    if (const auto& engines = services.get()) engines->devicesChanged(devices);
    refreshSwitcherFromSettings();
}

void AppState::setNetworkSource(const std::string& text, bool restartInputs) {
    AppSettings& settings = *settings_;
    const std::string address = trimmedText(text);
    settings.networkSourceURL.set(address);

    if (address.empty()) {
        networkProvider->setURL(std::nullopt);
        deviceManager->refresh();
        return;
    }
    if (!isStreamAddress(address)) {
        networkProvider->setURL(std::nullopt);
        deviceManager->refresh();
        alertsModel.post(OperatorAlert::Severity::warning, "Enter a full http(s) URL",
                         "A YouTube watch/live link or an .m3u8 address");
        return;
    }

    networkProvider->setURL(address);
    const auto device = networkProvider->device();
    const CaptureDeviceInfo info = device->info();
    auto inputs = settings.switcherInputs();
    bool anyNetworkInput = false;
    for (auto& input : inputs)
        if (input.deviceID.manufacturer == CaptureManufacturer::network) {
            input.deviceID = info.id;
            anyNetworkInput = true;
        }
    if (anyNetworkInput) settings.switcherInputs.set(inputs);

    const auto& selected = settings.selectedDeviceID();
    const bool inputOneIsNetwork = selected && selected->manufacturer == CaptureManufacturer::network;
    if (inputOneIsNetwork && *selected != info.id) {
        settings.selectedDeviceID.set(info.id);
        engine.mutate([&](EngineStatus& status) {
            status.deviceID = info.id;
            status.deviceName = info.name;
        });
    }
    deviceManager->refresh();

    // A running recording is never restarted here.
    if (restartInputs && !engine().captureState.isActive() && (inputOneIsNetwork || anyNetworkInput))
        if (const auto& engines = services.get()) engines->restartMonitor();
}

void AppState::startCapture() {
    const auto& engines = services.get();
    if (!engines) {
        alertsModel.post(OperatorAlert::Severity::warning, "Recording engine not available",
                         "This build has no recording engine wired in yet.");
        return;
    }
    const auto& id = engine().deviceID;
    if (!id) {
        isDeviceSheetPresented.set(true);
        return;
    }
    const bool present =
        isMediaInput(*id) || deviceManager->device(*id) != nullptr;
    if (!present) {
        for (const auto& input : settings_->switcherInputs()) {
            const auto asset = mediaSourceID(input.deviceID);
            if (deviceManager->device(input.deviceID) || (asset && mediaSourceIsAvailable(*asset))) {
                engines->startSwitcherWithoutInputOne();
                return;
            }
        }
    }
    engines->startCapture(*id, settings_->captureConfiguration());
}

void AppState::stopCaptureRequested() {
    const auto engines = services.get();
    if (programIsOnAir() || anyStreamActive()) {
        if (mainWindowsOpen() < 1 && !settings_->runMode().snapshotRun) {
            if (askStopRecordingWhileOnAir && askStopRecordingWhileOnAir(stopRecordingOnAirMessage()) && engines)
                engines->stopCapture();
        } else {
            isStopCaptureConfirmPresented.set(true);
        }
        return;
    }
    if (engines) engines->stopCapture();
}

void AppState::confirmStopCapture() {
    // The question already asked: the engines stop at once.
    if (const auto& engines = services.get()) engines->stopCapture();
}

void AppState::restartMonitor() {
    if (const auto& engines = services.get()) engines->restartMonitor();
}

void AppState::testWriteSpeed() {
    if (const auto& engines = services.get()) engines->testWriteSpeed();
}

void AppState::runDeferredStartup() {
    if (const auto& engines = services.get()) engines->runDeferredStartup();
}

}  // namespace velmorant
