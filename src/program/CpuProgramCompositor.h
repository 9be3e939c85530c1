#pragma once
// The Program compositor on the CPU: fades and dissolves between two Program pictures, the
// clock's darkened pictures, and plain conversions of any capture layout to BGRA.
//
// Both pictures are first brought to BGRA (a BGRA picture is read in place), then mixed by
// the mix kernel (see MixKernel.h for the formulas; fade-through-black is black exactly at
// progress 0.5). Style dissolve or cut mixes (mode 2); fade with an outgoing picture goes
// through black (mode 1); fade without one fades the incoming picture up (mode 0). The
// output has the incoming picture's size; an outgoing picture of another size is first
// fitted into it (aspect kept, black around). Pictures above 1920 × 1080 are mixed in bands
// on the row worker pool.
#include <memory>
#include <optional>

#include "base/PixelBuffer.h"
#include "base/RowWorkers.h"
#include "program/AspectFit.h"
#include "program/ProgramCompositor.h"
#include "program/VideoRenderer.h"

namespace velmorant {

class CpuProgramCompositor final : public ProgramCompositor {
public:
    explicit CpuProgramCompositor(RowWorkers& workers = RowWorkers::shared());

    /// A new BGRA picture from the compositor's pool, or null when the incoming picture's
    /// layout cannot be converted. One thread at a time.
    PixelBufferRef render(const std::optional<ProgramFrame>& from, const ProgramFrame& to,
                          const TransitionStyle& style, double progress) override;

    /// The output pool (remade when the picture size changes); null before the first render.
    const std::shared_ptr<PixelBufferPool>& pool() const { return pool_; }

private:
    // A reused BGRA picture and the picture it was converted from. A source picture never
    // changes once made, so while the same one comes again (a source slower than the clock)
    // its conversion is reused; a recycled buffer comes back as a new reference and never
    // matches.
    struct Scratch {
        PixelBufferRef picture;
        std::weak_ptr<PixelBuffer> source;
        VideoColorspace colorspace = VideoColorspace::rec709;
    };
    PixelBufferRef bgra(const ProgramFrame& frame, Scratch& scratch);

    RowWorkers& workers_;
    VideoRenderer renderer_;
    AspectFitScaler fitter_;
    std::shared_ptr<PixelBufferPool> pool_;
    Scratch scratchA_, scratchB_;
};

}  // namespace velmorant
