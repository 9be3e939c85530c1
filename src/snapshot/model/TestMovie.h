#pragma once
// The test movie of snapshot runs, "Opening Titles.mov": a QuickTime movie with one H.264
// video track, 1280 × 720, 30 frames per second, 180 frames (6.0 s). Each second has its own
// colour (teal, blue, purple, pink, orange, green) and a white 40 × 40 square crosses the
// middle of the picture from left to right once a second.
#include <filesystem>
#include <string>

#include <QImage>
#include <QRgb>

namespace velmorant::DebugSnapshot {

namespace TestMovie {

inline constexpr int width = 1280;
inline constexpr int height = 720;
inline constexpr int framesPerSecond = 30;
inline constexpr int frameCount = 180;
inline constexpr int squareSize = 40;
/// The square's top row: rows 340 to 379 of 720.
inline constexpr int squareTop = 340;

/// The fill of frame `n`: one colour per second, each shown once.
QRgb colourOfFrame(int n);
/// The square's left edge in frame `n`: (n mod 30) / 30 × 1280.
double squareLeft(int n);
/// Draws frame `n` over the whole of `frame` (1280 × 720, 32-bit).
void drawFrame(QImage& frame, int n);
/// Whether this FFmpeg has the libx264 encoder; without it no movie is written.
bool encoderAvailable();

}  // namespace TestMovie

/// Encodes the test movie without real-time pacing and blocks until it is written: to a
/// temporary name beside `to`, renamed to `to` only when the whole movie was written, removed
/// otherwise, so a failure never leaves a broken movie for later runs to import. False, with
/// the reason in `error`, when no movie was written.
bool writeTestMovie(const std::filesystem::path& to, std::string* error = nullptr);

}  // namespace velmorant::DebugSnapshot
