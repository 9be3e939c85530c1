#pragma once
// A grid of numeric presets: one button per value, `columns` to a row, the selected one (within
// 0.001 of `selected`) in the prominent style tinted with `tint`. Short rows are padded with
// invisible cells 1 px high so every column keeps its width. Pressing a cell tells the view's
// select listeners its value.
#include <functional>
#include <string>
#include <vector>

#include <QColor>
#include <QWidget>

#include "base/Connection.h"
#include "ui/kit/model/PresetGrid.h"

class QGridLayout;
class QPushButton;

namespace velmorant {

class PresetGridView : public QWidget {
public:
    explicit PresetGridView(QWidget* parent = nullptr);
    void setGrid(PresetGrid grid);
    /// Told the value of each cell pressed.
    [[nodiscard]] Connection connectSelect(std::function<void(double)> listener) {
        return selected_.connect(std::move(listener));
    }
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
    Signal<double> selected_;
};

}  // namespace velmorant
