#pragma once
// One row of the diagnostics log, drawn by a delegate: the time, the level in its colour, the
// category and the message. Wide rows hold all four on one line, the first three in fixed columns;
// narrow rows put the message on a line of its own below them. Texts that do not fit are elided;
// the whole line is the row's tooltip and what Copy puts on the clipboard. The delegate measures
// its fonts once and places the texts with `LogRowLayout`.
#include <QFont>
#include <QStyledItemDelegate>

#include "ui/alerts/model/LogRowLayout.h"

namespace velmorant {

class DiagnosticsLogDelegate final : public QStyledItemDelegate {
public:
    explicit DiagnosticsLogDelegate(QObject* parent = nullptr);

    /// Narrow rows put the message below the time, level and category.
    void setNarrow(bool narrow);
    bool narrow() const { return narrow_; }
    /// The layout of a row `width` wide at the current width class.
    LogRowLayout layout(double width) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont time_, level_, category_, message_;
    LogRowLayout::Measures measures_;
    bool narrow_ = false;
};

}  // namespace velmorant
