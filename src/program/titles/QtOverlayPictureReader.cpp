#include "program/titles/QtOverlayPictureReader.h"

#include <algorithm>
#include <cstring>

#include <QImage>
#include <QImageReader>
#include <QString>

namespace velmorant {

PixelBufferRef QtOverlayPictureReader::read(const std::filesystem::path& file) const {
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return nullptr;
    // A large picture is decoded straight to a smaller size: a huge one never lands in memory whole.
    const int longer = std::max(size.width(), size.height());
    if (longer > maxReadSide) {
        const double scale = double(maxReadSide) / longer;
        reader.setScaledSize(QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale))));
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) return nullptr;
    // ARGB32 in host order is B, G, R, A in memory on this platform's little-endian machines.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    PixelBufferRef picture = PixelBuffer::create(PixelFormat::bgra, image.width(), image.height());
    if (!picture) return nullptr;
    const size_t rowBytes = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture->data() + size_t(y) * picture->stride(), image.constScanLine(y), rowBytes);
    return picture;
}

}  // namespace velmorant
