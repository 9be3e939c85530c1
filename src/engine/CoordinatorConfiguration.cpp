/*
 * Derives engine configurations from the stored settings and clamps sizes so that later byte
 * arithmetic cannot overflow. Both recording configurations take their minimum free space through
 * the same function and default, so equal settings give equal limits. The remaining functions are
 * small rules whose results follow from their arguments. The set of warnings already logged is
 * kept between calls, behind a lock.
 */
#include "engine/CoordinatorConfiguration.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "diagnostics/AppLog.h"
#include "ingest/SRTInputProvider.h"
#include "settings/AppSettings.h"
#include "streaming/StreamPreset.h"

namespace velmorant::CoordinatorConfiguration {

namespace {

// The status tick rebuilds the configuration twenty times a second: each clamped value is
// reported once.
void warnOnce(const std::string& message) {
    // The message text is the key, so a different bad value is reported on its own. Entries stay
    // for the life of the process.
    static std::mutex lock;
    static std::set<std::string> reported;
    {
        std::lock_guard guard(lock);
        if (!reported.insert(message).second) return;
    }
    // Logged after the lock is released, so a slow log does not hold up other callers.
    AppLog::shared().warning(LogCategory::storage, [&] { return message; });
}

}  // namespace

int64_t freeSpaceBytes(double gigabytes, double fallbackGigabytes) {
    // Handled first because ordering comparisons with NaN are false: it would pass the range check
    // below and reach the integer cast, which is undefined for it.
    if (std::isnan(gigabytes)) {
        warnOnce(fmt::format("Minimum free space is not a number; using {} GB", fallbackGigabytes));
        gigabytes = std::isnan(fallbackGigabytes) ? 0 : fallbackGigabytes;
    }
    // 2.5 GB gives 2,500,000,000 bytes. A fraction of a byte below zero truncates to −0, which is
    // not less than 0, and so gives 0 without a warning.
    const double bytes = std::trunc(gigabytes * 1e9);
    // INT64_MAX − 1e10 as a double rounds up past it: compare below it and clamp exactly.
    if (bytes < 0 || bytes >= double(maxFreeBytes)) {
        const int64_t clamped = bytes < 0 ? 0 : maxFreeBytes;
        // A value equal to the limit as a double is clamped silently; the warning is for values
        // beyond it.
        if (bytes < 0 || bytes > double(maxFreeBytes))
            warnOnce(fmt::format("Minimum free space of {} GB is out of range; using {} bytes", gigabytes, clamped));
        return clamped;
    }
    return int64_t(bytes);
}

int64_t ringBudgetBytes(int64_t megabytes) {
    // This is 8,796,093,022,207, the largest count that still fits 64 bits after the shift by 20.
    // Within the range, 512 MB gives 536,870,912 bytes.
    constexpr int64_t largest = INT64_MAX >> 20;
    if (megabytes < 0 || megabytes > largest) {
        const int64_t clamped = megabytes < 0 ? 0 : largest;
        warnOnce(fmt::format("RAM ring budget of {} MB is out of range; using {} MB", megabytes, clamped));
        megabytes = clamped;
    }
    return megabytes << 20;
}

RecordingConfiguration recordingConfiguration(const AppSettings& settings) {
    RecordingConfiguration configuration;
    configuration.rootURL = settings.recordingRootURL();
    configuration.codec = settings.codec();
    configuration.segmentSeconds = settings.segmentDurationSeconds();
    configuration.bufferSeconds = settings.bufferDurationSeconds();
    configuration.minimumFreeBytes =
        freeSpaceBytes(settings.minimumFreeSpaceGB(), settings.minimumFreeSpaceGB.spec().defaultValue);
    configuration.ramRingBudgetBytes = ringBudgetBytes(settings.ramRingBudgetMB());
    configuration.fixedSessionDirectory = std::nullopt;
    configuration.keepsEverything = settings.keepWholeRecording();
    // Cannot overflow, since the minimum is at most maxFreeBytes, which already leaves room for
    // this margin. A minimum of 50 GB gives a threshold of 60 GB.
    configuration.reclaimBelowBytes = configuration.minimumFreeBytes + reclaimMarginBytes;
    return configuration;
}

InputRecorders::Settings inputRecorderSettings(const AppSettings& settings) {
    InputRecorders::Settings out;
    out.enabled = settings.recordInputs();
    out.rootURL = settings.recordingRootURL();
    out.codec = settings.inputRecordingCodec();
    out.segmentSeconds = settings.segmentDurationSeconds();
    out.bufferSeconds = settings.bufferDurationSeconds();
    out.minimumFreeBytes = freeSpaceBytes(settings.minimumFreeSpaceGB(), settings.minimumFreeSpaceGB.spec().defaultValue);
    out.keepsEverything = settings.keepWholeRecording();
    return out;
}

float masterGain(double masterDB) {
    // The negated comparison also catches NaN, for which a plain "at or below −60" test would be
    // false.
    if (!(masterDB > -60.0)) return 0.0f;
    // The divisor 20 makes this an amplitude factor: −20 dB gives 0.1, 0 dB gives 1.0 and +10 dB
    // about 3.16.
    const double gain = std::pow(10.0, std::min(masterDB, 10.0) / 20.0);
    return float(std::min(gain, 4.0));
}

std::optional<Uuid> launchPresetSelection(const std::vector<StreamPreset>& presets, std::optional<Uuid> selected) {
    if (selected) return selected;
    if (presets.empty()) return std::nullopt;
    return presets.front().id;
}

StreamStatus configuredStreamStatus(StreamStatus status, const StreamPreset* preset, const SecretLookup& key) {
    // Leaves before the preset is dereferenced, and keeps the name, destination and bitrates
    // already in the status.
    if (!preset) {
        status.isConfigured = false;
        status.hasKey = false;
        return status;
    }
    status.presetName = preset->name;
    status.destination = preset->destination;
    status.resolutionName = preset->resolutionName();
    // Bits per second become megabits: 6,000,000 gives 6.0. The audio bitrate below is copied
    // unscaled.
    status.videoBitrateMbps = double(preset->videoBitrate) / 1'000'000.0;
    status.audioBitrate = preset->audioBitrate;
    status.eventName = preset->eventName;
    status.hasKey = key.isFound();
    // Uses the hasKey set just above, so the two assignments must keep this order.
    status.isConfigured = isConfigured(*preset, status.hasKey);
    return status;
}

bool isConfigured(const StreamPreset& preset, bool hasKey) {
    // SRT lifts the key requirement alone; an invalid address rules out a preset of either kind.
    return (hasKey || preset.destination == StreamDestinationKind::srt) && preset.isValidURL();
}

std::optional<std::string> srtPassphrase(const CredentialStore& store, const SRTInputSetting& input) {
    return store.secret(SRTInputProvider::account(input)).secretOrEmptyWhenNotFound();
}

}  // namespace velmorant::CoordinatorConfiguration
