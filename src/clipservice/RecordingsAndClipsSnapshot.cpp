/*
 * Repeats the single clip change a snapshot records on a list kept elsewhere, so that list can
 * follow along change by change and is copied whole only after a load.
 */
#include "clipservice/RecordingsAndClipsSnapshot.h"

#include <algorithm>

namespace velmorant {

void RecordingsAndClipsSnapshot::applyClipChange(std::vector<ReplayClip>& list) const {
    const auto sameID = [&](const ReplayClip& listed) { return listed.id == changedClip.id; };
    switch (change) {
    case Change::clipsLoaded:
        list = clips;
        break;
    case Change::clipSaved:
        // Nothing looks for the id first: the same save applied twice lists the clip twice.
        list.insert(list.begin(), changedClip);
        break;
    case Change::clipRemoved:
        std::erase_if(list, sameID);
        break;
    case Change::clipRenamed:
        if (auto found = std::find_if(list.begin(), list.end(), sameID); found != list.end()) *found = changedClip;
        break;
    case Change::none:
    case Change::recordingsListed:
        break;
    }
}

}  // namespace velmorant
