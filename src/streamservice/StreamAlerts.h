#pragma once
// What the operator is told about the streams: the alerts for the states the main stream and
// each extra destination report, for stream warnings that have lasted, and the log line of a
// Go Live. Pure functions of what they are given.
#include <cstdint>
#include <optional>
#include <string>

#include "streaming/StreamHealth.h"
#include "streaming/StreamPreset.h"
#include "streaming/StreamState.h"
#include "streamservice/StreamsSnapshot.h"

namespace velmorant::StreamAlerts {

using Alert = StreamsAlert;

/// The alert for `state`, reported by the main stream right after `previous`: "Stream
/// reconnected" for `live` after `reconnecting`; at the first attempt of a reconnection a
/// warning about the problem `health` names (network when none); for a failure a critical
/// alert with the failure text and the problem's hint. `afterLive`: the stream has been live
/// since its Go Live. None for the other states and the later attempts.
std::optional<Alert> mainStream(const StreamState& state, const StreamState& previous, const StreamHealth* health,
                                bool afterLive);

/// The alert for `state`, reported by the extra destination `name` right after `previous`.
std::optional<Alert> extraStream(const std::string& name, const StreamState& state, const StreamState& previous);

/// The warning alert for a stream warning that has lasted; none for `connection`.
std::optional<Alert> lastingWarning(StreamWarning warning);

/// Bits per second as megabits in the shortest form that reads back the same, whole values
/// with ".0": 6,000,000 → "6.0", 4,500,000 → "4.5".
std::string megabits(int64_t bitsPerSecond);

/// "GO LIVE: Custom RTMP 1080p59.94 6.0 Mbps (network)". Never holds the key.
std::string goLiveLine(const StreamPreset& preset);

}  // namespace velmorant::StreamAlerts
