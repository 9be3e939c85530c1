#pragma once
// Media files for the player's tests, made once per run with ffmpeg: every picture carries its
// frame number (modulo 64) as its grey level, so a test reads which picture the bus showed.
#include <filesystem>
#include <string>

#include "base/PixelBuffer.h"
#include "media/MediaAsset.h"

namespace velmorant::test {

struct PlayerMedia {
    std::filesystem::path folder;
    std::filesystem::path h264_2997;   // 8 s, 29.97 fps, H.264 + AAC 5.1 at 44.1 kHz
    std::filesystem::path h264_5994;   // 3 s, 59.94 fps, H.264 + AAC stereo at 48 kHz
    std::filesystem::path prores;      // 2 s, 29.97 fps, ProRes 422 + PCM stereo
    std::filesystem::path png;         // 64 × 48 still
    std::filesystem::path wav;         // 2 s, 44.1 kHz stereo
    std::filesystem::path odd;         // 1921 × 1081, 1 s
};

/// The files, made on first use (null when ffmpeg is missing).
const PlayerMedia* playerMedia();

/// The frame number (modulo 64) a fixture picture carries.
int frameNumber(const PixelBuffer& bgra);

MediaAsset assetFor(const std::filesystem::path& file, MediaKind kind, double duration, std::string name = {});

}  // namespace velmorant::test
