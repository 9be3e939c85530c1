#include "ui/kit/SafetyBadge.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"

namespace velmorant {

SafetyBadgeView::SafetyBadgeView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLevel(SafetyLevel::off);
}

void SafetyBadgeView::setLevel(SafetyLevel level) {
    auto next = SafetyBadge::derive(level);
    if (next == state_) return;
    state_ = std::move(next);
    setAccessibleName(QString::fromStdString(state_.accessibleName));
    updateGeometry();
    update();
}

QColor SafetyBadgeView::ink() const {
    const ColorScheme scheme = colorSchemeOf(this);
    return state_.role ? Theme::inkColor(*state_.role, scheme) : Theme::secondary(scheme);
}

QSize SafetyBadgeView::sizeHint() const {
    const QFontMetrics metrics(Fonts::callout(QFont::DemiBold));
    return {metrics.height() + 4 + metrics.horizontalAdvance(QString::fromStdString(state_.title)), metrics.height()};
}

void SafetyBadgeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = Fonts::callout(QFont::DemiBold);
    const int iconSize = QFontMetrics(font).height();
    SymbolIcon::paint(painter, QRectF(0, 0, iconSize, iconSize), state_.symbol, ink());
    painter.setFont(font);
    painter.setPen(ink());
    painter.drawText(QRect(iconSize + 4, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::fromStdString(state_.title));
}

}  // namespace velmorant
