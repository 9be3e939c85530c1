#include "engine/StreamKeyCache.h"

#include "settings/CredentialStore.h"
#include "streaming/StreamPreset.h"

namespace velmorant {

void StreamKeyCache::refresh(const CredentialStore& store, const std::vector<StreamPreset>& presets) {
    std::map<std::string, bool, std::less<>> fresh;
    for (const StreamPreset& preset : presets) {
        if (fresh.count(preset.credentialID)) continue;
        fresh[preset.credentialID] = store.secret(preset.credentialID).isFound();
    }
    stored_ = std::move(fresh);
}

bool StreamKeyCache::hasKey(const std::string& credentialID) const {
    const auto found = stored_.find(credentialID);
    return found != stored_.end() && found->second;
}

}  // namespace velmorant
