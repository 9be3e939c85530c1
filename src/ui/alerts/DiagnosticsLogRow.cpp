#include "ui/alerts/DiagnosticsLogRow.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include "ui/alerts/DiagnosticsLogModel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"

namespace velmorant {

LogRowLayout LogRowLayout::place(double width, bool narrow, const Measures& m) {
    LogRowLayout row;
    const double right = std::max(padding, width - padding);
    double x = padding;
    const double metaTop = verticalPadding;
    row.time = {x, metaTop, m.timeWidth, m.metaHeight};
    x += m.timeWidth + spacing;
    row.level = {x, metaTop, m.levelWidth, m.metaHeight};
    x += m.levelWidth + spacing;
    row.category = {x, metaTop, m.categoryWidth, m.metaHeight};
    x += m.categoryWidth + spacing;
    if (narrow) {
        row.metaBaseline = metaTop + m.metaAscent;
        const double messageTop = metaTop + m.metaHeight + narrowSpacing;
        row.message = {padding, messageTop, right - padding, m.messageHeight};
        row.messageBaseline = messageTop + m.messageAscent;
        row.height = messageTop + m.messageHeight + verticalPadding;
    } else {
        // One line, every text on the first baseline.
        const double ascent = std::max(m.metaAscent, m.messageAscent);
        row.metaBaseline = row.messageBaseline = metaTop + ascent;
        const double lineHeight = ascent + std::max(m.metaHeight - m.metaAscent, m.messageHeight - m.messageAscent);
        for (QRectF* meta : {&row.time, &row.level, &row.category}) meta->setHeight(lineHeight);
        row.message = {x, metaTop, std::max(0.0, right - x), lineHeight};
        row.height = metaTop + lineHeight + verticalPadding;
    }
    return row;
}

DiagnosticsLogDelegate::DiagnosticsLogDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      time_(Fonts::monospacedCaption(QFont::Medium)),
      level_(Fonts::caption(QFont::DemiBold)),
      category_(Fonts::caption()),
      message_(Fonts::callout()) {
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
    measures_.metaAscent = std::max({time.ascent(), level.ascent(), category.ascent()});
    measures_.metaHeight = std::max({time.height(), level.height(), category.height()});
    measures_.messageAscent = message.ascent();
    measures_.messageHeight = message.height();
}

void DiagnosticsLogDelegate::setNarrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    Q_EMIT sizeHintChanged({});
}

LogRowLayout DiagnosticsLogDelegate::layout(double width) const { return LogRowLayout::place(width, narrow_, measures_); }

std::optional<Theme::Role> DiagnosticsLogDelegate::levelRole(LogLevel level) {
    switch (level) {
        case LogLevel::notice: return Theme::Role::replay;
        case LogLevel::warning: return Theme::Role::caution;
        case LogLevel::error: return Theme::Role::destructive;
        case LogLevel::debug:
        case LogLevel::info: return std::nullopt;
    }
    return std::nullopt;
}

void DiagnosticsLogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The style draws the row's background, alternation and selection; the texts are ours.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const LogRowLayout row = layout(option.rect.width());
    const QPointF origin = option.rect.topLeft();
    const bool selected = option.state & QStyle::State_Selected;
    const ColorScheme scheme = widget ? colorSchemeOf(widget) : ColorScheme::light;
    const QColor selectedInk = option.palette.color(QPalette::HighlightedText);
    const QColor secondary = selected ? selectedInk : Theme::secondary(scheme);
    const auto level = LogLevel(index.data(DiagnosticsLogModel::levelRole).toInt());
    const auto role = levelRole(level);
    const QColor levelInk = selected ? selectedInk : role ? RoleInk{*role}.resolve(scheme) : secondary;
    const QColor messageInk = selected ? selectedInk : option.palette.color(QPalette::Text);

    painter->save();
    const auto text = [&](const QFont& font, const QColor& colour, const QRectF& box, double baseline, const QString& value) {
        if (box.width() <= 0) return;
        painter->setFont(font);
        painter->setPen(colour);
        const QString shown = QFontMetricsF(font).elidedText(value, Qt::ElideRight, box.width());
        painter->drawText(QPointF(origin.x() + box.left(), origin.y() + baseline), shown);
    };
    text(time_, secondary, row.time, row.metaBaseline, index.data(DiagnosticsLogModel::timeRole).toString());
    text(level_, levelInk, row.level, row.metaBaseline, DiagnosticsLogModel::levelText(level));
    text(category_, secondary, row.category, row.metaBaseline, index.data(DiagnosticsLogModel::categoryRole).toString());
    text(message_, messageInk, row.message, row.messageBaseline, index.data(DiagnosticsLogModel::messageRole).toString());
    painter->restore();
}

QSize DiagnosticsLogDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), int(std::ceil(layout(option.rect.width()).height))};
}

}  // namespace velmorant
