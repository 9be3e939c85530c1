/*
 * Turns each admitted scene into a stored list of drawing operations and plays that list back when
 * Qt paints. evaluate() builds a new list and schedules the area that changed, while
 * setAppearance() only drops the list and leaves the rebuilding to paintEvent(). draw()
 * dereferences shown_, so it may run only once a scene has been admitted.
 */
#include "ui/timeline/TimelineDrawingView.h"

#include <string>

#include <QPaintEvent>
#include <QPainter>

#include "ui/timeline/model/TimelineDrawDamage.h"

namespace velmorant {

TimelineDrawingView::TimelineDrawingView(QWidget* parent) : QWidget(parent), measure_(fontMeasure()) {
    // Qt no longer erases the background before a paint, so paintEvent() has to cover the area
    // itself, even before the first scene arrives.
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
    TimelineDrawList list = draw();
    // Two lists can be compared only when both were made in the same appearance. Without such a
    // predecessor the whole widget counts as damaged.
    const bool comparable = drawn_ && drawnAppearance_ == appearance_;
    lastDamage_ = comparable ? timelineDamage(*drawn_, list) : QRegion(rect());
    drawn_ = std::move(list);
    drawnAppearance_ = appearance_;
    if (!lastDamage_.isEmpty()) update(lastDamage_);
}

void TimelineDrawingView::setAppearance(TimelineAppearance appearance) {
    if (appearance == appearance_) return;
    appearance_ = appearance;
    // Drawn again, whole, at the next paint.
    drawn_.reset();
    update();
}

TimelineDrawList TimelineDrawingView::draw() {
    TimelineRenderer renderer(shown_->scene, cache_, appearance_, measure_);
    return renderer.draw();
}

void TimelineDrawingView::paintEvent(QPaintEvent* event) {
    ++paints_;
    QPainter painter(this);
    if (!shown_) {
        painter.fillRect(rect(), TimelinePalette::make(appearance_).canvas);
        return;
    }
    // Reached after setAppearance() dropped the list. Storing the appearance again lets the next
    // evaluate() compare against this list.
    if (!drawn_) {
        drawn_ = draw();
        drawnAppearance_ = appearance_;
    }
    // Qt clips to the repainted area; operations wholly outside it are not even played.
    const QRectF area(event->rect());
    paintTimeline(painter, *drawn_, nullptr, &area);
}

}  // namespace velmorant
