#pragma once
// A grid of numeric presets as a value: the values, which is selected, the columns, the tint and
// the cells' text; and how the values fall into rows.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <QColor>

namespace velmorant {

struct PresetGrid {
    std::vector<double> presets;
    double selected = 0;
    int columns = 1;
    QColor tint;
    std::function<std::string(double)> format;

    /// `presets` cut in order into rows of `columns` (one per row below 2); none for no presets.
    static std::vector<std::vector<double>> rows(const std::vector<double>& presets, int columns);
    /// Invisible cells that pad a row of `cells` to `columns` (none for columns of 0 or less).
    static int fillers(size_t cells, int columns);
    /// `value` differs from `selected` by less than 0.001.
    static bool isSelected(double value, double selected);
};

}  // namespace velmorant
