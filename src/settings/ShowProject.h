#pragma once
// The show project: the setup of one show (inputs with their capture settings and audio, the
// replay input's audio, mixer levels, the network source address, overlay slots, transition and
// fade timings, the Program output format, the program delay and which stream presets are used)
// as a JSON document with the extension "velmorantproject". Built from the settings, written,
// read back, adjusted to this machine's media library and applied to the settings again. It
// holds no recordings, clips, media files, bus output devices or secrets.
//
// Also the crash flag "showProject.appRunning" and the launch decision: every launch starts
// from a clean show, except one after a run that did not quit normally, which keeps the show.
//
// Main thread only (the settings live there).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/AudioMixerSettings.h"
#include "audio/SwitcherAudioSetting.h"
#include "base/Json.h"
#include "base/Uuid.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceID.h"
#include "capture/CaptureFormat.h"
#include "media/MediaAsset.h"
#include "program/OverlaySetting.h"
#include "program/SwitcherInputSetting.h"
#include "program/SwitcherTransitionKind.h"

namespace velmorant {

class AppSettings;
class DefaultsStore;

/// A show file of a format newer than this build reads.
class ShowProjectError : public std::runtime_error {
public:
    /// `appVersion`: the version that saved the file.
    static ShowProjectError newerVersion(const std::string& appVersion);
    const std::string& appVersion() const { return appVersion_; }

private:
    ShowProjectError(std::string appVersion, const std::string& message)
        : std::runtime_error(message), appVersion_(std::move(appVersion)) {}
    std::string appVersion_;
};

struct ShowProject {
    /// The format this build writes; files of a higher version are refused.
    static constexpr int64_t currentFormatVersion = 1;
    static constexpr const char* fileExtension = "velmorantproject";
    static constexpr const char* contentType = "com.torvanel.velmorant.project";
    /// The file-dialog filter of show files.
    static constexpr const char* fileFilter = "Velmorant Vazaro project (*.velmorantproject)";
    /// Show files larger than this are refused unread: a show's setup is a few kilobytes.
    static constexpr uint64_t maximumFileBytes = 16 * 1024 * 1024;
    /// The defaults key of the crash flag: true from launch until a normal quit.
    static constexpr std::string_view crashFlagKey = "showProject.appRunning";
    /// False from launch until the run has lasted `launchSettleSeconds` or quit normally: with
    /// the crash flag set at the next launch, the run ended while it was starting.
    static constexpr std::string_view launchSettledKey = "showProject.launchSettled";
    static constexpr double launchSettleSeconds = 10;

    int64_t formatVersion = currentFormatVersion;
    Date savedAt;
    std::string appVersion;
    std::optional<CaptureDeviceID> inputOne;
    CaptureConfiguration inputOneConfiguration = CaptureConfiguration::standard();
    std::optional<std::string> inputOneName;
    SwitcherAudioSetting inputOneAudio = defaultAudio();
    bool inputOneRecordsForReplay = true;
    std::vector<SwitcherInputSetting> inputs;
    SwitcherAudioSetting replayInputAudio = defaultAudio();
    /// Levels and mutes only: bus output devices are never part of a show.
    AudioMixerSettings mixer;
    std::string networkSourceURL;
    /// Asset id (canonical upper-case UUID text) → the file's path, for every asset the show uses.
    std::map<std::string, std::string> mediaFiles;
    std::vector<OverlaySetting> overlays = OverlaySetting::defaults();
    double overlayFadeSeconds = 0.5;
    SwitcherTransitionKind transitionKind = SwitcherTransitionKind::fade;
    double transitionSeconds = 0.5;
    double fadeToBlackSeconds = 1.0;
    std::optional<CaptureFormat> outputFormat;
    bool programDelayEnabled = false;
    double programDelaySeconds = 30;
    std::optional<Uuid> streamPresetID;
    std::vector<Uuid> alsoStreamToPresetIDs;

    /// The default document, saved now by this build's version.
    ShowProject();
    /// The current show: every field from its setting, `mediaFiles` from `assets` (the
    /// library's assets by id). Never fails.
    ShowProject(const AppSettings& settings, const std::map<Uuid, MediaAsset>& assets);

    /// Writes the document into the settings through their setters, in a fixed order. The bus
    /// output devices stay this machine's; `networkSourceURL` is left to the caller (it goes
    /// through the network-source check); the version, date and media files are not applied.
    void apply(AppSettings& settings) const;
    /// Replaces media references (inputs "media:<id>" and media overlays) by `map`; the media
    /// files keep their old keys. An empty map changes nothing.
    void remapMedia(const std::map<Uuid, Uuid>& map);

    /// The JSON object: keys sorted, dates "YYYY-MM-DDTHH:MM:SSZ"; the four optional fields are
    /// left out when they are none.
    nlohmann::json toJson() const;
    /// Reads a JSON object: every key optional (absent keys take their defaults, `savedAt` the
    /// time of reading), unknown keys ignored; a value of the wrong type, a malformed nested
    /// record or a date in another form throws JsonDecodeError. The version is not checked here.
    static ShowProject fromJson(const nlohmann::json& json);
    /// Reads and decodes a show file, refusing one that is not a regular file or is larger than
    /// `maximumFileBytes` (JsonDecodeError), and one of a newer format (ShowProjectError).
    static ShowProject read(const std::filesystem::path& file);
    /// Writes the file aside and moves it over `file`: a failed write leaves an existing file as
    /// it was. Throws the file-system error.
    void write(const std::filesystem::path& file) const;

    /// This build's short version text.
    static std::string applicationVersion();
    /// The strip the primary and replay inputs start with: follow, 0 dB, not muted.
    static SwitcherAudioSetting defaultAudio();
    /// The asset id of a "media:<UUID>" device, when it is one.
    static std::optional<Uuid> mediaAssetID(const CaptureDeviceID& device);

    // ---- Crash flag and clean launch.

    /// The crash flag's value found by the last `prepareLaunch` of this process.
    static bool previousRunEndedUncleanly();
    /// The previous run ended uncleanly before its launch had settled (a crash while starting,
    /// which restoring the same windows could repeat), as the last `prepareLaunch` found.
    static bool previousRunEndedDuringLaunch();
    /// Reads the crash flag (absent: false) and sets it, and marks the launch as not settled.
    /// After a clean exit the show is cleared and false returned; after an unclean one nothing
    /// is changed and the result says whether the kept show has an input.
    static bool prepareLaunch(AppSettings& settings, DefaultsStore& defaults);
    /// This run has started: a crash from now on is not one during its launch.
    static void markLaunchSettled(DefaultsStore& defaults);
    /// Resets the show settings to a clean show: no inputs, default capture settings and strips,
    /// master and bus levels at 0 dB unmuted (bus devices kept), no network address, empty
    /// overlays. Every other setting keeps its value.
    static void clearShow(AppSettings& settings);

    bool operator==(const ShowProject&) const = default;
};

}  // namespace velmorant
