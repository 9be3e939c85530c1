#include "ui/editpoints/model/MarkDot.h"

#include <QColor>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>

#include "ui/kit/model/ColorHex.h"
#include "ui/kit/model/Theme.h"

namespace velmorant::MarkDot {

namespace {
QHash<QString, QIcon>& cache() {
    static QHash<QString, QIcon> dots;
    return dots;
}
}  // namespace

QIcon image(const QString& hex) {
    QHash<QString, QIcon>& dots = cache();
    if (const auto found = dots.constFind(hex); found != dots.constEnd()) return *found;
    const QColor color = colorFromHex(hex.toStdString()).value_or(Theme::marker());
    // Drawn at the screen's pixel density, so the dot stays round on a HiDPI display.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(8, 8) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(0, 0, 8, 8));
    }
    // Not a mask: the dot is drawn in its own colour, never tinted.
    const QIcon icon(pixmap);
    dots.insert(hex, icon);
    return icon;
}

int cacheSize() { return int(cache().size()); }

}  // namespace velmorant::MarkDot
