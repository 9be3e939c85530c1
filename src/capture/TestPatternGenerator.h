#pragma once
// The moving test picture of the test inputs, drawn into 4:2:2 8-bit rows (byte order Cb Y0 Cr Y1,
// video range): 75 % colour bars, a luma ramp, a black lower area, a text block (timecode, frame
// number with wall clock, label), a block that moves four pixels a frame and a per-second frame
// counter. The static picture is built once; a frame is a copy of it (or of its changing rows
// only) plus a few fills. Not thread-safe: one queue uses an instance at a time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "capture/CaptureFormat.h"

namespace velmorant {

class TestPatternGenerator {
public:
    /// Row ranges (half-open) and text scales, all derived from the picture height.
    struct Layout {
        int largeScale = 2, smallScale = 1;  // L, S
        int textTop = 0;                     // T
        int barsEnd = 0, rampEnd = 0;
        int blockBegin = 0, blockEnd = 0;
        int counterBegin = 0, counterEnd = 0;
        int textBoxBegin = 0, textBoxEnd = 0;
        static Layout forHeight(int height);
    };

    TestPatternGenerator(const CaptureFormat& format, bool reversed);

    const CaptureFormat& format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// Bytes of one row: 2 × width (an odd width is padded to whole pixel pairs).
    size_t rowBytes() const { return rowBytes_; }
    bool reversed() const { return reversed_; }
    const Layout& layout() const { return layout_; }
    const std::vector<uint8_t>& templateBytes() const { return template_; }
    /// The rows (half-open ranges) a frame draws over the template: the text block, the moving
    /// block and the frame counter. Every other row of every frame is the template's.
    std::array<std::pair<int, int>, 3> changingRows() const;

    /// Draws frame `frameIndex` into `into`, rows `dstRowBytes` (≥ rowBytes()) apart. With
    /// `restoreOnly` the destination must already hold a picture of this generator: only the
    /// rows that change between frames are restored from the template before drawing.
    void draw(uint8_t* into, size_t dstRowBytes, int64_t frameIndex, std::string_view timecode,
              std::string_view clock, std::string_view label, bool restoreOnly);
    /// Draws the frame into the generator's own working picture (which always holds a picture
    /// of this generator, so only the changing rows are redrawn) and returns it.
    const std::vector<uint8_t>& drawIntoScratch(int64_t frameIndex, std::string_view timecode,
                                                std::string_view clock, std::string_view label);

    /// Draws frame `frameIndex` as v210 into `into` (rows `dstRowBytes` apart) through the
    /// working picture. With `restoreOnly` the destination must already hold a v210 picture of
    /// this generator: only the changing rows are packed.
    void drawV210(uint8_t* into, size_t dstRowBytes, int64_t frameIndex, std::string_view timecode,
                  std::string_view clock, std::string_view label, bool restoreOnly);

    /// Packs rows of 4:2:2 8-bit pixels into v210 (six pixels in four little-endian 32-bit
    /// words, 10-bit values); pixels past `width` in the last group read as black.
    static void pack2vuyToV210(const uint8_t* src, size_t srcRow, uint8_t* dst, size_t dstRow, int width,
                               int height);

private:
    void buildTemplate();
    void drawText(uint8_t* into, size_t stride, std::string_view text, int x0, int y0, int scale) const;

    CaptureFormat format_;
    int width_, height_;
    size_t rowBytes_;
    bool reversed_;
    Layout layout_;
    std::vector<uint8_t> template_;
    std::optional<std::vector<uint8_t>> scratch_;
};

}  // namespace velmorant
