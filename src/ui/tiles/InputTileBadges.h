#pragma once
// The overlays of an input tile: `paintInputTileBadges` draws what the rules of
// `InputTileBadges` (the model library) give, and the replay-angle button is a child widget.
#include <cstdint>
#include <optional>
#include <utility>

#include <QAbstractButton>
#include <QColor>
#include <QRectF>

#include "ui/kit/CachedLayer.h"
#include "ui/mixer/MixerAccessibility.h"
#include "ui/tiles/model/InputTileBadges.h"

class QPainter;

namespace velmorant {

struct InputTileValues;

/// The replay-angle button of a tile: its circle, its help and what assistive tools read.
class TileAngleButton : public QAbstractButton, public AccessibleValueSource {
public:
    explicit TileAngleButton(QWidget* parent);
    void setControl(InputTileBadges::AngleControl control);
    const InputTileBadges::AngleControl& control() const { return control_; }
    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleValueText() const override { return QString::fromStdString(control_.accessibleValue); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    InputTileBadges::AngleControl control_;
    /// The button as drawn for (fill, ring).
    CachedLayer<std::pair<QRgb, std::optional<QColor>>> layer_;
};

/// Where the replay-angle button goes on a tile of size `bounds`: after the number badge.
QRectF angleButtonRect(const QRectF& bounds, int64_t number);
/// Draws the badges and the name bar over a tile of size `bounds` (the angle button is a child
/// widget of its own).
void paintInputTileBadges(QPainter& painter, const QRectF& bounds, const InputTileValues& values,
                          const QColor& windowBackground, const QColor& primaryLabel);

}  // namespace velmorant
