/*
 * Rebuilds the map from credential ids to key presence in one pass and answers lookups from it
 * without touching the store.
 */
#include "streamservice/StreamKeyCache.h"

#include "streaming/StreamPreset.h"

namespace velmorant {

void StreamKeyCache::refresh(const std::vector<StreamPreset>& presets,
                             const std::function<bool(const std::string&)>& stored) {
    std::map<std::string, bool, std::less<>> fresh;
    for (const StreamPreset& preset : presets) {
        if (fresh.count(preset.credentialID)) continue;
        fresh[preset.credentialID] = stored(preset.credentialID);
    }
    // Replaced only when complete, so an exception thrown by `stored` leaves the earlier answers
    // standing.
    stored_ = std::move(fresh);
}

bool StreamKeyCache::hasKey(const std::string& credentialID) const {
    const auto found = stored_.find(credentialID);
    return found != stored_.end() && found->second;
}

}  // namespace velmorant
