#pragma once
// Named symbols drawn as glyphs of the Material Design icon font (Debian
// fonts-material-design-icons-iconfont). One table (`SymbolGlyphs.h`) maps every symbol name the
// interface uses to a glyph; a name missing from the table draws one visible fallback glyph (a
// question mark in a box), never a blank, and the kit's tests list every name in use against the
// table.
#include <string_view>

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>

#include "ui/kit/model/SymbolGlyphs.h"

class QPainter;

namespace velmorant::SymbolIcon {

inline constexpr const char* fontFamily = "Material Icons";
inline constexpr const char* fontFile = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

/// The icon font at `pixelSize` (loaded from its file on first use when the system does not
/// list it). Needs a QGuiApplication.
QFont font(int pixelSize);
/// Whether the icon font on this machine has a glyph at `codepoint`.
bool fontHasGlyph(char32_t codepoint);
/// The symbol as text (one character of the icon font).
QString text(std::string_view name);
/// Draws the symbol centred in `rect`, sized to its height, in `color`.
void paint(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& color);
/// The symbol as a square picture of `pixelSize`.
QPixmap pixmap(std::string_view name, int pixelSize, const QColor& color);

}  // namespace velmorant::SymbolIcon
