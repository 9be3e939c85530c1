/*
 * Draws a numbered test frame by copying prebuilt static rows and painting the moving parts over
 * them. The constructor derives the layout from the height and fills template_ with bars, ramp and
 * black; draw() then restores rows, moves the block, lights the counter segment and writes the
 * text. The 10-bit path draws the same 8-bit picture into scratch_ and packs that into v210.
 * Restoring part of a picture works because changingRows() covers the rows that draw() paints, so
 * the two must change together.
 */
#include "capture/TestPatternGenerator.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "base/Rounding.h"
#include "base/V210.h"
#include "capture/PixelFont.h"

namespace velmorant {

namespace {

struct YCbCr {
    uint8_t y, cb, cr;
};

// BT.709 75 % bars, left to right.
constexpr YCbCr bars[7] = {{180, 128, 128}, {168, 44, 136}, {145, 147, 44}, {133, 63, 52},
                           {63, 193, 204},  {51, 109, 212}, {28, 212, 120}};

constexpr uint8_t white = 235;
constexpr uint8_t blackY = 16;
constexpr uint8_t neutral = 128;

// Writes two pixels of one colour; they share a single Cb and Cr, so colour can change only at
// even x.
void putPair(uint8_t* p, YCbCr c) {
    p[0] = c.cb;
    p[1] = c.y;
    p[2] = c.cr;
    p[3] = c.y;
}

// Next code point of UTF-8 text; a malformed byte counts as one character of its own.
char32_t nextCharacter(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return uint8_t(text[k]); };
    uint8_t lead = byte(i);
    // Continuation bytes announced by the lead byte's high bits: 0xC3 gives 1, 0xE2 gives 2, 0xF0
    // gives 3, and a stray continuation byte such as 0x80 gives -1.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (extra == 0) {
        ++i;
        return lead;
    }
    // Also taken when the text ends inside a sequence. Skipping a single byte guarantees progress
    // and stays within the text.
    if (extra < 0 || i + size_t(extra) >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload: five bits for a two-byte sequence, four for three, three for
    // four.
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        // Only the lead is consumed here, so a valid character right after a broken sequence is
        // still read.
        if ((byte(i + size_t(k)) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + size_t(k)) & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

// Steps with the same decoder as drawText(), so the widths used for centring match the cells
// drawn, malformed bytes included.
size_t characterCount(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) nextCharacter(text, i);
    return count;
}

}  // namespace

// Heights below 180 keep the default scales 2 and 1. For 1080 rows the scales are 12 and 6, the
// bars end at row 669, the ramp at 777, and the text starts at 324.
TestPatternGenerator::Layout TestPatternGenerator::Layout::forHeight(int h) {
    Layout l;
    if (h >= 180) {
        l.largeScale = h / 90;
        l.smallScale = h / 180;
    }
    l.textTop = h * 30 / 100;
    l.barsEnd = h * 62 / 100;
    l.rampEnd = h * 72 / 100;
    l.blockBegin = h * 74 / 100;
    l.blockEnd = h * 84 / 100;
    l.counterBegin = h * 86 / 100;
    l.counterEnd = h * 90 / 100;
    l.textBoxBegin = std::max(l.textTop - 2 * l.largeScale, 0);
    // Ends exactly under the third line, which starts 9 large and 9 small units below textTop and
    // is 7 small units high. At 1080: 324 + 108 + 96 = 528.
    l.textBoxEnd = std::min(l.textTop + 9 * l.largeScale + 16 * l.smallScale, h);
    return l;
}

// Negative sizes become 0. The initialisers read members set before them (rowBytes_ needs width_,
// template_ needs rowBytes_ and height_), so the declaration order in the class matters.
TestPatternGenerator::TestPatternGenerator(const CaptureFormat& format, bool reversed)
    : format_(format),
      width_(int(std::max<int64_t>(format.width, 0))),
      height_(int(std::max<int64_t>(format.height, 0))),
      // Whole pairs: an odd width would otherwise make the last pair run past the row.
      rowBytes_(size_t(width_ + 1) / 2 * 4),
      reversed_(reversed),
      layout_(Layout::forHeight(height_)),
      template_(rowBytes_ * size_t(height_), 0) {
    buildTemplate();
    // Makes the working picture up front for the 10-bit format; otherwise drawIntoScratch()
    // creates it on first use.
    if (format.pixelFormat == CapturePixelFormat::yuv422_10bit) scratch_ = template_;
}

std::array<std::pair<int, int>, 3> TestPatternGenerator::changingRows() const {
    const Layout& l = layout_;
    return {{{l.textBoxBegin, l.textBoxEnd}, {l.blockBegin, l.blockEnd}, {l.counterBegin, l.counterEnd}}};
}

void TestPatternGenerator::buildTemplate() {
    if (height_ == 0) return;
    // The ramp's divisor, kept at 1 or more so a one-pixel width does not divide by zero.
    const int d = width_ > 1 ? width_ - 1 : 1;
    const double barWidth = width_ / 7.0;
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = template_.data() + size_t(y) * rowBytes_;
        for (int x = 0; x < width_; x += 2) {
            YCbCr c{blackY, neutral, neutral};
            if (y < layout_.barsEnd) {
                // The cap keeps rounding at the right edge inside the table. At width 1920 a bar
                // is 274.29 pixels wide, so x = 274 is still bar 0 and x = 276 is bar 1.
                int bar = std::min(int(x / barWidth), 6);
                c = bars[reversed_ ? 6 - bar : bar];
            } else if (y < layout_.rampEnd) {
                // At width 1920 luma climbs from 16 at the left to 234 in the last pair (x =
                // 1918).
                c = {uint8_t(16 + (x * 219) / d), neutral, neutral};
            }
            putPair(row + 2 * size_t(x), c);
        }
    }
}

void TestPatternGenerator::draw(uint8_t* into, size_t stride, int64_t frameIndex, std::string_view timecode,
                                std::string_view clock, std::string_view label, bool restoreOnly) {
    if (!into || height_ == 0 || width_ == 0 || stride < rowBytes_) return;
    const Layout& l = layout_;
    // Rows without padding go in one copy; with a wider stride they go singly and the padding
    // bytes stay untouched.
    auto restoreRows = [&](int begin, int end) {
        if (begin >= end) return;
        if (stride == rowBytes_) {
            std::memcpy(into + size_t(begin) * stride, template_.data() + size_t(begin) * rowBytes_,
                        size_t(end - begin) * rowBytes_);
            return;
        }
        for (int y = begin; y < end; ++y)
            std::memcpy(into + size_t(y) * stride, template_.data() + size_t(y) * rowBytes_, rowBytes_);
    };
    if (restoreOnly) {
        for (const auto& [begin, end] : changingRows()) restoreRows(begin, end);
    } else {
        restoreRows(0, height_);
    }

    // Moving block: four pixels a frame, wrapping.
    {
        // Number of start positions. At width 1920 it is 1912, so frame 478 is back at x = 0.
        // Widths below 10 pin the block to the left edge.
        const int64_t m = width_ - 8 >= 2 ? width_ - 8 : 1;
        // The second modulo brings negative frame numbers into range: at width 1920, frame -1
        // starts at 1908.
        const int x0 = int(((frameIndex * 4) % m + m) % m);
        const int x1 = std::min(x0 + 8, width_);
        for (int y = l.blockBegin; y < l.blockEnd; ++y) {
            uint8_t* row = into + size_t(y) * stride;
            for (int x = x0; x < x1; ++x) {
                row[2 * size_t(x) + 1] = white;
                uint8_t* pair = row + 4 * size_t(x / 2);
                pair[0] = neutral;
                pair[2] = neutral;
            }
        }
    }

    // Frame counter: one segment per frame of the second. A rate below one frame a second still
    // gets one segment, never a division by zero.
    {
        // 30000/1001 comes to 29.97 and gives 30 segments. The inner max guards against a zero or
        // negative duration.
        const int64_t rounded = roundHalfAwayClamped(double(format_.frameRate.timescale) /
                                                         double(std::max(format_.frameRate.duration, 1)),
                                                     1'000'000);
        const int64_t n = std::max<int64_t>(rounded, 1);
        const int64_t current = ((frameIndex % n) + n) % n;
        const double segmentWidth = double(width_) / double(n);
        for (int64_t j = 0; j < n; ++j) {
            // Edges are computed from j rather than summed, so rounding does not build up along
            // the row.
            const int64_t xs = int64_t(segmentWidth * double(j));
            const int64_t xe = int64_t(segmentWidth * double(j + 1));
            // One pixel is left dark at each end to separate segments: with 64-pixel segments the
            // first lights pixels 1 to 62. Segments under three pixels wide have nothing left to
            // light.
            if (xs + 1 >= xe - 1) continue;
            const uint8_t luma = j == current ? white : j % 5 == 0 ? 80 : 48;
            const int64_t last = std::min<int64_t>(xe - 2, width_ - 1);
            for (int y = l.counterBegin; y < l.counterEnd; ++y) {
                uint8_t* row = into + size_t(y) * stride;
                // Luma alone is enough: these rows lie below the ramp, where the template's chroma
                // is already neutral.
                for (int64_t x = xs + 1; x <= last; ++x) row[2 * size_t(x) + 1] = luma;
            }
        }
    }

    // Text block: black box, then the three centred lines.
    const int L = l.largeScale, S = l.smallScale;
    // A character cell is six columns wide, five for the glyph and one for the gap.
    const int w1 = int(characterCount(timecode)) * 6 * L;
    const int x1 = width_ / 2 - w1 / 2;
    {
        // Rounded down to an even x, and the right edge up, because the box is filled in whole
        // pairs.
        const int c0 = std::max(x1 - 2 * L, 0) / 2 * 2;
        int c1 = x1 + w1 + 2 * L;
        c1 = std::min(c1 + (c1 & 1), width_);
        for (int y = l.textBoxBegin; y < l.textBoxEnd; ++y) {
            uint8_t* row = into + size_t(y) * stride;
            // Neutral chroma matters as much as the black: text sets only luma and would otherwise
            // take the tint of the bars behind it.
            for (int x = c0; x < c1; x += 2) putPair(row + 2 * size_t(x), {blackY, neutral, neutral});
        }
    }
    drawText(into, stride, timecode, x1, l.textTop, L);
    const std::string line2 = fmt::format("F {:08}   {}", frameIndex, clock);
    drawText(into, stride, line2, width_ / 2 - int(characterCount(line2)) * 6 * S / 2, l.textTop + 9 * L, S);
    drawText(into, stride, label, width_ / 2 - int(characterCount(label)) * 6 * S / 2, l.textTop + 9 * L + 9 * S, S);
}

void TestPatternGenerator::drawText(uint8_t* into, size_t stride, std::string_view text, int x0, int y0,
                                    int k) const {
    // The advance sits in the loop header so that a character without a glyph still leaves an
    // empty cell.
    for (size_t i = 0; i < text.size(); x0 += 6 * k) {
        auto glyph = PixelFont::rows(nextCharacter(text, i));
        if (!glyph) continue;
        for (int r = 0; r < 7; ++r) {
            const uint8_t bits = (*glyph)[size_t(r)];
            if (!bits) continue;
            const int yBegin = std::max(y0 + r * k, 0), yEnd = std::min(y0 + r * k + k, height_);
            for (int c = 0; c < 5; ++c) {
                // Bit 4 is the leftmost of the five columns.
                if (!(bits & (1 << (4 - c)))) continue;
                // Each glyph dot is a k by k square clipped to the picture, so text wider than the
                // frame is cut off instead of written outside its row.
                const int xBegin = std::max(x0 + c * k, 0), xEnd = std::min(x0 + c * k + k, width_);
                for (int y = yBegin; y < yEnd; ++y) {
                    uint8_t* row = into + size_t(y) * stride;
                    for (int x = xBegin; x < xEnd; ++x) row[2 * size_t(x) + 1] = white;
                }
            }
        }
    }
}

const std::vector<uint8_t>& TestPatternGenerator::drawIntoScratch(int64_t frameIndex, std::string_view timecode,
                                                                  std::string_view clock, std::string_view label) {
    if (!scratch_) scratch_ = template_;
    // Restoring only the changing rows is valid from the first call, as the working picture starts
    // as a copy of the template. The returned reference shows the next frame after the next call.
    draw(scratch_->data(), rowBytes_, frameIndex, timecode, clock, label, true);
    return *scratch_;
}

void TestPatternGenerator::drawV210(uint8_t* into, size_t stride, int64_t frameIndex, std::string_view timecode,
                                    std::string_view clock, std::string_view label, bool restoreOnly) {
    if (!into) return;
    const uint8_t* picture = drawIntoScratch(frameIndex, timecode, clock, label).data();
    // The working picture is complete either way; restoreOnly decides just how many of its rows
    // are packed.
    if (!restoreOnly) {
        pack2vuyToV210(picture, rowBytes_, into, stride, width_, height_);
        return;
    }
    // Source and destination offsets use their own row sizes. An empty range is dropped by the
    // height check in pack2vuyToV210().
    for (const auto& [begin, end] : changingRows())
        pack2vuyToV210(picture + rowBytes_ * size_t(begin), rowBytes_, into + stride * size_t(begin), stride, width_,
                       end - begin);
}

void TestPatternGenerator::pack2vuyToV210(const uint8_t* src, size_t srcRow, uint8_t* dst, size_t dstRow, int width,
                                          int height) {
    if (!src || !dst || width <= 0 || height <= 0) return;
    for (int y = 0; y < height; ++y) v210::packRow2vuy(src + size_t(y) * srcRow, width, dst + size_t(y) * dstRow);
}

}  // namespace velmorant
