// The ProRes encoder against libavcodec: its decoder reads every frame of ours, and at each
// profile our pictures are at least as close to the source as its encoder's, in no more bytes,
// and within the profile's frame size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <thread>

#include <fmt/format.h>

#include "base/RowWorkers.h"
#include "recording/ProResEncoder.h"
#include "recording/support/ProResPictures.h"

using namespace velmorant;
using test::Planes;

namespace {

CaptureFormat formatOf(int width, int height, PixelFormat pixels, ScanMode scan = ScanMode::progressive,
                       FrameRate rate = FrameRate(1001, 60000)) {
    return CaptureFormat{uint32_t(width), uint32_t(height), rate, scan,
                         pixels == PixelFormat::v210 ? CapturePixelFormat::yuv422_10bit : CapturePixelFormat::yuv422_8bit,
                         VideoColorspace::rec709};
}

Planes blank(int width, int height) {
    Planes p;
    p.width = width;
    p.height = height;
    p.y.assign(size_t(width) * size_t(height), 64);
    p.cb.assign(size_t(width / 2) * size_t(height), 512);
    p.cr.assign(size_t(width / 2) * size_t(height), 512);
    return p;
}

Planes flat(int width, int height, uint16_t y, uint16_t cb, uint16_t cr) {
    Planes p = blank(width, height);
    std::fill(p.y.begin(), p.y.end(), y);
    std::fill(p.cb.begin(), p.cb.end(), cb);
    std::fill(p.cr.begin(), p.cr.end(), cr);
    return p;
}

Planes noise(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    Planes p = blank(width, height);
    for (auto* plane : {&p.y, &p.cb, &p.cr})
        for (auto& v : *plane) v = uint16_t(64 + random() % 877);
    return p;
}

/// Hard full-range edges: 0 and 1023 side by side in every plane, in bars and a checkerboard.
Planes edges(int width, int height) {
    Planes p = blank(width, height);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x) {
            const bool on = r < height / 2 ? (x / 3) % 2 : ((x / 5) + (r / 5)) % 2;
            p.y[size_t(r) * size_t(width) + size_t(x)] = on ? 1023 : 0;
            if (x % 2 == 0) {
                p.cb[size_t(r) * size_t(width / 2) + size_t(x / 2)] = on ? 0 : 1023;
                p.cr[size_t(r) * size_t(width / 2) + size_t(x / 2)] = (x / 7) % 2 ? 1023 : 0;
            }
        }
    return p;
}

/// A test card of ramps, bars and fine lines.
Planes card(int width, int height, int shift) {
    Planes p = blank(width, height);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x) {
            int v = r < height / 3 ? 64 + (x + shift) * 876 / width
                                   : r < 2 * height / 3 ? ((x + shift) / 24 % 2 ? 940 : 64) : 64 + ((x + r) % 4) * 200;
            p.y[size_t(r) * size_t(width) + size_t(x)] = uint16_t(v);
            if (x % 2 == 0) {
                p.cb[size_t(r) * size_t(width / 2) + size_t(x / 2)] = uint16_t(64 + (r * 896 / height));
                p.cr[size_t(r) * size_t(width / 2) + size_t(x / 2)] = uint16_t(960 - ((x + shift) * 896 / width));
            }
        }
    return p;
}

std::vector<std::vector<uint8_t>> encodeAll(ProResEncoder& encoder, const std::vector<PixelBufferRef>& pictures) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& p : pictures) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(encoder.encode(*p, bytes));
        out.push_back(std::move(bytes));
    }
    return out;
}

}  // namespace

TEST(ProResEncoder, FlatPicturesDecodeToTheirLevels) {
    const int w = 64, h = 48;
    for (PixelFormat pixels : {PixelFormat::uyvy422, PixelFormat::v210}) {
        ProResEncoder encoder(formatOf(w, h, pixels), RecordingCodec::proRes422HQ, 0);
        for (auto [y, cb, cr] : {std::tuple{64, 512, 512}, std::tuple{940, 64, 960}, std::tuple{500, 300, 700}}) {
            Planes source = flat(w, h, uint16_t(y), uint16_t(cb), uint16_t(cr));
            auto picture = test::pictureOf(source, pixels);
            auto decoded = test::decodeProRes(encodeAll(encoder, {picture}), w, h);
            ASSERT_TRUE(decoded) << "libavcodec could not decode the frame";
            Planes expected = test::planesOf(*picture);
            EXPECT_EQ((*decoded)[0].y[100], expected.y[100]) << y;
            EXPECT_EQ((*decoded)[0].cb[100], expected.cb[100]) << cb;
            EXPECT_EQ((*decoded)[0].cr[100], expected.cr[100]) << cr;
            EXPECT_GT(test::psnr(*decoded->data(), expected), 50);
        }
    }
}

namespace {

/// The quantiser index in each slice header of a progressive frame.
std::vector<int> sliceQuantisers(const std::vector<uint8_t>& frame) {
    size_t end = 0;
    auto quantisers = test::sliceQuantisers(frame, &end);
    EXPECT_EQ(end, frame.size());
    return quantisers;
}

}  // namespace

/// A picture that fits its target at the finest quantiser takes it in every slice from the
/// encoder's first frame on, however far that is from where the search for it begins.
TEST(ProResEncoder, PicturesThatFitTheFinestQuantiserTakeItFromTheFirstFrame) {
    struct Case {
        const char* name;
        int width, height;
        PixelFormat pixels;
        FrameRate rate;
        RecordingCodec codec;
        Planes (*make)(int width, int height);
    };
    const Case cases[] = {
        {"1080p59.94 v210 grey", 1920, 1080, PixelFormat::v210, FrameRate(1001, 60000), RecordingCodec::proRes422,
         [](int w, int h) { return flat(w, h, 500, 300, 700); }},
        {"720p29.97 2vuy black", 1280, 720, PixelFormat::uyvy422, FrameRate(1001, 30000), RecordingCodec::proRes422LT,
         [](int w, int h) { return blank(w, h); }},
        {"576p25 v210 ramp", 720, 576, PixelFormat::v210, FrameRate(1, 25), RecordingCodec::proRes422HQ,
         [](int w, int h) {
             Planes p = blank(w, h);
             for (int r = 0; r < h; ++r)
                 for (int x = 0; x < w; ++x) p.y[size_t(r) * size_t(w) + size_t(x)] = uint16_t(64 + x * 876 / w);
             return p;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProResEncoder encoder(formatOf(c.width, c.height, c.pixels, ScanMode::progressive, c.rate), c.codec, 2);
        const auto picture = test::pictureOf(c.make(c.width, c.height), c.pixels);
        const auto frames = encodeAll(encoder, {picture, picture, picture});
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_LE(frames[i].size(), encoder.targetFrameBytes());
            const auto quantisers = sliceQuantisers(frames[i]);
            EXPECT_EQ(std::count(quantisers.begin(), quantisers.end(), 1), std::ptrdiff_t(quantisers.size()));
        }
    }
}

namespace {

struct Content {
    const char* name;
    PixelFormat pixels;
    int width, height;
    std::vector<Planes> (*make)(int width, int height, PixelFormat pixels);
};

std::vector<Planes> fromFfmpeg(const char* source, int width, int height, PixelFormat pixels, int frames) {
    std::vector<Planes> out;
    for (const auto& p : test::ffmpegSource(source, pixels, width, height, frames)) out.push_back(test::planesOf(*p));
    return out;
}

/// The source as the encoder sees it: through the picture format (8-bit loses two bits).
std::vector<Planes> asPictures(std::vector<Planes> planes, PixelFormat pixels) {
    for (auto& p : planes) p = test::planesOf(*test::pictureOf(p, pixels));
    return planes;
}

const Content contents[] = {
    {"test card", PixelFormat::v210, 320, 184,
     [](int w, int h, PixelFormat f) { return asPictures({card(w, h, 0), card(w, h, 7), card(w, h, 19)}, f); }},
    {"testsrc2", PixelFormat::uyvy422, 320, 184,
     [](int w, int h, PixelFormat f) { return fromFfmpeg("testsrc2", w, h, f, 4); }},
    {"mandelbrot", PixelFormat::v210, 352, 200,
     [](int w, int h, PixelFormat f) { return fromFfmpeg("mandelbrot", w, h, f, 4); }},
    {"noise", PixelFormat::v210, 320, 184,
     [](int w, int h, PixelFormat f) { return asPictures({noise(w, h, 1), noise(w, h, 2)}, f); }},
    {"flat black", PixelFormat::uyvy422, 320, 184,
     [](int w, int h, PixelFormat f) { return asPictures({blank(w, h), blank(w, h)}, f); }},
    {"full-range edges", PixelFormat::v210, 320, 184,
     [](int w, int h, PixelFormat f) { return asPictures({edges(w, h)}, f); }},
    {"testsrc2 1080p", PixelFormat::v210, 1920, 1080,
     [](int w, int h, PixelFormat f) { return fromFfmpeg("testsrc2", w, h, f, 2); }},
};

const RecordingCodec profiles[] = {RecordingCodec::proRes422HQ, RecordingCodec::proRes422, RecordingCodec::proRes422LT,
                                   RecordingCodec::proRes422Proxy};

}  // namespace

bool haveFfmpeg() {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") == 0) return true;
    if (std::getenv("CI")) ADD_FAILURE() << "ffmpeg is missing";
    return false;
}

/// Given no more bytes than libavcodec's encoder took for the same pictures, ours is at least
/// as close to the source, and libavcodec's decoder reads every frame.
TEST(ProResEncoder, DecodesAndMatchesLibavcodecQualityInNoMoreBytesPerProfile) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    for (const Content& content : contents) {
        const auto sources = content.make(content.width, content.height, content.pixels);
        ASSERT_FALSE(sources.empty()) << content.name;
        for (RecordingCodec codec : profiles) {
            SCOPED_TRACE(fmt::format("{} {}", content.name, label(codec)));
            const auto theirs = test::libavcodecProRes(sources, codec);
            ASSERT_EQ(theirs.size(), sources.size());
            size_t theirBytes = 0;
            for (const auto& t : theirs) theirBytes += t.size();
            ProResEncoder encoder(formatOf(content.width, content.height, content.pixels), codec, 2);
            encoder.setTargetFrameBytes(theirBytes / theirs.size());
            std::vector<PixelBufferRef> pictures;
            for (const auto& s : sources) pictures.push_back(test::pictureOf(s, content.pixels));
            const auto ours = encodeAll(encoder, pictures);
            const auto ourPictures = test::decodeProRes(ours, content.width, content.height);
            const auto theirPictures = test::decodeProRes(theirs, content.width, content.height);
            ASSERT_TRUE(ourPictures) << "libavcodec could not decode our frames";
            ASSERT_TRUE(theirPictures);
            double ourPsnr = 0, theirPsnr = 0;
            size_t ourBytes = 0;
            for (size_t i = 0; i < sources.size(); ++i) {
                ourPsnr += test::psnr((*ourPictures)[i], sources[i]) / double(sources.size());
                theirPsnr += test::psnr((*theirPictures)[i], sources[i]) / double(sources.size());
                ourBytes += ours[i].size();
            }
            std::printf("%-18s %-17s ours %7.2f dB %8zu B   libavcodec %7.2f dB %8zu B\n", content.name,
                        std::string(label(codec)).c_str(), ourPsnr, ourBytes / sources.size(), theirPsnr,
                        theirBytes / sources.size());
            EXPECT_GE(ourPsnr, theirPsnr);
            EXPECT_LE(ourBytes, theirBytes);
        }
    }
}

/// At the profile's own data rate every frame fits its share, at 1080p59.94 and 720p50 alike.
TEST(ProResEncoder, FramesStayWithinTheProfilesTarget) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        int width, height;
        FrameRate rate;
        const char* source;
        PixelFormat pixels;
    };
    const Case cases[] = {{1920, 1080, FrameRate(1001, 60000), "testsrc2", PixelFormat::v210},
                          {1280, 720, FrameRate(1, 50), "mandelbrot", PixelFormat::uyvy422}};
    for (const Case& c : cases) {
        auto pictures = test::ffmpegSource(c.source, c.pixels, c.width, c.height, 2);
        ASSERT_EQ(pictures.size(), 2u);
        // Heavy grain over the picture (full-scale noise exceeds any profile's rate even at the
        // format's coarsest quantiser).
        Planes grainy = test::planesOf(*pictures.front());
        std::mt19937 random(5);
        for (auto* plane : {&grainy.y, &grainy.cb, &grainy.cr})
            for (auto& v : *plane) v = uint16_t(std::clamp(int(v) + int(random() % 97) - 48, 0, 1023));
        pictures.push_back(test::pictureOf(grainy, c.pixels));
        for (RecordingCodec codec : profiles) {
            SCOPED_TRACE(fmt::format("{}x{} {}", c.width, c.height, label(codec)));
            const CaptureFormat format = formatOf(c.width, c.height, c.pixels, ScanMode::progressive, c.rate);
            ProResEncoder encoder(format, codec, 2);
            const double fps = double(c.rate.timescale) / c.rate.duration;
            EXPECT_EQ(encoder.targetFrameBytes(), size_t(double(estimatedBytesPerSecond(codec, format)) / fps));
            const auto frames = encodeAll(encoder, pictures);
            for (const auto& f : frames) EXPECT_LE(f.size(), encoder.targetFrameBytes());
            EXPECT_TRUE(test::decodeProRes(frames, c.width, c.height));
        }
    }
}

/// Interlaced frames are coded as two fields in their temporal order; the decoder puts each
/// field's rows back where they came from.
TEST(ProResEncoder, InterlacedFramesDecodeFieldByField) {
    for (ScanMode scan : {ScanMode::interlacedUpperFieldFirst, ScanMode::interlacedLowerFieldFirst}) {
        SCOPED_TRACE(toString(scan));
        const int w = 352, h = 198;  // odd field heights in macroblocks
        // Rows of the two fields differ sharply, as moving pictures' fields do.
        Planes source = card(w, h, 0);
        for (int r = 1; r < h; r += 2)
            for (int x = 0; x < w; ++x) source.y[size_t(r) * size_t(w) + size_t(x)] = uint16_t(1000 - x);
        const CaptureFormat format = formatOf(w, h, PixelFormat::v210, scan, FrameRate(1001, 30000));
        ProResEncoder encoder(format, RecordingCodec::proRes422HQ, 1);
        encoder.setTargetFrameBytes(400'000);
        const auto frames = encodeAll(encoder, {test::pictureOf(source, PixelFormat::v210)});
        ASSERT_GT(frames[0].size(), 20u);
        EXPECT_EQ((frames[0][8 + 12] >> 2) & 3, scan == ScanMode::interlacedUpperFieldFirst ? 1 : 2);
        const auto decoded = test::decodeProRes(frames, w, h);
        ASSERT_TRUE(decoded);
        EXPECT_GT(test::psnr((*decoded)[0], source), 50);
    }
}

/// The slices of a frame may be coded by the caller alone, by threads of the encoder's own or
/// by a pool that encoders on other threads use at the same time: the frames are the same to
/// the byte, through the rate's changes from frame to frame and pictures too busy for it.
TEST(ProResEncoder, FramesDoNotDependOnTheThreadsThatCodeThem) {
    struct Case {
        const char* name;
        int width, height;
        PixelFormat pixels;
        ScanMode scan;
        RecordingCodec codec;
        size_t targetBytes;  // 0: the profile's
    };
    const Case cases[] = {
        {"1080p v210", 1920, 1080, PixelFormat::v210, ScanMode::progressive, RecordingCodec::proRes422, 0},
        {"1080i 2vuy", 1920, 1080, PixelFormat::uyvy422, ScanMode::interlacedUpperFieldFirst,
         RecordingCodec::proRes422HQ, 0},
        {"576i v210 tight", 720, 576, PixelFormat::v210, ScanMode::interlacedLowerFieldFirst,
         RecordingCodec::proRes422Proxy, 30'000},
    };
    RowWorkers pool(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureFormat format = formatOf(c.width, c.height, c.pixels, c.scan, FrameRate(1001, 30000));
        // Calm pictures, then noise, then calm again: the quantisers move both ways.
        std::vector<PixelBufferRef> pictures;
        for (int i = 0; i < 2; ++i) pictures.push_back(test::pictureOf(card(c.width, c.height, 5 * i), c.pixels));
        pictures.push_back(test::pictureOf(noise(c.width, c.height, 3), c.pixels));
        pictures.push_back(test::pictureOf(card(c.width, c.height, 11), c.pixels));
        auto make = [&](auto&&... threads) {
            auto e = std::make_unique<ProResEncoder>(format, c.codec, threads...);
            if (c.targetBytes) e->setTargetFrameBytes(c.targetBytes);
            return e;
        };
        const auto alone = encodeAll(*make(0), pictures);
        EXPECT_EQ(encodeAll(*make(3), pictures), alone);
        // Two encoders on one pool from two threads at once, one fed the pictures backwards.
        std::vector<PixelBufferRef> backwards(pictures.rbegin(), pictures.rend());
        const auto aloneBackwards = encodeAll(*make(0), backwards);
        std::vector<std::vector<uint8_t>> shared, sharedBackwards;
        std::thread other([&] { sharedBackwards = encodeAll(*make(pool), backwards); });
        shared = encodeAll(*make(pool), pictures);
        other.join();
        EXPECT_EQ(shared, alone);
        EXPECT_EQ(sharedBackwards, aloneBackwards);
    }
}

/// A frame after a harder or an easier one, at the same target, comes out within the target
/// and about as close to its source as the same picture coded by a fresh encoder, however far
/// the quantisers had to move (at 59.94 and 29.97).
TEST(ProResEncoder, AFrameAfterAHarderOrEasierOneIsCodedAsWellAsAlone) {
    struct Case {
        const char* name;
        int width, height;
        PixelFormat pixels;
        FrameRate rate;
        RecordingCodec codec;
    };
    const Case cases[] = {
        {"1080p59.94 v210", 1920, 1080, PixelFormat::v210, FrameRate(1001, 60000), RecordingCodec::proRes422},
        {"720p29.97 2vuy", 1280, 720, PixelFormat::uyvy422, FrameRate(1001, 30000), RecordingCodec::proRes422LT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureFormat format = formatOf(c.width, c.height, c.pixels, ScanMode::progressive, c.rate);
        // A card, then the card with light grain over its lower half (harder), then the card again.
        const Planes calm = card(c.width, c.height, 0);
        Planes grainy = calm;
        std::mt19937 random(9);
        for (size_t i = grainy.y.size() / 2; i < grainy.y.size(); ++i)
            grainy.y[i] = uint16_t(std::clamp(int(grainy.y[i]) + int(random() % 121) - 60, 0, 1023));
        const std::vector<const Planes*> sources = {&calm, &calm, &grainy, &grainy, &calm, &calm};
        ProResEncoder sized(format, c.codec, 2);
        const size_t target = sized.targetFrameBytes() / 2;
        ProResEncoder encoder(format, c.codec, 2);
        encoder.setTargetFrameBytes(target);
        for (size_t i = 0; i < sources.size(); ++i) {
            SCOPED_TRACE(i);
            const auto picture = test::pictureOf(*sources[i], c.pixels);
            std::vector<uint8_t> ours, alone;
            ASSERT_TRUE(encoder.encode(*picture, ours));
            ProResEncoder fresh(format, c.codec, 2);
            fresh.setTargetFrameBytes(target);
            ASSERT_TRUE(fresh.encode(*picture, alone));
            EXPECT_LE(ours.size(), target);
            const auto decoded = test::decodeProRes({ours, alone}, c.width, c.height);
            ASSERT_TRUE(decoded);
            const double ourPsnr = test::psnr((*decoded)[0], *sources[i]), alonePsnr = test::psnr((*decoded)[1], *sources[i]);
            std::printf("%-16s frame %zu: %6.2f dB %8zu B, alone %6.2f dB %8zu B\n", c.name, i, ourPsnr, ours.size(),
                        alonePsnr, alone.size());
            EXPECT_GE(ourPsnr, alonePsnr - 1.0);
        }
    }
}

namespace {

/// Mid-grey under grain of the same strength everywhere, seen through the picture format.
Planes grain(int width, int height, int amplitude, uint32_t seed, PixelFormat pixels) {
    std::mt19937 random(seed);
    Planes p = flat(width, height, 500, 512, 512);
    for (auto* plane : {&p.y, &p.cb, &p.cr})
        for (auto& v : *plane) v = uint16_t(int(v) + int(random() % uint32_t(2 * amplitude + 1)) - amplitude);
    return test::planesOf(*test::pictureOf(p, pixels));
}

}  // namespace

/// On a picture of even grain all over, all of it is coded alike: the slices that the budget
/// lets take the finer quantiser are spread over the whole picture, so neither half of it is
/// coded finer than the other and its top is no closer to the source than the rest, in the
/// first frame and in those after it, while every frame stays within the target.
TEST(ProResEncoder, AUniformPictureIsCodedAlikeAllOver) {
    const int w = 1920, h = 1080, mbRows = 68, frames = 4;
    for (PixelFormat pixels : {PixelFormat::v210, PixelFormat::uyvy422}) {
        SCOPED_TRACE(pixels == PixelFormat::v210 ? "v210" : "2vuy");
        ProResEncoder encoder(formatOf(w, h, pixels), RecordingCodec::proRes422, 3);
        std::vector<Planes> sources;
        std::vector<PixelBufferRef> pictures;
        for (int i = 0; i < frames; ++i) {
            sources.push_back(grain(w, h, 40, uint32_t(11 + i), pixels));
            pictures.push_back(test::pictureOf(sources.back(), pixels));
        }
        const auto coded = encodeAll(encoder, pictures);
        const auto decoded = test::decodeProRes(coded, w, h);
        ASSERT_TRUE(decoded);
        std::vector<double> rowQuantiser(mbRows);
        double top = 0, bottom = 0, topPsnr = 0, restPsnr = 0;
        for (int f = 0; f < frames; ++f) {
            EXPECT_LE(coded[size_t(f)].size(), encoder.targetFrameBytes());
            const auto quantisers = sliceQuantisers(coded[size_t(f)]);
            ASSERT_EQ(quantisers.size() % mbRows, 0u);
            const size_t perRow = quantisers.size() / mbRows;
            for (size_t i = 0; i < quantisers.size(); ++i) {
                const double q = double(quantisers[i]) / double(frames);
                rowQuantiser[i / perRow] += q / double(perRow);
                (int(i / perRow) < mbRows / 2 ? top : bottom) += q / double(quantisers.size() / 2);
            }
            topPsnr += test::lumaPsnr((*decoded)[size_t(f)], sources[size_t(f)], 0, h / 4) / frames;
            restPsnr += test::lumaPsnr((*decoded)[size_t(f)], sources[size_t(f)], h / 4, h) / frames;
        }
        std::string rows;
        for (double q : rowQuantiser) rows += fmt::format(" {:.1f}", q);
        std::printf("mean quantiser by macroblock row:%s\n", rows.c_str());
        std::printf("mean quantiser top half %.2f, bottom half %.2f; PSNR Y top quarter %.2f dB, rest %.2f dB\n", top,
                    bottom, topPsnr, restPsnr);
        EXPECT_LE(std::abs(top - bottom), 1.0);
        EXPECT_LE(std::abs(topPsnr - restPsnr), 0.3);
    }
}

/// On a still picture under grain that changes from frame to frame, the slices that take the
/// finer of a frame's two quantisers change with it: no slice position is the finer one in most
/// frames, while over the frames most positions have been. A picture that comes again (a held
/// frame) is coded to the same bytes each time. At 59.94 and 29.97.
TEST(ProResEncoder, FinerSlicesTravelOverAStillPictureAndAHeldFrameCodesAlike) {
    struct Case {
        const char* name;
        int width, height;
        PixelFormat pixels;
        FrameRate rate;
    };
    const Case cases[] = {
        {"540p59.94 v210", 960, 540, PixelFormat::v210, FrameRate(1001, 60000)},
        {"720p29.97 2vuy", 1280, 720, PixelFormat::uyvy422, FrameRate(1001, 30000)},
    };
    const int frames = 48;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProResEncoder encoder(formatOf(c.width, c.height, c.pixels, ScanMode::progressive, c.rate),
                              RecordingCodec::proRes422, 3);
        std::vector<int> finerFrames;
        size_t finerTotal = 0, slices = 0;
        std::vector<uint8_t> coded;
        for (int f = 0; f < frames; ++f) {
            // Grain strong enough that only some of the slices can take the finer quantiser.
            const auto picture = test::pictureOf(grain(c.width, c.height, 50, uint32_t(100 + f), c.pixels), c.pixels);
            ASSERT_TRUE(encoder.encode(*picture, coded));
            ASSERT_LE(coded.size(), encoder.targetFrameBytes());
            if (f == 0) continue;  // the first frame is sized from the coarse end
            const auto quantisers = sliceQuantisers(coded);
            slices = quantisers.size();
            finerFrames.resize(slices);
            const int coarser = *std::max_element(quantisers.begin(), quantisers.end());
            for (size_t i = 0; i < slices; ++i)
                if (quantisers[i] < coarser) {
                    ++finerFrames[i];
                    ++finerTotal;
                }
        }
        const double share = double(finerTotal) / double(slices) / (frames - 1);
        const int most = *std::max_element(finerFrames.begin(), finerFrames.end());
        const auto never = std::count(finerFrames.begin(), finerFrames.end(), 0);
        std::printf("%s: finer share %.2f, most frames at one position %d of %d, positions never finer %td of %zu\n",
                    c.name, share, most, frames - 1, never, slices);
        ASSERT_GT(share, 0.05);
        ASSERT_LT(share, 0.45);
        EXPECT_LE(2 * most, frames - 1);
        EXPECT_LT(double(never), 0.25 * double(slices));

        // The last picture held: after it has settled, every repeat gives the same bytes.
        const auto held = test::pictureOf(grain(c.width, c.height, 50, 999, c.pixels), c.pixels);
        std::vector<uint8_t> first, again;
        ASSERT_TRUE(encoder.encode(*held, first));
        ASSERT_TRUE(encoder.encode(*held, first));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(encoder.encode(*held, again));
            EXPECT_EQ(again, first) << "repeat " << i;
        }
    }
}
