#pragma once
// The widget that shows the timeline's drawing: each evaluation hands it a scene, the data
// version and the signature; the draw cache decides whether that makes a new drawing, and only a
// new token schedules a paint, of the area where the new drawing differs from the one shown (a
// moving head repaints the strips around it). Main thread.
#include <cstdint>

#include <QRegion>
#include <QWidget>

#include "ui/timeline/model/TimelineDrawCache.h"
#include "ui/timeline/model/TimelineRenderer.h"

namespace velmorant {

class TimelineDrawingView : public QWidget {
public:
    explicit TimelineDrawingView(QWidget* parent = nullptr);

    /// Asks the gate; schedules a paint only when it admits a new drawing.
    void evaluate(const TimelineScene& scene, int64_t dataVersion, const TimelineSceneSignature& signature);
    void setAppearance(TimelineAppearance appearance);

    int64_t token() const { return shown_ ? shown_->token : 0; }
    /// Paints so far.
    int64_t paintCount() const { return paints_; }
    /// The area the latest new drawing asked to repaint.
    const QRegion& lastDamage() const { return lastDamage_; }
    TimelineDrawCache& cache() { return cache_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimelineDrawCache cache_;
    /// Draws the shown scene in the current appearance.
    TimelineDrawList draw();

    std::optional<TimelineDrawCache::Admitted> shown_;
    /// The operations of the shown drawing, and the appearance they were made in.
    std::optional<TimelineDrawList> drawn_;
    TimelineAppearance drawnAppearance_;
    QRegion lastDamage_;
    TimelineAppearance appearance_;
    TimelineMeasure measure_;
    int64_t paints_ = 0;
};

}  // namespace velmorant
