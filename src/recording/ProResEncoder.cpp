#include "recording/ProResEncoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/RowWorkers.h"
#include "base/V210.h"
#include "recording/ProResKernels.h"

namespace velmorant {

namespace {

constexpr int sliceMbsLog2 = 3;          // slices of up to eight macroblocks
constexpr int frameHeaderBytes = 20 + 128;  // fixed part plus both matrices
constexpr int pictureHeaderBytes = 8;
constexpr int sliceHeaderBytes = 6;
constexpr int maxQuantiserIndex = 224;
constexpr int maxLevel = 16383;  // keeps every codeword within 32 bits
constexpr float acRounding = 0.42f;

constexpr std::array<uint8_t, 64> progressiveScan{
    0,  1,  8,  9,  2,  3,  10, 11, 16, 17, 24, 25, 18, 19, 26, 27, 4,  5,  12, 20, 13, 6,  7,  14, 21, 28, 29, 22,
    15, 23, 30, 31, 32, 33, 40, 48, 41, 34, 35, 42, 49, 56, 57, 50, 43, 36, 37, 44, 51, 58, 59, 52, 45, 38, 39, 46,
    53, 60, 61, 54, 47, 55, 62, 63};
constexpr std::array<uint8_t, 64> interlacedScan{
    0,  8,  1,  9,  16, 24, 17, 25, 2,  10, 3,  11, 18, 26, 19, 27, 32, 40, 33, 34, 41, 48, 56, 49, 42, 35, 43, 50,
    57, 58, 51, 59, 4,  12, 5,  6,  13, 20, 28, 21, 14, 7,  15, 22, 29, 36, 44, 37, 30, 23, 31, 38, 45, 52, 60, 53,
    46, 39, 47, 54, 61, 62, 55, 63};

// Weights of the four profiles, natural order (proxy, LT, standard, HQ).
constexpr uint8_t proxyMatrix[64] = {4,  7,  9,  11, 13, 14, 15, 63, 7,  7,  11, 12, 14, 15, 63, 63,
                                     9,  11, 13, 14, 15, 63, 63, 63, 11, 11, 13, 14, 63, 63, 63, 63,
                                     11, 13, 14, 63, 63, 63, 63, 63, 13, 14, 63, 63, 63, 63, 63, 63,
                                     13, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};
constexpr uint8_t proxyChromaMatrix[64] = {4,  7,  9,  11, 13, 14, 63, 63, 7,  7,  11, 12, 14, 63, 63, 63,
                                           9,  11, 13, 14, 63, 63, 63, 63, 11, 11, 13, 14, 63, 63, 63, 63,
                                           11, 13, 14, 63, 63, 63, 63, 63, 13, 14, 63, 63, 63, 63, 63, 63,
                                           63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};
constexpr uint8_t ltMatrix[64] = {4, 5,  6,  7,  9,  11, 13, 15, 5,  5,  7,  8,  11, 13, 15, 17, 6,  7,  9,  11, 13, 15,
                                  15, 17, 7, 7,  9,  11, 13, 15, 17, 19, 7,  9,  11, 13, 14, 16, 19, 23, 9,  11, 13, 14,
                                  16, 19, 23, 29, 9, 11, 13, 15, 17, 21, 28, 35, 11, 13, 16, 17, 21, 28, 35, 41};
constexpr uint8_t standardMatrix[64] = {4, 4, 5, 5, 6,  7,  7,  9,  4, 4, 5, 6,  7,  7,  9,  9,  5, 5,  6,  7,  7, 9,
                                        9, 10, 5, 5, 6,  7,  7,  9,  9, 10, 5, 6, 7,  7,  8,  9,  10, 12, 6, 7, 7, 8,
                                        9, 10, 12, 15, 6, 7, 7,  9,  10, 11, 14, 17, 7, 7, 9, 10, 11, 14, 17, 21};
constexpr uint8_t hqMatrix[64] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
                                  4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 5, 5, 4, 4, 4, 4,
                                  4, 5, 5, 6, 4, 4, 4, 4, 5, 5, 6, 7, 4, 4, 4, 4, 5, 6, 7, 7};

/// Quantiser scale of an index: 1 … 128 as they are, then steps of 4 up to 512.
constexpr int scaleOf(int index) { return index <= 128 ? index : (index - 96) * 4; }

// --- Entropy codes -------------------------------------------------------------------------
// A codebook byte holds the Rice order (bits 5-7), the exponential-Golomb order (bits 2-4)
// and the switch point (bits 0-1): values below (switch + 1) << rice take a Rice code, the
// rest an exponential-Golomb code.

constexpr uint8_t firstDcCodebook = 0xB8;
constexpr uint8_t dcCodebooks[7] = {0x04, 0x28, 0x28, 0x4D, 0x4D, 0x70, 0x70};
constexpr uint8_t runCodebooks[16] = {0x06, 0x06, 0x05, 0x05, 0x04, 0x29, 0x29, 0x29,
                                      0x29, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x4C};
constexpr uint8_t levelCodebooks[10] = {0x04, 0x0A, 0x05, 0x06, 0x04, 0x28, 0x28, 0x28, 0x28, 0x4C};

struct Code {
    uint32_t bits;
    uint32_t length;
};

Code codeword(uint8_t codebook, uint32_t value) {
    const uint32_t switchBits = codebook & 3, rice = codebook >> 5, exp = (codebook >> 2) & 7;
    const uint32_t threshold = (switchBits + 1) << rice;
    if (value < threshold) {
        const uint32_t q = value >> rice;
        return {(1u << rice) | (value & ((1u << rice) - 1)), q + 1 + rice};
    }
    const uint32_t v = value - threshold + (1u << exp);
    const uint32_t width = uint32_t(std::bit_width(v));
    return {v, width - exp + switchBits + width};
}

/// Codewords of one codebook for the values most often coded, each held as bits << 6 | length
/// in one word (none of them is longer than 26 bits), so that the tables of every codebook
/// stay close together in the cache.
struct CodeTable {
    static constexpr uint32_t size = 1024;
    uint8_t codebook = 0;
    std::array<uint32_t, size> codes;
    void build(uint8_t cb) {
        codebook = cb;
        for (uint32_t v = 0; v < size; ++v) {
            const Code c = codeword(cb, v);
            codes[v] = c.bits << 6 | c.length;
        }
    }
    Code operator()(uint32_t v) const {
        if (v < size) [[likely]]
            return {codes[v] >> 6, codes[v] & 63};
        return codeword(codebook, v);
    }
    uint32_t length(uint32_t v) const { return v < size ? codes[v] & 63 : codeword(codebook, v).length; }
};

/// One table per distinct codebook, and which one each context of the codes takes.
struct Codes {
    std::array<CodeTable, 16> tables;
    int tableCount = 0;
    const CodeTable* firstDc;
    std::array<const CodeTable*, 7> dc;
    std::array<const CodeTable*, 16> run;
    std::array<const CodeTable*, 10> level;
    const CodeTable* of(uint8_t codebook) {
        for (int i = 0; i < tableCount; ++i)
            if (tables[size_t(i)].codebook == codebook) return &tables[size_t(i)];
        tables[size_t(tableCount)].build(codebook);
        return &tables[size_t(tableCount++)];
    }
    Codes() {
        firstDc = of(firstDcCodebook);
        for (int i = 0; i < 7; ++i) dc[size_t(i)] = of(dcCodebooks[i]);
        for (int i = 0; i < 16; ++i) run[size_t(i)] = of(runCodebooks[i]);
        for (int i = 0; i < 10; ++i) level[size_t(i)] = of(levelCodebooks[i]);
    }
};

const Codes& codes() {
    static const Codes c;
    return c;
}

/// Big-endian bit writer into a buffer sized beforehand.
class BitWriter {
public:
    explicit BitWriter(uint8_t* p) : p_(p) {}
    void put(Code c) {
        acc_ = (acc_ << c.length) | c.bits;
        n_ += int(c.length);
        if (n_ >= 32) {
            n_ -= 32;
            const uint32_t w = __builtin_bswap32(uint32_t(acc_ >> n_));
            std::memcpy(p_, &w, 4);
            p_ += 4;
        }
    }
    /// Pads with zero bits to the next byte; returns the end.
    uint8_t* finish() {
        while (n_ >= 8) {
            n_ -= 8;
            *p_++ = uint8_t(acc_ >> n_);
        }
        if (n_ > 0) *p_++ = uint8_t(acc_ << (8 - n_));
        n_ = 0;
        return p_;
    }

private:
    uint8_t* p_;
    uint64_t acc_ = 0;
    int n_ = 0;
};

/// Counts the bits of the codes (no output).
struct BitCounter {
    uint64_t bits = 0;
    void put(Code c) { bits += c.length; }
};

/// Codes one component of a slice: DC levels differentially, then the AC levels of all its
/// blocks interleaved (position n of every block before position n + 1) as runs and levels.
/// `masks` marks the non-zero levels (see prores::nonzeroMasks). With `Sizing`, only counts.
template <bool Sizing, class Sink>
void codeComponent(const int16_t* levels, const uint64_t* masks, int blocks, Sink& sink) {
    const Codes& c = codes();
    int previous = levels[0];
    sink.put((*c.firstDc)(uint32_t(previous >= 0 ? 2 * previous : -2 * previous - 1)));
    int previousCode = 5;
    bool negative = false;
    for (int b = 1; b < blocks; ++b) {
        const int delta = levels[b] - previous;
        previous = levels[b];
        int code = 0;
        if (delta == 0) {
            negative = false;
        } else {
            const bool n = delta < 0;
            code = 2 * std::abs(delta) - (n != negative ? 1 : 0);
            negative = n;
        }
        sink.put((*c.dc[size_t(std::min(previousCode, 6))])(uint32_t(code)));
        previousCode = code;
    }
    int previousRun = 4, previousLevel = 2;
    int last = blocks - 1;
    uint64_t bits = 0;
    for (int w = 0; w < blocks; ++w) {
        uint64_t mask = masks[w];
        if (w == 0) mask &= ~((uint64_t(1) << blocks) - 1);  // the DC levels
        while (mask) {
            const int pos = 64 * w + std::countr_zero(mask);
            mask &= mask - 1;
            const int level = levels[pos];
            const int run = pos - last - 1;
            const int magnitude = std::abs(level);
            if constexpr (Sizing) {
                bits += c.run[size_t(std::min(previousRun, 15))]->length(uint32_t(run)) +
                        c.level[size_t(std::min(previousLevel, 9))]->length(uint32_t(magnitude - 1)) + 1;
            } else {
                const Code runCode = (*c.run[size_t(std::min(previousRun, 15))])(uint32_t(run));
                // The level's code and its sign bit (at most 29 bits), with the run's code in one
                // go when both fit 32 bits, as they nearly always do.
                const Code magnitudeCode = (*c.level[size_t(std::min(previousLevel, 9))])(uint32_t(magnitude - 1));
                const Code levelCode{magnitudeCode.bits << 1 | (level < 0 ? 1u : 0u), magnitudeCode.length + 1};
                if (runCode.length + levelCode.length <= 32) [[likely]] {
                    sink.put(Code{runCode.bits << levelCode.length | levelCode.bits, runCode.length + levelCode.length});
                } else {
                    sink.put(runCode);
                    sink.put(levelCode);
                }
            }
            previousRun = run;
            previousLevel = magnitude;
            last = pos;
        }
    }
    if constexpr (Sizing) sink.bits += bits;
}

void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

int frameRateCode(const FrameRate& rate) {
    struct Entry {
        int duration, timescale, code;
    };
    static constexpr Entry table[] = {{1001, 24000, 1}, {1, 24, 2},       {1, 25, 3},  {1001, 30000, 4},
                                      {1, 30, 5},       {1, 50, 6},       {1001, 60000, 7}, {1, 60, 8}};
    for (const auto& e : table)
        if (int64_t(rate.duration) * e.timescale == int64_t(rate.timescale) * e.duration) return e.code;
    return 0;
}

}  // namespace

// --- Layout ------------------------------------------------------------------------------

/// Where a slice's data coded at one candidate quantiser was kept.
struct CodedSlice {
    int store = -1;  // the band store that holds it (-1: not coded)
    size_t at = 0;
    uint16_t lumaBytes = 0, cbBytes = 0;
};

/// One slice of a picture and what was decided for it.
struct ProResEncoder::Slice {
    int mbX = 0, mbCount = 0;
    std::array<uint32_t, maxCandidates> bits{};  // coded data bits at each candidate quantiser
    std::array<CodedSlice, 2> coded;  // its data at the first two candidates, where it was coded
    int choice = 0;             // the candidate it is coded with
    int quantiser = 0;          // index written into its header
    size_t bytes = 0;           // coded size, header included
    size_t at = 0;              // where it starts in the picture's slice data
};

/// Bytes appended by one thread at a time; room is handed out without being cleared first.
struct ProResEncoder::CodedStore {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0, capacity = 0;
    uint8_t* room(size_t n) {
        if (size + n > capacity) {
            const size_t grown = std::max(2 * capacity, size + n);
            auto larger = std::make_unique_for_overwrite<uint8_t[]>(grown);
            if (size) std::memcpy(larger.get(), bytes.get(), size);
            bytes = std::move(larger);
            capacity = grown;
        }
        return bytes.get() + size;
    }
};

/// One coded picture: a progressive frame, or one field.
struct ProResEncoder::Field {
    int parity = 0;     // first picture row in the frame (0 or 1)
    int rowStep = 1;    // 2 for fields
    int rows = 0;       // picture rows
    int mbRows = 0;
    const uint8_t* scan = progressiveScan.data();
    std::vector<Slice> slices;
    std::vector<int> rowFirstSlice;  // index of each macroblock row's first slice
    /// The slices in the order they are offered a finer quantiser (see `spreadOrder`), and
    /// each slice's place in it. A frame's order begins at `start` and wraps around.
    std::vector<uint32_t> order, rank;
    size_t start = 0;
    /// The two quantiser indices the last frame's slices were coded with (0 before the first
    /// frame), and how many slices, from the first in `order`, are expected to take the finer one.
    int finerQuantiser = 0, coarserQuantiser = 0;
    size_t finerSlices = 0;
};

/// A thread's working memory: one macroblock row unpacked, and the coefficients and levels of
/// one slice.
struct ProResEncoder::Strip {
    size_t lumaStride = 0, chromaStride = 0;
    std::vector<uint16_t> y, cb, cr;
    // One component of a slice: at most four blocks of each of eight macroblocks.
    std::vector<int16_t> levels = std::vector<int16_t>(64 * 4 * (1 << sliceMbsLog2));
    std::vector<uint64_t> masks = std::vector<uint64_t>(4 * (1 << sliceMbsLog2));
    std::vector<int16_t> coefficients = std::vector<int16_t>(64 * 8 * (1 << sliceMbsLog2));  // one slice's
};

ProResEncoder::Strip& ProResEncoder::threadStrip() {
    thread_local Strip strip;
    return strip;
}

namespace {

/// Indices 0 … count − 1 in bit-reversed order (0, ½, ¼, ¾, ⅛, … of the way through), so that
/// every leading part of the order is spread evenly over them. Slices are offered the finer
/// quantiser in this order: those the budget affords are then scattered over the whole
/// picture, never a band of rows coded finer than the rest.
std::vector<uint32_t> spreadOrder(size_t count) {
    const int bits = std::bit_width(std::bit_ceil(count)) - 1;
    std::vector<uint32_t> order;
    order.reserve(count);
    for (uint32_t i = 0; i < uint32_t(1) << bits; ++i) {
        uint32_t reversed = 0;
        for (int b = 0; b < bits; ++b) reversed |= ((i >> b) & 1) << (bits - 1 - b);
        if (reversed < count) order.push_back(reversed);
    }
    return order;
}

/// Slices sized at both of the last frame's quantisers, on each side of where its finer ones ended.
size_t sizingWindow(size_t slices) { return std::max<size_t>(8, slices / 16); }

uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

/// A digest of 64 rows spread over the picture, 128 bytes of each at a place that moves from
/// row to row: the same picture always gives the same one, a picture under other grain or with
/// anything moving almost never does. It reads about 8 KB, nothing beside a frame's coding.
uint64_t pictureDigest(const PixelBuffer& picture) {
    constexpr int rows = 64;
    constexpr size_t span = 128;
    const size_t rowBytes = picture.rowBytes();
    const size_t take = std::min(span, rowBytes);
    uint64_t h = 0;
    for (int k = 0; k < rows; ++k) {
        const int row = int(int64_t(k) * picture.height() / rows);
        const size_t at = rowBytes > take ? (size_t(k) * 2654435761u) % (rowBytes - take + 1) : 0;
        const uint8_t* p = picture.data() + picture.stride() * size_t(row) + at;
        for (size_t b = 0; b + 8 <= take; b += 8) {
            uint64_t word;
            std::memcpy(&word, p + b, 8);
            h = mix(h ^ word);
        }
    }
    return h;
}

}  // namespace

const uint8_t* ProResEncoder::lumaMatrix(RecordingCodec codec) {
    switch (codec) {
        case RecordingCodec::proRes422HQ: return hqMatrix;
        case RecordingCodec::proRes422LT: return ltMatrix;
        case RecordingCodec::proRes422Proxy: return proxyMatrix;
        default: return standardMatrix;
    }
}

const uint8_t* ProResEncoder::chromaMatrix(RecordingCodec codec) {
    return codec == RecordingCodec::proRes422Proxy ? proxyChromaMatrix : lumaMatrix(codec);
}

bool ProResEncoder::supports(const CaptureFormat& format, RecordingCodec codec) {
    return isProRes(codec) &&
           (format.pixelFormat == CapturePixelFormat::yuv422_8bit ||
            format.pixelFormat == CapturePixelFormat::yuv422_10bit) &&
           format.width >= 2 && format.height >= 2 && format.width <= 65535 && format.height <= 65535 &&
           format.width % 2 == 0 && format.frameRate.duration > 0 && format.frameRate.timescale > 0;
}

ProResEncoder::ProResEncoder(const CaptureFormat& format, RecordingCodec codec, int threads)
    : ProResEncoder(format, codec, std::make_unique<RowWorkers>(std::max(0, threads)), nullptr) {}

ProResEncoder::ProResEncoder(const CaptureFormat& format, RecordingCodec codec, RowWorkers& workers)
    : ProResEncoder(format, codec, nullptr, &workers) {}

ProResEncoder::ProResEncoder(const CaptureFormat& format, RecordingCodec codec, std::unique_ptr<RowWorkers> own,
                             RowWorkers* shared)
    : format_(format),
      codec_(codec),
      width_(int(format.width)),
      height_(int(format.height)),
      ownWorkers_(std::move(own)),
      workers_(shared ? shared : ownWorkers_.get()) {
    mbWidth_ = (width_ + 15) / 16;
    const double fps = double(format.frameRate.timescale) / double(format.frameRate.duration);
    targetBytes_ = size_t(double(estimatedBytesPerSecond(codec, format)) / fps);
    if (isInterlaced(format.scanMode))
        fieldOrder_ = format.scanMode == ScanMode::interlacedLowerFieldFirst ? FieldOrder::bottomFirst
                                                                             : FieldOrder::topFirst;
}

ProResEncoder::~ProResEncoder() = default;

bool ProResEncoder::encode(const PixelBuffer& picture, std::vector<uint8_t>& out) {
    if (picture.format() != pixelBufferFormat(format_.pixelFormat) || picture.width() != width_ ||
        picture.height() != height_)
        return false;
    const int fieldCount = fieldOrder_ == FieldOrder::progressive ? 1 : 2;
    if (fields_.size() != size_t(fieldCount)) {
        fields_.clear();
        for (int i = 0; i < fieldCount; ++i) {
            auto f = std::make_unique<Field>();
            if (fieldCount == 2) {
                f->parity = (i == 0) == (fieldOrder_ == FieldOrder::topFirst) ? 0 : 1;
                f->rowStep = 2;
                f->rows = (height_ + 1 - f->parity) / 2;
                f->scan = interlacedScan.data();
            } else {
                f->rows = height_;
            }
            f->mbRows = (f->rows + 15) / 16;
            for (int row = 0; row < f->mbRows; ++row) {
                f->rowFirstSlice.push_back(int(f->slices.size()));
                int x = 0;
                for (int size = 1 << sliceMbsLog2; size > 0; size >>= 1)
                    while (mbWidth_ - x >= size) {
                        f->slices.push_back(Slice{x, size});
                        x += size;
                    }
            }
            f->order = spreadOrder(f->slices.size());
            f->rank.resize(f->slices.size());
            for (size_t i = 0; i < f->order.size(); ++i) f->rank[f->order[i]] = uint32_t(i);
            fields_.push_back(std::move(f));
        }
    }
    // The frame container and header.
    size_t headerBytes = 8 + frameHeaderBytes;
    size_t sliceTableBytes = 0;
    for (const auto& f : fields_) sliceTableBytes += pictureHeaderBytes + 2 * f->slices.size();
    const size_t budget = targetBytes_ > headerBytes + sliceTableBytes ? targetBytes_ - headerBytes - sliceTableBytes : 0;

    out.resize(headerBytes);
    uint8_t* h = out.data();
    put32(h + 4, 0x69637066);  // 'icpf'
    uint8_t* fh = h + 8;
    put16(fh, frameHeaderBytes);
    fh[2] = 0;                 // reserved
    fh[3] = 0;                 // bitstream version
    put32(fh + 4, 0x766C6D74);  // encoder 'vlmt'
    put16(fh + 8, uint32_t(width_));
    put16(fh + 10, uint32_t(height_));
    const int interlace = fieldOrder_ == FieldOrder::progressive ? 0 : fieldOrder_ == FieldOrder::topFirst ? 1 : 2;
    fh[12] = uint8_t(2 << 6 | interlace << 2);  // 4:2:2
    fh[13] = uint8_t(frameRateCode(format_.frameRate));  // aspect ratio unknown
    fh[14] = tags_.primaries;
    fh[15] = tags_.transfer;
    fh[16] = tags_.matrix;
    fh[17] = 0;  // no alpha
    fh[18] = 0;
    fh[19] = 3;  // both matrices follow
    std::memcpy(fh + 20, lumaMatrix(codec_), 64);
    std::memcpy(fh + 84, chromaMatrix(codec_), 64);

    // Where the order of finer quantisers begins is picked by the picture's digest, so that on
    // a still picture under changing grain the finer slices move over it from frame to frame
    // instead of standing as a lattice, while a picture that comes again is coded as it was.
    // A leading part of the order from any place is spread over the whole picture alike.
    const uint64_t digest = pictureDigest(picture);
    for (size_t i = 0; i < fields_.size(); ++i) {
        Field& f = *fields_[i];
        f.start = size_t(mix(digest + i) % f.slices.size());
        encodeField(picture, f, budget / fields_.size(), out);
    }

    put32(out.data(), uint32_t(out.size()));
    return true;
}

void ProResEncoder::transformRow(const PixelBuffer& picture, const Field& field, int mbRow, Strip& strip, int mbBegin,
                                 int mbEnd) {
    const int paddedWidth = mbWidth_ * 16;
    const int chromaWidth = paddedWidth / 2;
    strip.lumaStride = size_t(paddedWidth);
    strip.chromaStride = size_t(chromaWidth);
    strip.y.resize(strip.lumaStride * 16);
    strip.cb.resize(strip.chromaStride * 16);
    strip.cr.resize(strip.chromaStride * 16);
    const bool v210 = picture.format() == PixelFormat::v210;
    const int chromaPixels = width_ / 2;
    // The columns of the macroblocks asked for, from the start of their first v210 group of six
    // pixels (or pair of '2vuy' pixels) to the picture's edge at most.
    const int pixelEnd = std::min(width_, mbEnd * 16);
    const int begin = std::min(v210 ? mbBegin * 16 / v210::pixelsPerGroup * v210::pixelsPerGroup : mbBegin * 16,
                               pixelEnd);
    const size_t srcOffset = v210 ? size_t(begin / v210::pixelsPerGroup) * 16 : size_t(begin) * 2;
    const bool padded = mbEnd * 16 > width_;
    for (int r = 0; r < 16; ++r) {
        const int fieldRow = std::min(mbRow * 16 + r, field.rows - 1);
        const int pictureRow = field.parity + fieldRow * field.rowStep;
        const uint8_t* src = picture.data() + picture.stride() * size_t(pictureRow);
        uint16_t* y = strip.y.data() + strip.lumaStride * size_t(r);
        uint16_t* cb = strip.cb.data() + strip.chromaStride * size_t(r);
        uint16_t* cr = strip.cr.data() + strip.chromaStride * size_t(r);
        if (pixelEnd > begin) {
            if (v210) v210::unpackRow(src + srcOffset, pixelEnd - begin, y + begin, cb + begin / 2, cr + begin / 2);
            else prores::unpackUyvyRow(src + srcOffset, pixelEnd - begin, y + begin, cb + begin / 2, cr + begin / 2);
        }
        if (!padded) continue;
        // Pictures narrower than whole macroblocks repeat their last column.
        std::fill(y + width_, y + paddedWidth, y[width_ - 1]);
        std::fill(cb + chromaPixels, cb + chromaWidth, cb[chromaPixels - 1]);
        std::fill(cr + chromaPixels, cr + chromaWidth, cr[chromaPixels - 1]);
    }
}

namespace {

/// Transforms `blocks` blocks of one component into `coefficients` ([k * blocks + b]); block
/// b's top-left at plane + origin(b).
template <class Origin>
void transformBlocks(const uint16_t* plane, size_t stride, int blocks, Origin origin, int16_t* coefficients) {
    for (int g = 0; g < blocks; g += prores::lanes) {
        int offsets[prores::lanes];
        const int n = std::min(prores::lanes, blocks - g);
        for (int b = 0; b < prores::lanes; ++b) offsets[b] = origin(g + std::min(b, n - 1));
        prores::transformBlocks(plane, stride, offsets, n, coefficients + g, size_t(blocks));
    }
}

int finerThan(int q) { return std::max(1, std::min(q - 1, int(std::lround(q * 0.8)))); }
int coarserThan(int q) { return std::min(maxQuantiserIndex, std::max(q + 1, int(std::lround(q * 1.25)))); }

}  // namespace

void ProResEncoder::encodeField(const PixelBuffer& picture, Field& field, size_t budgetBytes,
                                std::vector<uint8_t>& out) {
    const size_t sliceCount = field.slices.size();
    const int threads = workers_->threadCount();
    const int bands = std::clamp(threads > 0 ? 4 * (threads + 1) : 1, 1, field.mbRows);
    if (bandBytes_.size() < size_t(bands)) bandBytes_.resize(size_t(bands));
    if (codedStores_.size() < size_t(bands)) codedStores_.resize(size_t(bands));

    const uint8_t* weights[3] = {lumaMatrix(codec_), chromaMatrix(codec_), chromaMatrix(codec_)};
    const uint8_t* scan = field.scan;
    // The first frame is sized at quantisers spread over the whole range, from the coarse end
    // as far as it needs. Later ones are coded at the last frame's two: a slice at the one it is
    // expected to take, and at both near the place in `order` where the finer ones are
    // expected to end.
    constexpr uint32_t unsized = UINT32_MAX;
    std::array<int, maxCandidates> quantisers{};
    int candidateCount = 2;
    const bool firstFrame = field.finerQuantiser <= 0;
    if (firstFrame) {
        quantisers = {1, 2, 4, 8, 16, 32, 96, 224};
        candidateCount = 8;
    } else {
        quantisers[0] = field.finerQuantiser;
        quantisers[1] = field.coarserQuantiser;
    }
    const size_t window = sizingWindow(sliceCount);
    // This frame's order: the slice at place k, and the place of a slice.
    auto slotAt = [&](size_t k) -> Slice& {
        return field.slices[field.order[k + field.start < sliceCount ? k + field.start : k + field.start - sliceCount]];
    };
    auto placeOf = [&](const Slice& slice) {
        const size_t r = field.rank[size_t(&slice - field.slices.data())];
        return r >= field.start ? r - field.start : r + sliceCount - field.start;
    };
    int firstSized = firstFrame ? 3 : 0;  // the finest candidate every slice has been sized at
    const size_t expectedFiner = field.finerSlices;
    std::array<std::array<float, 64>, maxCandidates> reciprocals[2];
    auto setCandidates = [&] {
        for (int c = 0; c < candidateCount; ++c)
            for (int m = 0; m < 2; ++m)
                for (int k = 0; k < 64; ++k)
                    reciprocals[m][size_t(c)][size_t(k)] =
                        1.0f / (float(weights[m][k]) * float(scaleOf(quantisers[size_t(c)])));
    };
    setCandidates();

    auto sliceRow = [&](int row) {
        const size_t first = size_t(field.rowFirstSlice[size_t(row)]);
        const size_t last = row + 1 < field.mbRows ? size_t(field.rowFirstSlice[size_t(row) + 1]) : sliceCount;
        return std::pair{first, last};
    };
    // A slice's coefficients: Y, Cb, Cr one after the other, each [k * blocks + b]. They are
    // held only while the slice is coded; a slice coded once more is transformed again.
    auto componentOf = [](int16_t* coefficients, const Slice& slice, int c, int& blocks) {
        blocks = c == 0 ? 4 * slice.mbCount : 2 * slice.mbCount;
        return coefficients + size_t(c == 0 ? 0 : (c == 1 ? 4 : 6)) * 64 * size_t(slice.mbCount);
    };
    // Quantises one component of a slice into the strip: its levels and which are not zero.
    auto quantizeComponent = [&](Strip& strip, int16_t* from, const Slice& slice, int c, const float* reciprocal) {
        int blocks = 0;
        const int16_t* coefficients = componentOf(from, slice, c, blocks);
        prores::quantize(coefficients, blocks, reciprocal, scan, acRounding, maxLevel, strip.levels.data());
        prores::nonzeroMasks(strip.levels.data(), 64 * blocks, strip.masks.data());
        return blocks;
    };
    // Bits of one component's data at a quantiser, whole bytes as coded.
    auto sizeComponent = [&](Strip& strip, int16_t* from, const Slice& slice, int c, const float* reciprocal) {
        const int blocks = quantizeComponent(strip, from, slice, c, reciprocal);
        BitCounter counter;
        codeComponent<true>(strip.levels.data(), strip.masks.data(), blocks, counter);
        return uint32_t((counter.bits + 7) & ~uint64_t(7));
    };
    // Codes a slice's data (no header) into `data`: the bytes of each component.
    auto codeSlice = [&](Strip& strip, int16_t* from, const Slice& slice, const float* luma, const float* chroma,
                         uint8_t* data, uint32_t (&componentBytes)[3]) {
        for (int c = 0; c < 3; ++c) {
            const int blocks = quantizeComponent(strip, from, slice, c, c == 0 ? luma : chroma);
            BitWriter writer(data);
            codeComponent<false>(strip.levels.data(), strip.masks.data(), blocks, writer);
            uint8_t* end = writer.finish();
            componentBytes[c] = uint32_t(end - data);
            data = end;
        }
    };
    // Most bytes a slice's data can take: two codewords of at most 32 bits per coefficient,
    // and each component's last word.
    auto mostBytes = [](const Slice& slice) { return size_t(64 * 8 * slice.mbCount) * 8 + 16; };

    // Sizes a slice at candidate q; with a store (q one of the first two), codes it there.
    auto sizeAt = [&](Strip& strip, int16_t* from, Slice& slice, int q, CodedStore* store = nullptr) {
        const float* luma = reciprocals[0][size_t(q)].data();
        const float* chroma = reciprocals[1][size_t(q)].data();
        if (!store) {
            uint32_t bits = 0;
            for (int c = 0; c < 3; ++c) bits += sizeComponent(strip, from, slice, c, c == 0 ? luma : chroma);
            slice.bits[size_t(q)] = bits;
            return;
        }
        uint32_t componentBytes[3];
        codeSlice(strip, from, slice, luma, chroma, store->room(mostBytes(slice)), componentBytes);
        const size_t bytes = size_t(componentBytes[0]) + componentBytes[1] + componentBytes[2];
        slice.coded[size_t(q)] = CodedSlice{int(store - codedStores_.data()), store->size,
                                            uint16_t(componentBytes[0]), uint16_t(componentBytes[1])};
        store->size += bytes;
        slice.bits[size_t(q)] = uint32_t(8 * bytes);
    };
    auto sizeSlice = [&](Strip& strip, int16_t* from, Slice& slice, CodedStore& store) {
        if (firstFrame) {
            for (int q = 0; q < candidateCount; ++q)
                if (q >= firstSized) sizeAt(strip, from, slice, q);
                else slice.bits[size_t(q)] = unsized;
            return;
        }
        const size_t i = placeOf(slice);
        const bool finer = i < expectedFiner + window, coarser = i + window >= expectedFiner;
        if (finer) sizeAt(strip, from, slice, 0, &store);
        else slice.bits[0] = unsized;
        if (coarser) sizeAt(strip, from, slice, 1, &store);
        else slice.bits[1] = unsized;
    };
    auto transformSlice = [&](Strip& strip, const Slice& slice, int16_t* into) {
        const int x0 = slice.mbX * 16;
        int blocks = 0;
        transformBlocks(
            strip.y.data(), strip.lumaStride, 4 * slice.mbCount,
            [&](int b) {
                const int mb = b >> 2, sub = b & 3;
                return int((sub >> 1) * 8 * strip.lumaStride) + x0 + mb * 16 + (sub & 1) * 8;
            },
            componentOf(into, slice, 0, blocks));
        auto chromaOrigin = [&](int b) {
            const int mb = b >> 1, sub = b & 1;
            return int(sub * 8 * strip.chromaStride) + x0 / 2 + mb * 8;
        };
        transformBlocks(strip.cb.data(), strip.chromaStride, 2 * slice.mbCount, chromaOrigin,
                        componentOf(into, slice, 1, blocks));
        transformBlocks(strip.cr.data(), strip.chromaStride, 2 * slice.mbCount, chromaOrigin,
                        componentOf(into, slice, 2, blocks));
    };
    // The coefficients of a slice of macroblock row `row` in the strip. Unless the whole row
    // has been read (`wholeRow`), only the slice's own columns are read from the picture: the
    // slices coded again are often a few of each row, scattered over all of them.
    auto coefficientsOf = [&](Strip& strip, int row, bool wholeRow, const Slice& slice) {
        if (!wholeRow) transformRow(picture, field, row, strip, slice.mbX, slice.mbX + slice.mbCount);
        transformSlice(strip, slice, strip.coefficients.data());
        return strip.coefficients.data();
    };
    // Runs `then` on every slice `wanted` picks, with its coefficients and its band's store.
    // `everySlice`: `wanted` takes them all, so each row is read whole.
    auto revisit = [&](auto wanted, auto then, bool everySlice = false) {
        workers_->run(field.mbRows, bands, [&](int band, int rowBegin, int rowEnd) {
            Strip& strip = threadStrip();
            CodedStore& store = codedStores_[size_t(band)];
            for (int row = rowBegin; row < rowEnd; ++row) {
                auto [first, last] = sliceRow(row);
                if (everySlice) transformRow(picture, field, row, strip, 0, mbWidth_);
                for (size_t i = first; i < last; ++i)
                    if (Slice& slice = field.slices[i]; wanted(slice))
                        then(strip, coefficientsOf(strip, row, everySlice, slice), slice, store);
            }
        });
    };
    // Sizes the slices at places `from` up to `to` not yet sized at candidate q, coding them there.
    auto sizeRange = [&](int q, size_t from, size_t to) {
        revisit(
            [&](const Slice& slice) {
                if (slice.bits[size_t(q)] != unsized) return false;
                const size_t k = placeOf(slice);
                return k >= from && k < to;
            },
            [&](Strip& strip, int16_t* from, Slice& slice, CodedStore& store) { sizeAt(strip, from, slice, q, &store); });
    };
    // Slices sized at once when a frame needs more than the last one's window.
    const size_t chunk = 2 * window;

    // 1: transform every slice and size it at each candidate quantiser.
    for (auto& store : codedStores_) store.size = 0;
    for (auto& slice : field.slices) slice.coded = {};
    workers_->run(field.mbRows, bands, [&](int band, int rowBegin, int rowEnd) {
        Strip& strip = threadStrip();
        CodedStore& store = codedStores_[size_t(band)];
        for (int row = rowBegin; row < rowEnd; ++row) {
            transformRow(picture, field, row, strip, 0, mbWidth_);
            auto [first, last] = sliceRow(row);
            for (size_t i = first; i < last; ++i) {
                Slice& slice = field.slices[i];
                transformSlice(strip, slice, strip.coefficients.data());
                sizeSlice(strip, strip.coefficients.data(), slice, store);
            }
        }
    });

    // 2: the finest quantiser all slices can share within the budget, then finer ones for as
    // many slices as the rest of the budget allows.
    const uint64_t budgetBits = uint64_t(budgetBytes) * 8;
    const uint64_t headerBits = uint64_t(sliceCount) * sliceHeaderBytes * 8;
    auto totalAt = [&](int q) {
        uint64_t t = headerBits;
        for (const auto& s : field.slices) t += s.bits[size_t(q)];
        return t;
    };
    auto uniformFit = [&] {
        for (int q = 0; q < candidateCount; ++q)
            if (totalAt(q) <= budgetBits) return q;
        return candidateCount - 1;
    };
    uint64_t total = 0;
    // Moves slices to the next finer candidate, in this frame's order, while the budget allows.
    // It stops at the first slice the budget does not afford (or that was not sized finer):
    // the finer ones are then exactly a leading part of the order, so the next frame, sized
    // around where they end, finds its slices at the quantisers they will take.
    // It returns the place of the slice not sized finer that stopped the last pass (none: the
    // slice count).
    auto refine = [&](int passes) {
        size_t unsizedAt = sliceCount;
        for (int pass = 0; pass < passes; ++pass) {
            unsizedAt = sliceCount;
            for (size_t k = 0; k < sliceCount; ++k) {
                Slice& s = slotAt(k);
                if (s.choice == 0) continue;
                if (s.bits[size_t(s.choice - 1)] == unsized) {
                    unsizedAt = k;
                    break;
                }
                const uint64_t finer = total - s.bits[size_t(s.choice)] + s.bits[size_t(s.choice - 1)];
                if (finer > budgetBits) break;
                total = finer;
                --s.choice;
            }
        }
        return unsizedAt;
    };
    auto takeUniform = [&](int q) {
        for (auto& s : field.slices) s.choice = q;
        total = totalAt(q);
    };
    int uniform = 0;
    bool laddered = false;
    if (firstFrame) {
        // The finest quantiser that fits, and the two finer ones the slices may move to, sized
        // from the coarse end: a slice's bits grow as its quantiser gets finer, and the finest
        // quantisers cost the most to size.
        for (;;) {
            uniform = uniformFit();
            const int wanted = std::max(0, uniform - 2);
            if (wanted >= firstSized) break;
            revisit([](const Slice&) { return true; },
                    [&](Strip& strip, int16_t* from, Slice& slice, CodedStore&) {
                        for (int q = wanted; q < firstSized; ++q) sizeAt(strip, from, slice, q);
                    },
                    true);
            firstSized = wanted;
        }
        takeUniform(uniform);
    } else {
        // Each slice at the candidate it was sized at, the coarser where it has both.
        uniform = 1;
        total = headerBits;
        for (auto& s : field.slices) {
            s.choice = s.bits[1] != unsized ? 1 : 0;
            total += s.bits[size_t(s.choice)];
        }
        // Harder than the last frame: the last of the finer ones in the order go to the coarser
        // one, sized there a few at a time, until the frame fits (or all have gone).
        for (size_t end = std::min(sliceCount, expectedFiner > window ? expectedFiner - window : 0);
             total > budgetBits && end > 0;) {
            const size_t from = end > chunk ? end - chunk : 0;
            sizeRange(1, from, end);
            for (; end > from && total > budgetBits; --end) {
                Slice& s = slotAt(end - 1);
                total = total - s.bits[0] + s.bits[1];
                s.choice = 1;
            }
        }
    }
    if (total > budgetBits && quantisers[size_t(candidateCount - 1)] < maxQuantiserIndex) {
        // Harder still: size every slice again at coarser quantisers, beside the coarsest one
        // so far (which every slice has been sized at) for slices the budget still affords.
        const int last = candidateCount - 1;
        int q = quantisers[size_t(last)];
        for (auto& s : field.slices) {
            s.bits[0] = s.bits[size_t(last)];
            s.coded = {last < 2 ? s.coded[size_t(last)] : CodedSlice{}, CodedSlice{}};
        }
        quantisers[0] = q;
        candidateCount = 1;
        while (candidateCount < 7 && q < maxQuantiserIndex) {
            q = std::min(maxQuantiserIndex, std::max(q + 1, int(std::lround(q * 1.5))));
            quantisers[size_t(candidateCount++)] = q;
        }
        setCandidates();
        revisit([](const Slice&) { return true; },
                [&](Strip& strip, int16_t* from, Slice& slice, CodedStore&) {
                    for (int c = 1; c < candidateCount; ++c) sizeAt(strip, from, slice, c);
                },
                true);
        laddered = true;
        uniform = uniformFit();
        takeUniform(uniform);
    }
    size_t unsizedAt = refine(2);
    // Easier than the last frame, with more to spare than the slices sized at both paid for:
    // the next slices in the order are sized at the finer one too, a few at a time.
    while (!firstFrame && uniform == 1 && unsizedAt < sliceCount && total <= budgetBits &&
           budgetBits - total > budgetBits / 64) {
        sizeRange(0, unsizedAt, std::min(sliceCount, unsizedAt + chunk));
        unsizedAt = refine(1);
    }
    for (auto& s : field.slices) s.quantiser = quantisers[size_t(s.choice)];
    const bool overflow = total > budgetBits;
    if (overflow) {
        const int q = coarserThan(coarserThan(quantisers[size_t(candidateCount - 1)]));
        field.finerQuantiser = q;
        field.coarserQuantiser = coarserThan(q);
        field.finerSlices = 0;
    } else {
        // The next frame's two: the finest all slices could share and the one finer, or, when
        // every slice took the finer one, that one and the next finer.
        size_t finer = 0;
        for (const auto& s : field.slices) finer += s.choice < uniform ? 1 : 0;
        if (uniform == 0) {
            field.finerQuantiser = quantisers[0];
            field.coarserQuantiser = coarserThan(quantisers[0]);
            field.finerSlices = sliceCount;
        } else if (finer == sliceCount && finerThan(quantisers[size_t(uniform - 1)]) < quantisers[size_t(uniform - 1)]) {
            field.coarserQuantiser = quantisers[size_t(uniform - 1)];
            field.finerQuantiser = finerThan(field.coarserQuantiser);
            field.finerSlices = 0;
        } else {
            // The first frame's candidates, far apart, close up.
            field.finerQuantiser = quantisers[size_t(uniform - 1)];
            field.coarserQuantiser = firstFrame && !laddered
                                         ? std::min(quantisers[size_t(uniform)], coarserThan(field.finerQuantiser))
                                         : quantisers[size_t(uniform)];
            field.finerSlices = finer;
        }
    }

    // The picture: header, slice sizes, then the slices' bytes in order.
    const size_t at = out.size();
    const size_t tableBytes = 2 * sliceCount;
    auto putPicture = [&](size_t dataBytes) {
        out.resize(at + pictureHeaderBytes + tableBytes + dataBytes);
        uint8_t* p = out.data() + at;
        p[0] = uint8_t(pictureHeaderBytes << 3);
        put32(p + 1, uint32_t(pictureHeaderBytes + tableBytes + dataBytes));
        put16(p + 5, uint32_t(sliceCount));
        p[7] = uint8_t(sliceMbsLog2 << 4);  // slices one macroblock row high
        for (size_t i = 0; i < sliceCount; ++i) put16(p + pictureHeaderBytes + 2 * i, uint32_t(field.slices[i].bytes));
        return p + pictureHeaderBytes + tableBytes;
    };
    auto putSliceHeader = [](uint8_t* p, int q, uint32_t lumaBytes, uint32_t cbBytes) {
        p[0] = uint8_t(sliceHeaderBytes << 3);
        p[1] = uint8_t(q);
        put16(p + 2, lumaBytes);
        put16(p + 4, cbBytes);
    };

    if (!overflow) {
        // 3: every slice's size is known: each goes straight to its place, as it was coded
        // while sizing or coded now at the quantiser it takes.
        size_t dataBytes = 0;
        for (auto& s : field.slices) {
            s.at = dataBytes;
            s.bytes = sliceHeaderBytes + s.bits[size_t(s.choice)] / 8;
            dataBytes += s.bytes;
        }
        uint8_t* data = putPicture(dataBytes);
        auto place = [&](int, int rowBegin, int rowEnd) {
            Strip& strip = threadStrip();
            for (int row = rowBegin; row < rowEnd; ++row) {
                auto [first, last] = sliceRow(row);
                for (size_t i = first; i < last; ++i) {
                    const Slice& slice = field.slices[i];
                    uint8_t* p = data + slice.at;
                    const CodedSlice* coded = slice.choice < 2 ? &slice.coded[size_t(slice.choice)] : nullptr;
                    if (coded && coded->store >= 0) {
                        std::memcpy(p + sliceHeaderBytes, codedStores_[size_t(coded->store)].bytes.get() + coded->at,
                                    slice.bytes - sliceHeaderBytes);
                        putSliceHeader(p, slice.quantiser, coded->lumaBytes, coded->cbBytes);
                        continue;
                    }
                    uint32_t componentBytes[3];
                    codeSlice(strip, coefficientsOf(strip, row, false, slice), slice, reciprocals[0][size_t(slice.choice)].data(),
                              reciprocals[1][size_t(slice.choice)].data(), p + sliceHeaderBytes, componentBytes);
                    putSliceHeader(p, slice.quantiser, componentBytes[0], componentBytes[1]);
                }
            }
        };
        // Copies alone are not worth waking the pool for.
        const bool allCoded = std::all_of(field.slices.begin(), field.slices.end(), [](const Slice& slice) {
            return slice.choice < 2 && slice.coded[size_t(slice.choice)].store >= 0;
        });
        if (allCoded) place(0, 0, field.mbRows);
        else workers_->run(field.mbRows, bands, place);
        return;
    }

    // 3: a frame that did not fit even at the coarsest candidate takes coarser quantisers slice
    // by slice, each slice held to its even share.
    workers_->run(field.mbRows, bands, [&](int band, int rowBegin, int rowEnd) {
        Strip& strip = threadStrip();
        std::vector<uint8_t>& bytes = bandBytes_[size_t(band)];
        bytes.clear();
        for (int row = rowBegin; row < rowEnd; ++row) {
            auto [first, last] = sliceRow(row);
            transformRow(picture, field, row, strip, 0, mbWidth_);
            for (size_t i = first; i < last; ++i) {
                Slice& slice = field.slices[i];
                int16_t* coefficients = coefficientsOf(strip, row, true, slice);
                int q = slice.quantiser;
                float reciprocal[2][64];
                auto setQuantiser = [&](int index) {
                    for (int m = 0; m < 2; ++m)
                        for (int k = 0; k < 64; ++k)
                            reciprocal[m][k] = 1.0f / (float(weights[m][k]) * float(scaleOf(index)));
                };
                setQuantiser(q);
                uint64_t dataBits = slice.bits[size_t(slice.choice)];
                const uint64_t share = budgetBits * uint64_t(slice.mbCount) / (uint64_t(mbWidth_) * uint64_t(field.mbRows));
                while (dataBits + sliceHeaderBytes * 8 > share && q < maxQuantiserIndex) {
                    q = std::min(maxQuantiserIndex, q + std::max(1, q / 4));
                    setQuantiser(q);
                    dataBits = 0;
                    for (int c = 0; c < 3; ++c) dataBits += sizeComponent(strip, coefficients, slice, c, reciprocal[c == 0 ? 0 : 1]);
                }
                slice.quantiser = q;
                const size_t at = bytes.size();
                bytes.resize(at + sliceHeaderBytes + dataBits / 8);
                uint8_t* p = bytes.data() + at;
                uint32_t componentBytes[3];
                codeSlice(strip, coefficients, slice, reciprocal[0], reciprocal[1], p + sliceHeaderBytes, componentBytes);
                putSliceHeader(p, q, componentBytes[0], componentBytes[1]);
                slice.bytes = sliceHeaderBytes + size_t(componentBytes[0]) + componentBytes[1] + componentBytes[2];
                bytes.resize(at + slice.bytes);
            }
        }
    });
    size_t dataBytes = 0;
    for (const auto& s : field.slices) dataBytes += s.bytes;
    uint8_t* d = putPicture(dataBytes);
    for (int band = 0; band < bands; ++band) {
        const auto& bytes = bandBytes_[size_t(band)];
        if (!bytes.empty()) std::memcpy(d, bytes.data(), bytes.size());
        d += bytes.size();
    }
}

}  // namespace velmorant
