#pragma once
// The look of an automatic or manual (T-bar) switcher transition.
#include <optional>
#include <string_view>

namespace velmorant {

/// Raw values "fade", "dip", "wipe", "slide", "zoom", in this order.
enum class SwitcherTransitionKind { fade, dip, wipe, slide, zoom };
std::string_view toString(SwitcherTransitionKind kind);
/// Exact, case-sensitive raw values; absent for any other text.
std::optional<SwitcherTransitionKind> switcherTransitionKindFromString(std::string_view text);

}  // namespace velmorant
