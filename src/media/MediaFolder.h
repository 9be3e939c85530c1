#pragma once
// A named group of media assets; five are built in, with fixed identities.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Uuid.h"

namespace velmorant {

struct MediaFolder {
    Uuid id;
    std::string name;
    bool isBuiltIn = false;

    bool operator==(const MediaFolder&) const = default;

    /// Pre-Show, Sponsors, Graphics, Clips, Post-Show (ids 00000000-0000-0000-0000-00000000000{1…5}).
    static const std::vector<MediaFolder>& builtIn();
    static const MediaFolder& preShow();
    static const MediaFolder& sponsors();
    static const MediaFolder& graphics();
    static const MediaFolder& clips();
    static const MediaFolder& postShow();
};

nlohmann::json toJson(const MediaFolder& folder);
/// "id", "name" and "isBuiltIn" are all required; throws JsonDecodeError otherwise.
MediaFolder mediaFolderFromJson(const nlohmann::json& json);

}  // namespace velmorant

template <>
struct std::hash<velmorant::MediaFolder> {
    size_t operator()(const velmorant::MediaFolder& folder) const noexcept;
};
