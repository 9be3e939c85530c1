/*
 * Provides the fixed built-in media folders, and the JSON form and hash of any folder. The named
 * accessors return references into the one list that `builtIn` creates.
 */
#include "media/MediaFolder.h"

#include "base/Hash.h"
#include "base/Json.h"

namespace velmorant {

const std::vector<MediaFolder>& MediaFolder::builtIn() {
    // Built on the first call, with thread-safe initialization, and never changed, so references
    // into it stay valid until static destruction at exit.
    static const std::vector<MediaFolder> folders = [] {
        // The parse result is dereferenced unchecked, so each literal id must be a valid UUID.
        auto folder = [](const char* id, const char* name) { return MediaFolder{*Uuid::parse(id), name, true}; };
        return std::vector<MediaFolder>{
            folder("00000000-0000-0000-0000-000000000001", "Pre-Show"),
            folder("00000000-0000-0000-0000-000000000002", "Sponsors"),
            folder("00000000-0000-0000-0000-000000000003", "Graphics"),
            folder("00000000-0000-0000-0000-000000000004", "Clips"),
            folder("00000000-0000-0000-0000-000000000005", "Post-Show"),
        };
    }();
    return folders;
}

// The accessors pick by position, so reordering the list above changes what they return.
const MediaFolder& MediaFolder::preShow() { return builtIn()[0]; }
const MediaFolder& MediaFolder::sponsors() { return builtIn()[1]; }
const MediaFolder& MediaFolder::graphics() { return builtIn()[2]; }
const MediaFolder& MediaFolder::clips() { return builtIn()[3]; }
const MediaFolder& MediaFolder::postShow() { return builtIn()[4]; }

nlohmann::json toJson(const MediaFolder& folder) {
    return {{"id", folder.id.toString()}, {"name", folder.name}, {"isBuiltIn", folder.isBuiltIn}};
}

MediaFolder mediaFolderFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "folder");
    // The built-in flag is taken from the JSON, not checked against the list.
    return {Json::uuidAt(json, "id"), Json::stringAt(json, "name"), Json::boolAt(json, "isBuiltIn")};
}

}  // namespace velmorant

// The name is part of the hash, so renaming a folder changes it.
size_t std::hash<velmorant::MediaFolder>::operator()(const velmorant::MediaFolder& f) const noexcept {
    size_t seed = std::hash<velmorant::Uuid>()(f.id);
    velmorant::hashCombine(seed, std::hash<std::string>()(f.name));
    velmorant::hashCombine(seed, f.isBuiltIn);
    return seed;
}
