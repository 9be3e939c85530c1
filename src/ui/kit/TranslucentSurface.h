#pragma once
// The two translucent backings of the interface, each in three forms chosen from the platform
// and the operator's accessibility settings:
// - `FloatingSurface`: panels that float over the window's content (alert banners); it follows
//   the window's appearance.
// - `HUDSurface`: chips and bars laid over video pictures; it forces the dark appearance on
//   everything inside it and may carry a tint.
// The opaque form is used while reduce transparency or increased contrast is on; the forms and
// their looks are the kit's model (ui/kit/model/SurfaceForm.h, SurfaceLook.h).
//
// Each surface is a widget holding one content widget; the surface lies behind the content and
// adds only the padding it is given. The form is chosen again whenever the accessibility
// settings change. Main thread only.
#include <optional>

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include "base/Connection.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/model/SurfaceForm.h"
#include "ui/kit/model/SurfaceLook.h"
#include "ui/kit/model/SurfacePainting.h"

namespace velmorant {

/// The base of both surfaces: paints a `SurfaceLook` in its shape behind one content widget.
class TranslucentSurface : public QWidget {
public:
    QWidget* content() const { return content_; }
    SurfaceForm form() const { return form_; }
    const SurfaceLook& currentLook() const { return look_; }
    /// The corners of a rounded-rectangle surface (8 points unless set).
    double cornerRadius() const { return radius_; }
    void setCornerRadius(double radius);

protected:
    TranslucentSurface(QWidget* content, SurfaceShape shape, QWidget* parent);
    /// The look of `form` in this surface's current appearance.
    virtual SurfaceLook lookFor(SurfaceForm form) const = 0;
    /// Chooses the form again from the current accessibility settings.
    void restyle();
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintLook(QPaintDevice& device) const;

    QWidget* content_;
    SurfaceShape shape_;
    double radius_ = defaultSurfaceRadius;
    SurfaceForm form_ = SurfaceForm::material;
    SurfaceLook look_;
    bool styled_ = false;
    /// The look drawn once at the current size: a child's repaint only copies the part under it.
    QPixmap drawn_;
    Connection accessibility_;
};

class FloatingSurface final : public TranslucentSurface {
public:
    explicit FloatingSurface(QWidget* content, SurfaceShape shape = SurfaceShape::roundedRectangle,
                             QWidget* parent = nullptr);

protected:
    SurfaceLook lookFor(SurfaceForm form) const override;
};

class HUDSurface final : public TranslucentSurface {
public:
    /// The surface and its content take the dark appearance.
    HUDSurface(QWidget* content, SurfaceShape shape, std::optional<QColor> tint = std::nullopt,
               QWidget* parent = nullptr);
    const std::optional<QColor>& tint() const { return tint_; }
    void setTint(std::optional<QColor> tint);

protected:
    SurfaceLook lookFor(SurfaceForm form) const override;

private:
    std::optional<QColor> tint_;
};

/// `content` as a HUD chip: padded by 6 points left and right and 2 top and bottom when
/// compact, 8 and 4 otherwise, on a capsule `HUDSurface` with the tint. Where there is no widget,
/// `paintHudChip` paints the same chip.
HUDSurface* hudChip(QWidget* content, bool compact, std::optional<QColor> tint = std::nullopt,
                    QWidget* parent = nullptr);

}  // namespace velmorant
