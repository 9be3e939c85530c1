#pragma once
// The overlays of an input tile: `paintInputTileBadges` draws what the rules of
// `InputTileBadges` (the model library) give, and the replay-angle button is a child widget.
#include <cstdint>
#include <optional>
#include <string>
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

/// Where the badges of the corner rows stand on a tile of size `bounds`; a badge that is not
/// shown has an empty rectangle.
struct InputTileBadgeLayout {
    QRectF number, angle, solo, rec, tally;
};
InputTileBadgeLayout inputTileBadgeLayout(const QRectF& bounds, const InputTileValues& values);
/// The help of the REC badge, the solo badge or the replay-angle dot under `at`; empty elsewhere.
std::string inputTileBadgeHelp(const QRectF& bounds, const InputTileValues& values, QPointF at);
/// Draws the badges and the name bar over a tile of size `bounds` (the angle button is a child
/// widget of its own).
void paintInputTileBadges(QPainter& painter, const QRectF& bounds, const InputTileValues& values,
                          const QColor& windowBackground, const QColor& primaryLabel);

}  // namespace velmorant
