#pragma once
// The widget that shows the timeline's drawing: each evaluation hands it a scene, the data
// version and the signature; the draw cache decides whether that makes a new drawing, and only a
// new token schedules a paint. Main thread.
#include <cstdint>

#include <QWidget>

#include "ui/timeline/model/TimelineDrawCache.h"
#include "ui/timeline/model/TimelineRenderer.h"

namespace velmorant {

class TimelineDrawingView : public QWidget {
public:
    explicit TimelineDrawingView(QWidget* parent = nullptr);

    /// Asks the gate; schedules a paint only when it admits a new drawing.
    void evaluate(const TimelineScene& scene, int64_t dataVersion, const TimelineSceneSignature& signature);
    void setAppearance(TimelineAppearance appearance) { appearance_ = appearance; }

    int64_t token() const { return shown_ ? shown_->token : 0; }
    /// Paints so far.
    int64_t paintCount() const { return paints_; }
    TimelineDrawCache& cache() { return cache_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimelineDrawCache cache_;
    std::optional<TimelineDrawCache::Admitted> shown_;
    TimelineAppearance appearance_;
    TimelineMeasure measure_;
    int64_t paints_ = 0;
};

}  // namespace velmorant
