#pragma once
// The named colours of the snapshot test media, as fixed RGB values so that every machine
// draws the same pictures and the tests can probe them.
#include <QRgb>

namespace velmorant::DebugSnapshot::SnapshotPalette {

inline constexpr QRgb teal = qRgb(48, 176, 199);
inline constexpr QRgb blue = qRgb(0, 122, 255);
inline constexpr QRgb purple = qRgb(175, 82, 222);
inline constexpr QRgb pink = qRgb(255, 45, 85);
inline constexpr QRgb orange = qRgb(255, 149, 0);
inline constexpr QRgb green = qRgb(52, 199, 89);
inline constexpr QRgb indigo = qRgb(88, 86, 214);
inline constexpr QRgb gray = qRgb(142, 142, 147);
inline constexpr QRgb red = qRgb(255, 59, 48);
inline constexpr QRgb brown = qRgb(162, 132, 94);

}  // namespace velmorant::DebugSnapshot::SnapshotPalette
