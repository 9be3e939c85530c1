#pragma once
// The listings of the model: the recording root's session folders and the clip folder's clips,
// as the last scan found them. Main thread only.
#include <vector>

#include "app/ModelProperty.h"
#include "clips/ReplayClip.h"
#include "recording/RecordingSessionInfo.h"

namespace velmorant {

struct RecordingsAndClipsSnapshot;

struct ListingsState {
    /// The session folders of the recording root, newest first, as the last scan found them.
    ModelProperty<std::vector<RecordingSessionInfo>> recordings;
    /// The clips of the clip folder, newest first, as the last reload found them.
    ModelProperty<std::vector<ReplayClip>> clips;

    /// Takes what the recordings and clips service changed: a new scan or load replaces its list,
    /// a clip saved, removed or renamed changes the model's own list the same way.
    void take(const RecordingsAndClipsSnapshot& lists);
};

}  // namespace velmorant
