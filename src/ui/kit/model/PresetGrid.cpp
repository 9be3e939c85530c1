/*
 * Cuts a flat preset list into rows, counts the blanks that even out a short row, and matches
 * values with a tolerance.
 */
#include "ui/kit/model/PresetGrid.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

std::vector<std::vector<double>> PresetGrid::rows(const std::vector<double>& presets, int columns) {
    // At least 1, so the loop advances; 7 presets in 3 columns give rows of 3, 3 and 1.
    const size_t n = columns < 2 ? 1 : size_t(columns);
    std::vector<std::vector<double>> result;
    for (size_t i = 0; i < presets.size(); i += n)
        result.emplace_back(presets.begin() + long(i), presets.begin() + long(std::min(i + n, presets.size())));
    return result;
}

int PresetGrid::fillers(size_t cells, int columns) { return columns > int(cells) ? columns - int(cells) : 0; }

bool PresetGrid::isSelected(double value, double selected) { return std::fabs(value - selected) < 0.001; }

}  // namespace velmorant
