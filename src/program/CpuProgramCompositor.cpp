#include "program/CpuProgramCompositor.h"

#include "program/MixKernel.h"

namespace velmorant {

namespace {
// Output buffers kept for reuse, so a published picture can stay in use while the next is made.
constexpr size_t poolBuffers = 4;

int mixSlices(const PixelBuffer& picture, const RowWorkers& workers) {
    const int64_t pixels = int64_t(picture.width()) * picture.height();
    return pixels > int64_t(1920) * 1080 ? std::min(4, workers.threadCount() + 1) : 1;
}
}  // namespace

CpuProgramCompositor::CpuProgramCompositor(RowWorkers& workers) : workers_(workers), renderer_(workers) {}

PixelBufferRef CpuProgramCompositor::bgra(const ProgramFrame& frame, Scratch& scratch) {
    if (frame.pixelBuffer->format() == PixelFormat::bgra) return frame.pixelBuffer;
    if (scratch.picture && scratch.colorspace == frame.format.colorspace && scratch.source.lock() == frame.pixelBuffer)
        return scratch.picture;
    DisplayFrame display{frame.pixelBuffer, frame.format, frame.frameIndex.value_or(0), frame.hostTime, true,
                         std::nullopt};
    auto picture = renderer_.convert(display, scratch.picture);
    scratch.source = picture ? frame.pixelBuffer : nullptr;
    scratch.colorspace = frame.format.colorspace;
    return picture;
}

PixelBufferRef CpuProgramCompositor::render(const std::optional<ProgramFrame>& from, const ProgramFrame& to,
                                            const TransitionStyle& style, double progress) {
    if (!to.pixelBuffer) return nullptr;
    // The buffer's own size rules: a format record that disagrees with it must not make the
    // mix read outside the picture.
    const int width = to.pixelBuffer->width(), height = to.pixelBuffer->height();
    if (!pool_ || pool_->width() != width || pool_->height() != height)
        pool_ = PixelBufferPool::create(PixelFormat::bgra, width, height, poolBuffers);
    if (!pool_) return nullptr;

    PixelBufferRef incoming = bgra(to, scratchA_);
    if (!incoming) return nullptr;
    PixelBufferRef outgoing = from && from->pixelBuffer ? bgra(*from, scratchB_) : nullptr;
    if (outgoing && (outgoing->width() != width || outgoing->height() != height))
        outgoing = fitter_.fit(outgoing, width, height, AspectFitScaler::opaqueBlack);

    MixMode mode = MixMode::dissolve;
    if (style.kind == TransitionStyle::Kind::fade) mode = outgoing ? MixMode::throughBlack : MixMode::fadeUp;
    auto output = pool_->acquire();
    mixFrames(outgoing ? *outgoing : *incoming, *incoming, *output, mode, progress, workers_,
              mixSlices(*output, workers_));
    return output;
}

}  // namespace velmorant
