#pragma once
// One row of the diagnostics log, drawn by a delegate: the time, the level in its colour, the
// category and the message. Wide rows hold all four on one line, the first three in fixed columns;
// narrow rows put the message on a line of its own below them. Texts that do not fit are elided;
// the whole line is the row's tooltip and what Copy puts on the clipboard. `LogRowLayout` places
// the four texts from the fonts' measures alone, so it is computed once per width, not per row.
#include <optional>

#include <QRectF>
#include <QStyledItemDelegate>

#include "diagnostics/AppLog.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

struct LogRowLayout {
    /// What the fonts measure: the width of a time text, the level and category columns (54
    /// and 78 wide, or the widest of their texts when the font needs more) and each line's
    /// ascent and height.
    struct Measures {
        double timeWidth = 0;
        double levelWidth = 54, categoryWidth = 78;
        double metaAscent = 0, metaHeight = 0;
        double messageAscent = 0, messageHeight = 0;
    };
    static constexpr double spacing = 8;
    static constexpr double narrowSpacing = 2;
    static constexpr double padding = 8;  // left and right of the row
    static constexpr double verticalPadding = 3;

    QRectF time, level, category, message;
    /// The baselines the texts are drawn on: the meta line's and the message's.
    double metaBaseline = 0, messageBaseline = 0;
    double height = 0;

    /// The texts of a row `width` wide; a message never gets a negative width.
    static LogRowLayout place(double width, bool narrow, const Measures& measures);
};

class DiagnosticsLogDelegate final : public QStyledItemDelegate {
public:
    explicit DiagnosticsLogDelegate(QObject* parent = nullptr);

    /// Narrow rows put the message below the time, level and category.
    void setNarrow(bool narrow);
    bool narrow() const { return narrow_; }
    /// The layout of a row `width` wide at the current width class.
    LogRowLayout layout(double width) const;

    /// The role whose ink colours a level's text: none (secondary) for debug and info.
    static std::optional<Theme::Role> levelRole(LogLevel level);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont time_, level_, category_, message_;
    LogRowLayout::Measures measures_;
    bool narrow_ = false;
};

}  // namespace velmorant
