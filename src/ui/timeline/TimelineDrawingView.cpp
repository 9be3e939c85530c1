#include "ui/timeline/TimelineDrawingView.h"

#include <string>

#include <QPainter>

namespace velmorant {

TimelineDrawingView::TimelineDrawingView(QWidget* parent) : QWidget(parent), measure_(fontMeasure()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TimelineDrawingView::evaluate(const TimelineScene& scene, int64_t dataVersion,
                                   const TimelineSceneSignature& signature) {
    // The live head's words are painted; the accessible name carries them too.
    const std::string live = TimelineRenderer::liveHeadLabel(scene);
    const QString name = live.empty() ? QStringLiteral("Timeline") : "Timeline, " + QString::fromStdString(live);
    if (accessibleName() != name) setAccessibleName(name);
    auto admitted = cache_.sceneToDraw(scene, dataVersion, signature);
    if (shown_ && shown_->token == admitted.token) return;
    shown_ = std::move(admitted);
    update();
}

void TimelineDrawingView::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    if (!shown_) {
        painter.fillRect(rect(), TimelinePalette::make(appearance_).canvas);
        return;
    }
    TimelineRenderer renderer(shown_->scene, cache_, appearance_, measure_);
    paintTimeline(painter, renderer.draw());
}

}  // namespace velmorant
