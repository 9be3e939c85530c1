#pragma once
// A ProRes 422 encoder (HQ, standard, LT, proxy) for '2vuy' and v210 pictures. Each picture
// becomes one compressed frame: frame header with the profile's quantisation matrices, one
// picture (two for interlaced frames, one per field) of slices of up to eight macroblocks,
// each slice with its own quantiser, chosen so that the frame stays within the profile's data
// rate. The first frame is sized from the coarse quantisers down. The budget left over after the
// finest quantiser all slices can share goes to finer ones slice by slice in an order spread
// over the whole picture (bit-reversed), so no band of rows is coded finer than the rest; the
// finer ones are always a leading part of that order, and where the order begins is picked by
// a digest of the picture, so on a still picture under changing grain no slice is the finer one
// frame after frame, while a picture that comes again codes alike. After
// the first frame each slice is coded at the quantiser the last frame gave it, and at both of the
// last frame's two only around the place in that order where the finer ones ended; a frame that
// needs the finer ones to end elsewhere sizes only the slices between, a few at a time. The size
// of a slice is that of its coded bytes, which the frame takes as they are when the slice keeps
// that quantiser. Pictures are read a macroblock row at a time straight into the transform, and
// a slice's coefficients are held only while it is coded (the few slices coded again are
// transformed again, from their own columns of the picture); slices are transformed, sized and written in bands by a pool of threads,
// which many encoders may share.
// The bytes do not depend on the pool: every decision is made over the whole picture.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/PixelBuffer.h"
#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"

namespace velmorant {

class RowWorkers;

class ProResEncoder {
public:
    /// Colour tags written into each frame header (ISO/IEC 23001-8 code points; 2 = unspecified).
    struct ColorTags {
        uint8_t primaries = 2, transfer = 2, matrix = 2;
    };
    enum class FieldOrder { progressive, topFirst, bottomFirst };
    /// Most quantisers each slice is sized at before one is chosen.
    static constexpr int maxCandidates = 8;

    /// `threads`: threads of its own that code slices besides the caller (0: the caller alone).
    ProResEncoder(const CaptureFormat& format, RecordingCodec codec, int threads);
    /// Slices coded by the caller and `workers`, a pool that outlives the encoder.
    ProResEncoder(const CaptureFormat& format, RecordingCodec codec, RowWorkers& workers);
    ~ProResEncoder();
    ProResEncoder(const ProResEncoder&) = delete;
    ProResEncoder& operator=(const ProResEncoder&) = delete;

    /// Whether it takes the format: a ProRes codec, '2vuy' or v210 pictures, an even width and
    /// a size up to 65535 × 65535.
    static bool supports(const CaptureFormat& format, RecordingCodec codec);

    void setColorTags(ColorTags tags) { tags_ = tags; }
    void setFieldOrder(FieldOrder order) { fieldOrder_ = order; }
    FieldOrder fieldOrder() const { return fieldOrder_; }

    /// Most bytes a frame may take: the profile's data rate at the format's size and rate. A
    /// picture too busy for it even at the format's coarsest quantiser (full-scale noise) is
    /// coded at that quantiser and comes out larger.
    size_t targetFrameBytes() const { return targetBytes_; }
    /// Another limit (tests compare encoders at one size).
    void setTargetFrameBytes(size_t bytes) { targetBytes_ = bytes; }

    /// Compresses `picture` (the encoder's format and size) into `out`, which is resized to the
    /// frame. False when the picture does not match.
    bool encode(const PixelBuffer& picture, std::vector<uint8_t>& out);

    /// The profile's luma and chroma weights (natural order).
    static const uint8_t* lumaMatrix(RecordingCodec codec);
    static const uint8_t* chromaMatrix(RecordingCodec codec);

private:
    struct Slice;
    struct Field;
    struct Strip;
    struct CodedStore;

    ProResEncoder(const CaptureFormat& format, RecordingCodec codec, std::unique_ptr<RowWorkers> own,
                  RowWorkers* shared);
    void encodeField(const PixelBuffer& picture, Field& field, size_t budgetBytes, std::vector<uint8_t>& out);
    /// Unpacks macroblocks `mbBegin` up to `mbEnd` of macroblock row `mbRow` into the strip.
    void transformRow(const PixelBuffer& picture, const Field& field, int mbRow, Strip& strip, int mbBegin, int mbEnd);
    /// The working memory of the calling thread, shared by every encoder it runs bands of.
    static Strip& threadStrip();

    CaptureFormat format_;
    RecordingCodec codec_;
    int width_, height_, mbWidth_;
    size_t targetBytes_ = 0;
    ColorTags tags_;
    FieldOrder fieldOrder_ = FieldOrder::progressive;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<std::vector<uint8_t>> bandBytes_;  // the coded slices of each band (frames over their size)
    std::vector<CodedStore> codedStores_;          // slices coded while sizing, per band
    std::unique_ptr<RowWorkers> ownWorkers_;
    RowWorkers* workers_;
};

}  // namespace velmorant
