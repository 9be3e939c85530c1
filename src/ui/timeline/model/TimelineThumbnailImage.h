#pragma once
// A decoded thumbnail as a QImage over the same bytes: BGRA in memory is Qt's premultiplied
// 32-bit ARGB on a little-endian machine. The image holds the thumbnail while it lives.
#include <QImage>

#include "timeline/TimelineThumbnailService.h"

namespace velmorant {

/// A null image for a null or non-BGRA thumbnail.
QImage thumbnailImage(const TimelineThumbnailService::Image& thumbnail);

}  // namespace velmorant
