/*
 * Turns a symbol name into a drawn glyph. Each drawing path runs through `text`, which looks the
 * name up, and `font`, which loads the icon family at most once per process. `pixmap` is `paint`
 * onto a transparent square.
 */
#include "ui/kit/model/SymbolIcon.h"

#include <algorithm>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>

namespace velmorant::SymbolIcon {

namespace {

QString familyLoaded() {
    // The result is kept even when loading fails: `addApplicationFont` then gives -1 and the plain
    // family name is returned, so the file is not tried again.
    static const QString family = [] {
        if (QFontDatabase::families().contains(fontFamily)) return QString(fontFamily);
        const int id = QFontDatabase::addApplicationFont(fontFile);
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
        return families.isEmpty() ? QString(fontFamily) : families.first();
    }();
    return family;
}

}  // namespace

QFont font(int pixelSize) {
    QFont result(familyLoaded());
    result.setPixelSize(std::max(1, pixelSize));
    // Without this Qt may borrow a missing glyph from another font.
    result.setStyleStrategy(QFont::NoFontMerging);
    return result;
}

bool fontHasGlyph(char32_t codepoint) {
    QRawFont raw = QRawFont::fromFont(font(24));
    return raw.isValid() && raw.supportsCharacter(uint(codepoint));
}

QString text(std::string_view name) {
    const char32_t code = glyphOrFallback(name);
    return QString::fromUcs4(&code, 1);
}

void paint(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& color) {
    // Save and restore keep the caller's font and pen unchanged.
    painter.save();
    painter.setFont(font(int(rect.height())));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, text(name));
    painter.restore();
}

QPixmap pixmap(std::string_view name, int pixelSize, const QColor& color) {
    QPixmap picture(pixelSize, pixelSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QRectF(0, 0, pixelSize, pixelSize), name, color);
    return picture;
}

}  // namespace velmorant::SymbolIcon
