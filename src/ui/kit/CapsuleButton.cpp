#include "ui/kit/CapsuleButton.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/kit/model/SymbolIcon.h"

namespace velmorant {

namespace {
constexpr int padding = 10;
int sidePadding(ControlSize size) { return size == ControlSize::small ? padding - 3 : padding; }
constexpr int gap = 4;
}  // namespace

CapsuleButton::CapsuleButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleButton::setSymbol(std::string name) {
    symbol_ = std::move(name);
    updateGeometry();
    update();
}

void CapsuleButton::setTint(QColor tint) {
    tint_ = tint;
    update();
}

void CapsuleButton::setProminent(bool prominent) {
    if (prominent == prominent_) return;
    prominent_ = prominent;
    update();
}

void CapsuleButton::setControlSize(ControlSize size) {
    if (size == size_) return;
    size_ = size;
    updateGeometry();
    update();
}

QSize CapsuleButton::sizeHint() const {
    const QFontMetrics metrics(controlFont(font(), size_));
    const int icon = symbol_.empty() ? 0 : metrics.height() + gap;
    return {2 * sidePadding(size_) + icon + metrics.horizontalAdvance(text()), metrics.height() + controlPadding(size_)};
}

void CapsuleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = bounds.height() / 2;
    const QColor tint = tint_.isValid() ? tint_ : palette().color(QPalette::Highlight);
    QColor ink = palette().color(QPalette::ButtonText);
    if (prominent_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? tint.darker(120) : tint);
        ink = Qt::white;
    } else {
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(isDown() ? palette().color(QPalette::Midlight) : palette().color(QPalette::Button));
    }
    if (!isEnabled()) ink.setAlphaF(0.4f);
    painter.drawRoundedRect(bounds, radius, radius);
    const QFont face = controlFont(font(), size_);
    const QFontMetrics metrics(face);
    double x = sidePadding(size_);
    if (!symbol_.empty()) {
        const int icon = metrics.height();
        SymbolIcon::paint(painter, QRectF(x, (height() - icon) / 2.0, icon, icon), symbol_, ink);
        x += icon + gap;
    }
    painter.setPen(ink);
    painter.setFont(face);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace velmorant
