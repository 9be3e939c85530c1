#include "ui/mixer/LevelMeterView.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/kit/Theme.h"
#include "ui/mixer/MeterPainting.h"
#include "ui/mixer/MixerAccessibility.h"

namespace velmorant {

LevelMeterView::LevelMeterView(std::shared_ptr<MeterLevelStore> store, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), background_(Theme::well()) {
    installMixerAccessibility();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(groupName);
}

void LevelMeterView::setStore(std::shared_ptr<MeterLevelStore> store) {
    if (store == store_) return;
    store_ = std::move(store);
    redrawFromStore();
}

void LevelMeterView::configure(int channels, double barSpacing, bool showsClipLEDs) {
    const int count = LevelMeterLayout::channelCount(channels);
    if (count == channels_ && barSpacing == barSpacing_ && showsClipLEDs == showsClipLEDs_) return;
    channels_ = count;
    barSpacing_ = barSpacing;
    showsClipLEDs_ = showsClipLEDs;
    redrawFromStore();
}

void LevelMeterView::setBackground(const QColor& colour) {
    if (colour == background_) return;
    background_ = colour;
    update();
}

void LevelMeterView::setAccessibleAsOneElement(bool one) { oneElement_ = one; }

std::string LevelMeterView::channelValue(int index) const {
    return levelMeterChannelValue(store_ ? store_->value().levels : std::vector<ChannelLevel>{}, index);
}

QRectF LevelMeterView::channelRect(int index) const {
    if (index < 0 || index >= channels_) return {};
    const auto layout = LevelMeterLayout::compute(width(), height(), channels_, barSpacing_, showsClipLEDs_);
    const auto column = LevelMeterColumn::compute(index, {}, layout, barSpacing_, height(), showsClipLEDs_);
    // The scale is bottom-up; widgets are top-down.
    return QRectF(column.well.x(), height() - column.well.bottom(), column.well.width(), column.well.height());
}

void LevelMeterView::refreshTick() {
    if (!store_) return;
    MeterLevelStore::Snapshot snapshot = store_->value();
    if (drawnVersion_ == snapshot.version) return;
    drawnVersion_ = snapshot.version;
    draw(std::move(snapshot.levels), false);
}

void LevelMeterView::redrawFromStore() {
    drawnVersion_.reset();
    std::vector<ChannelLevel> levels;
    if (store_) {
        MeterLevelStore::Snapshot snapshot = store_->value();
        drawnVersion_ = snapshot.version;
        levels = std::move(snapshot.levels);
    }
    draw(std::move(levels), true);
}

void LevelMeterView::draw(std::vector<ChannelLevel> levels, bool force) {
    if (!force && levels == drawnLevels_) return;
    drawnLevels_ = std::move(levels);
    update();
}

void LevelMeterView::paintEvent(QPaintEvent*) {
    ++paintCount_;
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    const double w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    painter.setRenderHint(QPainter::Antialiasing);
    const auto layout = LevelMeterLayout::compute(w, h, channels_, barSpacing_, showsClipLEDs_);
    for (int i = 0; i < channels_; ++i) {
        const auto column =
            LevelMeterColumn::compute(i, levelOrSilence(drawnLevels_, i), layout, barSpacing_, h, showsClipLEDs_);
        if (column.well.left() >= w) break;  // more bars than fit
        MeterWellPaint paint;
        paint.well = QRectF(column.well.x(), h - column.well.bottom(), column.well.width(), column.well.height());
        paint.peakHeight = column.peakHeight;
        paint.rmsHeight = column.rmsHeight;
        if (column.hold) paint.holdBottom = column.hold->y();
        paint.holdRed = column.holdRed;
        paintMeterWell(painter, paint);
        if (column.lamp && column.lamp->width() > 0) {
            const QRectF lamp(column.lamp->x(), h - column.lamp->bottom(), column.lamp->width(), column.lamp->height());
            painter.setPen(Qt::NoPen);
            painter.setBrush(column.lampRed ? meterRed() : QColor(255, 255, 255, 38));  // white at 15 %
            painter.drawEllipse(lamp);
        }
    }
}

void LevelMeterView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    redrawFromStore();
}

void LevelMeterView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh_.join(this);
}

void LevelMeterView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    refresh_.leave();
}

}  // namespace velmorant
