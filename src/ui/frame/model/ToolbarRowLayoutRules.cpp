/*
 * Shrinks a row of items to a given width by priority, stopping at each item's minimum, so the row
 * can stay wider than asked.
 */
#include "ui/frame/model/ToolbarRowLayoutRules.h"

#include <algorithm>
#include <numeric>

namespace velmorant {

std::vector<int> ToolbarRowLayoutRules::widths(const std::vector<int>& ideal, const std::vector<int>& minimum,
                                               const std::vector<int>& priority, int width) {
    std::vector<int> result = ideal;
    int deficit = std::accumulate(ideal.begin(), ideal.end(), 0) - width;
    if (deficit <= 0) return result;
    std::vector<int> levels = priority;
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    // Lowest priority first; within a level, the items at the end give way first.
    for (int level : levels) {
        for (size_t i = result.size(); i-- > 0 && deficit > 0;) {
            if (priority[i] != level) continue;
            // Ideal 100 and 80, minimum 60 and 50, priority 1 and 0, width 130: the second gives
            // 30, the first 20, leaving 80 and 50.
            const int cut = std::min(deficit, std::max(0, result[i] - minimum[i]));
            result[i] -= cut;
            deficit -= cut;
        }
    }
    return result;
}

}  // namespace velmorant
