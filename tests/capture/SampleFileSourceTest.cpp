/*
 * Runs SampleFileSource on small movies written into a temporary folder and checks the pictures
 * and sound it hands out. Most fixtures encode the picture number as brightness, 16 + 8 × n, so a
 * single luma probe tells which picture arrived. Pictures and sound are pulled by separate calls
 * but share one position in the file: wrapping to the first picture also restarts the sound. Some
 * tests compare whole pictures with the output of the ffmpeg command and are skipped where that
 * tool is not installed.
 */
#include <gtest/gtest.h>

#include <memory>

#include <thread>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "capture/CaptureError.h"
#include "capture/SampleFileSource.h"
#include "support/MovieFixture.h"
#include "support/TestSupport.h"

using namespace velmorant;
using Audio = test::MovieFixtureOptions::Audio;

namespace {

std::filesystem::path movie(const test::TemporaryFolder& dir, const std::string& name,
                            const test::MovieFixtureOptions& options) {
    auto path = dir.path() / name;
    test::writeMovieFixture(path, options);
    return path;
}

// In uyvy422 two pixels share four bytes, Cb Y Cr Y, so luma sits at the odd offsets: x = 10 reads
// byte 21 of its row. The row offset uses the stride because rows may be padded.
uint8_t sampleLumaAt(const PixelBuffer& b, int x, int y) { return b.data()[b.stride() * size_t(y) + 2 * size_t(x) + 1]; }

// Returns the error the constructor throws. If the file opens after all, the failure is recorded
// here, and the value returned is only there to satisfy the return type; it differs from the error
// the caller expects.
CaptureError openFailure(const std::filesystem::path& path) {
    try {
        SampleFileSource source(path);
    } catch (const CaptureError& e) {
        return e;
    }
    ADD_FAILURE() << "opened " << path;
    return CaptureError::deviceNotFound();
}

// True when the shell finds the tool. With CI set to "true" a missing tool also records a failure,
// so the skip that follows in the caller cannot hide it there; elsewhere the test is just skipped.
bool peerAvailable(const char* tool) {
    if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0) return true;
    if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
        ADD_FAILURE() << tool << " is missing";
    return false;
}

// Collects what the command writes to standard output. The exit status is dropped and a pipe that
// cannot be opened gives an empty vector, so callers must check the size before indexing the
// result.
std::vector<uint8_t> runForBytes(const std::string& command) {
    std::vector<uint8_t> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.insert(out.end(), chunk, chunk + n);
    pclose(pipe);
    return out;
}

}  // namespace

TEST(SampleFileSource, FormatFollowsTheTrack) {
    struct Case {
        double width, height;
        float rate;
        std::array<double, 6> transform;
        int64_t expectWidth, expectHeight;
        FrameRate expectRate;
        VideoColorspace expectSpace;
    };
    // Six matrix values in the order a, b, c, d, tx, ty. The quarter turn has zeros on the
    // diagonal, which swaps width and height; the half turn and the tilted matrix keep the stored
    // size.
    const std::array<double, 6> identity{1, 0, 0, 1, 0, 0}, quarter{0, 1, -1, 0, 1080, 0},
        halfTurn{-1, 0, 0, -1, 1920, 1080}, tilted{0.7071, 0.7071, -0.7071, 0.7071, 0, 0};
    // The rows sit on the edges of each choice. Height picks the colour space: 719 gives rec601,
    // 720 and 1080 give rec709, 1081 gives rec2020. It is the height after turning that counts, so
    // 1920×1080 on its side is 1920 high and becomes rec2020. A rate of 0 falls back to 1/30, and
    // 29.97 maps to the exact 1001/30000.
    for (const Case& c : {
             Case{1280, 719, 25, identity, 1280, 719, FrameRate(1, 25), VideoColorspace::rec601},
             Case{1280, 720, 50, identity, 1280, 720, FrameRate(1, 50), VideoColorspace::rec709},
             Case{1920, 1080, 29.97f, identity, 1920, 1080, FrameRate(1001, 30000), VideoColorspace::rec709},
             Case{1920, 1081, 0, identity, 1920, 1081, FrameRate(1, 30), VideoColorspace::rec2020},
             Case{1920, 1080, 0, quarter, 1080, 1920, FrameRate(1, 30), VideoColorspace::rec2020},
             Case{1920, 1080, 25, halfTurn, 1920, 1080, FrameRate(1, 25), VideoColorspace::rec709},
             Case{1920, 1080, 25, tilted, 1920, 1080, FrameRate(1, 25), VideoColorspace::rec709},
         }) {
        AVSync::VideoTrackInfo info;
        info.naturalWidth = c.width;
        info.naturalHeight = c.height;
        info.nominalFrameRate = c.rate;
        info.preferredTransform = c.transform;
        auto f = SampleFileSource::formatFor(info);
        EXPECT_EQ(f.width, c.expectWidth);
        EXPECT_EQ(f.height, c.expectHeight);
        EXPECT_EQ(f.frameRate, c.expectRate) << c.rate;
        EXPECT_EQ(f.colorspace, c.expectSpace) << c.height;
        EXPECT_EQ(f.scanMode, ScanMode::progressive);
        EXPECT_EQ(f.pixelFormat, CapturePixelFormat::yuv422_8bit);
    }
}

TEST(SampleFileSource, FileWithoutSoundHasNoAudio) {
    test::TemporaryFolder dir;
    SampleFileSource source(movie(dir, "silent.mov", {}));
    EXPECT_EQ(source.format(), (CaptureFormat{64, 36, FrameRate(1, 25), ScanMode::progressive,
                                              CapturePixelFormat::yuv422_8bit, VideoColorspace::rec601}));
    EXPECT_FALSE(source.audioFormat());
    // Without a sound track the answer is no value at all, unlike a track that has run out, which
    // gives silence.
    EXPECT_FALSE(source.nextAudio(1920));
    auto picture = source.nextPixelBuffer();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format(), PixelFormat::uyvy422);
    EXPECT_EQ(picture->width(), 64);
    EXPECT_EQ(picture->height(), 36);
    // Video range out: the file's luma 16 and neutral chroma come through as they are.
    EXPECT_NEAR(sampleLumaAt(*picture, 10, 10), 16, 1);
    // Byte 8 of a row is the Cb shared by pixels 4 and 5.
    EXPECT_NEAR(picture->data()[picture->stride() * 10 + 8], 128, 1);
}

TEST(SampleFileSource, SoundComesOutAs48kStereo32BitOfTheRequestedLength) {
    test::TemporaryFolder dir;
    test::MovieFixtureOptions pcm;
    pcm.audio = Audio::pcm;
    test::MovieFixtureOptions aac;
    aac.audio = Audio::aac;
    // 44.1 kHz mono makes the source both resample and fill the second channel; the PCM file takes
    // the same checks.
    aac.sampleRate = 44100;
    aac.channels = 1;
    for (auto [name, options] : std::initializer_list<std::pair<const char*, test::MovieFixtureOptions>>{
             {"pcm.mov", pcm}, {"aac.mov", aac}}) {
        SampleFileSource source(movie(dir, name, options));
        ASSERT_EQ(source.audioFormat(), (AudioFormat{48000, 2, 32})) << name;
        auto chunk = source.nextAudio(1601);
        ASSERT_TRUE(chunk);
        // 1601 sample frames × 2 channels × 4 bytes = 12808.
        EXPECT_EQ(chunk->size(), 12808u);
        // The 1 kHz tone of the fixture is there, in both channels.
        auto samples = reinterpret_cast<const int32_t*>(chunk->data());
        int32_t loudest[2] = {0, 0};
        // The 801 sample frames searched span over sixteen periods of the tone (48 samples each at
        // 48 kHz), so a peak is certain to be among them. The threshold is about 5 % of 32-bit
        // full scale.
        for (int k = 800; k < 1601; ++k)
            for (int c = 0; c < 2; ++c) loudest[c] = std::max(loudest[c], std::abs(samples[2 * k + c]));
        EXPECT_GT(loudest[0], 100'000'000) << name;
        EXPECT_GT(loudest[1], 100'000'000) << name;
        // Asking for nothing gives an empty chunk, not a missing one.
        EXPECT_EQ(source.nextAudio(0)->size(), 0u);
    }
}

TEST(SampleFileSource, LoopsToTheFirstPictureAndDropsTheSoundItHeld) {
    test::TemporaryFolder dir;
    test::MovieFixtureOptions o;
    o.frames = 5;
    o.audio = Audio::pcm;
    SampleFileSource source(movie(dir, "five.mov", o));
    auto first = source.nextAudio(100);  // leaves the rest of its packet waiting
    // Ten pictures from a file of five: the sixth request wraps, so lap 1 must show luma 16, 24,
    // 32, 40, 48 again.
    for (int lap = 0; lap < 2; ++lap) {
        for (int n = 0; n < 5; ++n) {
            auto picture = source.nextPixelBuffer();
            ASSERT_TRUE(picture);
            EXPECT_NEAR(sampleLumaAt(*picture, 32, 18), 16 + 8 * n, 2) << "lap " << lap << " picture " << n;
        }
    }
    EXPECT_EQ(source.nextAudio(100), first);  // from the start again, not what was left
}

// The pictures after the one asked for are decoded without waiting to be asked, so starting
// the file over (the decoder refills) does not hold up a caller at the card's pace.
TEST(SampleFileSource, DecodesThePicturesAheadOfTheCaller) {
    test::TemporaryFolder dir;
    test::MovieFixtureOptions o;
    o.frames = 30;
    auto source = std::make_unique<SampleFileSource>(movie(dir, "ahead.mov", o));
    // Reading ahead starts with the first request, not with the constructor.
    EXPECT_EQ(source->picturesReady(), 0u);
    ASSERT_TRUE(source->nextPixelBuffer());
    // Polls for up to 5 seconds (500 × 10 ms) and stops early, so a slow machine gets time without
    // slowing a fast one.
    for (int i = 0; i < 500 && source->picturesReady() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(source->picturesReady(), 4u);
    // Still in file order after the wait, and across the end of the file.
    for (int n = 1; n < 35; ++n) {
        auto picture = source->nextPixelBuffer();
        ASSERT_TRUE(picture);
        EXPECT_NEAR(sampleLumaAt(*picture, 32, 18), 16 + 8 * (n % 30 % 25), 2) << n;
    }
    source.reset();  // while it reads ahead
}

TEST(SampleFileSource, SoundShorterThanThePicturesEndsInSilenceOfFullLength) {
    test::TemporaryFolder dir;
    test::MovieFixtureOptions o;
    o.audio = Audio::pcm;
    o.audioSeconds = 0.1;
    SampleFileSource source(movie(dir, "short.mov", o));
    std::vector<std::vector<uint8_t>> chunks;
    // 0.1 s of sound is 4800 sample frames: chunks 0 and 1 use 3840, chunk 2 gets the last 960,
    // and chunks 3 to 5 have none left. Chunk 2 is mixed, so only its size is checked.
    for (int n = 0; n < 6; ++n) {
        source.nextPixelBuffer();
        chunks.push_back(source.nextAudio(1920).value());
        EXPECT_EQ(chunks.back().size(), 1920u * 8);
    }
    EXPECT_TRUE(std::any_of(chunks[0].begin(), chunks[0].end(), [](uint8_t b) { return b != 0; }));
    for (int n = 3; n < 6; ++n)
        EXPECT_TRUE(std::all_of(chunks[n].begin(), chunks[n].end(), [](uint8_t b) { return b == 0; })) << n;
}

TEST(SampleFileSource, FilesWithoutPicturesAreRefusedByName) {
    test::TemporaryFolder dir;
    test::MovieFixtureOptions audioOnly;
    audioOnly.frames = 0;
    audioOnly.audio = Audio::aac;
    auto garbage = dir.path() / "garbage.mov";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is opened.
    std::ofstream(garbage) << "no movie here";
    // A movie with sound only, a file that is no movie and a path that does not exist all give the
    // same error, which carries the file name without its folder.
    for (auto path : {movie(dir, "sound only.mov", audioOnly), garbage, dir.path() / "missing.mov"}) {
        auto error = openFailure(path);
        EXPECT_EQ(error, CaptureError::unsupportedFormat("No video track in " + path.filename().string()));
    }
}

// A portrait recording stored sideways comes out upright at the turned size, as FFmpeg's own
// player shows it.
TEST(SampleFileSource, TurnedFilesComeOutUpright) {
    test::TemporaryFolder dir;
    test::MovieFixtureOptions o;
    o.rotationDegrees = 90;
    o.cornerMark = true;
    auto path = movie(dir, "turned.mov", o);
    SampleFileSource source(path);
    EXPECT_EQ(source.format().width, 36);
    EXPECT_EQ(source.format().height, 64);
    auto picture = source.nextPixelBuffer();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 36);
    ASSERT_EQ(picture->height(), 64);
    // Stored top-left, shown top-right: the display matrix turns the picture clockwise.
    EXPECT_NEAR(sampleLumaAt(*picture, 33, 2), 235, 3);
    EXPECT_NEAR(sampleLumaAt(*picture, 2, 2), 16, 3);
    EXPECT_NEAR(sampleLumaAt(*picture, 33, 61), 16, 3);

    // The size and corner checks above need no tool, so they have already run when this skips.
    if (!peerAvailable("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    auto reference = runForBytes("ffmpeg -v error -i '" + path.string() +
                                 "' -frames:v 1 -f rawvideo -pix_fmt uyvy422 -");
    ASSERT_EQ(reference.size(), 36u * 64 * 2);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 36; ++x) {
            // The reference rows are packed, 36 × 2 = 72 bytes each, while the picture has its own
            // stride, so each side needs its own offset. Luma must match exactly; the byte at 2x
            // is Cb for even x and Cr for odd x and may differ by 2.
            ASSERT_EQ(sampleLumaAt(*picture, x, y), reference[size_t(y) * 72 + 2 * size_t(x) + 1]) << x << "," << y;
            ASSERT_NEAR(picture->data()[picture->stride() * size_t(y) + 2 * size_t(x)], reference[size_t(y) * 72 + 2 * size_t(x)], 2);
        }
    }
}

// Pictures of common layouts come out as FFmpeg's own tool converts them to 2vuy. Luma is
// always identical; 4:2:0 chroma between two rows is mixed linearly here (FFmpeg uses a cubic),
// which moves sharp colour edges by a few levels.
TEST(SampleFileSource, PicturesMatchFFmpegsOwnConversion) {
    if (!peerAvailable("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    test::TemporaryFolder dir;
    struct Case {
        const char* name;
        const char* encode;
        int chromaWorst;
        double chromaMean;
    };
    for (const Case& c : {Case{"420.mp4", "-c:v libx264 -pix_fmt yuv420p", 12, 2.0},
                          Case{"422.mp4", "-c:v libx264 -pix_fmt yuv422p", 0, 0},
                          Case{"full.mov", "-c:v mjpeg -pix_fmt yuvj420p", 0, 0},
                          Case{"tenbit.mov", "-c:v prores_ks -pix_fmt yuv422p10le", 0, 0}}) {
        auto path = dir.path() / c.name;
        // Standard input comes from /dev/null so that ffmpeg does not read the test runner's own
        // input.
        std::string make = "ffmpeg -v error -f lavfi -i testsrc2=size=64x36:rate=25 -frames:v 3 " +
                           std::string(c.encode) + " '" + path.string() + "' </dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0) << c.name;
        auto reference = runForBytes("ffmpeg -v error -i '" + path.string() +
                                     "' -frames:v 1 -f rawvideo -pix_fmt uyvy422 - </dev/null");
        ASSERT_EQ(reference.size(), 64u * 36 * 2) << c.name;
        SampleFileSource source(path);
        auto picture = source.nextPixelBuffer();
        ASSERT_TRUE(picture);
        int worst[2] = {0, 0};  // chroma, luma
        double total[2] = {0, 0};
        for (int y = 0; y < 36; ++y) {
            for (int b = 0; b < 128; ++b) {
                int d = std::abs(int(picture->data()[picture->stride() * size_t(y) + size_t(b)]) -
                                 int(reference[size_t(y) * 128 + size_t(b)]));
                // Even bytes of a row are chroma and odd ones luma, so b % 2 picks the counter.
                worst[b % 2] = std::max(worst[b % 2], d);
                total[b % 2] += d;
            }
        }
        EXPECT_EQ(worst[1], 0) << c.name;
        EXPECT_LE(worst[0], c.chromaWorst) << c.name;
        // Half of the 64 × 36 × 2 bytes are chroma, 2304 in all, which is the divisor of the mean.
        EXPECT_LE(total[0] / (36 * 64), c.chromaMean) << c.name;
    }
}
