/*
 * Converts packed capture pictures into planar FFmpeg frames and compares the samples with values
 * worked out in the tests. The helpers allocate the destination frame, read it through its line
 * size, and pack known 10-bit components as v210, so that the expected planes stay at hand beside
 * the packed input. A test fills a source PixelBuffer, builds a converter for one fixed layout,
 * size, destination, colour space and scan mode, then calls convert, where 0 means success. The
 * planes are read only after that check.
 */
#include <gtest/gtest.h>

#include <random>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "recording/EncoderInputConverter.h"

using namespace velmorant;

namespace {

// The format and size have to be set before av_frame_get_buffer, which works out the planes from
// them. The 0 lets FFmpeg choose the alignment, so a line may be longer than its samples. A failed
// allocation is recorded, but the frame is still returned.
ffmpeg::Frame makeFrame(AVPixelFormat format, int width, int height) {
    auto f = ffmpeg::makeFrame();
    f->format = format;
    f->width = width;
    f->height = height;
    EXPECT_GE(av_frame_get_buffer(f.get(), 0), 0);
    return f;
}

// The line size counts bytes, so the row offset is added before the cast, while x counts 16-bit
// samples.
uint16_t at16(const AVFrame& f, int plane, int x, int y) {
    return reinterpret_cast<const uint16_t*>(f.data[plane] + size_t(f.linesize[plane]) * size_t(y))[x];
}
// Here x is a byte offset, so in the NV12 chroma plane pair n has Cb at 2n and Cr at 2n + 1.
uint8_t at8(const AVFrame& f, int plane, int x, int y) { return f.data[plane][size_t(f.linesize[plane]) * size_t(y) + size_t(x)]; }

/// One picture's 10-bit components, plane by plane, and the same picture packed as v210.
struct V210Picture {
    int width, height;
    // The constructor sizes cr from cb, which works because cb is declared first and so is
    // initialised first.
    std::vector<uint16_t> y, cb, cr;  // width, and (width+1)/2 per row
    PixelBufferRef packed;

    V210Picture(int w, int h) : width(w), height(h), y(size_t(w * h)), cb(size_t((w + 1) / 2 * h)), cr(cb.size()) {}
    int chromaWidth() const { return (width + 1) / 2; }

    // Takes a snapshot of the three planes, so they have to be filled first; packed does not
    // follow later changes to them.
    void pack() {
        packed = PixelBuffer::create(PixelFormat::v210, width, height);
        for (int row = 0; row < height; ++row) {
            // The stored order: Cb Y Cr Y ..., three components per little-endian word.
            std::vector<uint16_t> c;
            for (int i = 0; i < chromaWidth(); ++i) {
                c.push_back(cb[size_t(row * chromaWidth() + i)]);
                c.push_back(y[size_t(row * width + 2 * i)]);
                c.push_back(cr[size_t(row * chromaWidth() + i)]);
                c.push_back(2 * i + 1 < width ? y[size_t(row * width + 2 * i + 1)] : 0);
            }
            // A v210 block is 12 components in four words, so the row is filled up with zeros to
            // whole blocks. A width of 1282 gives 641 × 4 = 2564 components, which become 2568, or
            // 856 words; without this the division by three below would lose the last two.
            c.resize((c.size() + 11) / 12 * 12, 0);
            auto* words = reinterpret_cast<uint32_t*>(packed->data() + packed->stride() * size_t(row));
            // The first component takes the low 10 bits and the top two bits stay 0: 1, 2, 3
            // become 1 + 2048 + 3145728. A component above 1023 would spill into its neighbour.
            for (size_t i = 0; i < c.size() / 3; ++i)
                words[i] = uint32_t(c[3 * i]) | uint32_t(c[3 * i + 1]) << 10 | uint32_t(c[3 * i + 2]) << 20;
        }
    }
};

}  // namespace

TEST(EncoderInputConverter, V210UnpacksExactlyInto10BitPlanes) {
    std::mt19937 random(7);
    // 1920 is 40 groups of 48 pixels, 1282 leaves 34 over after 26 of them, and 6 is a single v210
    // block.
    for (int width : {1920, 1282, 6}) {  // 1282: neither whole groups of 6 nor of 48 pictures
        SCOPED_TRACE(width);
        V210Picture p(width, 5);
        // The values are drawn from 0 to 1023, beyond the video levels, so clamping on the way
        // would show.
        for (auto* plane : {&p.y, &p.cb, &p.cr})
            for (auto& v : *plane) v = uint16_t(random() % 1024);
        p.pack();
        EncoderInputConverter converter(CapturePixelFormat::yuv422_10bit, width, 5, AV_PIX_FMT_YUV422P10LE,
                                   VideoColorspace::rec709, ScanMode::progressive);
        auto frame = makeFrame(AV_PIX_FMT_YUV422P10LE, width, 5);
        ASSERT_EQ(converter.convert(*p.packed, *frame), 0);
        for (int row = 0; row < 5; ++row) {
            for (int x = 0; x < width; ++x) ASSERT_EQ(at16(*frame, 0, x, row), p.y[size_t(row * width + x)]) << x;
            for (int x = 0; x < p.chromaWidth(); ++x) {
                ASSERT_EQ(at16(*frame, 1, x, row), p.cb[size_t(row * p.chromaWidth() + x)]) << x;
                ASSERT_EQ(at16(*frame, 2, x, row), p.cr[size_t(row * p.chromaWidth() + x)]) << x;
            }
        }
    }
}

TEST(EncoderInputConverter, V210To420RoundsAndHalvesChromaWithinEachField) {
    const int width = 12, height = 8;
    V210Picture p(width, height);
    // These values try rounding and clamping from 10 to 8 bits: 1023 gives 1025 >> 2 = 256, held
    // at 255; 513 gives 128 while 514 gives 129; 2 rounds up to 1.
    const uint16_t lumas[] = {1023, 1021, 513, 514, 0, 64, 940, 2};
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) p.y[size_t(row * width + x)] = lumas[(x + row) % 8];
        for (int x = 0; x < width / 2; ++x) {
            // Chroma is constant along a row and 100 away from the next row's, so a mean tells
            // which two rows were mixed.
            p.cb[size_t(row * width / 2 + x)] = uint16_t(64 + 100 * row);
            p.cr[size_t(row * width / 2 + x)] = uint16_t(960 - 100 * row);
        }
    }
    p.pack();
    auto expectedLuma = [](unsigned v) { return std::min(255u, (v + 2) >> 2); };
    // Averaging and the step to 8 bits share one rounding. For Cb, rows 0 and 1 give (64 + 164 +
    // 4) >> 3 = 29, while rows 0 and 2 give (64 + 264 + 4) >> 3 = 41.
    auto mean = [](unsigned a, unsigned b) { return std::min(255u, (a + b + 4) >> 3); };
    for (AVPixelFormat destination : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NV12}) {
        for (ScanMode scan : {ScanMode::progressive, ScanMode::interlacedUpperFieldFirst}) {
            SCOPED_TRACE(std::string(av_get_pix_fmt_name(destination)) + " " + std::string(toString(scan)));
            EncoderInputConverter converter(CapturePixelFormat::yuv422_10bit, width, height, destination,
                                       VideoColorspace::rec709, scan);
            auto frame = makeFrame(destination, width, height);
            ASSERT_EQ(converter.convert(*p.packed, *frame), 0);
            for (int row = 0; row < height; ++row)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(at8(*frame, 0, x, row), expectedLuma(p.y[size_t(row * width + x)]));
            // Interlaced, chroma rows 0 to 3 take picture rows 0+2, 1+3, 4+6 and 5+7; progressive,
            // they take 0+1, 2+3, 4+5 and 6+7.
            for (int cy = 0; cy < height / 2; ++cy) {
                // Progressive: rows 2k and 2k+1. Interlaced: two rows of the same field.
                int a = isInterlaced(scan) ? (cy / 2) * 4 + cy % 2 : 2 * cy;
                int b = isInterlaced(scan) ? a + 2 : a + 1;
                unsigned cb = mean(p.cb[size_t(a * width / 2)], p.cb[size_t(b * width / 2)]);
                unsigned cr = mean(p.cr[size_t(a * width / 2)], p.cr[size_t(b * width / 2)]);
                for (int x = 0; x < width / 2; ++x) {
                    if (destination == AV_PIX_FMT_NV12) {
                        ASSERT_EQ(at8(*frame, 1, 2 * x, cy), cb) << cy;
                        ASSERT_EQ(at8(*frame, 1, 2 * x + 1, cy), cr) << cy;
                    } else {
                        ASSERT_EQ(at8(*frame, 1, x, cy), cb) << cy;
                        ASSERT_EQ(at8(*frame, 2, x, cy), cr) << cy;
                    }
                }
            }
        }
    }
}

TEST(EncoderInputConverter, UyvyWidensTo10BitWithoutChangingLevels) {
    const int width = 64, height = 4;
    auto picture = PixelBuffer::create(PixelFormat::uyvy422, width, height);
    // The bytes stay within 16 to 240 and neighbours differ, so a swapped component shows up.
    for (int row = 0; row < height; ++row)
        for (int i = 0; i < width * 2; ++i) picture->data()[picture->stride() * size_t(row) + size_t(i)] = uint8_t(16 + (i * 3 + row) % 225);
    EncoderInputConverter converter(CapturePixelFormat::yuv422_8bit, width, height, AV_PIX_FMT_YUV422P10LE,
                               VideoColorspace::rec709, ScanMode::progressive);
    auto frame = makeFrame(AV_PIX_FMT_YUV422P10LE, width, height);
    ASSERT_EQ(converter.convert(*picture, *frame), 0);
    for (int row = 0; row < height; ++row) {
        const uint8_t* s = picture->data() + picture->stride() * size_t(row);
        for (int x = 0; x < width / 2; ++x) {
            // Video levels stay video levels: 16 → 64, 235 → 940, 128 → 512.
            EXPECT_EQ(at16(*frame, 1, x, row), s[4 * x] << 2);
            EXPECT_EQ(at16(*frame, 0, 2 * x, row), s[4 * x + 1] << 2);
            EXPECT_EQ(at16(*frame, 2, x, row), s[4 * x + 2] << 2);
            EXPECT_EQ(at16(*frame, 0, 2 * x + 1, row), s[4 * x + 3] << 2);
        }
    }
}

TEST(EncoderInputConverter, InterlacedUyvyTo420KeepsTheFieldsColoursApart) {
    const int width = 32, height = 16;
    auto picture = PixelBuffer::create(PixelFormat::uyvy422, width, height);
    for (int row = 0; row < height; ++row) {
        uint8_t* s = picture->data() + picture->stride() * size_t(row);
        for (int x = 0; x < width / 2; ++x) {
            s[4 * x] = row % 2 ? 200 : 60;  // Cb differs between the two fields
            s[4 * x + 1] = s[4 * x + 3] = 100;
            s[4 * x + 2] = 128;
        }
    }
    // Which field comes first in time makes no difference to the pairing: even chroma rows come
    // from even picture rows and odd ones from odd rows.
    for (ScanMode scan : {ScanMode::interlacedLowerFieldFirst, ScanMode::progressive}) {
        EncoderInputConverter converter(CapturePixelFormat::yuv422_8bit, width, height, AV_PIX_FMT_YUV420P,
                                   VideoColorspace::rec709, scan);
        auto frame = makeFrame(AV_PIX_FMT_YUV420P, width, height);
        ASSERT_EQ(converter.convert(*picture, *frame), 0);
        if (isInterlaced(scan)) {
            for (int cy = 0; cy < height / 2; ++cy) EXPECT_EQ(at8(*frame, 1, 5, cy), cy % 2 ? 200 : 60) << cy;
        } else {
            // Every chroma row comes from one row of each field: all alike.
            for (int cy = 1; cy < height / 2; ++cy) EXPECT_EQ(at8(*frame, 1, 5, cy), at8(*frame, 1, 5, 0)) << cy;
        }
        EXPECT_EQ(at8(*frame, 0, 7, 7), 100);
    }
}

TEST(EncoderInputConverter, RgbUsesTheMatrixOfTheColourSpace) {
    struct Case {
        VideoColorspace space;
        // Follows from 64 + 876 × the red weight: 0.2126 gives about 250 and 0.299 about 326.
        int redLuma;  // 10-bit video level of pure red
    };
    for (auto source : {CapturePixelFormat::bgra8, CapturePixelFormat::argb8}) {
        for (auto c : {Case{VideoColorspace::rec709, 250}, Case{VideoColorspace::rec601, 326}}) {
            SCOPED_TRACE(std::string(toString(source)) + " " + std::string(toString(c.space)));
            auto picture = PixelBuffer::create(pixelBufferFormat(source), 8, 2);
            // Row 0: white, black, red, red …; row 1 the same.
            for (int row = 0; row < 2; ++row) {
                uint8_t* px = picture->data() + picture->stride() * size_t(row);
                for (int x = 0; x < 8; ++x) {
                    uint8_t r = x == 1 ? 0 : 255, g = x < 1 ? 255 : 0, b = x < 1 ? 255 : 0;
                    uint8_t* p = px + 4 * x;
                    if (source == CapturePixelFormat::bgra8) p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
                    else p[0] = 255, p[1] = r, p[2] = g, p[3] = b;
                }
            }
            EncoderInputConverter converter(source, 8, 2, AV_PIX_FMT_YUV422P10LE, c.space, ScanMode::progressive);
            auto frame = makeFrame(AV_PIX_FMT_YUV422P10LE, 8, 2);
            ASSERT_EQ(converter.convert(*picture, *frame), 0);
            EXPECT_NEAR(at16(*frame, 0, 0, 0), 940, 3);  // white
            EXPECT_NEAR(at16(*frame, 0, 1, 0), 64, 3);   // black
            // Pixel 4 has red neighbours on both sides, and the two matrices differ by 76 here,
            // far beyond the tolerance of 4.
            EXPECT_NEAR(at16(*frame, 0, 4, 0), c.redLuma, 4);
            EXPECT_GT(at16(*frame, 2, 2, 0), 900);  // red: Cr near its top
        }
    }
}

TEST(EncoderInputConverter, RefusesPicturesOfAnotherLayoutOrSize) {
    EncoderInputConverter converter(CapturePixelFormat::yuv422_8bit, 64, 16, AV_PIX_FMT_YUV420P, VideoColorspace::rec709,
                               ScanMode::progressive);
    auto frame = makeFrame(AV_PIX_FMT_YUV420P, 64, 16);
    // A refusal is a returned error and leaves the converter usable, as the matching picture is
    // still converted afterwards.
    EXPECT_EQ(converter.convert(*PixelBuffer::create(PixelFormat::uyvy422, 64, 18), *frame), AVERROR(EINVAL));
    EXPECT_EQ(converter.convert(*PixelBuffer::create(PixelFormat::bgra, 64, 16), *frame), AVERROR(EINVAL));
    EXPECT_EQ(converter.convert(*PixelBuffer::create(PixelFormat::uyvy422, 64, 16), *frame), 0);
    // An unsupported destination is reported by isValid, not by an exception from the constructor.
    EXPECT_FALSE(EncoderInputConverter(CapturePixelFormat::yuv422_8bit, 64, 16, AV_PIX_FMT_RGB24, VideoColorspace::rec709,
                                  ScanMode::progressive)
                     .isValid());
}
