/*
 * Paints a shaped backing behind one content widget and caches it as a pixmap. restyle picks the
 * form from the accessibility settings, asks the subclass for its look through lookFor, and drops
 * the cache when either changed; paintEvent then draws it anew. Settings, palette and tint changes
 * all lead to restyle.
 */
#include "ui/kit/TranslucentSurface.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>

#include "app/WindowRegistry.h"
#include "ui/kit/AccessibilitySettings.h"

namespace velmorant {

// ---- TranslucentSurface

TranslucentSurface::TranslucentSurface(QWidget* content, SurfaceShape shape, QWidget* parent)
    : QWidget(parent), content_(content), shape_(shape) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content_) layout->addWidget(content_);
    // No restyle here: lookFor is pure virtual until the subclass is built, so each subclass
    // constructor calls it.
    accessibility_ = AccessibilitySettings::current().connect([this](const AccessibilitySettings::Values&) { restyle(); });
}

void TranslucentSurface::restyle() {
    const SurfaceForm form = currentSurfaceForm(AccessibilitySettings::current().values());
    const SurfaceLook look = lookFor(form);
    // styled_ lets the first call through even if the form and look equal the defaults.
    if (styled_ && form == form_ && look == look_) return;
    styled_ = true;
    form_ = form;
    look_ = look;
    // A null pixmap fails paintEvent's size test, which forces a redraw at an unchanged size.
    drawn_ = QPixmap();
    if (look_.shadowOpacity > 0) {
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(20);  // a blur of 10 points each way
        shadow->setOffset(0, 3);
        QColor colour(Qt::black);
        colour.setAlphaF(float(look_.shadowOpacity));
        shadow->setColor(colour);
        // The widget owns the effect and deletes the previous one.
        setGraphicsEffect(shadow);
    } else {
        setGraphicsEffect(nullptr);
    }
    update();
}

void TranslucentSurface::setCornerRadius(double radius) {
    if (radius == radius_) return;
    radius_ = radius;
    drawn_ = QPixmap();
    update();
}

void TranslucentSurface::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) restyle();
}

void TranslucentSurface::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // Cached in device pixels: 200 by 40 at ratio 2 is 400 by 80, while painting stays in widget
    // coordinates.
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
    paintSurface(painter, QRectF(rect()), shape_, look_, radius_);
}

// ---- FloatingSurface

FloatingSurface::FloatingSurface(QWidget* content, SurfaceShape shape, QWidget* parent)
    : TranslucentSurface(content, shape, parent) {
    restyle();
}

SurfaceLook FloatingSurface::lookFor(SurfaceForm form) const {
    return FloatingSurfaceRules::look(form, palette().color(QPalette::Window), colorSchemeOf(this));
}

// ---- HUDSurface

HUDSurface::HUDSurface(QWidget* content, SurfaceShape shape, std::optional<QColor> tint, QWidget* parent)
    : TranslucentSurface(content, shape, parent), tint_(tint) {
    // Everything inside, content included, takes its dark-appearance colours.
    setPalette(*WindowRegistry::palette(AppearanceMode::dark));
    // setPalette may have restyled already through changeEvent; this call guarantees a look if it
    // did not. tint_ is set before either.
    restyle();
}

void HUDSurface::setTint(std::optional<QColor> tint) {
    if (tint == tint_) return;
    tint_ = tint;
    restyle();
}

SurfaceLook HUDSurface::lookFor(SurfaceForm form) const { return HUDSurfaceRules::look(form, tint_); }

HUDSurface* hudChip(QWidget* content, bool compact, std::optional<QColor> tint, QWidget* parent) {
    auto* chip = new HUDSurface(content, SurfaceShape::capsule, tint, parent);
    // Replaces the zero margins the base constructor set.
    chip->layout()->setContentsMargins(hudChipPadding(compact).toMargins());
    return chip;
}

}  // namespace velmorant
