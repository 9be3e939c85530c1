/*
 * Lends a decoded thumbnail's pixels to Qt without copying them.
 */
#include "ui/timeline/model/TimelineThumbnailImage.h"

namespace velmorant {

QImage thumbnailImage(const TimelineThumbnailService::Image& thumbnail) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA bytes are ARGB32 words only on a little-endian machine");
    if (!thumbnail || thumbnail->format() != PixelFormat::bgra) return {};
    // QImage does not own bytes handed to it, so this heap copy goes along and the cleanup
    // function deletes it with the last image sharing them.
    auto* held = new TimelineThumbnailService::Image(thumbnail);
    return QImage(
        thumbnail->data(), thumbnail->width(), thumbnail->height(), qsizetype(thumbnail->stride()),
        QImage::Format_ARGB32_Premultiplied,
        [](void* info) { delete static_cast<TimelineThumbnailService::Image*>(info); }, held);
}

}  // namespace velmorant
