#pragma once
// How the toolbar's row shares out its width: every item at its ideal width while that fits;
// when the row is too narrow, items of low priority give up width first (down to their
// minimum), then those of high priority.
#include <vector>

namespace velmorant {

struct ToolbarRowLayoutRules {
    /// The widths the items get in `width`, by the rule above (without the spacing). Within a
    /// priority, the items at the end give way first.
    static std::vector<int> widths(const std::vector<int>& ideal, const std::vector<int>& minimum,
                                   const std::vector<int>& priority, int width);
};

}  // namespace velmorant
