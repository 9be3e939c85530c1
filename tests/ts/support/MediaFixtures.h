#pragma once
// Transport streams and ADTS files made at test time by the ffmpeg command line from the test
// inputs' moving picture and tone: nothing binary is kept in the repository. Without ffmpeg a
// test skips, unless the environment variable CI is set, where it fails.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "capture/FrameRate.h"
#include "ingest/ts/MPEGTransportStream.h"

namespace velmorant::test {

/// The full path of a program on PATH, or empty.
std::string findProgram(const std::string& name);

/// Skips the test when ffmpeg is missing; under CI the test fails instead.
#define REQUIRE_FFMPEG()                                                                   \
    do {                                                                                   \
        if (::velmorant::test::findProgram("ffmpeg").empty()) {                            \
            if (std::getenv("CI")) FAIL() << "ffmpeg is not installed (scripts/setup)";    \
            GTEST_SKIP() << "ffmpeg is not installed; run scripts/setup";                  \
        }                                                                                  \
    } while (0)

struct VideoFixture {
    int width = 320, height = 180;
    FrameRate rate{1001, 30000};
    int frames = 60;
    int gop = 30;
    bool bFrames = false;
    std::string codec = "libx264";
    /// The matrix written into the VUI ("bt709", "smpte170m"); empty: none.
    std::string colorspace = "bt709";
    /// Muxed stereo sound at this rate (0: none).
    int audioRate = 0;
    int crf = 16;
    /// Film-grain noise over the picture and this bit rate in kbit/s (0: neither), so the
    /// stream costs what a camera's would to decode.
    int noisyKbps = 0;
};

struct AudioFixture {
    int rate = 44100;
    int channels = 2;
    double seconds = 1.0;
    /// "adts" for raw ADTS frames, "mpegts" for a transport stream with the sound only.
    std::string container = "adts";
};

/// The fixture's bytes; throws std::runtime_error with ffmpeg's messages on failure.
std::vector<uint8_t> makeVideo(const VideoFixture& fixture);
std::vector<uint8_t> makeAudio(const AudioFixture& fixture);

/// A unit of a demultiplexed fixture with its timestamps made continuous.
struct Unit {
    int64_t pts = 0;
    std::vector<uint8_t> data;
};
/// The units of one kind of a whole transport stream, in stream order.
std::vector<Unit> unitsOf(std::span<const uint8_t> ts, MPEGTransportStream::Kind kind);

}  // namespace velmorant::test
