#pragma once
// The main stream's and the extra destinations' status as the model mirrors them.
#include <cstdint>
#include <optional>
#include <string>

#include "base/Uuid.h"
#include "settings/SettingsEnums.h"
#include "streaming/StreamHealth.h"
#include "streaming/StreamPreset.h"
#include "streaming/StreamState.h"

namespace velmorant {

/// The main stream (`AppState::stream`). In the model `health` holds only its coarse part and
/// `durationSeconds` the time live when last published; the running time travels in the clocks.
struct StreamStatus {
    StreamState state = StreamState::offline();
    StreamHealth health;
    std::string presetName;
    StreamDestinationKind destination = StreamDestinationKind::youtube;
    /// The selected preset's picture height and rate ("1080p59.94").
    std::string resolutionName;
    /// Megabits per second (bits ÷ 1,000,000).
    double videoBitrateMbps = 0;
    /// Bits per second.
    int64_t audioBitrate = 0;
    std::string eventName;
    /// The preset can go live: a valid address and either a stored key or an SRT destination.
    bool isConfigured = false;
    bool hasKey = false;
    double durationSeconds = 0;
    StreamSourcePolicy sourcePolicy = StreamSourcePolicy::program;
    /// The stream goes to a simulated destination.
    bool isMock = false;
    std::optional<std::string> lastError;

    /// A copy with the fast figures reset: `durationSeconds` 0 and a health that keeps only its
    /// quality, targets, audio flag, reconnects and warnings.
    StreamStatus slowProjection() const;

    bool operator==(const StreamStatus&) const = default;
};

/// One extra destination that Program is streamed to besides the main stream; `id` is the
/// preset's id.
struct ExtraStreamStatus {
    Uuid id;
    std::string name;
    StreamDestinationKind destination = StreamDestinationKind::youtube;
    /// `offline` with the offline health when none runs.
    StreamState state = StreamState::offline();
    StreamHealth health;
    /// The preset is in the settings' list of extra destinations.
    bool isIncluded = false;
    bool isConfigured = false;
    bool operator==(const ExtraStreamStatus&) const = default;
};

}  // namespace velmorant
