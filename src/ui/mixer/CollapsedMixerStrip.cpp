/*
 * Draws a narrow column with a tally bar, a short label and a level meter, and turns a left double
 * click or a menu choice into a call of the expand callback. Content arrives as a whole through
 * setContent, which passes the name and heard flag on to the meter and leaves the label and tally
 * for paintEvent. The strip does not unfold itself: expand() just calls the owner's callback.
 */
#include "ui/mixer/CollapsedMixerStrip.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/model/Fonts.h"

namespace velmorant {

namespace {
constexpr int labelHeight = 18;
}

CollapsedMixerStrip::CollapsedMixerStrip(Content content, MixerMeterView::Read read, std::function<void()> onExpand,
                                         QWidget* parent)
    : QWidget(parent), onExpand_(std::move(onExpand)) {
    installMixerAccessibility();
    setFixedWidth(stripWidth);
    auto* layout = new QVBoxLayout(this);
    // The top margin of 6 + 18 + 6 = 30 keeps the meter below the label, which paintEvent draws
    // from y 6 to 24.
    layout->setContentsMargins(0, 6 + labelHeight + 6, 0, 6);
    meter_ = new MixerMeterView(std::move(read), content.heard, content.name + " level", this);
    meter_->setFixedWidth(10);
    layout->addWidget(meter_, 1, Qt::AlignHCenter);
    // Comes last because setContent uses meter_ and because the lines above still read the content
    // moved from here.
    setContent(std::move(content));
}

void CollapsedMixerStrip::setContent(Content content) {
    // An empty tooltip marks the first call, which must run even when the content equals the
    // default-constructed content_.
    if (content == content_ && !toolTip().isEmpty()) return;
    content_ = std::move(content);
    meter_->setHeard(content_.heard);
    meter_->setLabel(content_.name + " level");
    setToolTip(QString::fromStdString(content_.name + " (collapsed). Double-click to expand."));
    setAccessibleName(QString::fromStdString(content_.name + ", collapsed"));
    update();
}

void CollapsedMixerStrip::expand() {
    if (onExpand_) onExpand_();
}

QMenu* CollapsedMixerStrip::contextMenu() {
    // The menu handed out by the previous call is destroyed here, so callers must not keep that
    // pointer.
    delete menu_;
    menu_ = new QMenu(this);
    menu_->addAction("Expand Strip", this, [this] { expand(); });
    return menu_;
}

void CollapsedMixerStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.045f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    const QRectF label(0, 6, stripWidth, labelHeight);
    if (content_.tally) {
        painter.setBrush(*content_.tally);
        // Over the label's top edge, raised 3 points into the strip's top padding.
        painter.drawRoundedRect(QRectF(4, label.top() - 3, stripWidth - 8, 3), 1.5, 1.5);
    }
    painter.setFont(Fonts::text(10, QFont::Bold));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(label, Qt::AlignCenter, QString::fromStdString(content_.label));
}

void CollapsedMixerStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) expand();
}

void CollapsedMixerStrip::contextMenuEvent(QContextMenuEvent* event) { contextMenu()->popup(event->globalPos()); }

}  // namespace velmorant
