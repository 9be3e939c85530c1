/*
 * Paints plain test pictures in memory and stores them as PNG, encoding each fully before the disk
 * is touched, so a failed encoding leaves an earlier file as it was.
 */
#include "snapshot/model/TestPictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include "snapshot/model/TestMediaFolder.h"

namespace velmorant::DebugSnapshot::TestPictures {

QImage solid(QRgb colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor::fromRgb(colour));
    return picture;
}

QImage withBar(QRgb colour) {
    QImage picture = solid(colour);
    QPainter painter(&picture);
    QColor white(Qt::white);
    white.setAlphaF(barOpacity);
    painter.fillRect(bar, white);
    return picture;
}

bool writePNG(const QImage& picture, const std::filesystem::path& file) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A null picture is refused here, before the writer is asked to encode it.
    if (picture.isNull() || !writer.write(picture)) return false;
    return writeFileAtomically(file, bytes);
}

}  // namespace velmorant::DebugSnapshot::TestPictures
