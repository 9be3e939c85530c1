#pragma once
// The safety level of the program delay as a short title with its shield symbol, in the level's
// ink (the secondary style while off). One accessibility element: "Safety: " and the title.
#include <optional>
#include <string>

#include "delay/ProgramDelayState.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

struct SafetyBadge {
    SafetyLevel level = SafetyLevel::off;

    struct ViewState {
        std::string title;
        std::string symbol;
        /// The ink's role; none: the secondary foreground.
        std::optional<Theme::Role> role;
        std::string accessibleName;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(SafetyLevel level);
};

}  // namespace velmorant
