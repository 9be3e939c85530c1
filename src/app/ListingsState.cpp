#include "app/ListingsState.h"

#include "clipservice/RecordingsAndClipsSnapshot.h"

namespace velmorant {

void ListingsState::take(const RecordingsAndClipsSnapshot& lists) {
    using Change = RecordingsAndClipsSnapshot::Change;
    switch (lists.change) {
    case Change::none:
        break;
    case Change::recordingsListed:
        recordings.set(lists.recordings);
        break;
    case Change::clipsLoaded:
        clips.set(lists.clips);
        break;
    case Change::clipSaved:
    case Change::clipRemoved:
    case Change::clipRenamed:
        // The model's own list takes the same change.
        clips.mutate([&](std::vector<ReplayClip>& list) { lists.applyClipChange(list); });
        break;
    }
}

}  // namespace velmorant
