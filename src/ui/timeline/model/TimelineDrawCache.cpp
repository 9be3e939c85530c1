/*
 * Decides whether a newly laid out timeline scene is worth drawing, and rebuilds cached geometry
 * when its inputs change. A scene is measured against the last one admitted, not the last one
 * offered, so slow movement accumulates until it reaches the threshold. The path and crop caches
 * work independently of that decision: they compare their arguments exactly and hand back the
 * stored result on a match. New paths replace old ones instead of being edited, so a pointer given
 * out earlier keeps its geometry.
 */
#include "ui/timeline/model/TimelineDrawCache.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

namespace {

/// No canvas is wider; loops over x stop here whatever a degenerate layout asks for.
constexpr double widestCanvas = 65536;

}  // namespace

bool TimelineRedrawGate::contentMoved(const Mapping& from, const Mapping& to, double threshold) {
    if (from == to) return false;
    const double left = std::abs(double(to.lowerBound - from.lowerBound) * from.pxPerFrame);
    // The new right edge's x under the old mapping minus its x under the new one, which catches
    // zooming about a fixed left edge. From 0…1000 at 0.5 to 0…1000 at 0.502, left is 0 but right
    // is |500 - 502| = 2, so a threshold of 1 reports a move.
    const double right = std::abs(double(to.upperBound - from.lowerBound) * from.pxPerFrame -
                                  double(to.upperBound - to.lowerBound) * to.pxPerFrame);
    // Written so that NaN counts as moved.
    return !(left < threshold) || !(right < threshold);
}

size_t TimelineDrawCache::CropKeyHash::operator()(const CropKey& k) const {
    size_t h = std::hash<int64_t>{}(k.frame);
    h = h * 1000003u ^ std::hash<int>{}(k.width);
    return h * 1000003u ^ std::hash<uint64_t>{}(k.source);
}

TimelineDrawCache::TimelineDrawCache()
    : hatchPath_(std::make_shared<QPainterPath>()),
      removedPaths_{std::make_shared<QPainterPath>(), std::make_shared<QPainterPath>(), 0} {}

TimelineDrawCache::Admitted TimelineDrawCache::sceneToDraw(const TimelineScene& scene, int64_t dataVersion,
                                                           const TimelineSceneSignature& signature) {
    TimelineRedrawGate::Drawn candidate;
    candidate.headPx = scene.headPx();
    candidate.mapping = TimelineRedrawGate::Mapping{scene.window.lowerBound, scene.window.upperBound, scene.pxPerFrame};
    candidate.dataVersion = dataVersion;
    candidate.hoverOrSelection = signature;
    candidate.size = scene.size;

    const auto stands = [&] {
        if (!gate_.drawn) return false;
        const auto& drawn = *gate_.drawn;
        if (drawn.dataVersion != dataVersion || drawn.hoverOrSelection != candidate.hoverOrSelection) return false;
        if (drawn.size.width() != candidate.size.width() || drawn.size.height() != candidate.size.height())
            return false;
        if (!drawn.mapping) return false;
        if (TimelineRedrawGate::contentMoved(*drawn.mapping, *candidate.mapping, gate_.pixelThreshold)) return false;
        // With a threshold of 1, a head creeping 0.4 points per call is held back at 0.4 and 0.8
        // and admitted at 1.2. A head that appears or disappears (finite against not finite)
        // redraws at once, while one absent from both is passed over.
        for (size_t i = 0; i < candidate.headPx.size(); ++i) {
            const double was = drawn.headPx[i], now = candidate.headPx[i];
            const bool wasThere = std::isfinite(was), isThere = std::isfinite(now);
            if (wasThere != isThere) return false;
            if (isThere && !(std::abs(now - was) < gate_.pixelThreshold)) return false;
        }
        return true;
    };
    // Without a stored scene there is nothing to keep showing: that is an admission like any other.
    if (stands() && drawnScene_) return {*drawnScene_, token_};
    // The gate, the token and the stored scene change together; updating one alone would pair a
    // token with the wrong picture.
    gate_.drawn = std::move(candidate);
    ++token_;
    drawnScene_ = scene;
    return {scene, token_};
}

TimelineDrawCache::RemovedPaths TimelineDrawCache::removed(const std::vector<HalfOpenFrameRange>& ranges,
                                                           double pxPerFrame, double top, double bottom) {
    RemovedKey key{ranges, pxPerFrame, top, bottom};
    if (removedKey_ && *removedKey_ == key) return removedPaths_;
    // Ranges 1000…1100 and 1300…1350 at 0.5 points per frame give anchor 1000 and rectangles at x
    // 0 (50 wide) and x 150 (25 wide). Subtracting whole frames before converting to double keeps
    // large frame numbers from costing precision.
    const int64_t anchor = ranges.empty() ? 0 : ranges.front().lowerBound;
    auto fill = std::make_shared<QPainterPath>();
    auto edges = std::make_shared<QPainterPath>();
    const bool usable = std::isfinite(pxPerFrame) && std::isfinite(top) && std::isfinite(bottom);
    if (usable) {
        for (const auto& range : ranges) {
            const double x0 = double(range.lowerBound - anchor) * pxPerFrame;
            const double x1 = double(range.upperBound - anchor) * pxPerFrame;
            fill->addRect(x0, top, std::max(x1 - x0, 0.0), bottom - top);
            edges->moveTo(x0, top);
            edges->lineTo(x0, bottom);
            edges->moveTo(x1, top);
            edges->lineTo(x1, bottom);
        }
    }
    removedKey_ = std::move(key);
    removedPaths_ = {std::move(fill), std::move(edges), anchor};
    return removedPaths_;
}

QImage TimelineDrawCache::crop(const TimelineThumb& thumb, int64_t frame, double fraction) {
    const QImage& image = thumb.image;
    if (!(fraction < 0.995) || image.isNull()) return image;
    const double wanted = std::max(fraction, 0.0) * image.width();
    // Half of a 161-pixel image is 80.5, rounded to 81, and the copy then starts at (161 - 81) / 2
    // = 40.
    const int width = std::max(1, int(std::min(std::round(wanted), double(image.width()))));
    const CropKey key{frame, width, thumb.serial};
    if (const auto hit = crops_.find(key); hit != crops_.end()) return hit->second;
    // Emptied whole, with no record of which crops are in use; images already handed out stay
    // valid, since QImage shares its pixels by reference count.
    if (crops_.size() > maxCrops) crops_.clear();
    QImage cropped = image.copy((image.width() - width) / 2, 0, width, image.height());
    if (cropped.isNull()) cropped = image;
    crops_.emplace(key, cropped);
    return cropped;
}

std::shared_ptr<const QPainterPath> TimelineDrawCache::hatch(double width, double top, double bottom, double from) {
    const std::array<double, 4> key{width, top, bottom, from};
    if (hasHatch_ && key == hatchKey_) return hatchPath_;
    auto path = std::make_shared<QPainterPath>();
    const double h = bottom - top;
    if (std::isfinite(width) && std::isfinite(h) && std::isfinite(from) && h >= 0 && h < widestCanvas) {
        const double end = std::min(width, widestCanvas);
        double x = from - h;
        // Lines that end left of the canvas are not seen: start at the first one that may be,
        // in the same 10-point phase.
        if (x < -h - 10) x += std::floor((-h - 10 - x) / 10) * 10;
        // With from at -1005 and h at 20, the start of -1025 has been advanced by 99 steps to -35,
        // so the loop does not crawl through lines far left of the canvas.
        for (; x < end; x += 10) {
            path->moveTo(x, bottom);
            path->lineTo(x + h, top);
        }
    }
    hatchKey_ = key;
    hasHatch_ = true;
    hatchPath_ = std::move(path);
    return hatchPath_;
}

}  // namespace velmorant
