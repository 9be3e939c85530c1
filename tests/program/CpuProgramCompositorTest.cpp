#include <gtest/gtest.h>

#include "Pictures.h"
#include "program/CpuProgramCompositor.h"
#include "program/ProgramBus.h"

using namespace velmorant;
using namespace velmorant::test;

namespace {

ProgramFrame programFrame(PixelBufferRef buffer, VideoColorspace colorspace = VideoColorspace::rec709) {
    ProgramFrame f;
    f.format.width = buffer->width();
    f.format.height = buffer->height();
    f.format.pixelFormat = *capturePixelFormatFromCV(uint32_t(buffer->format()));
    f.format.colorspace = colorspace;
    f.pixelBuffer = std::move(buffer);
    f.frameIndex = 7;
    return f;
}

Bgra bgraOf(const Rgb& rgb) {
    return {uint8_t(std::lround(rgb[2] * 255)), uint8_t(std::lround(rgb[1] * 255)), uint8_t(std::lround(rgb[0] * 255)), 255};
}

}  // namespace

TEST(CpuProgramCompositor, A422PictureAloneComesOutAsTheSamePictureInBgra) {
    CpuProgramCompositor compositor;
    auto yuv = barsPicture(PixelFormat::uyvy422, 700, 4, bars75());
    auto out = compositor.render(std::nullopt, programFrame(yuv), TransitionStyle::cut(), 1.0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->format(), PixelFormat::bgra);
    EXPECT_EQ(out->width(), 700);
    EXPECT_EQ(out->height(), 4);
    for (size_t i = 0; i < 7; ++i) EXPECT_LE(difference(pixelAt(*out, int((2 * i + 1) * 700 / 14), 2), bgraOf(bars75()[i])), 2);
    // The picture's colour space picks the matrix.
    auto as601 = compositor.render(std::nullopt, programFrame(yuv, VideoColorspace::rec601), TransitionStyle::cut(), 1.0);
    EXPECT_GT(difference(pixelAt(*as601, 150, 0), pixelAt(*out, 150, 0)), 4);
    // And the overlays' conversion (dissolve, 0 s, progress 1) gives the same picture.
    auto converted = compositor.render(std::nullopt, programFrame(yuv), TransitionStyle::dissolve(0), 1.0);
    EXPECT_TRUE(samePicture(*converted, *out));
    // The next picture of the same size is converted anew.
    auto reversed = std::vector<Rgb>(bars75().rbegin(), bars75().rend());
    auto next = compositor.render(std::nullopt, programFrame(barsPicture(PixelFormat::uyvy422, 700, 4, reversed)),
                                  TransitionStyle::cut(), 1.0);
    EXPECT_LE(difference(pixelAt(*next, 50, 2), bgraOf(bars75()[6])), 2);
}

TEST(CpuProgramCompositor, DissolveEndsAreTheTwoPictures) {
    CpuProgramCompositor compositor;
    auto a = programFrame(patterned(96, 8, 1)), b = programFrame(patterned(96, 8, 2));
    EXPECT_TRUE(samePicture(*compositor.render(a, b, TransitionStyle::dissolve(1), 0), *a.pixelBuffer));
    EXPECT_TRUE(samePicture(*compositor.render(a, b, TransitionStyle::dissolve(1), 1), *b.pixelBuffer));
    EXPECT_TRUE(samePicture(*compositor.render(a, a, TransitionStyle::dissolve(1), 0), *a.pixelBuffer));
    EXPECT_TRUE(samePicture(*compositor.render(a, a, TransitionStyle::dissolve(1), 1), *a.pixelBuffer));
    // A 4:2:2 outgoing picture is converted before mixing.
    auto bars = programFrame(barsPicture(PixelFormat::uyvy422, 96, 8, bars75()));
    auto atStart = compositor.render(bars, b, TransitionStyle::dissolve(1), 0);
    EXPECT_LE(difference(pixelAt(*atStart, 6, 3), bgraOf(bars75()[0])), 2);
}

TEST(CpuProgramCompositor, FadesGoThroughBlackOrUpFromBlack) {
    CpuProgramCompositor compositor;
    auto from = programFrame(solid(64, 4, {200, 150, 100, 255})), to = programFrame(solid(64, 4, {40, 80, 240, 255}));
    auto middle = compositor.render(from, to, TransitionStyle::fade(1), 0.5);
    EXPECT_LE(difference(pixelAt(*middle, 10, 1), {0, 0, 0, 255}), 2);
    auto quarter = compositor.render(std::nullopt, to, TransitionStyle::fade(1), 0.25);
    EXPECT_LE(difference(pixelAt(*quarter, 10, 1), {10, 20, 60, 255}), 1);
    // The clock darkens with progress 1 − level: level 1 is black, level 0 the picture.
    EXPECT_EQ(pixelAt(*compositor.render(std::nullopt, to, TransitionStyle::fade(1), 0), 3, 3), (Bgra{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*compositor.render(std::nullopt, to, TransitionStyle::fade(1), 1), 3, 3), (Bgra{40, 80, 240, 255}));
}

TEST(CpuProgramCompositor, ThePoolFollowsThePictureSizeAndTheIncomingPictureSetsIt) {
    CpuProgramCompositor compositor;
    auto small = programFrame(patterned(64, 36)), large = programFrame(patterned(128, 72));
    ASSERT_TRUE(compositor.render(std::nullopt, small, TransitionStyle::cut(), 1));
    auto first = compositor.pool();
    ASSERT_TRUE(compositor.render(std::nullopt, small, TransitionStyle::cut(), 1));
    EXPECT_EQ(compositor.pool(), first);
    auto out = compositor.render(small, large, TransitionStyle::dissolve(1), 0.5);
    EXPECT_NE(compositor.pool(), first);
    EXPECT_EQ(compositor.pool()->width(), 128);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width(), 128);
    EXPECT_EQ(out->height(), 72);
    // The smaller outgoing picture was fitted to the incoming size: at progress 0 it fills it.
    auto start = compositor.render(programFrame(solid(64, 36, {9, 9, 9, 255})), large, TransitionStyle::dissolve(1), 0);
    EXPECT_EQ(pixelAt(*start, 127, 71), (Bgra{9, 9, 9, 255}));
    // A square outgoing picture is pillarboxed in black.
    auto square = compositor.render(programFrame(solid(36, 36, {9, 9, 9, 255})), large, TransitionStyle::dissolve(1), 0);
    EXPECT_EQ(pixelAt(*square, 0, 30), (Bgra{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*square, 64, 30), (Bgra{9, 9, 9, 255}));
}

TEST(CpuProgramCompositor, PicturesWithoutAConversionGiveNothing) {
    CpuProgramCompositor compositor;
    ProgramFrame planar = programFrame(patterned(16, 4));
    planar.pixelBuffer = PixelBuffer::create(PixelFormat::yuv420p, 16, 4);
    planar.format.pixelFormat = CapturePixelFormat::bgra8;  // a record that claims otherwise
    EXPECT_FALSE(compositor.render(std::nullopt, planar, TransitionStyle::cut(), 1));
    // An unconvertible outgoing picture counts as none: the fade comes up from black.
    auto to = programFrame(solid(16, 4, {100, 100, 100, 255}));
    auto out = compositor.render(planar, to, TransitionStyle::fade(1), 0.5);
    EXPECT_EQ(pixelAt(*out, 0, 0), (Bgra{50, 50, 50, 255}));
}

TEST(CpuProgramCompositor, MixesTheBusDissolve) {
    TestHostClock clock{1'000'000'000};
    auto store = std::make_shared<VideoFrameStore>();
    ProgramBus bus(store, std::make_shared<CpuProgramCompositor>(), clock);
    auto submit = [&](ProgramSource source, Bgra colour) {
        DisplayFrame d;
        d.pixelBuffer = solid(32, 8, colour);
        d.format = programFrame(d.pixelBuffer).format;
        bus.submitFrame(d, source);
    };
    submit(ProgramSource::live, {0, 0, 200, 255});
    bus.switchTo(ProgramSource::replay, TransitionStyle::dissolve(1));
    clock.advance(250'000'000);
    submit(ProgramSource::replay, {200, 0, 0, 255});
    auto published = store->frame();
    ASSERT_TRUE(published);
    EXPECT_EQ(published->format.pixelFormat, CapturePixelFormat::bgra8);
    EXPECT_LE(difference(pixelAt(*published->pixelBuffer, 5, 5), {50, 0, 150, 255}), 1);
}
