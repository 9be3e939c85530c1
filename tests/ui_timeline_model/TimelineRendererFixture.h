#pragma once
// A renderer over an in-memory data source and Program timeline at 30 frames a second, with text
// measured as 6 points per byte: the scenes and markers the renderer tests draw.
#include <memory>
#include <string>
#include <string_view>

#include "delay/ProgramTimeline.h"
#include "timeline/TimelineDataSource.h"
#include "ui/timeline/model/TimelineRenderer.h"

namespace velmorant::test {

inline const FrameRate renderRate{1, 30};

/// 6 points per byte, 12 high; symbols 12 square.
inline QSizeF fakeMeasure(std::string_view text, TimelineTextStyle style) {
    if (style == TimelineTextStyle::symbol) return {12, 12};
    return {6.0 * double(text.size()), 12};
}

struct Fixture {
    std::shared_ptr<TimelineDataSource> data = std::make_shared<TimelineDataSource>(renderRate);
    std::shared_ptr<ProgramTimeline> timeline = std::make_shared<ProgramTimeline>(renderRate);
    TimelineSceneInputs in;
    TimelineDrawCache cache;
    TimelineAppearance appearance{true, false};

    Fixture() {
        data->timeline = timeline;
        in.frameRate = renderRate;
        in.data = data;
    }
    void remove(int64_t from, int64_t to, bool automatic = false) {
        EditDecision d{Uuid::random(), from, to, EditAction::remove(), "test", Date{}, automatic};
        if (automatic) timeline->applyAutomatic(d);
        else timeline->apply(d);
    }
    /// Frames 0…1000 at `pxPerFrame` (the canvas is as wide as that needs).
    TimelineScene scene(double pxPerFrame = 1, FrameRange window = {0, 1000}) const {
        const double width = 28 + pxPerFrame * double(window.upperBound - window.lowerBound);
        return makeScene(in, window, QSizeF(width, 200), TimelineLaneLayout(200, {false, false}));
    }
    TimelineDrawList draw(const TimelineScene& s, TimelineRenderer::ThumbnailLookup lookup = nullptr) {
        TimelineRenderer renderer(s, cache, appearance, fakeMeasure);
        if (lookup) renderer.setThumbnailLookup(std::move(lookup));
        return renderer.draw();
    }
};

inline ReplayMarker marker(int64_t frame, std::string colorHex = "#FF0000") {
    ReplayMarker m;
    m.id = Uuid::random();
    m.frame = frame;
    m.category = MarkerCategory::goal;
    m.colorHex = std::move(colorHex);
    return m;
}

}  // namespace velmorant::test
