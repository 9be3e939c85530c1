#pragma once
// Writes small movie files for tests with libavcodec/libavformat: no binary fixtures.
#include <cstdint>
#include <filesystem>
#include <string>

namespace velmorant::test {

struct MovieFixtureOptions {
    int width = 64, height = 36;
    int frameDuration = 1, frameTimescale = 25;  // frame rate as duration/timescale seconds
    int frames = 25;                             // 0: no video stream
    enum class Audio { none, pcm, aac } audio = Audio::none;
    int sampleRate = 48000, channels = 2;
    double rotationDegrees = 0;                  // display matrix (counter-clockwise), 0: none
    bool cornerMark = false;                     // a white 8 × 8 block at the top-left corner
    double audioSeconds = -1;                    // length of the sound; < 0: as long as the video
    std::string videoCodec = "mpeg4";            // any FFmpeg encoder taking yuv420p or yuv422p10le
    std::string container = "mov";
};

/// Writes the movie; each picture's luma holds its frame number (Y = 16 + 8 × (n mod 25)) so a
/// reader can tell pictures apart. Throws std::runtime_error on failure.
void writeMovieFixture(const std::filesystem::path& path, const MovieFixtureOptions& options);

}  // namespace velmorant::test
