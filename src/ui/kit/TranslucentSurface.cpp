#include "ui/kit/TranslucentSurface.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "app/WindowRegistry.h"

namespace velmorant {

namespace {

QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}

/// The separator line of an appearance.
QColor separator(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
}

/// The platform's regular material (or glass) over a window of `window`'s colour.
QColor regularMaterial(QColor window) { return withOpacity(window, 0.8); }
/// The ultra-thin dark material under a HUD's fill.
QColor ultraThinMaterial() { return QColor(40, 40, 44, 90); }

}  // namespace

SurfaceForm surfaceForm(const AccessibilitySettings::Values& values, bool platformHasGlass, bool forceOlderLook) {
    if (values.reduceTransparency || values.increaseContrast) return SurfaceForm::opaque;
    if (platformHasGlass && !forceOlderLook) return SurfaceForm::glass;
    return SurfaceForm::material;
}

SurfaceForm currentSurfaceForm(const AccessibilitySettings::Values& values) {
    // Without glass the older-look flag chooses nothing, so it is not read.
    return surfaceForm(values, false, false);
}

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
        shadow->setColor(withOpacity(Qt::black, look_.shadowOpacity));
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

SurfaceLook FloatingSurface::look(SurfaceForm form, QColor window, ColorScheme scheme) {
    window.setAlphaF(1);
    switch (form) {
        case SurfaceForm::opaque: return {QColor(), window, separator(scheme), 1, 0};
        case SurfaceForm::glass: return {QColor(), regularMaterial(window), QColor(), 0, 0};
        case SurfaceForm::material: return {QColor(), regularMaterial(window), separator(scheme), 0.5, 0.18};
    }
    return {};
}

FloatingSurface::FloatingSurface(QWidget* content, SurfaceShape shape, QWidget* parent)
    : TranslucentSurface(content, shape, parent) {
    restyle();
}

SurfaceLook FloatingSurface::lookFor(SurfaceForm form) const {
    return look(form, palette().color(QPalette::Window), colorSchemeOf(this));
}

// ---- HUDSurface

SurfaceLook HUDSurface::look(SurfaceForm form, std::optional<QColor> tint) {
    auto over = [&](double withTint, double withoutTint) {
        return tint ? withOpacity(*tint, withTint) : withOpacity(Qt::black, withoutTint);
    };
    switch (form) {
        case SurfaceForm::opaque: return {QColor(), over(0.75, 0.75), QColor(), 0, 0};
        case SurfaceForm::glass: return {ultraThinMaterial(), over(0.6, 0.35), QColor(), 0, 0};
        case SurfaceForm::material: return {ultraThinMaterial(), over(0.55, 0.25), QColor(), 0, 0};
    }
    return {};
}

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
