/*
 * Draws log rows for an item view without a widget per row. The constructor measures the fonts
 * once, layout() turns those measures and the width into boxes and baselines, and both paint() and
 * sizeHint() go through it, so the height reserved matches what is drawn. The view's style paints
 * the background and selection first, and the four texts go on top.
 */
#include "ui/alerts/DiagnosticsLogRow.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include "ui/alerts/model/DiagnosticsLogModel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"

namespace velmorant {

DiagnosticsLogDelegate::DiagnosticsLogDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      time_(Fonts::monospacedCaption(QFont::Medium)),
      level_(Fonts::caption(QFont::DemiBold)),
      category_(Fonts::caption()),
      message_(Fonts::callout()) {
    // The metrics are taken from the very fonts paint() uses; a font changed in one place only
    // would throw the columns off.
    const QFontMetricsF time(time_), level(level_), category(category_), message(message_);
    measures_.timeWidth = std::ceil(time.horizontalAdvance("00:00:00.000"));
    // The columns hold their widest word whole: the interface face is wider than the one the
    // columns were sized for.
    for (const LogLevel each : {LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::warning, LogLevel::error})
        measures_.levelWidth =
            std::max(measures_.levelWidth, std::ceil(level.horizontalAdvance(DiagnosticsLogModel::levelText(each))));
    for (const LogCategory each : allLogCategories)
        measures_.categoryWidth = std::max(
            measures_.categoryWidth, std::ceil(category.horizontalAdvance(DiagnosticsLogModel::categoryText(each))));
    // The time, level and category share one baseline, so the tallest ascent and height of the
    // three fonts decide their line.
    measures_.metaAscent = std::max({time.ascent(), level.ascent(), category.ascent()});
    measures_.metaHeight = std::max({time.height(), level.height(), category.height()});
    measures_.messageAscent = message.ascent();
    measures_.messageHeight = message.height();
}

void DiagnosticsLogDelegate::setNarrow(bool narrow) {
    // The pane calls this at every resize, so an unchanged value returns before the view is made
    // to lay out its rows again.
    if (narrow == narrow_) return;
    narrow_ = narrow;
    Q_EMIT sizeHintChanged({});
}

LogRowLayout DiagnosticsLogDelegate::layout(double width) const { return LogRowLayout::place(width, narrow_, measures_); }

void DiagnosticsLogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The style draws the row's background, alternation and selection; the texts are ours.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // initStyleOption() has just filled in the display text; left there, the style would draw the
    // whole line beneath the four separate texts.
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const LogRowLayout row = layout(option.rect.width());
    // The layout's boxes are relative to the row, so its top left corner is added when drawing.
    const QPointF origin = option.rect.topLeft();
    const bool selected = option.state & QStyle::State_Selected;
    const ColorScheme scheme = widget ? colorSchemeOf(widget) : ColorScheme::light;
    const QColor selectedInk = option.palette.color(QPalette::HighlightedText);
    const QColor secondary = selected ? selectedInk : Theme::secondary(scheme);
    const auto level = LogLevel(index.data(DiagnosticsLogModel::levelRole).toInt());
    const auto role = LogRowLayout::levelRole(level);
    // Selection wins over the level's colour, as the text must stand out from the selection's
    // background; a level without a role takes the secondary ink.
    const QColor levelInk = selected ? selectedInk : role ? RoleInk{*role}.resolve(scheme) : secondary;
    const QColor messageInk = selected ? selectedInk : option.palette.color(QPalette::Text);

    // The view draws further rows with the same painter, so its font and pen are put back at the
    // end.
    painter->save();
    const auto text = [&](const QFont& font, const QColor& colour, const QRectF& box, double baseline, const QString& value) {
        if (box.width() <= 0) return;
        painter->setFont(font);
        painter->setPen(colour);
        const QString shown = QFontMetricsF(font).elidedText(value, Qt::ElideRight, box.width());
        // Drawn at a baseline rather than aligned in the box, so texts in different fonts line up.
        painter->drawText(QPointF(origin.x() + box.left(), origin.y() + baseline), shown);
    };
    text(time_, secondary, row.time, row.metaBaseline, index.data(DiagnosticsLogModel::timeRole).toString());
    text(level_, levelInk, row.level, row.metaBaseline, DiagnosticsLogModel::levelText(level));
    text(category_, secondary, row.category, row.metaBaseline, index.data(DiagnosticsLogModel::categoryRole).toString());
    text(message_, messageInk, row.message, row.messageBaseline, index.data(DiagnosticsLogModel::messageRole).toString());
    painter->restore();
}

QSize DiagnosticsLogDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height depends on the width and the narrow setting, not on the entry, which is what lets
    // the list use uniform item sizes. It is rounded up, so 30.2 becomes 31.
    return {option.rect.width(), int(std::ceil(layout(option.rect.width()).height))};
}

}  // namespace velmorant
