#pragma once
// A label (title and symbol) with the known variants of its text, so its view keeps the width of
// the widest one (ui/kit/StableLabel.h).
#include <string>
#include <vector>

namespace velmorant {

struct StableLabel {
    struct Variant {
        std::string title;
        std::string systemImage;
        bool operator==(const Variant&) const = default;
    };
    Variant current;
    std::vector<Variant> variants;
};

}  // namespace velmorant
