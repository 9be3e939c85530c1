#include "program/SwitcherLooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "capture/ColorMatrix.h"
#include "program/MixKernel.h"
#include "program/PictureKernels.h"
#include "program/SwitcherPictures.h"

namespace velmorant {

namespace {

constexpr size_t bgraBytes = 4;

bool sameSize(const PixelBuffer& a, const PixelBuffer& b) { return a.width() == b.width() && a.height() == b.height(); }


}  // namespace

SwitcherLooks::SwitcherLooks(RowWorkers& workers) : workers_(workers), converter_(workers) {}

std::pair<int, int> SwitcherLooks::canvasFor(const std::optional<CaptureFormat>& output) {
    if (!output || output->width <= 0 || output->height <= 0) return {defaultWidth, defaultHeight};
    return {int(output->width), int(output->height)};
}

void SwitcherLooks::makeBuffers(const CaptureFormat& format) {
    if (preparedFormat_ == format && transfer_) return;
    preparedFormat_ = format;
    transfer_ = std::make_unique<LetterboxTransfer>(letterboxMatrix(format.colorspace));
    const PixelFormat layout = pixelBufferFormat(format.pixelFormat);
    outputPool_ = format.width > 0 && format.height > 0
                      ? SwitcherPictures::pool(int(format.width), int(format.height), layout)
                      : nullptr;
    uyvyPool_ = outputPool_ && layout == PixelFormat::v210
                    ? SwitcherPictures::pool(int(format.width), int(format.height), PixelFormat::uyvy422)
                    : nullptr;
    black_ = outputPool_ ? outputPool_->acquire(SwitcherPictures::workingBufferLimit) : nullptr;
    if (black_) fillBlack(*black_);
    if (outputPool_) workingPool(int(format.width), int(format.height));
}

PixelBufferPool& SwitcherLooks::workingPool(int width, int height) {
    auto& pool = workingPools_[{width, height}];
    if (!pool) pool = SwitcherPictures::pool(width, height, PixelFormat::bgra);
    return *pool;
}

const PixelBufferRef& SwitcherLooks::blackCanvas(int width, int height) {
    auto& black = blackCanvases_[{width, height}];
    if (!black) {
        black = PixelBuffer::create(PixelFormat::bgra, width, height);
        if (black) fillBlack(*black);
    }
    return black;
}

PixelBufferRef SwitcherLooks::copyInto(const PixelBuffer& source, const PixelBufferRef& sourceRef,
                                       PixelBufferPool& pool, VideoColorspace colorspace) {
    const PixelFormat to = pool.format();
    if (source.width() == pool.width() && source.height() == pool.height()) {
        if (source.format() == to) return sourceRef;
        if (PictureConverter::converts(source.format(), to)) {
            PixelBufferRef buffer = pool.acquire(SwitcherPictures::workingBufferLimit);
            if (!buffer || !converter_.convert(source, colorspace, *buffer)) return nullptr;
            return buffer;
        }
        if (to == PixelFormat::v210 && uyvyPool_ && PictureConverter::converts(source.format(), PixelFormat::uyvy422)) {
            PixelBufferRef between = uyvyPool_->acquire(SwitcherPictures::workingBufferLimit);
            PixelBufferRef buffer = pool.acquire(SwitcherPictures::workingBufferLimit);
            if (!between || !buffer || !converter_.convert(source, colorspace, *between) ||
                !converter_.convert(*between, colorspace, *buffer))
                return nullptr;
            return buffer;
        }
    }
    if (!transfer_) transfer_ = std::make_unique<LetterboxTransfer>(letterboxMatrix(colorspace));
    return SwitcherPictures::workingCopy(sourceRef, pool, *transfer_);
}

PixelBufferRef SwitcherLooks::convert(const PixelBufferRef& picture, const std::optional<CaptureFormat>& output) {
    if (!picture || !outputPool_) return nullptr;
    if (output && picture->width() == output->width && picture->height() == output->height &&
        picture->format() == pixelBufferFormat(output->pixelFormat))
        return picture;
    const VideoColorspace colorspace = output ? output->colorspace : preparedFormat_->colorspace;
    return copyInto(*picture, picture, *outputPool_, colorspace);
}

PixelBufferRef SwitcherLooks::workingCopy(const PixelBufferRef& picture, int width, int height,
                                          VideoColorspace colorspace) {
    if (!picture) return nullptr;
    return copyInto(*picture, picture, workingPool(width, height), colorspace);
}

PixelBufferRef SwitcherLooks::blend(const PixelBufferRef& from, const PixelBufferRef& to, float progress,
                                    SwitcherTransitionKind kind, const std::optional<CaptureFormat>& output) {
    if (!outputPool_) return convert(to ? to : from, output);
    const auto [width, height] = canvasFor(output);
    const VideoColorspace colorspace = output ? output->colorspace : preparedFormat_->colorspace;
    PixelBufferRef fromCopy = workingCopy(from, width, height, colorspace);
    PixelBufferRef toCopy = workingCopy(to, width, height, colorspace);
    if (!fromCopy && !toCopy) return nullptr;
    const PixelBufferRef& black = blackCanvas(width, height);
    if (!black) return nullptr;
    PixelBufferRef rendered = workingPool(width, height).acquire(SwitcherPictures::workingBufferLimit);
    if (!rendered) return nullptr;
    if (!composite(fromCopy ? *fromCopy : *black, toCopy ? *toCopy : *black, double(progress), kind, *rendered))
        return nullptr;
    if (output && rendered->width() == output->width && rendered->height() == output->height &&
        rendered->format() == pixelBufferFormat(output->pixelFormat))
        return rendered;
    return copyInto(*rendered, rendered, *outputPool_, colorspace);
}

bool SwitcherLooks::composite(const PixelBuffer& from, const PixelBuffer& to, double p, SwitcherTransitionKind kind,
                              PixelBuffer& out) {
    if (!sameSize(from, to) || !sameSize(from, out) || from.format() != PixelFormat::bgra ||
        to.format() != PixelFormat::bgra || out.format() != PixelFormat::bgra)
        return false;
    const int width = out.width(), height = out.height();
    const int slices = kernels::bandsFor(width, height, workers_);
    if (!std::isfinite(p)) p = 0;
    p = std::clamp(p, 0.0, 1.0);
    const size_t rowBytes = size_t(width) * bgraBytes;
    const auto copyRows = [&](const PixelBuffer& source, int begin, int end) {
        for (int y = begin; y < end; ++y)
            std::memcpy(out.data() + out.stride() * size_t(y), source.data() + source.stride() * size_t(y), rowBytes);
    };

    switch (kind) {
        case SwitcherTransitionKind::fade: mixFrames(from, to, out, MixMode::dissolve, p, workers_, slices); return true;
        case SwitcherTransitionKind::dip: mixFrames(from, to, out, MixMode::throughBlack, p, workers_, slices); return true;
        case SwitcherTransitionKind::wipe: {
            const size_t split = size_t(std::lround(p * width)) * bgraBytes;
            workers_.run(height, slices, [&](int, int begin, int end) {
                for (int y = begin; y < end; ++y) {
                    uint8_t* row = out.data() + out.stride() * size_t(y);
                    std::memcpy(row, to.data() + to.stride() * size_t(y), split);
                    std::memcpy(row + split, from.data() + from.stride() * size_t(y) + split, rowBytes - split);
                }
            });
            return true;
        }
        case SwitcherTransitionKind::slide: {
            const size_t shift = size_t(std::lround(p * width)) * bgraBytes;
            workers_.run(height, slices, [&](int, int begin, int end) {
                for (int y = begin; y < end; ++y) {
                    uint8_t* row = out.data() + out.stride() * size_t(y);
                    std::memcpy(row, from.data() + from.stride() * size_t(y) + shift, rowBytes - shift);
                    std::memcpy(row + rowBytes - shift, to.data() + to.stride() * size_t(y), shift);
                }
            });
            return true;
        }
        case SwitcherTransitionKind::zoom: {
            // `to` scaled by s about the centre: canvas pixel (x, y) shows `to` at
            // ((x + 0.5 − x0) / s, (y + 0.5 − y0) / s) when its centre lies inside the scaled picture.
            const double s = std::max(p, 0.001);
            const double x0 = (width - s * width) / 2, y0 = (height - s * height) / 2;
            const int xBegin = std::max(0, int(std::floor(x0))), xEnd = std::min(width, int(std::ceil(x0 + s * width)));
            std::vector<int>& columns = zoomColumns_;
            columns.assign(size_t(std::max(0, xEnd - xBegin)), -1);
            for (int x = xBegin; x < xEnd; ++x) {
                const double u = (x + 0.5 - x0) / s;
                if (u >= 0 && u < width) columns[size_t(x - xBegin)] = int(u);
            }
            workers_.run(height, slices, [&](int, int begin, int end) {
                copyRows(from, begin, end);
                for (int y = begin; y < end; ++y) {
                    const double v = (y + 0.5 - y0) / s;
                    if (v < 0 || v >= height) continue;
                    const auto* source = reinterpret_cast<const uint32_t*>(to.data() + to.stride() * size_t(v));
                    auto* row = reinterpret_cast<uint32_t*>(out.data() + out.stride() * size_t(y));
                    for (int x = xBegin; x < xEnd; ++x) {
                        const int u = columns[size_t(x - xBegin)];
                        if (u >= 0) row[x] = source[u];
                    }
                }
            });
            return true;
        }
    }
    return false;
}

void SwitcherLooks::warmUpBlend() {
    if (warm_) return;
    constexpr int width = 64, height = 36;
    auto& pool = workingPool(width, height);
    PixelBufferRef source = pool.acquire(SwitcherPictures::workingBufferLimit);
    PixelBufferRef target = pool.acquire(SwitcherPictures::workingBufferLimit);
    if (!source || !target) return;
    warm_ = true;
    fillBlack(*source);
    for (auto kind : {SwitcherTransitionKind::fade, SwitcherTransitionKind::dip, SwitcherTransitionKind::wipe,
                      SwitcherTransitionKind::slide, SwitcherTransitionKind::zoom})
        composite(*source, *source, 0.5, kind, *target);
}

}  // namespace velmorant
