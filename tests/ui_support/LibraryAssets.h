#pragma once
// A library asset made in place, as the media, holding and settings tests list them.
#include <string>

#include "media/MediaAsset.h"

namespace velmorant::test {

inline MediaAsset libraryAsset(const std::string& name, MediaKind kind, double duration = 10, bool missing = false) {
    MediaAsset asset;
    asset.name = name;
    asset.kind = kind;
    asset.duration = duration;
    asset.missing = missing;
    return asset;
}

}  // namespace velmorant::test
