#pragma once
// What the recordings and clips service shows at one moment: an immutable value, replaced as a
// whole whenever a part of it changes, which also tells what that replacement changed.
#include <string>
#include <vector>

#include "clips/ReplayClip.h"
#include "recording/RecordingSessionInfo.h"

namespace velmorant {

struct RecordingsAndClipsSnapshot {
    enum class Change { none, recordingsListed, clipsLoaded, clipSaved, clipRemoved, clipRenamed };

    /// The sessions of the last scan that could list the recording root, newest first.
    std::vector<RecordingSessionInfo> recordings;
    /// The clips as last loaded from the clip folder, newest first, with the saves, deletions and
    /// renames made since.
    std::vector<ReplayClip> clips;
    /// What this snapshot changed of the one before it.
    Change change = Change::none;
    /// The clip saved, removed or renamed (as it is named now) by that change.
    ReplayClip changedClip;

    /// Makes the same change to another list of clips: a load replaces it, a save puts the clip
    /// first, a removal takes out every clip of its id, a rename replaces the first clip of its
    /// id (none listed: nothing changes). Other changes leave it alone.
    void applyClipChange(std::vector<ReplayClip>& list) const;
};

/// What the operator hears of a clip operation.
struct ClipsAlert {
    enum class Severity { info, warning };
    Severity severity = Severity::info;
    std::string title;
    std::string detail;

    bool operator==(const ClipsAlert&) const = default;
};

}  // namespace velmorant
