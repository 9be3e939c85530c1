#pragma once
// Keeps the timeline's picture still unless something in it changed or moved by a point, and
// keeps reusable geometry between drawings: the removed-range paths (relative to their first
// range, so scrolling reuses them), the hatch path and cropped thumbnails. One per canvas; main
// thread, no lock.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QPainterPath>
#include <QSizeF>

#include "base/FrameRange.h"
#include "ui/timeline/model/TimelineScene.h"

namespace velmorant {

struct TimelineRedrawGate {
    /// The window and scale with which a drawing mapped frames to x.
    struct Mapping {
        int64_t lowerBound = 0, upperBound = 0;
        double pxPerFrame = 1;
        bool operator==(const Mapping&) const = default;
    };
    /// What the last admitted drawing showed.
    struct Drawn {
        std::array<double, 5> headPx{};
        std::optional<Mapping> mapping;
        int64_t dataVersion = 0;
        std::optional<TimelineSceneSignature> hoverOrSelection;
        QSizeF size;
    };

    double pixelThreshold = 1.0;
    std::optional<Drawn> drawn;

    /// Whether going from `from` to `to` moves either edge's content by `threshold` or more; a
    /// displacement that is not a number counts as moved.
    static bool contentMoved(const Mapping& from, const Mapping& to, double threshold);
};

/// A thumbnail with the serial number the thumbnail cache gave it when it was stored: two
/// pictures never share a serial, whatever memory they reuse.
struct TimelineThumb {
    QImage image;
    uint64_t serial = 0;
};

class TimelineDrawCache {
public:
    struct RemovedPaths {
        std::shared_ptr<const QPainterPath> fill, edges;
        int64_t anchor = 0;
    };
    struct Admitted {
        TimelineScene scene;
        int64_t token = 0;
    };

    static constexpr size_t maxCrops = 600;

    TimelineDrawCache();

    /// The scene to draw and its token: the new scene with a new token when the picture would
    /// differ, else the scene drawn before with the same token.
    Admitted sceneToDraw(const TimelineScene& scene, int64_t dataVersion, const TimelineSceneSignature& signature);

    /// Fill and edges of `ranges` over `top`…`bottom`, x relative to the anchor (the first
    /// range's lower bound, 0 without one). A reversed range is a rectangle of width 0.
    RemovedPaths removed(const std::vector<HalfOpenFrameRange>& ranges, double pxPerFrame, double top, double bottom);
    /// The middle `fraction` of the thumbnail's width (at least one pixel), full height.
    QImage crop(const TimelineThumb& thumb, int64_t frame, double fraction);
    /// 45° lines rising to the right, 10 points apart, across `from`…`width` of the band. Empty
    /// for arguments that are not finite or would take more lines than the band is wide.
    std::shared_ptr<const QPainterPath> hatch(double width, double top, double bottom, double from);

    const TimelineRedrawGate& gate() const { return gate_; }
    int64_t token() const { return token_; }
    size_t cropCount() const { return crops_.size(); }

private:
    struct RemovedKey {
        std::vector<HalfOpenFrameRange> ranges;
        double pxPerFrame, top, bottom;
        bool operator==(const RemovedKey&) const = default;
    };
    struct CropKey {
        int64_t frame;
        int width;
        uint64_t source;
        bool operator==(const CropKey&) const = default;
    };
    struct CropKeyHash {
        size_t operator()(const CropKey& k) const;
    };

    TimelineRedrawGate gate_;
    int64_t token_ = 0;
    std::optional<TimelineScene> drawnScene_;
    std::array<double, 4> hatchKey_{};
    bool hasHatch_ = false;
    std::shared_ptr<const QPainterPath> hatchPath_;
    std::optional<RemovedKey> removedKey_;
    RemovedPaths removedPaths_;
    std::unordered_map<CropKey, QImage, CropKeyHash> crops_;
};

}  // namespace velmorant
