#pragma once
// What every media pane of this process opens with: the pool's source, the selected assets,
// the selected playlist and a layout that wins over the stored one. The snapshot harness
// replaces it; outside a snapshot run it keeps its defaults and a pane opens on all media.
// Main thread.
#include <optional>
#include <set>

#include "base/Uuid.h"
#include "ui/mediaviews/model/MediaPool.h"

namespace velmorant::DebugSnapshot {

struct MediaPoolSnapshotOptions {
    /// None: `all`.
    std::optional<MediaPoolSource> source;
    std::set<Uuid> selection;
    std::optional<Uuid> playlistID;
    /// None: the layout stored under "media.layout".
    std::optional<MediaPoolLayout> layout;
    bool operator==(const MediaPoolSnapshotOptions&) const = default;
};

/// The process's options (the defaults until replaced).
const MediaPoolSnapshotOptions& mediaPoolOptions();
/// Replaces the process's options whole.
void setMediaPoolOptions(MediaPoolSnapshotOptions options);

}  // namespace velmorant::DebugSnapshot
