#pragma once
// What the streams service shows of its streams at one moment: an immutable value, replaced as
// a whole whenever a part of it changes, and the alerts it raises.
#include <map>
#include <optional>
#include <string>

#include "base/Uuid.h"
#include "streaming/StreamHealth.h"
#include "streaming/StreamState.h"

namespace velmorant {

struct StreamsSnapshot {
    /// One running extra destination as its service last answered.
    struct Extra {
        StreamState state = StreamState::offline();
        StreamHealth health;
        bool operator==(const Extra&) const = default;
    };

    /// A main stream's service is held (it may have failed or gone offline).
    bool holdsMain = false;
    /// The main service's state and health; offline and empty while none is held.
    StreamState main = StreamState::offline();
    StreamHealth mainHealth;
    /// Monotonic seconds when the main stream first reported `live` since its Go Live.
    std::optional<double> liveSinceSeconds;
    /// The extra destinations that have a service, by preset id.
    std::map<Uuid, Extra> extras;

    bool operator==(const StreamsSnapshot&) const = default;
};

/// Something about the streams the operator must be told.
struct StreamsAlert {
    /// Ordered: info < warning < critical.
    enum class Severity { info, warning, critical };

    Severity severity = Severity::info;
    std::string title;
    std::string detail;

    bool operator==(const StreamsAlert&) const = default;
};

}  // namespace velmorant
