#include "app/MediaPanels.h"

#include <algorithm>

namespace velmorant {

namespace {

// One filter that takes every file of `types` at once, each extension once, followed by the
// types' own filters: the panel opens showing all of them.
std::vector<std::string> filtersFor(const std::vector<const ImportableType*>& types, const std::string& allName) {
    std::vector<std::string> extensions;
    for (const ImportableType* type : types)
        for (const std::string& extension : type->extensions)
            if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
                extensions.push_back(extension);
    std::string all = allName + " (";
    for (size_t i = 0; i < extensions.size(); ++i) all += (i ? " *." : "*.") + extensions[i];
    std::vector<std::string> filters{all + ")"};
    for (const ImportableType* type : types) filters.push_back(type->filter());
    return filters;
}

}  // namespace

std::vector<std::string> importableNameFilters() {
    std::vector<const ImportableType*> types;
    for (const ImportableType& type : importableTypes()) types.push_back(&type);
    return filtersFor(types, "All Media");
}

std::vector<std::string> nameFiltersFor(MediaKind kind) {
    // Movies take the movie and video types, the others their one general type.
    std::vector<std::string> names;
    switch (kind) {
        case MediaKind::video: names = {"Movie", "Video"}; break;
        case MediaKind::image: names = {"Image"}; break;
        case MediaKind::audio: names = {"Audio"}; break;
    }
    std::vector<const ImportableType*> types;
    for (const ImportableType& type : importableTypes())
        if (std::find(names.begin(), names.end(), type.name) != names.end()) types.push_back(&type);
    return filtersFor(types, names.front() == "Movie" ? "Movies" : names.front());
}

}  // namespace velmorant
