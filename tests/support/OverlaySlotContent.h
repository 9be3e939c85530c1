#pragma once
// What overlay slots show, made short for the tests of the slots.
#include <optional>
#include <string>
#include <utility>

#include "program/OverlaySetting.h"

namespace velmorant::test {

/// A title of the default template with these lines.
inline TitleContent title(std::string line1, std::string line2 = "") {
    TitleContent content;
    content.line1 = std::move(line1);
    content.line2 = std::move(line2);
    return content;
}

inline OverlaySetting slot(int number, std::optional<OverlayContent> content, bool fades = true) {
    return OverlaySetting{number, std::move(content), fades};
}

}  // namespace velmorant::test
