#pragma once
// The still pictures of the snapshot test media: 1280 × 720, one solid colour, and for the pool
// set a translucent white bar near the lower left. No text: the file names tell them apart.
#include <filesystem>

#include <QImage>
#include <QRect>

namespace velmorant::DebugSnapshot::TestPictures {

inline constexpr int width = 1280;
inline constexpr int height = 720;
/// The bar: 520 × 90, 80 from the left and 80 from the bottom edge, in top-down rows.
inline constexpr QRect bar{80, height - 80 - 90, 520, 90};
inline constexpr double barOpacity = 0.85;

/// The whole picture in `colour`.
QImage solid(QRgb colour);
/// The whole picture in `colour`, then the bar in white at 85 % opacity over it.
QImage withBar(QRgb colour);
/// Encodes `picture` as PNG and writes it to `file` atomically (see `writeFileAtomically`).
bool writePNG(const QImage& picture, const std::filesystem::path& file);

}  // namespace velmorant::DebugSnapshot::TestPictures
