#pragma once
// The switcher's picture work on its queue: bringing an input picture into the output format
// (`convert`) and drawing one frame of a transition between two inputs in one of the five looks
// (`blend`). Pictures of the output size go straight through the fixed-point conversion
// kernels; pictures of another size are letterboxed by libswscale into a pool buffer (black
// bands where the aspect ratios differ). Looks are drawn on an 8-bit BGRA canvas of the output
// size (1920 × 1080 without an output format) and converted once at the end.
//
// Looks, on a canvas with its origin at the top left:
// - fade: from + (to − from) × p;
// - dip: through black, black exactly at p = 0.5;
// - wipe: `to` uncovers `from` from the left edge, its first p × W columns;
// - slide: `to` pushes in from the right while `from` leaves to the left, both moved by p × W;
// - zoom: `to` scaled by max(p, 0.001) about the centre over `from` (nearest sample).
// A side without a picture is black. One thread at a time (the switcher's queue).
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/LetterboxTransfer.h"
#include "base/PixelBuffer.h"
#include "base/RowWorkers.h"
#include "capture/CaptureFormat.h"
#include "program/PictureConverter.h"
#include "program/SwitcherTransitionKind.h"

namespace velmorant {

class SwitcherLooks {
public:
    /// Canvas size when there is no output format.
    static constexpr int defaultWidth = 1920;
    static constexpr int defaultHeight = 1080;

    explicit SwitcherLooks(RowWorkers& workers = RowWorkers::shared());
    SwitcherLooks(const SwitcherLooks&) = delete;
    SwitcherLooks& operator=(const SwitcherLooks&) = delete;

    /// Pools, transfer and a black output picture for `format`; nothing when it is already
    /// prepared. A format whose size cannot be pooled leaves no output pool.
    void makeBuffers(const CaptureFormat& format);
    std::optional<CaptureFormat> preparedFormat() const { return preparedFormat_; }
    /// A black picture in the prepared output format, or none.
    const PixelBufferRef& black() const { return black_; }
    /// Draws each look once on a small canvas, so that the first transition allocates and
    /// builds nothing. Later calls do nothing.
    void warmUpBlend();
    bool isWarm() const { return warm_; }

    /// `picture` in `output`'s size and layout: the picture itself when it already is, else a
    /// new pool buffer. None without a picture, without prepared buffers or when it fails.
    PixelBufferRef convert(const PixelBufferRef& picture, const std::optional<CaptureFormat>& output);
    /// One transition frame in the output format, or none when neither side has a picture.
    /// Without prepared buffers the picture shown is `to` (else `from`), converted.
    PixelBufferRef blend(const PixelBufferRef& from, const PixelBufferRef& to, float progress,
                         SwitcherTransitionKind kind, const std::optional<CaptureFormat>& output);

    /// The canvas of a blend: the output size, or 1920 × 1080.
    static std::pair<int, int> canvasFor(const std::optional<CaptureFormat>& output);
    /// Draws the look of `kind` at progress `p` from two BGRA canvases into `out`, all of one
    /// size. False when the sizes or layouts differ.
    bool composite(const PixelBuffer& from, const PixelBuffer& to, double p, SwitcherTransitionKind kind,
                   PixelBuffer& out);

private:
    /// `source` in a buffer of `pool`: converted by the kernels when the sizes match, else
    /// letterboxed; none when it fails.
    PixelBufferRef copyInto(const PixelBuffer& source, const PixelBufferRef& sourceRef, PixelBufferPool& pool,
                            VideoColorspace colorspace);
    PixelBufferPool& workingPool(int width, int height);
    const PixelBufferRef& blackCanvas(int width, int height);
    PixelBufferRef workingCopy(const PixelBufferRef& picture, int width, int height, VideoColorspace colorspace);

    RowWorkers& workers_;
    PictureConverter converter_;
    std::optional<CaptureFormat> preparedFormat_;
    std::unique_ptr<LetterboxTransfer> transfer_;
    std::shared_ptr<PixelBufferPool> outputPool_;
    std::shared_ptr<PixelBufferPool> uyvyPool_;  // between BGRA and v210
    PixelBufferRef black_;
    std::map<std::pair<int, int>, std::shared_ptr<PixelBufferPool>> workingPools_;
    std::map<std::pair<int, int>, PixelBufferRef> blackCanvases_;
    std::vector<int> zoomColumns_;
    bool warm_ = false;
};

}  // namespace velmorant
