#pragma once
// Plain configuration values the engine coordinator derives from the operator's settings, for
// engines that never read the settings themselves, and the small rules of its construction: the
// Program clock's master gain, the stream preset chosen at launch, the configured part of the
// main stream's status and the SRT passphrase lookup. Pure functions, main thread unless noted.
//
// Sizes: free space is in decimal gigabytes (× 1,000,000,000), the RAM ring budget in binary
// megabytes (× 1,048,576). A stored value that is not a number, or too large for the byte
// counts, is clamped (a warning is logged once per value) instead of overflowing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/EngineMirrors.h"
#include "base/Uuid.h"
#include "recording/InputRecorders.h"
#include "recording/RecordingConfiguration.h"
#include "settings/CredentialStore.h"

namespace velmorant {

class AppSettings;
struct SRTInputSetting;
struct StreamPreset;

namespace CoordinatorConfiguration {

/// Reclaiming starts this far above the minimum free space when everything is kept.
inline constexpr int64_t reclaimMarginBytes = 10'000'000'000;
/// The largest minimum free space: the reclaim threshold above it still fits 64 bits.
inline constexpr int64_t maxFreeBytes = INT64_MAX - reclaimMarginBytes;

/// `gigabytes` × 10^9 truncated toward zero, within [0, maxFreeBytes]; not a number gives
/// `fallbackGigabytes` (the setting's default).
int64_t freeSpaceBytes(double gigabytes, double fallbackGigabytes);
/// `megabytes` × 2^20 within [0, the largest that fits].
int64_t ringBudgetBytes(int64_t megabytes);

RecordingConfiguration recordingConfiguration(const AppSettings& settings);
InputRecorders::Settings inputRecorderSettings(const AppSettings& settings);

/// The Program clock's master gain for a master level in dB: 0 at −60 dB and below (and for a
/// level that is not a number), levels above +10 dB count as +10 dB, never above 4.0.
float masterGain(double masterDB);

/// The stream preset selection at launch: a selection already made is kept (even when no preset
/// has that id); without one, the first preset; none without presets.
std::optional<Uuid> launchPresetSelection(const std::vector<StreamPreset>& presets, std::optional<Uuid> selected);

/// `current` with its configured fields taken from `preset` and `key` (the lookup of the
/// preset's stream key): with a stored key (the empty one too) it has a key and is configured
/// when its address is valid; without one only an SRT preset can be configured. A store that
/// could not be read counts as no key. Without a preset: neither key nor configured, the other
/// fields as they were.
StreamStatus configuredStreamStatus(StreamStatus current, const StreamPreset* preset, const SecretLookup& key);

/// A preset can go live: its address is valid and it has a key stored or streams over SRT
/// (where no key means an unencrypted stream).
bool isConfigured(const StreamPreset& preset, bool hasKey);

/// The passphrase of an SRT input, stored under `SRTInputProvider::account`: the stored one, ""
/// when none is stored (no encryption), none when the store could not be read (the input must
/// not connect unencrypted then). Any thread.
std::optional<std::string> srtPassphrase(const CredentialStore& store, const SRTInputSetting& input);

}  // namespace CoordinatorConfiguration

}  // namespace velmorant
