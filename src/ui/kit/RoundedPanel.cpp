#include "ui/kit/RoundedPanel.h"

#include <QPainter>
#include <QPainterPath>

namespace velmorant {

RoundedPanel::RoundedPanel(double radius, std::function<QColor(const QWidget&)> fill, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(std::move(fill)) {}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(path, fill_(*this));
}

}  // namespace velmorant
