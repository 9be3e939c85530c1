#include "ui/kit/TranslucentSurface.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "app/WindowRegistry.h"

namespace velmorant {

// ---- TranslucentSurface

TranslucentSurface::TranslucentSurface(QWidget* content, SurfaceShape shape, QWidget* parent)
    : QWidget(parent), content_(content), shape_(shape) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content_) layout->addWidget(content_);
    accessibility_ = AccessibilitySettings::current().connect([this](const AccessibilitySettings::Values&) { restyle(); });
}

void TranslucentSurface::restyle() {
    const SurfaceForm form = currentSurfaceForm(AccessibilitySettings::current().values());
    const SurfaceLook look = lookFor(form);
    if (styled_ && form == form_ && look == look_) return;
    styled_ = true;
    form_ = form;
    look_ = look;
    drawn_ = QPixmap();
    if (look_.shadowOpacity > 0) {
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(20);  // a blur of 10 points each way
        shadow->setOffset(0, 3);
        QColor colour(Qt::black);
        colour.setAlphaF(float(look_.shadowOpacity));
        shadow->setColor(colour);
        setGraphicsEffect(shadow);
    } else {
        setGraphicsEffect(nullptr);
    }
    update();
}

void TranslucentSurface::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) restyle();
}

void TranslucentSurface::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (drawn_.size() != pixels) {
        drawn_ = QPixmap(pixels);
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        paintLook(drawn_);
    }
    QPainter(this).drawPixmap(0, 0, drawn_);
}

void TranslucentSurface::paintLook(QPaintDevice& device) const {
    QPainter painter(&device);
    paintSurface(painter, QRectF(rect()), shape_, look_);
}

void paintSurface(QPainter& painter, const QRectF& bounds, SurfaceShape shape, const SurfaceLook& look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    auto pathIn = [&](const QRectF& area) {
        QPainterPath path;
        const double radius = shape == SurfaceShape::capsule ? area.height() / 2 : 8;
        path.addRoundedRect(area, radius, radius);
        return path;
    };
    const QPainterPath path = pathIn(bounds);
    if (look.layer.isValid()) painter.fillPath(path, look.layer);
    painter.fillPath(path, look.fill);
    if (look.strokeWidth > 0) {
        // Stroked inside the shape.
        const double half = look.strokeWidth / 2;
        painter.setPen(QPen(look.stroke, look.strokeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(pathIn(bounds.adjusted(half, half, -half, -half)));
    }
    painter.restore();
}

// ---- FloatingSurface

FloatingSurface::FloatingSurface(QWidget* content, SurfaceShape shape, QWidget* parent)
    : TranslucentSurface(content, shape, parent) {
    restyle();
}

SurfaceLook FloatingSurface::lookFor(SurfaceForm form) const {
    return look(form, palette().color(QPalette::Window), colorSchemeOf(this));
}

// ---- HUDSurface

HUDSurface::HUDSurface(QWidget* content, SurfaceShape shape, std::optional<QColor> tint, QWidget* parent)
    : TranslucentSurface(content, shape, parent), tint_(tint) {
    // Everything inside, content included, takes its dark-appearance colours.
    setPalette(*WindowRegistry::palette(AppearanceMode::dark));
    restyle();
}

void HUDSurface::setTint(std::optional<QColor> tint) {
    if (tint == tint_) return;
    tint_ = tint;
    restyle();
}

SurfaceLook HUDSurface::lookFor(SurfaceForm form) const { return look(form, tint_); }

QMarginsF hudChipPadding(bool compact) {
    const double horizontal = compact ? 6 : 8, vertical = compact ? 2 : 4;
    return {horizontal, vertical, horizontal, vertical};
}

HUDSurface* hudChip(QWidget* content, bool compact, std::optional<QColor> tint, QWidget* parent) {
    auto* chip = new HUDSurface(content, SurfaceShape::capsule, tint, parent);
    chip->layout()->setContentsMargins(hudChipPadding(compact).toMargins());
    return chip;
}

QRectF paintHudChip(QPainter& painter, const QRectF& content, bool compact, std::optional<QColor> tint) {
    const QRectF chip = content.marginsAdded(hudChipPadding(compact));
    paintSurface(painter, chip, SurfaceShape::capsule,
                 HUDSurface::look(currentSurfaceForm(AccessibilitySettings::current().values()), tint));
    return chip;
}

}  // namespace velmorant
