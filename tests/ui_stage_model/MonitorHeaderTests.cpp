// A monitor header's accessibility text and its subtitle slot's fallbacks.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ui/kit/model/Theme.h"
#include "ui/stage/model/MonitorHeader.h"

namespace velmorant {
namespace {

// Calls MonitorHeader's static functions directly, with no widget: they join the spoken text, list
// the subtitle's forms from fullest to none, and choose where a long subtitle is cut.
TEST(MonitorFrame, AccessibilityTextAndSubtitleCandidates) {
    EXPECT_EQ(MonitorHeader::accessibilityText("A", "B", "C"), "A, B. C");
    EXPECT_EQ(MonitorHeader::accessibilityText("A", "B", std::nullopt), "A, B");
    // An empty second part takes its comma with it.
    EXPECT_EQ(MonitorHeader::accessibilityText("A", "", std::nullopt), "A");
    using F = MonitorHeader::SubtitleForm;
    EXPECT_EQ(MonitorHeader::subtitleForms(false), (std::vector<F>{F::full, F::symbolOnly, F::nothing}));
    // The flag changes only the middle fallback: truncated text in place of the symbol.
    EXPECT_EQ(MonitorHeader::subtitleForms(true), (std::vector<F>{F::full, F::truncated, F::nothing}));
    EXPECT_EQ(MonitorHeader::subtitleElideMode(Theme::Role::caution), Qt::ElideRight);
    for (auto role : {std::optional<Theme::Role>{}, std::optional(Theme::Role::replay), std::optional(Theme::Role::media)})
        EXPECT_EQ(MonitorHeader::subtitleElideMode(role), Qt::ElideMiddle);
}

}  // namespace
}  // namespace velmorant
