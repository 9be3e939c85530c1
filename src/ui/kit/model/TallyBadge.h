#pragma once
// The on-air badge of Program as a record: its title, kind, help and hold start. `derive` is the
// whole of what the badge shows, as a pure function of its fields, the time and the
// accessibility settings; `TallyBadgeView` only draws it.
#include <cstdint>
#include <optional>
#include <string>

#include <QColor>

#include "base/Json.h"
#include "control/TallyKind.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

struct TallyBadge {
    using Kind = TallyKind;

    std::string title;
    Kind kind = Kind::noOutput;
    bool compact = false;
    std::optional<std::string> help;
    std::optional<std::string> spokenTitle;
    std::optional<Date> holdSince;
    bool operator==(const TallyBadge&) const = default;

    static const char* symbol(Kind kind);
    static const char* defaultHelp(Kind kind) { return tallyDefaultHelp(kind); }

    struct ViewState {
        bool capsule = false;
        /// The shown text: the title, with the hold timer when one runs.
        std::string text;
        std::string symbol;
        /// Capsule fill, and the text colour (capsule) or foreground (plain label).
        QColor fill;
        QColor foreground;
        /// A white ring 1 px wide, 2 px inside the capsule's edge.
        bool ring = false;
        /// The capsule's fixed height; 0 for the plain label.
        int height = 0;
        bool pulses = false;
        /// The hold timer runs: redraw once a second.
        bool timerRuns = false;
        std::string toolTip;
        std::string accessibleName;
        std::string accessibleValue;
        bool operator==(const ViewState&) const = default;
    };
    /// Whole seconds held at `now` (truncated; below 1 s or negative counts as 0).
    static int64_t heldSeconds(Date since, Date now);
    static ViewState derive(const TallyBadge& badge, Date now, const AccessibilitySettings::Values& accessibility,
                            ColorScheme scheme);
};

}  // namespace velmorant
