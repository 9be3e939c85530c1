#pragma once
// What the replay transport publishes about itself: an immutable value, replaced whole on the
// main thread whenever an engine is installed or the status tick reads the engines.
#include <optional>

#include "base/Uuid.h"
#include "replay/ReplayEngineStatus.h"

namespace velmorant {

/// Whose engine answers the transport, or tells an event.
enum class ReplayEngineKind { show, angle, archive };

struct ReplayTransportSnapshot {
    /// The engine the transport addresses; none before the first series.
    std::optional<ReplayEngineKind> active;
    /// That engine's status when last read.
    std::optional<ReplayEngineStatus> activeStatus;
    /// The show's engine's and the review engine's statuses when last read; none without one.
    std::optional<ReplayEngineStatus> showStatus;
    std::optional<ReplayEngineStatus> reviewStatus;
    /// The input of the selected camera angle; none while replay plays the show.
    std::optional<Uuid> angleInput;
    /// An earlier recording is open.
    bool archiveOpen = false;

    bool operator==(const ReplayTransportSnapshot&) const = default;
};

}  // namespace velmorant
