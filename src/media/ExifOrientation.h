#pragma once
// The orientation tag (0x0112) of a TIFF structure: the body of a JPEG's "Exif" segment or a
// whole TIFF file. A parser of outside bytes: any input gives a result or an error.
#include <cstdint>
#include <optional>
#include <span>

namespace velmorant {

/// 1 (as stored) … 8, the TIFF orientation values.
using ExifOrientationValue = int;

/// The orientation of the first image directory; 1 when the tag is absent or holds a value
/// outside 1…8. Absent when the structure is malformed: a bad byte-order mark or magic number,
/// or a directory or entry that lies past the end of the bytes.
std::optional<ExifOrientationValue> exifOrientation(std::span<const uint8_t> tiff);

}  // namespace velmorant
