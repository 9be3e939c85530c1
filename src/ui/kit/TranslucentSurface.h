#pragma once
// The two translucent backings of the interface, each in three forms chosen from the platform
// and the operator's accessibility settings:
// - `FloatingSurface`: panels that float over the window's content (alert banners); it follows
//   the window's appearance.
// - `HUDSurface`: chips and bars laid over video pictures; it forces the dark appearance on
//   everything inside it and may carry a tint.
// The opaque form is used while reduce transparency or increased contrast is on. This platform
// has no glass: the glass and the material form share one translucent rendering (a fill over a
// dimmed layer), each with its own opacities.
//
// Each surface is a widget holding one content widget; the surface lies behind the content and
// adds only the padding it is given. The form is chosen again whenever the accessibility
// settings change. Main thread only.
#include <optional>

#include <QColor>
#include <QMarginsF>
#include <QPixmap>
#include <QWidget>

#include "base/Connection.h"
#include "ui/kit/model/AccessibilitySettings.h"

class QPainter;

namespace velmorant {

enum class SurfaceForm { opaque, glass, material };

/// Opaque while reduce transparency or increased contrast is on; glass on a platform that has
/// it unless the older look is forced; material otherwise.
SurfaceForm surfaceForm(const AccessibilitySettings::Values& values, bool platformHasGlass,
                        bool forceOlderLook);
/// This platform's choice: no glass.
SurfaceForm currentSurfaceForm(const AccessibilitySettings::Values& values);

/// What a surface paints, from the back: the shadow (material only), the translucent layer,
/// the fill, then the stroke inside the shape.
struct SurfaceLook {
    /// The platform's material or glass, under the fill; invalid when there is none.
    QColor layer;
    QColor fill;
    /// Inside the shape; none when the width is 0.
    QColor stroke;
    double strokeWidth = 0;
    /// Black at this opacity, 10 points of blur, 3 points down; none at 0.
    double shadowOpacity = 0;
    bool operator==(const SurfaceLook&) const = default;
};

enum class SurfaceShape { capsule, roundedRectangle };

/// The base of both surfaces: paints a `SurfaceLook` in its shape behind one content widget.
class TranslucentSurface : public QWidget {
public:
    QWidget* content() const { return content_; }
    SurfaceForm form() const { return form_; }
    const SurfaceLook& currentLook() const { return look_; }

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
    SurfaceForm form_ = SurfaceForm::material;
    SurfaceLook look_;
    bool styled_ = false;
    /// The look drawn once at the current size: a child's repaint only copies the part under it.
    QPixmap drawn_;
    Connection accessibility_;
};

class FloatingSurface final : public TranslucentSurface {
public:
    /// The look of each form over a window whose background is `window`, in `scheme`.
    static SurfaceLook look(SurfaceForm form, QColor window, ColorScheme scheme);

    explicit FloatingSurface(QWidget* content, SurfaceShape shape = SurfaceShape::roundedRectangle,
                             QWidget* parent = nullptr);

protected:
    SurfaceLook lookFor(SurfaceForm form) const override;
};

class HUDSurface final : public TranslucentSurface {
public:
    static SurfaceLook look(SurfaceForm form, std::optional<QColor> tint);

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

/// Paints `look` in `shape` over `bounds` (what a surface paints behind its content).
void paintSurface(QPainter& painter, const QRectF& bounds, SurfaceShape shape, const SurfaceLook& look);

/// The chip's padding around its content: 6 points left and right and 2 top and bottom when
/// compact, 8 and 4 otherwise.
QMarginsF hudChipPadding(bool compact);

/// `content` as a HUD chip: padded by 6 points left and right and 2 top and bottom when
/// compact, 8 and 4 otherwise, on a capsule `HUDSurface` with the tint.
HUDSurface* hudChip(QWidget* content, bool compact, std::optional<QColor> tint = std::nullopt,
                    QWidget* parent = nullptr);
/// The same chip painted around `content` (a text's rect) where there is no widget, as in a list
/// cell; the content is then drawn over it by the caller, in light ink. Returns the chip's rect.
QRectF paintHudChip(QPainter& painter, const QRectF& content, bool compact, std::optional<QColor> tint = std::nullopt);

}  // namespace velmorant
