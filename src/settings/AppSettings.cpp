/*
 * Turns the table of keys into live values and works out the folders, suite, presets and buffer
 * sizes that go with it. The constructor builds the settings, each of which registers itself in
 * `loadOrder_`, and then `load` walks that list while `loading_` is still true. The static
 * functions keep no settings state, so the default folders can be computed while the settings are
 * still being constructed.
 */
#include "settings/AppSettings.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include <QStandardPaths>
#include <fmt/format.h>

#include "diagnostics/AppLog.h"
#include "settings/DefaultsSuites.h"
#include "settings/SettingDefinitions.h"

namespace velmorant {

namespace detail {

// Searches arrays and objects to any depth, because JSON has no form for NaN or infinity: one such
// number inside [1.0, [inf]] condemns the whole value. Integers, strings, booleans, null and empty
// containers pass.
bool holdsNonFiniteNumber(const nlohmann::json& value) {
    if (value.is_number_float()) return !std::isfinite(value.get<double>());
    if (value.is_structured())
        for (const auto& element : value)
            if (holdsNonFiniteNumber(element)) return true;
    return false;
}

void logRejectedNonFinite(std::string_view key) {
    AppLog::shared().warning(LogCategory::app, [&] {
        return fmt::format("Setting \"{}\" not changed: the new value holds a number that is not finite", key);
    });
}

}  // namespace detail

// Every value type of the table of keys (a type added there needs its line here).
template class Setting<AppearanceMode>;
template class Setting<AudioMixerSettings>;
template class Setting<CaptureConfiguration>;
template class Setting<CaptureFormat>;
template class Setting<EmergencyFallback>;
template class Setting<AppSettings::File>;
template class Setting<AppSettings::Folder>;
template class Setting<HardwareOutputSettings>;
template class Setting<MockSource>;
template class Setting<NDIOutputSettings>;
template class Setting<RecordingCodec>;
template class Setting<SoundBackground>;
template class Setting<SwitcherAudioSetting>;
template class Setting<SwitcherTransitionKind>;
template class Setting<TransitionStyle>;
template class Setting<bool>;
template class Setting<double>;
template class Setting<int64_t>;
template class Setting<std::map<std::string, MediaInputOptions>>;
template class Setting<std::optional<CaptureDeviceID>>;
template class Setting<std::optional<CaptureFormat>>;
template class Setting<std::optional<Uuid>>;
template class Setting<std::optional<std::string>>;
template class Setting<std::set<AudioBus>>;
template class Setting<std::string>;
template class Setting<std::vector<OverlaySetting>>;
template class Setting<std::vector<SRTInputSetting>>;
template class Setting<std::vector<SwitcherInputSetting>>;
template class Setting<std::vector<Uuid>>;

// A null store is replaced by an in-memory one, so the rest of the class may dereference
// `defaults_` without a check.
AppSettings::AppSettings(std::shared_ptr<DefaultsStore> defaults, RunMode mode)
    : defaults_(defaults ? std::move(defaults) : std::make_shared<InMemoryDefaultsStore>()), runMode_(std::move(mode)) {
    load();
    loading_ = false;
}

AppSettings::~AppSettings() = default;

void AppSettings::load() {
    for (SettingSlot* setting : loadOrder_) {
        setting->load(runMode_);
        // Matched by address, so the migration follows this slot wherever it stands in the list.
        if (setting == &programDelayEnabled) migrateDelayOnce();
    }
}

void AppSettings::migrateDelayOnce() {
    if (SettingsReaders::flag(defaults_->object(delayMigrationKey))) return;
    // The first launch that knows the delay starts with it off; later launches keep the choice.
    programDelayEnabled.set(false);
    // Written to the store directly too, so the stored value is off whatever `set` does while
    // `loading_` is true.
    defaults_->set("programDelayEnabled", false);
    // The marker goes last: if the process ends before this write, the next launch migrates again
    // instead of keeping an old "on".
    defaults_->set(delayMigrationKey, true);
}

SwitcherAudioSetting AppSettings::newInputAudio() const {
    SwitcherAudioSetting setting(newInputsFollowVideo() ? SwitcherAudioMode::follow : SwitcherAudioMode::on, 0, false);
    // Clamped again at the point of use, so a setting holding 1500 gives a strip delay of 1000.
    setting.delayMs = clampedTo<0.0, 1000.0>(newInputAudioDelayMs());
    setting.buses = newInputBuses().empty() ? std::set<AudioBus>{AudioBus::master} : newInputBuses();
    return setting;
}

std::shared_ptr<DefaultsStore> AppSettings::appDefaults() { return appDefaults(RunMode::current()); }

std::string AppSettings::appSuiteName(const RunMode& mode) {
    if (mode.testRun) return std::string(DefaultsSuites::testSuiteName);
    if (mode.snapshotRun) return std::string(DefaultsSuites::snapshotSuiteName);
    return mode.appID;
}

std::shared_ptr<DefaultsStore> AppSettings::appDefaults(const RunMode& mode) {
    auto suite = DefaultsSuites::open(appSuiteName(mode));
    // Repeats the precedence of `appSuiteName`: with both flags set the test suite is open, and it
    // must not be emptied here.
    if (mode.snapshotRun && !mode.testRun) {
        static std::once_flag emptied;
        // The flag is shared by all calls in the process; clearing on a later call would wipe
        // settings already written. Concurrent first callers wait until the clear is done.
        std::call_once(emptied, [&] { suite->clear(); });
    }
    return suite;
}

AppSettings::Folder AppSettings::moviesFolder() {
    auto movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation).toStdString();
    if (!movies.empty()) return movies;
    const char* home = std::getenv("HOME");
    return Folder(home ? home : "/") / "Videos";
}

namespace {
AppSettings::Folder inMovies(const char* name, const RunMode& mode) {
    return AppSettings::moviesFolder() / (std::string(name) + (mode.isDevelopmentCopy() ? " (Dev)" : ""));
}
}  // namespace

AppSettings::Folder AppSettings::defaultRecordingRoot(const RunMode& mode) { return inMovies("Ombrel Recordings", mode); }
AppSettings::Folder AppSettings::defaultClipDirectory(const RunMode& mode) { return inMovies("Ombrel Clips", mode); }
AppSettings::Folder AppSettings::defaultMediaDownloads(const RunMode& mode) { return inMovies("Velmorant Media", mode); }

// Built on first use and kept, so the reference stays valid. The joined list ascends, since 90 is
// followed by 300.
const std::vector<double>& AppSettings::programDelayPresets() {
    static const std::vector<double> presets = [] {
        std::vector<double> all(delaySecondPresets.begin(), delaySecondPresets.end());
        all.insert(all.end(), programDelayMinutePresets.begin(), programDelayMinutePresets.end());
        return all;
    }();
    return presets;
}

CaptureConfiguration AppSettings::defaultCaptureConfiguration() { return CaptureConfiguration::standard(); }

SwitcherAudioSetting AppSettings::defaultInputAudio() { return SwitcherAudioSetting(SwitcherAudioMode::follow, 0, false); }

// A returned size always exceeds `current`. Raising to delay + 300 while testing against delay +
// 120 leaves slack: the delay can grow by another 180 seconds before the buffer must change again.
// For a delay of 300, a buffer of 420 is kept, while 400 becomes 600.
std::optional<double> AppSettings::guardedBufferSeconds(double forDelay, double current) {
    if (current >= forDelay + 120) return std::nullopt;
    const double needed = forDelay + 300;
    // The first match is the smallest only because `bufferPresets` ascends.
    for (double step : bufferPresets)
        if (step >= needed) return step;
    // Reached when the need exceeds 3600: a delay of 3400 needs 3700, which rounds up to 62
    // minutes, 3720.
    return std::ceil(needed / 60) * 60;
}

}  // namespace velmorant
