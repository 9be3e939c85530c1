/*
 * Draws one vertical bar per audio channel from levels held in a shared store. Ticks arrive from
 * the window's refresh between showEvent and hideEvent; refreshTick compares versions, draw
 * compares levels, and a repaint is requested when both differ. Changes of store, layout or size
 * go through redrawFromStore, which skips those comparisons. paintEvent works from drawnLevels_
 * and does not read the store.
 */
#include "ui/mixer/LevelMeterView.h"

#include <QPaintEvent>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/model/Theme.h"
#include "ui/mixer/MeterPainting.h"
#include "ui/mixer/MixerAccessibility.h"

namespace velmorant {

LevelMeterView::LevelMeterView(std::shared_ptr<MeterLevelStore> store, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), background_(Theme::well()) {
    installMixerAccessibility();
    // Qt no longer clears the area behind the widget, so paintEvent has to fill the whole rect
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(groupName);
}

void LevelMeterView::setStore(std::shared_ptr<MeterLevelStore> store) {
    if (store == store_) return;
    store_ = std::move(store);
    redrawFromStore();
}

void LevelMeterView::configure(int channels, double barSpacing, bool showsClipLEDs) {
    // Normalised before the comparison, so asking for 0 channels on a one-channel meter with the
    // same spacing and lamps is no change.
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
    // Empty levels do here, since just the well is read. In a view 120 high, a well from 0 to 100
    // on the bottom-up scale lands at y = 120 - 100 = 20.
    const auto column = LevelMeterColumn::compute(index, {}, layout, barSpacing_, height(), showsClipLEDs_);
    // The scale is bottom-up; widgets are top-down.
    return QRectF(column.well.x(), height() - column.well.bottom(), column.well.width(), column.well.height());
}

void LevelMeterView::refreshTick() {
    if (!store_) return;
    MeterLevelStore::Snapshot snapshot = store_->value();
    if (drawnVersion_ == snapshot.version) return;
    // Recorded even when draw finds equal levels, so the next tick can stop at the version check.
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
    prepareSprites(layout.barWidth, layout.meterHeight);
    for (int i = 0; i < channels_; ++i) {
        const auto column =
            LevelMeterColumn::compute(i, levelOrSilence(drawnLevels_, i), layout, barSpacing_, h, showsClipLEDs_);
        if (column.well.left() >= w) break;  // more bars than fit
        const QRectF well(column.well.x(), h - column.well.bottom(), column.well.width(), column.well.height());
        if (well.height() > 0) {
            const qreal ratio = sprites_.ratio;
            // The lower part of a sprite, `part` points of the well's height.
            auto showBelow = [&](const QPixmap& sprite, double part) {
                if (part <= 0) return;
                // The source rectangle is in the pixmap's own pixels, the target in view points.
                // For a well 100 high, a part of 25 and a ratio of 2, the source starts at (100 -
                // 25) * 2 = 150 and is 50 tall, so the sprite is cut and not squeezed.
                painter.drawPixmap(QRectF(well.left(), well.bottom() - part, well.width(), part), sprite,
                                   QRectF(0, (well.height() - part) * ratio, well.width() * ratio, part * ratio));
            };
            // Painted back to front: well, peak gradient, RMS veil, then the hold line over them.
            showBelow(sprites_.well, well.height());
            showBelow(sprites_.gradient, column.peakHeight);
            showBelow(sprites_.rms, column.rmsHeight);
            if (column.hold)
                painter.fillRect(QRectF(well.left(), well.bottom() - column.hold->bottom(), well.width(),
                                        column.hold->height()),
                                 column.holdRed ? meterRed() : QColor(Qt::white));
        }
        // Outside the well check, so a lamp can show even when the well has no height.
        if (column.lamp && column.lamp->width() > 0) {
            const QRectF lamp(column.lamp->x(), h - column.lamp->bottom(), column.lamp->width(), column.lamp->height());
            painter.setPen(Qt::NoPen);
            painter.setBrush(column.lampRed ? meterRed() : QColor(255, 255, 255, 38));  // white at 15 %
            painter.drawEllipse(lamp);
        }
    }
}

void LevelMeterView::prepareSprites(double width, double height) {
    const qreal ratio = devicePixelRatioF();
    // The ratio starts at 0, so the first paint builds the sprites; later a new bar size or a
    // screen with another pixel ratio does.
    if (sprites_.size == QSizeF(width, height) && sprites_.ratio == ratio) return;
    sprites_.size = QSizeF(width, height);
    sprites_.ratio = ratio;
    const QRectF bar(0, 0, width, height);
    auto sprite = [&](auto fill) {
        // Rounded up so that the last partial pixel has room: 7.5 points at a ratio of 1.5 are
        // 11.25 pixels, so 12. The 1 by 1 minimum avoids a null pixmap, which QPainter cannot
        // paint on.
        QPixmap pixmap(QSize(int(std::ceil(width * ratio)), int(std::ceil(height * ratio))).expandedTo({1, 1}));
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(bar, 2, 2);
        painter.setClipPath(shape);
        fill(painter);
        return pixmap;
    };
    sprites_.well = sprite([&](QPainter& p) { p.fillRect(bar, QColor(255, 255, 255, 20)); });  // white at 8 %
    sprites_.gradient = sprite([&](QPainter& p) {
        // Runs over the full bar, not the lit part, so a colour belongs to a height: green up to
        // 65 %, yellow at 80 %, red from 95 %.
        QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
        gradient.setColorAt(0, meterGreen());
        gradient.setColorAt(0.65, meterGreen());
        gradient.setColorAt(0.8, meterYellow());
        gradient.setColorAt(0.95, meterRed());
        p.fillRect(bar, gradient);
    });
    sprites_.rms = sprite([&](QPainter& p) { p.fillRect(bar, QColor(255, 255, 255, 46)); });  // white at 18 %
}

void LevelMeterView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    redrawFromStore();
}

void LevelMeterView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reads no levels itself: a version that moved while the meter was hidden is picked up by the
    // next tick.
    refresh_.join(this);
}

void LevelMeterView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    refresh_.leave();
}

}  // namespace velmorant
