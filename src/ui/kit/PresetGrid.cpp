#include "ui/kit/PresetGrid.h"

#include <QGridLayout>
#include <QPushButton>

#include "ui/kit/model/Fonts.h"

namespace velmorant {

PresetGridView::PresetGridView(QWidget* parent) : QWidget(parent), layout_(new QGridLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setHorizontalSpacing(6);
    layout_->setVerticalSpacing(6);
}

void PresetGridView::setGrid(PresetGrid grid) {
    const bool sameCells = grid.presets == grid_.presets && grid.columns == grid_.columns;
    grid_ = std::move(grid);
    if (!sameCells || cells_.empty()) rebuild();
    restyle();
}

void PresetGridView::rebuild() {
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    cells_.clear();
    cellValues_.clear();
    fillerCount_ = 0;
    const auto rows = PresetGrid::rows(grid_.presets, grid_.columns);
    for (int r = 0; r < int(rows.size()); ++r) {
        int c = 0;
        for (double value : rows[r]) {
            auto* cell = new QPushButton(this);
            cell->setFont(Fonts::text(11));
            cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            connect(cell, &QPushButton::clicked, this, [this, value] { selected_.emit(value); });
            layout_->addWidget(cell, r, c++, Qt::AlignVCenter);
            cells_.push_back(cell);
            cellValues_.push_back(value);
        }
        for (int f = 0; f < PresetGrid::fillers(rows[r].size(), grid_.columns); ++f) {
            auto* filler = new QWidget(this);
            filler->setFixedHeight(1);
            filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            layout_->addWidget(filler, r, c++);
            ++fillerCount_;
        }
    }
}

void PresetGridView::restyle() {
    for (size_t i = 0; i < cells_.size(); ++i) {
        QPushButton* cell = cells_[i];
        const double value = cellValues_[i];
        cell->setText(QString::fromStdString(grid_.format ? grid_.format(value) : std::to_string(value)));
        const bool selected = PresetGrid::isSelected(value, grid_.selected);
        // The selected cell carries the checked state, which screen readers announce as selected.
        cell->setCheckable(true);
        cell->setChecked(selected);
        const QString style = selected && grid_.tint.isValid()
                                  ? QString("QPushButton { background: %1; color: white; border-radius: 5px; padding: 3px 6px; }")
                                        .arg(grid_.tint.name())
                                  : QString();
        if (cell->styleSheet() != style) cell->setStyleSheet(style);
    }
}

}  // namespace velmorant
