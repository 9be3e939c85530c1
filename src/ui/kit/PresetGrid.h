#pragma once
// A grid of numeric presets: one button per value, `columns` to a row, the selected one (within
// 0.001 of `selected`) in the prominent style tinted with `tint`. Short rows are padded with
// invisible cells 1 px high so every column keeps its width. Pressing a cell calls `onSelect`.
#include <functional>
#include <string>
#include <vector>

#include <QColor>
#include <QWidget>

class QGridLayout;
class QPushButton;

namespace velmorant {

struct PresetGrid {
    std::vector<double> presets;
    double selected = 0;
    int columns = 1;
    QColor tint;
    std::function<std::string(double)> format;
    std::function<void(double)> onSelect;

    /// `presets` cut in order into rows of `columns` (one per row below 2); none for no presets.
    static std::vector<std::vector<double>> rows(const std::vector<double>& presets, int columns);
    /// Invisible cells that pad a row of `cells` to `columns` (none for columns of 0 or less).
    static int fillers(size_t cells, int columns);
    /// `value` differs from `selected` by less than 0.001.
    static bool isSelected(double value, double selected);
};

class PresetGridView : public QWidget {
public:
    explicit PresetGridView(QWidget* parent = nullptr);
    void setGrid(PresetGrid grid);
    /// The cell buttons, row by row.
    const std::vector<QPushButton*>& cells() const { return cells_; }
    int fillerCount() const { return fillerCount_; }

private:
    void rebuild();
    void restyle();

    PresetGrid grid_;
    QGridLayout* layout_;
    std::vector<QPushButton*> cells_;
    std::vector<double> cellValues_;
    int fillerCount_ = 0;
};

}  // namespace velmorant
