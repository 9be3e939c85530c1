/*
 * Shows stereo levels pulled through the read callback. A refresh tick compares the new reading
 * with the stored one and, if they differ, stores it and schedules a paint; painting uses only the
 * stored values and never calls the callback. The hover readout runs apart from this: its own
 * timer takes a fresh reading and writes it to a label that belongs to the window. Being shown
 * joins the refresh, and being hidden leaves it and stops that timer.
 */
#include "ui/mixer/MixerMeterView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QEnterEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include "ui/kit/model/Fonts.h"

namespace velmorant {

namespace {
constexpr int readoutPeriodMs = 250;
// Distance from the meter's top edge up to the centre of the readout: a label 18 high spans from
// 23 to 5 above the edge.
constexpr int readoutLift = 14;
}  // namespace

MixerMeterView::MixerMeterView(Read read, bool heard, std::string label, QWidget* parent)
    : QWidget(parent), read_(std::move(read)), heard_(heard), label_(std::move(label)),
      gradient_(MixerMeterRules::bandGradient(heard)) {
    installMixerAccessibility();
    // Qt no longer clears the background first, so paintEvent has to fill the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The label parameter has been moved from by now, so the texts are built from label_.
    setAccessibleName(QString::fromStdString(label_));
    setToolTip(QString::fromStdString(MixerMeterRules::help(label_)));
    readoutTimer_.setInterval(readoutPeriodMs);
    connect(&readoutTimer_, &QTimer::timeout, this, [this] { updateReadout(); });
}

// The label is a child of the window and would outlive the meter. If the window has already
// destroyed it, the QPointer is null and the delete does nothing.
MixerMeterView::~MixerMeterView() { delete readout_; }

void MixerMeterView::setRead(Read read) { read_ = std::move(read); }

void MixerMeterView::setHeard(bool heard) {
    if (heard == heard_) return;
    heard_ = heard;
    // The sprite is not touched here: gradientSprite compares spriteHeard_ with heard_ and
    // rebuilds it on the next paint.
    gradient_ = MixerMeterRules::bandGradient(heard);
    update();
}

void MixerMeterView::setLabel(std::string label) {
    if (label == label_) return;
    label_ = std::move(label);
    setAccessibleName(QString::fromStdString(label_));
    setToolTip(QString::fromStdString(MixerMeterRules::help(label_)));
}

void MixerMeterView::setBackground(const QColor& colour) {
    background_ = colour;
    update();
}

void MixerMeterView::refreshTick() { draw(false); }

void MixerMeterView::draw(bool force) {
    // Calling an empty std::function throws, so a meter without a source takes a default reading.
    const StereoMeter::Reading reading = read_ ? read_() : StereoMeter::Reading{};
    const std::array<float, 4> values{reading.left, reading.right, reading.peakLeft, reading.peakRight};
    // Compared bit for bit, so a reading that stays not-a-number counts as unchanged.
    if (!force && hasDrawn_ && std::memcmp(values.data(), drawn_.data(), sizeof values) == 0) return;
    drawn_ = values;
    // Without this flag a first reading of four zeros would match the zero-filled drawn_ and
    // schedule no paint.
    hasDrawn_ = true;
    update();
}

QString MixerMeterView::accessibleValueText() const {
    // Takes a fresh reading rather than drawn_, so the spoken value may be newer than the picture.
    const StereoMeter::Reading reading = read_ ? read_() : StereoMeter::Reading{};
    return QString::fromStdString(MixerMeterRules::accessibilityValue(reading));
}

void MixerMeterView::paintEvent(QPaintEvent*) {
    ++paintCount_;
    QPainter painter(this);
    painter.fillRect(rect(), background_.isValid() ? background_ : palette().color(QPalette::Window));
    const double w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    QColor well = palette().color(QPalette::WindowText);
    // Copied before either alpha is set, so the well and the hold line share one base colour.
    QColor hold = well;
    well.setAlphaF(0.10f);
    hold.setAlphaF(0.80f);
    const StereoMeter::Reading reading{drawn_[0], drawn_[1], drawn_[2], drawn_[3]};
    for (const auto& bar : MixerMeterRules::bars(w, h, reading)) {
        // Bottom-up bars in a top-down widget.
        const QRectF wellRect(bar.well.x(), h - bar.well.bottom(), bar.well.width(), bar.well.height());
        painter.fillRect(wellRect, well);
        if (bar.levelHeight > 0) {
            const QPixmap& sprite = gradientSprite(wellRect.width(), wellRect.height());
            // Read after gradientSprite, which may just have changed spriteRatio_.
            const qreal ratio = spriteRatio_;
            const double part = bar.levelHeight;
            // The source rectangle is in the pixmap's device pixels, hence the ratio. With a well
            // 100 high, a level of 25 and ratio 2, the source starts at 150 and is 50 tall: the
            // bottom quarter, so a colour keeps its place on the scale instead of stretching with
            // the level.
            painter.drawPixmap(QRectF(wellRect.left(), wellRect.bottom() - part, wellRect.width(), part), sprite,
                               QRectF(0, (wellRect.height() - part) * ratio, wellRect.width() * ratio, part * ratio));
        }
        if (bar.hold)
            painter.fillRect(QRectF(wellRect.left(), h - bar.hold->bottom(), bar.hold->width(), bar.hold->height()),
                             hold);
    }
}

// Both bars of one paint share this single cached pixmap while their sizes match. The returned
// reference is to the member, so its content changes with the next rebuild.
const QPixmap& MixerMeterView::gradientSprite(double width, double height) {
    const qreal ratio = devicePixelRatioF();
    if (spriteSize_ == QSizeF(width, height) && spriteRatio_ == ratio && spriteHeard_ == heard_ && !sprite_.isNull())
        return sprite_;
    spriteSize_ = QSizeF(width, height);
    spriteRatio_ = ratio;
    spriteHeard_ = heard_;
    // Rounded up so a fractional size is covered (4.5 at ratio 1.5 gives 7 pixels), and at least 1
    // by 1 because a pixmap without area is null and cannot be painted on.
    sprite_ = QPixmap(QSize(int(std::ceil(width * ratio)), int(std::ceil(height * ratio))).expandedTo({1, 1}));
    sprite_.setDevicePixelRatio(ratio);
    QPainter painter(&sprite_);
    const QRectF bar(0, 0, width, height);
    QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
    // A stop at the place of an earlier one would replace it; the zones' hard edges need both,
    // so the upper one moves up by a hair.
    double previous = -1;
    // Starting from -1 leaves a first stop at 0 where it is. Two stops at 0.5 become 0.5 and
    // 0.500001. Locations must be at least as many as the colours.
    for (size_t i = 0; i < gradient_.colors.size(); ++i) {
        const double at = std::min(std::max(gradient_.locations[i], previous + 1e-6), 1.0);
        gradient.setColorAt(at, gradient_.colors[i]);
        previous = at;
    }
    painter.fillRect(bar, gradient);
    return sprite_;
}

void MixerMeterView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Forced, because the geometry has changed even when the reading has not.
    draw(true);
}

void MixerMeterView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh_.join(this);
}

void MixerMeterView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    refresh_.leave();
    // The label is not a child of the meter, so hiding the meter does not hide it; it is hidden
    // here by hand.
    readoutTimer_.stop();
    if (readout_) readout_->hide();
}

void MixerMeterView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) update();
}

void MixerMeterView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (!readout_) {
        // A child of the window, so it may float above the meter's own bounds.
        readout_ = new QLabel(window());
        // Mouse events pass through to whatever lies under the label, so it takes no hover or
        // clicks from there.
        readout_->setAttribute(Qt::WA_TransparentForMouseEvents);
        readout_->setFont(Fonts::text(10, QFont::DemiBold));
        readout_->setStyleSheet("QLabel { color: white; background: rgba(0, 0, 0, 217); border-radius: 3px;"
                                " padding: 1px 3px; }");
    }
    updateReadout();
    readout_->show();
    readout_->raise();
    readoutTimer_.start();
}

void MixerMeterView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    readoutTimer_.stop();
    if (readout_) readout_->hide();
}

void MixerMeterView::updateReadout() {
    if (!readout_) return;
    const StereoMeter::Reading reading = read_ ? read_() : StereoMeter::Reading{};
    readout_->setText(QString::fromStdString(MixerMeterRules::readout(reading)));
    // The new text may change the label's size, and the centring below depends on that size.
    readout_->adjustSize();
    const QPoint top = mapTo(window(), QPoint(width() / 2, 0));
    readout_->move(top.x() - readout_->width() / 2, top.y() - readout_->height() / 2 - readoutLift);
}

}  // namespace velmorant
