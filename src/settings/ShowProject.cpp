#include "settings/ShowProject.h"

#include <atomic>

#include <fmt/format.h>

#include "settings/AppSettings.h"
#include "settings/SettingCoding.h"
#include "settings/SettingsReaders.h"

#ifndef VELMORANT_VERSION
#define VELMORANT_VERSION ""
#endif

namespace velmorant {

namespace {

constexpr std::string_view mediaPrefix = "media:";

std::atomic<bool> endedUncleanly{false};
std::atomic<bool> endedDuringLaunch{false};

AudioMixerSettings withoutDevices(AudioMixerSettings mixer) {
    mixer.busA.deviceUID.reset();
    mixer.busB.deviceUID.reset();
    return mixer;
}

[[noreturn]] void wrongType(std::string_view key, const char* expected) {
    throw JsonDecodeError(fmt::format("\"{}\" is not {}", key, expected));
}

/// Strict readers: a value of another JSON kind fails the whole document (no numbers for
/// booleans, no texts for numbers).
bool boolValue(const nlohmann::json& value, std::string_view key) {
    if (!value.is_boolean()) wrongType(key, "true or false");
    return value.get<bool>();
}
double numberValue(const nlohmann::json& value, std::string_view key) {
    if (!value.is_number()) wrongType(key, "a number");
    return value.get<double>();
}
int64_t integerValue(const nlohmann::json& value, std::string_view key) {
    if (!value.is_number_integer()) wrongType(key, "a whole number");
    if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX)) wrongType(key, "a 64-bit whole number");
    return value.get<int64_t>();
}
std::string textValue(const nlohmann::json& value, std::string_view key) {
    if (!value.is_string()) wrongType(key, "a text");
    return value.get<std::string>();
}

/// Decodes a nested record in the settings' own form, naming the key when it fails.
template <class T>
T recordValue(const nlohmann::json& value, std::string_view key) {
    try {
        return JsonCoding<T>::decode(value);
    } catch (const std::exception& e) {
        throw JsonDecodeError(fmt::format("\"{}\" is malformed: {}", key, e.what()));
    }
}

/// Calls `read` with the value of `key` when it is present; an optional field also takes null
/// as none.
template <class Read>
void ifPresent(const nlohmann::json& object, std::string_view key, Read&& read) {
    auto found = object.find(key);
    if (found != object.end()) read(*found);
}

template <class T, class Decode>
void optionalField(const nlohmann::json& object, std::string_view key, std::optional<T>& field, Decode&& decode) {
    ifPresent(object, key, [&](const nlohmann::json& value) {
        if (value.is_null()) field.reset();
        else field = decode(value, key);
    });
}

std::optional<CaptureDeviceID> remapped(const std::optional<CaptureDeviceID>& device, const std::map<Uuid, Uuid>& map) {
    if (!device) return device;
    auto old = ShowProject::mediaAssetID(*device);
    if (!old) return device;
    auto found = map.find(*old);
    if (found == map.end()) return device;
    return CaptureDeviceID{CaptureManufacturer::mock, std::string(mediaPrefix) + found->second.toString()};
}

}  // namespace

ShowProjectError ShowProjectError::newerVersion(const std::string& appVersion) {
    return ShowProjectError(appVersion,
                            "It was saved by a newer Velmorant Vazaro (" + appVersion + "). Update to open it.");
}

ShowProject::ShowProject() : savedAt(std::chrono::system_clock::now()), appVersion(applicationVersion()) {}

ShowProject::ShowProject(const AppSettings& settings, const std::map<Uuid, MediaAsset>& assets) : ShowProject() {
    inputOne = settings.selectedDeviceID();
    inputOneConfiguration = settings.captureConfiguration();
    inputOneName = settings.switcherPrimaryName();
    inputOneAudio = settings.switcherPrimaryAudio();
    inputOneRecordsForReplay = settings.switcherPrimaryRecordsForReplay();
    inputs = settings.switcherInputs();
    replayInputAudio = settings.replayInputAudio();
    mixer = withoutDevices(settings.audioMixer());
    networkSourceURL = settings.networkSourceURL();
    overlays = settings.overlays();
    overlayFadeSeconds = settings.overlayFadeSeconds();
    transitionKind = settings.switcherTransitionKind();
    transitionSeconds = settings.switcherFadeSeconds();
    fadeToBlackSeconds = settings.fadeToBlackSeconds();
    outputFormat = settings.switcherOutputFormat();
    programDelayEnabled = settings.programDelayEnabled();
    programDelaySeconds = settings.programDelaySeconds();
    streamPresetID = settings.selectedStreamPresetID();
    alsoStreamToPresetIDs = settings.alsoStreamToPresetIDs();

    auto addFile = [&](const Uuid& id) {
        auto asset = assets.find(id);
        if (asset != assets.end()) mediaFiles[id.toString()] = asset->second.url.string();
    };
    std::vector<CaptureDeviceID> devices;
    if (inputOne) devices.push_back(*inputOne);
    for (const auto& input : inputs) devices.push_back(input.deviceID);
    for (const auto& device : devices)
        if (auto id = mediaAssetID(device)) addFile(*id);
    for (const auto& overlay : overlays)
        if (overlay.content)
            if (const Uuid* id = overlay.content->mediaID()) addFile(*id);
}

void ShowProject::apply(AppSettings& settings) const {
    settings.selectedDeviceID.set(inputOne);
    settings.captureConfiguration.set(inputOneConfiguration);
    settings.switcherPrimaryName.set(inputOneName);
    settings.switcherPrimaryAudio.set(inputOneAudio);
    settings.switcherPrimaryRecordsForReplay.set(inputOneRecordsForReplay);
    settings.switcherInputs.set(inputs);
    settings.replayInputAudio.set(replayInputAudio);
    AudioMixerSettings levels = mixer;
    levels.busA.deviceUID = settings.audioMixer().busA.deviceUID;
    levels.busB.deviceUID = settings.audioMixer().busB.deviceUID;
    settings.audioMixer.set(levels);
    settings.overlays.set(OverlaySetting::normalised(overlays));
    settings.overlayFadeSeconds.set(overlayFadeSeconds);
    settings.switcherTransitionKind.set(transitionKind);
    settings.switcherFadeSeconds.set(transitionSeconds);
    settings.fadeToBlackSeconds.set(fadeToBlackSeconds);
    settings.switcherOutputFormat.set(outputFormat);
    settings.programDelayEnabled.set(programDelayEnabled);
    settings.programDelaySeconds.set(programDelaySeconds);
    settings.selectedStreamPresetID.set(streamPresetID);
    settings.alsoStreamToPresetIDs.set(alsoStreamToPresetIDs);
}

void ShowProject::remapMedia(const std::map<Uuid, Uuid>& map) {
    if (map.empty()) return;
    inputOne = remapped(inputOne, map);
    for (auto& input : inputs) input.deviceID = *remapped(input.deviceID, map);
    for (auto& overlay : overlays) {
        if (!overlay.content) continue;
        const Uuid* id = overlay.content->mediaID();
        if (!id) continue;
        if (auto found = map.find(*id); found != map.end()) overlay.content = OverlayContent::media(found->second);
    }
}

nlohmann::json ShowProject::toJson() const {
    // nlohmann's objects keep their keys sorted, as the file wants them.
    nlohmann::json json = nlohmann::json::object();
    json["formatVersion"] = formatVersion;
    json["savedAt"] = Json::formatDate(savedAt);
    json["appVersion"] = appVersion;
    if (inputOne) json["inputOne"] = JsonCoding<CaptureDeviceID>::encode(*inputOne);
    json["inputOneConfiguration"] = JsonCoding<CaptureConfiguration>::encode(inputOneConfiguration);
    if (inputOneName) json["inputOneName"] = *inputOneName;
    json["inputOneAudio"] = JsonCoding<SwitcherAudioSetting>::encode(inputOneAudio);
    json["inputOneRecordsForReplay"] = inputOneRecordsForReplay;
    json["inputs"] = JsonCoding<std::vector<SwitcherInputSetting>>::encode(inputs);
    json["replayInputAudio"] = JsonCoding<SwitcherAudioSetting>::encode(replayInputAudio);
    json["mixer"] = JsonCoding<AudioMixerSettings>::encode(withoutDevices(mixer));
    json["networkSourceURL"] = networkSourceURL;
    json["mediaFiles"] = mediaFiles;
    json["overlays"] = JsonCoding<std::vector<OverlaySetting>>::encode(overlays);
    json["overlayFadeSeconds"] = overlayFadeSeconds;
    json["transitionKind"] = std::string(toString(transitionKind));
    json["transitionSeconds"] = transitionSeconds;
    json["fadeToBlackSeconds"] = fadeToBlackSeconds;
    if (outputFormat) json["outputFormat"] = JsonCoding<CaptureFormat>::encode(*outputFormat);
    json["programDelayEnabled"] = programDelayEnabled;
    json["programDelaySeconds"] = programDelaySeconds;
    if (streamPresetID) json["streamPresetID"] = streamPresetID->toString();
    json["alsoStreamToPresetIDs"] = JsonCoding<std::vector<Uuid>>::encode(alsoStreamToPresetIDs);
    return json;
}

ShowProject ShowProject::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw JsonDecodeError("a show project is a JSON object");
    ShowProject project;
    project.appVersion.clear();  // absent: empty, not this build's
    const auto& o = json;
    ifPresent(o, "formatVersion", [&](const auto& v) { project.formatVersion = integerValue(v, "formatVersion"); });
    ifPresent(o, "savedAt", [&](const auto& v) {
        auto date = Json::parseDate(textValue(v, "savedAt"));
        if (!date) throw JsonDecodeError("\"savedAt\" is not a date of the form YYYY-MM-DDTHH:MM:SSZ");
        project.savedAt = *date;
    });
    ifPresent(o, "appVersion", [&](const auto& v) { project.appVersion = textValue(v, "appVersion"); });
    optionalField(o, "inputOne", project.inputOne, recordValue<CaptureDeviceID>);
    ifPresent(o, "inputOneConfiguration", [&](const auto& v) {
        project.inputOneConfiguration = recordValue<CaptureConfiguration>(v, "inputOneConfiguration");
    });
    optionalField(o, "inputOneName", project.inputOneName, textValue);
    ifPresent(o, "inputOneAudio",
              [&](const auto& v) { project.inputOneAudio = recordValue<SwitcherAudioSetting>(v, "inputOneAudio"); });
    ifPresent(o, "inputOneRecordsForReplay",
              [&](const auto& v) { project.inputOneRecordsForReplay = boolValue(v, "inputOneRecordsForReplay"); });
    ifPresent(o, "inputs",
              [&](const auto& v) { project.inputs = recordValue<std::vector<SwitcherInputSetting>>(v, "inputs"); });
    ifPresent(o, "replayInputAudio",
              [&](const auto& v) { project.replayInputAudio = recordValue<SwitcherAudioSetting>(v, "replayInputAudio"); });
    ifPresent(o, "mixer", [&](const auto& v) { project.mixer = recordValue<AudioMixerSettings>(v, "mixer"); });
    ifPresent(o, "networkSourceURL", [&](const auto& v) { project.networkSourceURL = textValue(v, "networkSourceURL"); });
    ifPresent(o, "mediaFiles", [&](const auto& v) {
        if (!v.is_object()) wrongType("mediaFiles", "an object");
        for (const auto& [key, path] : v.items()) project.mediaFiles[key] = textValue(path, "mediaFiles");
    });
    ifPresent(o, "overlays",
              [&](const auto& v) { project.overlays = recordValue<std::vector<OverlaySetting>>(v, "overlays"); });
    ifPresent(o, "overlayFadeSeconds",
              [&](const auto& v) { project.overlayFadeSeconds = numberValue(v, "overlayFadeSeconds"); });
    ifPresent(o, "transitionKind", [&](const auto& v) {
        auto kind = switcherTransitionKindFromString(textValue(v, "transitionKind"));
        if (!kind) throw JsonDecodeError("\"transitionKind\" is not a known transition");
        project.transitionKind = *kind;
    });
    ifPresent(o, "transitionSeconds",
              [&](const auto& v) { project.transitionSeconds = numberValue(v, "transitionSeconds"); });
    ifPresent(o, "fadeToBlackSeconds",
              [&](const auto& v) { project.fadeToBlackSeconds = numberValue(v, "fadeToBlackSeconds"); });
    optionalField(o, "outputFormat", project.outputFormat, recordValue<CaptureFormat>);
    ifPresent(o, "programDelayEnabled",
              [&](const auto& v) { project.programDelayEnabled = boolValue(v, "programDelayEnabled"); });
    ifPresent(o, "programDelaySeconds",
              [&](const auto& v) { project.programDelaySeconds = numberValue(v, "programDelaySeconds"); });
    optionalField(o, "streamPresetID", project.streamPresetID, recordValue<Uuid>);
    ifPresent(o, "alsoStreamToPresetIDs", [&](const auto& v) {
        project.alsoStreamToPresetIDs = recordValue<std::vector<Uuid>>(v, "alsoStreamToPresetIDs");
    });
    return project;
}

ShowProject ShowProject::read(const std::filesystem::path& file) {
    ShowProject project = fromJson(Json::readFile(file, maximumFileBytes));
    if (project.formatVersion > currentFormatVersion) throw ShowProjectError::newerVersion(project.appVersion);
    return project;
}

void ShowProject::write(const std::filesystem::path& file) const { writeJsonAtomically(file, toJson()); }

std::string ShowProject::applicationVersion() { return VELMORANT_VERSION; }

SwitcherAudioSetting ShowProject::defaultAudio() { return AppSettings::defaultInputAudio(); }

std::optional<Uuid> ShowProject::mediaAssetID(const CaptureDeviceID& device) {
    if (!device.persistentID.starts_with(mediaPrefix)) return std::nullopt;
    return Uuid::parse(std::string_view(device.persistentID).substr(mediaPrefix.size()));
}

// ---- Crash flag and clean launch.

bool ShowProject::previousRunEndedUncleanly() { return endedUncleanly.load(); }

bool ShowProject::previousRunEndedDuringLaunch() { return endedDuringLaunch.load(); }

void ShowProject::markLaunchSettled(DefaultsStore& defaults) { defaults.set(launchSettledKey, true); }

bool ShowProject::prepareLaunch(AppSettings& settings, DefaultsStore& defaults) {
    const bool wasRunning = SettingsReaders::flag(defaults.object(crashFlagKey)).value_or(false);
    // Absent (a run of a build that did not keep it) counts as settled.
    const bool settled = SettingsReaders::flag(defaults.object(launchSettledKey)).value_or(true);
    endedUncleanly = wasRunning;
    endedDuringLaunch = wasRunning && !settled;
    defaults.set(crashFlagKey, true);
    defaults.set(launchSettledKey, false);
    const bool hasInputs = settings.selectedDeviceID().has_value() || !settings.switcherInputs().empty();
    if (wasRunning) return hasInputs;
    clearShow(settings);
    return false;
}

void ShowProject::clearShow(AppSettings& settings) {
    settings.selectedDeviceID.set(std::nullopt);
    settings.captureConfiguration.set(CaptureConfiguration::standard());
    settings.switcherPrimaryName.set(std::nullopt);
    settings.switcherPrimaryAudio.set(defaultAudio());
    settings.switcherPrimaryRecordsForReplay.set(true);
    settings.switcherInputs.set({});
    settings.replayInputAudio.set(defaultAudio());
    AudioMixerSettings mixer;
    mixer.busA.deviceUID = settings.audioMixer().busA.deviceUID;
    mixer.busB.deviceUID = settings.audioMixer().busB.deviceUID;
    settings.audioMixer.set(mixer);
    settings.networkSourceURL.set("");
    settings.overlays.set(OverlaySetting::defaults());
}

}  // namespace velmorant
