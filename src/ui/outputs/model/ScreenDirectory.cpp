#include "ui/outputs/model/ScreenDirectory.h"

namespace velmorant {

std::optional<DisplayInfo> ScreenDirectory::display(const std::string& id) const {
    for (auto& candidate : displays())
        if (candidate.id == id) return candidate;
    return std::nullopt;
}

}  // namespace velmorant
