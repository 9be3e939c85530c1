/*
 * Caches the formatted time and the width it needs, so that a clock tick costs a repaint only when
 * the visible text changes. Ticks and duration changes both end in refresh(), which updates text,
 * spoken name and width together. Layout is invalidated only when the measured width differs.
 */
#include "ui/commandstrip/NowPlayingTime.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "app/Clocks.h"
#include "ui/commandstrip/model/NowPlayingRules.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

NowPlayingTime::NowPlayingTime(Clocks& clocks, QWidget* parent) : QWidget(parent), clocks_(clocks) {
    setObjectName("NowPlayingTime");
    // This promises Qt that paintEvent() covers every pixel, which is why it fills the whole
    // rectangle before drawing the text.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(Fonts::caption());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    background_ = palette().color(QPalette::Window);
    template_ = QString::fromStdString(NowPlayingRules::timeTemplate(0));
    position_ = clocks_.connect(Clocks::Field::mediaPosition, [this] { refresh(); });
    refresh();
}

void NowPlayingTime::setDuration(double duration) {
    if (duration == duration_) return;
    duration_ = duration;
    template_ = QString::fromStdString(NowPlayingRules::timeTemplate(duration));
    // Emptying the text gets refresh() past its equality check, so the width and the spoken name
    // are redone even if the visible text comes out the same.
    text_.clear();
    refresh();
}

void NowPlayingTime::setBackground(const QColor& color) {
    if (color == background_) return;
    background_ = color;
    update();
}

int NowPlayingTime::measuredWidth() const {
    const QFontMetrics metrics(font());
    return std::max(metrics.horizontalAdvance(template_), metrics.horizontalAdvance(text_)) + 1;
}

void NowPlayingTime::refresh() {
    const double position = clocks_.mediaPosition();
    const QString next = QString::fromStdString(NowPlayingRules::timeText(position, duration_));
    // At 12.1 and 12.4 of 60 seconds the text is the same, 12 elapsed and 48 remaining, so the
    // second tick ends here.
    if (next == text_) return;
    text_ = next;
    setAccessibleName(QString::fromStdString(NowPlayingRules::timeSpoken(position, duration_)));
    // Only a text wider than the template (a position beyond any duration) changes the width.
    if (const int width = measuredWidth(); width != width_) {
        width_ = width;
        updateGeometry();
    }
    update();
}

QSize NowPlayingTime::sizeHint() const { return {width_, QFontMetrics(font()).height()}; }

void NowPlayingTime::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    painter.setPen(Theme::secondary(colorSchemeOf(this)));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

void NowPlayingTime::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // The cached width belongs to the old font, and sizeHint() returns it unmeasured.
        width_ = measuredWidth();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

}  // namespace velmorant
