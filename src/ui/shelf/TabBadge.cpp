/*
 * Draws a tab's mark as a small overlay that lets clicks through to its button. setMark is the
 * only way in: it stores the mark, shows or hides the widget and resizes it, while sizeHint and
 * painting both work from the stored mark and so agree on its shape.
 */
#include "ui/shelf/TabBadge.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {
constexpr int dotSize = 6, dotPadding = 3;
constexpr int capsuleMinimum = 14, capsulePadding = 4;

QFont countFont() {
    // The smallest caption, semibold; the text font has tabular digits.
    QFont font = Fonts::text(9, QFont::DemiBold);
    return font;
}
}  // namespace

TabBadge::TabBadge(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The mark starts as None and setMark ignores an equal mark, so an initial None would not hide
    // the widget.
    hide();
}

QColor TabBadge::capsuleColour() { return hex24(Theme::lightInk(Theme::Role::replay)); }

QString TabBadge::countText() const {
    if (const auto* count = std::get_if<TabStatus::Count>(&mark_)) return QString::number(count->n);
    return {};
}

void TabBadge::setMark(const TabStatus::Mark& mark) {
    if (mark == mark_) return;
    mark_ = mark;
    setVisible(!std::holds_alternative<TabStatus::None>(mark_));
    updateGeometry();
    // The badge sits in no layout, so it must take its new size itself.
    resize(sizeHint());
    update();
}

QSize TabBadge::sizeHint() const {
    if (std::holds_alternative<TabStatus::Dot>(mark_)) return {dotSize + 2 * dotPadding, dotSize + 2 * dotPadding};
    if (std::holds_alternative<TabStatus::Count>(mark_)) {
        const QFontMetrics metrics(countFont());
        // Text 20 px wide gives a 28 px capsule; a 5 px digit would give 13 and is raised to 14.
        const int width = metrics.horizontalAdvance(countText()) + 2 * capsulePadding;
        return {std::max(capsuleMinimum, width), std::max(capsuleMinimum, metrics.height())};
    }
    return {0, 0};
}

void TabBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (const auto* dot = std::get_if<TabStatus::Dot>(&mark_)) {
        painter.setBrush(dot->colour);
        painter.drawEllipse(QRectF(dotPadding, dotPadding, dotSize, dotSize));
    } else if (std::holds_alternative<TabStatus::Count>(mark_)) {
        const QRectF box(rect());
        // Half the height makes the ends round, and a square box becomes a circle.
        const qreal radius = box.height() / 2;
        painter.setBrush(capsuleColour());
        painter.drawRoundedRect(box, radius, radius);
        painter.setPen(Qt::white);
        painter.setFont(countFont());
        painter.drawText(box, Qt::AlignCenter, countText());
    }
}

}  // namespace velmorant
