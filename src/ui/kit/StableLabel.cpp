/*
 * Shows a symbol and title centred in a widget sized for the largest known variant. setLabel
 * stores the label, and sizeHint and paintEvent both measure through sizeOf, so layout and drawing
 * agree on the icon's room.
 */
#include "ui/kit/StableLabel.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/kit/model/SymbolIcon.h"

namespace velmorant {

namespace {
constexpr int iconGap = 4;
}

StableLabelView::StableLabelView(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

void StableLabelView::setLabel(StableLabel label) {
    const bool sizeChanged = label.variants != label_.variants;
    label_ = std::move(label);
    setAccessibleName(QString::fromStdString(label_.current.title));
    if (sizeChanged) updateGeometry();
    update();
}

QSize StableLabelView::sizeOf(const StableLabel::Variant& variant) const {
    const QFontMetrics metrics(font());
    // The icon is a square of the font height plus a gap: at height 16 a title 50 wide needs 16 +
    // 4 + 50 = 70.
    const int icon = variant.systemImage.empty() ? 0 : metrics.height() + iconGap;
    return {icon + metrics.horizontalAdvance(QString::fromStdString(variant.title)), metrics.height()};
}

QSize StableLabelView::sizeHint() const {
    QSize size = sizeOf(label_.current);
    // Width and height grow separately; the current label counts too, even if it is not among the
    // variants.
    for (const auto& variant : label_.variants) size = size.expandedTo(sizeOf(variant));
    return size;
}

void StableLabelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize content = sizeOf(label_.current);
    // In a widget 100 wide, content of 70 starts at 15 and its title at 35.
    double x = (width() - content.width()) / 2.0;
    const int iconSize = QFontMetrics(font()).height();
    const QColor ink = palette().color(QPalette::WindowText);
    if (!label_.current.systemImage.empty()) {
        SymbolIcon::paint(painter, QRectF(x, (height() - iconSize) / 2.0, iconSize, iconSize), label_.current.systemImage,
                          ink);
        x += iconSize + iconGap;
    }
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::fromStdString(label_.current.title));
}

}  // namespace velmorant
