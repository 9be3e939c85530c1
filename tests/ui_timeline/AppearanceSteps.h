#pragma once
// The window appearances a test applies in turn after a view is built (dark, light, dark again),
// and the ink of a symbol drawn into a pixmap.
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>

#include "ui/kit/model/Theme.h"

namespace velmorant::test {

struct AppearanceStep {
    const char* name;
    ColorScheme scheme;
    /// A palette whose window colour reads as the scheme.
    QPalette palette() const {
        QPalette p;
        p.setColor(QPalette::Window, scheme == ColorScheme::dark ? QColor(45, 45, 48) : QColor(239, 239, 239));
        return p;
    }
};

inline constexpr AppearanceStep appearanceSteps[] = {
    {"dark", ColorScheme::dark}, {"light", ColorScheme::light}, {"dark again", ColorScheme::dark}};

/// The colour of the most opaque pixel of `symbol`, without its alpha.
inline QRgb symbolInk(const QPixmap& symbol) {
    const QImage image = symbol.toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); !ink.isValid() || c.alpha() > ink.alpha()) ink = c;
    return ink.rgb();
}

}  // namespace velmorant::test
