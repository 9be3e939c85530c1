/*
 * Paints one figure by hand and keeps its height independent of the texts. setStat() stores the
 * new figure, then renews the accessible name, the tool tip and the picture; paintEvent() reads
 * the stored state and computes no state of its own. The highlight is a single level from 0 to 1,
 * moved by the fade animation or set directly, and the paint code turns it into the fill's
 * opacity. Measuring for the tool tip and painting share the same fonts and room, so both agree on
 * which text is cut.
 */
#include "ui/alerts/DiagnosticStatCell.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "ui/kit/model/FontFit.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/PaintedText.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

constexpr double lineSpacing = 2;
constexpr double symbolSpacing = 4;
constexpr double smallestValueScale = 0.8;
constexpr int fadeInMilliseconds = 150;
constexpr int fadeOutMilliseconds = 600;

// The fonts and their line heights, made once: a cell's height is the same for every text.
struct CellFonts {
    QFont title = Fonts::subheadline();
    QFont value = Fonts::text(20, QFont::DemiBold);
    QFont symbol = Fonts::callout();
    QFont detail = Fonts::caption();
    // Members are initialised in the order they are declared, so the fonts must stay above the
    // heights measured from them.
    double titleHeight = QFontMetricsF(title).height();
    // The value line is at least as tall as the symbol font, so the symbol's square never sticks
    // out of it.
    double valueHeight = std::max(QFontMetricsF(value).height(), QFontMetricsF(symbol).height());
    double detailHeight = QFontMetricsF(detail).height();
    double symbolSize = QFontMetricsF(symbol).height();
    // Rounded up so that the last line keeps its full height: 15.5 + 24 + 13.2 plus two gaps of 2
    // is 56.7, giving 57.
    int contentHeight() const { return int(std::ceil(titleHeight + valueHeight + detailHeight + 2 * lineSpacing)); }
};

const CellFonts& fonts() {
    // Built at the first call, which must come after the application object exists, as Qt's font
    // metrics need it.
    static const CellFonts made;
    return made;
}

// The room of the value line's text in a content box `width` wide, after the role's symbol.
double valueRoom(double width, bool hasRole) {
    return hasRole ? width - fonts().symbolSize - symbolSpacing : width;
}

}  // namespace

DiagnosticStatCell::DiagnosticStatCell(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fade_ = new QVariantAnimation(this);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        level_ = value.toDouble();
        update();
    });
}

int DiagnosticStatCell::setStat(const DiagnosticStat& stat) {
    if (stat == stat_) return 0;
    // Counted before `stat_` is overwritten. A new value and detail under the same title give 2; a
    // difference outside the three texts gives 0, yet the cell still repaints.
    const int texts = int(stat.title != stat_.title) + int(stat.value != stat_.value) + int(stat.detail != stat_.detail);
    if (stat.id != stat_.id) setObjectName(q(stat.id));
    stat_ = stat;
    // Must precede updateToolTip(), which copies the accessible name into the tool tip.
    setAccessibleName(q(stat_.accessibleLabel()));
    updateToolTip();
    update();
    return texts;
}

void DiagnosticStatCell::updateToolTip() {
    // A text cut to its line is read whole in the tool tip, as the spoken label reads it.
    const CellFonts& f = fonts();
    // A cell narrower than its two margins would give a negative width, so it is held at 0.
    const double width = std::max(0, this->width() - 2 * fillMargin);
    const QString value = q(stat_.value);
    const QFont valueFont = FontFit::shrunkToFit(f.value, value, int(valueRoom(width, stat_.role.has_value())),
                                                 smallestValueScale);
    const auto cut = [](const QFont& font, const QString& text, double room) {
        return QFontMetricsF(font).horizontalAdvance(text) > room;
    };
    const bool anyCut = cut(f.title, q(stat_.title), width) ||
                        cut(valueFont, value, valueRoom(width, stat_.role.has_value())) ||
                        cut(f.detail, q(stat_.detail), width);
    setToolTip(anyCut ? accessibleName() : QString());
}

void DiagnosticStatCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateToolTip();
}

void DiagnosticStatCell::setHighlighted(bool highlighted, bool animated) {
    // A repeated request is ignored, except an immediate one during a fade: with the fill at 0.4
    // on its way to 1, (true, false) stops the fade and shows 1 at once.
    if (highlighted == highlighted_ && (animated || fade_->state() != QAbstractAnimation::Running)) return;
    highlighted_ = highlighted;
    fade_->stop();
    const double target = highlighted ? 1.0 : 0.0;
    if (!animated || level_ == target) {
        level_ = target;
        update();
        return;
    }
    // Starts from the level now showing, so a reversal halfway does not jump: cleared at 0.6, the
    // fill runs from 0.6 down to 0.
    fade_->setStartValue(level_);
    fade_->setEndValue(target);
    fade_->setDuration(highlighted ? fadeInMilliseconds : fadeOutMilliseconds);
    fade_->start();
}

QSize DiagnosticStatCell::sizeHint() const { return {160 + 2 * fillMargin, minimumSizeHint().height()}; }

QSize DiagnosticStatCell::minimumSizeHint() const {
    // With a margin of 6 the smallest width is 60 + 12 = 72 and the preferred one 172; the texts
    // play no part.
    return {60 + 2 * fillMargin, fonts().contentHeight() + 2 * fillMargin};
}

void DiagnosticStatCell::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
}

void DiagnosticStatCell::paintEvent(QPaintEvent*) {
    const CellFonts& f = fonts();
    const ColorScheme scheme = colorSchemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (level_ > 0) {
        QColor fill = palette().color(QPalette::Highlight);
        // The fill is 18 percent opaque at full level, and 9 percent at level 0.5.
        fill.setAlphaF(float(0.18 * level_));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, fill);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        // Inset by half a pixel so that the one-pixel pen falls within the widget instead of
        // straddling its edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

    const QRectF content = QRectF(rect()).adjusted(fillMargin, fillMargin, -fillMargin, -fillMargin);
    const QColor secondary = Theme::secondary(scheme);
    const auto line = [&](const QFont& font, const QColor& colour, const QRectF& box, const QString& text) {
        painter.setFont(font);
        painter.setPen(colour);
        PaintedText::draw(painter, box, Qt::AlignLeft | Qt::AlignVCenter, text, Qt::ElideRight, !toolTip().isEmpty());
    };
    double y = content.top();
    line(f.title, secondary, {content.left(), y, content.width(), f.titleHeight}, q(stat_.title));
    y += f.titleHeight + lineSpacing;

    QRectF valueBox(content.left(), y, content.width(), f.valueHeight);
    const QColor ink = stat_.role ? RoleInk{*stat_.role}.resolve(scheme) : Theme::primary(scheme);
    if (stat_.role) {
        const QRectF symbol(valueBox.left(), valueBox.center().y() - f.symbolSize / 2, f.symbolSize, f.symbolSize);
        SymbolIcon::paint(painter, symbol,
                          *stat_.role == Theme::Role::destructive ? "xmark.octagon.fill" : "exclamationmark.triangle.fill",
                          ink);
    }
    // Moves the left edge past the symbol. With a box from 6 to 166 and a symbol of 18, the room
    // is 138 and the text starts at 28; without a role the edge stays put.
    valueBox.setLeft(valueBox.right() - valueRoom(valueBox.width(), stat_.role.has_value()));
    // A long value first shrinks to 0.8 of its size, then elides.
    const QString value = q(stat_.value);
    line(FontFit::shrunkToFit(f.value, value, int(valueBox.width()), smallestValueScale), ink, valueBox, value);
    y += f.valueHeight + lineSpacing;

    line(f.detail, secondary, {content.left(), y, content.width(), f.detailHeight}, q(stat_.detail));
}

}  // namespace velmorant
