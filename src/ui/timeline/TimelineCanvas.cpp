/*
 * Lays out and draws the editing timeline, and turns pointer, wheel, pinch and accessibility input
 * into edits and navigation. Model, clock and setting changes lead to evaluate(), which rebuilds
 * viewport, scene and geometry from the sources and passes the scene to the base class for
 * drawing. Input runs the other way: gestures and named actions call the edit target, wheel and
 * pinch call the navigator, and the resulting model changes come back as a new evaluation. The
 * handlers share fresh_, geom_ and lastMode_, which evaluate() alone writes, so the constructor
 * evaluates once before an event can arrive. Trim, hover and the last thumbnail key live in the
 * TimelineInteraction passed in by the caller.
 */
#include "ui/timeline/TimelineCanvas.h"

#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QGestureEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QWheelEvent>

#include "app/Clocks.h"
#include "app/DeckSectionState.h"
#include "app/DelayEditsModel.h"
#include "app/DelayQueries.h"
#include "app/FootageQueries.h"
#include "app/OutputsState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "app/StreamingState.h"
#include "control/OperatorActions.h"
#include "delay/ProgramTimeline.h"
#include "settings/AppSettings.h"
#include "timeline/TimelineDataSource.h"
#include "timeline/TimelineThumbnailService.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/timeline/model/TimelineInteraction.h"
#include "ui/timeline/model/TimelineViewport.h"

namespace velmorant {

namespace {

// ---- Assistive technology: the canvas as one adjustable element with named actions.

// QAccessibleWidget is its own action interface: the adjustment and the named actions go there.
class TimelineCanvasAccessible final : public QAccessibleWidget {
public:
    explicit TimelineCanvasAccessible(TimelineCanvas* canvas) : QAccessibleWidget(canvas, QAccessible::Canvas) {}

    // The cast holds because the constructor accepts nothing but a TimelineCanvas.
    TimelineCanvas* canvas() const { return static_cast<TimelineCanvas*>(widget()); }

    // An empty canvas answers with no name, value or hint, in step with the invisible state below.
    // The value is computed on each request rather than read from the last announced text.
    QString text(QAccessible::Text t) const override {
        if (canvas()->isEmpty()) return {};
        switch (t) {
            case QAccessible::Name: return TimelineCanvas::accessibleName;
            case QAccessible::Value: return QString::fromStdString(canvas()->accessibilitySummary());
            case QAccessible::Help: return TimelineCanvas::accessibleHint;
            default: return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (canvas()->isEmpty()) s.invisible = true;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    // The two standard adjustment names come first, then the actions offered in the present state,
    // so the list can differ from one call to the next. doAction() matches against these same
    // strings.
    QStringList actionNames() const override {
        if (canvas()->isEmpty()) return {};
        QStringList names{increaseAction(), decreaseAction()};
        for (const TimelineActionItem& item : canvas()->accessibilityActions())
            names << QString::fromStdString(item.name);
        return names;
    }
    // The action list is built again here, so a name that was offered earlier but no longer
    // applies matches nothing and the call does nothing. An adjustment nudges the deck by one
    // second, which is what the hint promises.
    void doAction(const QString& name) override {
        if (canvas()->isEmpty()) return;
        if (name == increaseAction()) {
            canvas()->editTarget().deckNudge(1);
            return;
        }
        if (name == decreaseAction()) {
            canvas()->editTarget().deckNudge(-1);
            return;
        }
        for (const TimelineActionItem& item : canvas()->accessibilityActions()) {
            if (name == QString::fromStdString(item.name)) {
                canvas()->perform(item.action);
                return;
            }
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Qt calls an installed factory with the object's class name and then with those of its base
// classes, so a subclass of the canvas is served too. Returning null leaves other objects to other
// factories. Qt takes ownership of the interface returned.
QAccessibleInterface* canvasAccessibleFactory(const QString& key, QObject* object) {
    if (key != QLatin1String(TimelineCanvas::staticMetaObject.className())) return nullptr;
    auto* canvas = qobject_cast<TimelineCanvas*>(object);
    return canvas ? new TimelineCanvasAccessible(canvas) : nullptr;
}

void installAccessibleFactory() {
    // A function-local static runs its initialiser once per process, so building several canvases
    // registers the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(canvasAccessibleFactory);
        return true;
    }();
    (void)installed;
}

TimelineAppearance appearanceOf(const QWidget* widget) {
    const auto& settings = AccessibilitySettings::current();
    // An appearance set in the accessibility settings wins; without one the widget's own colour
    // scheme decides.
    const ColorScheme scheme = settings.values().appearance.value_or(colorSchemeOf(widget));
    return {scheme == ColorScheme::dark, settings.increaseContrast()};
}

// The gestures' target over the model's parts.
class ModelEditTarget final : public TimelineEditTarget {
public:
    // Copying the sources copies references, not model parts, so the parts must outlive this
    // target.
    explicit ModelEditTarget(const TimelineCanvasSources& sources) : sources_(sources) {}

    bool replayFocus() const override { return sources_.deck.sidebar() == SidebarItem::replay; }
    EditTool tool() const override { return sources_.deck.editTool(); }
    std::optional<FrameRange> archiveRange() const override {
        const auto& archive = sources_.replay.archive();
        return archive ? std::optional<FrameRange>(archive->range) : std::nullopt;
    }
    std::optional<FrameRange> availableRange() const override {
        const auto span = sources_.clocks.availableRange();
        return span ? std::optional<FrameRange>(FrameRange{span->first, span->last}) : std::nullopt;
    }
    std::optional<int64_t> programFrame() const override { return sources_.clocks.programFrame(); }
    // Without a program timeline the list is empty, so callers need no separate case for "nothing
    // removed".
    std::vector<HalfOpenFrameRange> removedRanges() const override {
        const ProgramTimeline* timeline = sources_.status.programTimeline();
        return timeline ? timeline->removedRanges() : std::vector<HalfOpenFrameRange>{};
    }
    std::vector<ReplayMarker> markers() const override { return sources_.replay.markers(); }
    std::optional<Uuid> selectedMarkerID() const override { return sources_.replay.selectedMarkerID(); }
    int64_t snapped(int64_t frame) const override { return sources_.delay.snapped(frame); }
    FrameRate frameRate() const override { return sources_.footage.footage().frameRate; }

    void deckSeek(int64_t frame) override { sources_.actions.deckSeek(frame); }
    void reviewSeek(int64_t frame) override { sources_.actions.reviewSeek(frame); }
    void selectRange(int64_t from, int64_t to) override { sources_.actions.selectRange(from, to); }
    void selectSegment(int64_t containing) override { sources_.actions.selectSegment(containing); }
    void blade(int64_t at) override { sources_.actions.blade(at); }
    void trimRemoval(HalfOpenFrameRange range, CutEdge edge, int64_t to) override {
        sources_.actions.trimRemoval(range, edge, to);
    }
    void restoreRemoval(HalfOpenFrameRange range) override { sources_.actions.restoreRemoval(range); }
    // Writes the property directly rather than through the operator's actions; the canvas is
    // connected to it and evaluates again when it changes.
    void selectMarker(const Uuid& id) override { sources_.replay.selectedMarkerID.set(id); }
    void jumpToMarker(int direction) override { sources_.actions.jumpToMarker(direction); }

    void deckNudge(double seconds) override { sources_.actions.deckNudge(seconds); }
    void deckSetIn() override { sources_.actions.deckSetIn(); }
    void deckSetOut() override { sources_.actions.deckSetOut(); }
    void deckGoTo() override { sources_.actions.deckGoTo(); }
    std::optional<std::pair<std::string, std::string>> bladeRefusal() const override {
        return sources_.status.bladeRefusal();
    }
    void postRefusal(const std::string& title, const std::string& detail) override {
        sources_.actions.postRefusal(title, detail);
    }
    std::optional<int64_t> editCursor() const override { return sources_.delay.editCursor(); }
    bool hasEditDuration() const override { return sources_.delay.editDurationFrames().has_value(); }
    void rippleDeleteSelection() override { sources_.actions.rippleDeleteSelection(); }

private:
    TimelineCanvasSources sources_;
};

// What the framing reads of the model's parts and of `interaction` (none: its initial values).
TimelineFramingInputs framingOf(const TimelineCanvasSources& sources, const TimelineInteraction* interaction) {
    return TimelineFramingInputs::of(sources.edits, sources.replay, sources.clocks, sources.footage, sources.status,
                                     interaction);
}

// The navigator over the model's parts, framing with `interaction`.
TimelineNavigator modelNavigator(const TimelineCanvasSources& sources, TimelineInteraction& interaction,
                                 TimelineFraming preference) {
    // The lambda copies the struct of references, so it doesn't depend on the caller's `sources`
    // object staying alive, but it holds `interaction` by reference. Framing is therefore read
    // afresh whenever the navigator asks, not frozen at construction.
    return {sources.actions, sources.edits, sources.replay, sources.clocks, interaction,
            [sources, &interaction] { return framingOf(sources, &interaction); }, preference};
}

}  // namespace

TimelineCanvas::TimelineCanvas(const TimelineCanvasSources& sources, TimelineInteraction& interaction,
                               TimelineFraming preference, QWidget* parent)
    : TimelineDrawingView(parent),
      sources_(sources),
      interaction_(interaction),
      preference_(preference),
      lanes_(190, {false, false}),
      modelTarget_(std::make_unique<ModelEditTarget>(sources)),
      target_(modelTarget_.get()),
      navigator_(modelNavigator(sources, interaction, preference)) {
    installAccessibleFactory();
    // Built in the body, after target_ has been set, because the gestures keep working on the
    // target given here. The callback is their way to change the cursor.
    gestures_ = std::make_unique<TimelineGestures>(interaction_, *target_, [this](bool on) { showResizeCursor(on); });
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    // A touch pinch is recognised from touch events; taps the canvas leaves unhandled come back
    // as mouse events.
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Makes Qt deliver recognised touch pinches as QEvent::Gesture, which event() routes to
    // gesture(). Trackpad pinches arrive separately as native gestures.
    grabGesture(Qt::PinchGesture);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    const auto reevaluate = [this] { evaluate(); };
    // The inner lambda captures only `this`, so the stored connections don't refer to this local
    // helper after the constructor returns. The new value is ignored, since evaluate() reads
    // everything from the sources again.
    const auto on = [&](auto& property) { connections_.push_back(property.connect([this](const auto&) { evaluate(); })); };
    connections_.push_back(sources_.clocks.connectSnapshot(reevaluate));
    connections_.push_back(sources_.clocks.connectTimelineDataVersion(reevaluate));
    on(sources_.deck.sidebar);
    on(sources_.deck.editTool);
    on(sources_.recording.engine);
    on(sources_.program.program);
    on(sources_.program.programDelay);
    on(sources_.player.replay);
    on(sources_.replay.markers);
    on(sources_.replay.archive);
    on(sources_.replay.inPoint);
    on(sources_.replay.outPoint);
    on(sources_.replay.selectedMarkerID);
    on(sources_.replay.isReviewing);
    on(sources_.edits.editIn);
    on(sources_.edits.editOut);
    on(sources_.edits.timelineZoomSeconds);
    on(sources_.edits.timelineFollowsLive);
    on(sources_.edits.timelineRightEdge);
    // Read through the model's answers (on air, building, Up Next, the bypass note), which no
    // clock tick brings while the footage stands still.
    on(sources_.streaming.stream);
    on(sources_.streaming.extraStreams);
    on(sources_.outputs.hardwareOutput);
    on(sources_.outputs.ndiOutput);
    on(sources_.settings.programDelayEnabled);
    on(sources_.settings.programDelaySeconds);
    connections_.push_back(AccessibilitySettings::current().connect([this](const auto&) { evaluate(); }));
    // These are Qt signal connections with the canvas as receiver, so Qt drops them when the
    // canvas is destroyed; they need no place in connections_.
    connect(&interaction_, &TimelineInteraction::customTracksLiveChanged, this, &TimelineCanvas::evaluate);
    connect(&interaction_, &TimelineInteraction::archiveRightEdgeChanged, this, &TimelineCanvas::evaluate);
    // The trim guide is an overlay of the drawn scene: it alone repaints as the edge moves.
    connect(&interaction_, &TimelineInteraction::trimToChanged, this, [this] { update(); });
    // Gives the pointer handlers a scene and geometry from the start. The widget isn't visible
    // yet, so no thumbnails are requested here.
    evaluate();
}

TimelineCanvas::~TimelineCanvas() {
    // A resize cursor still shown belongs to this canvas alone; nothing to take back elsewhere.
    connections_.clear();
}

// Null goes back to the model's own target. The gestures are tied to the target they were built
// with, so they are rebuilt, and the marker hit radius, which may have been adjusted on the old
// object, is carried over. The canvas doesn't own `target`, which must stay alive while it is set.
void TimelineCanvas::setEditTarget(TimelineEditTarget* target) {
    target_ = target ? target : modelTarget_.get();
    const double radius = gestures_->markerHitRadius;
    gestures_ = std::make_unique<TimelineGestures>(interaction_, *target_, [this](bool on) { showResizeCursor(on); });
    gestures_->markerHitRadius = radius;
}

void TimelineCanvas::setHelpText(std::string text) {
    helpText_ = std::move(text);
    setToolTip(empty_ ? QString() : QString::fromStdString(helpText_));
}

void TimelineCanvas::setEmpty(bool empty) {
    if (empty_ == empty) return;
    // Changed before the event is sent, because a listener may query the accessible object in
    // reply and its state is read from this flag.
    empty_ = empty;
    setToolTip(empty_ ? QString() : QString::fromStdString(helpText_));
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, empty_ ? QAccessible::ObjectHide : QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&changed);
    }
}

void TimelineCanvas::setLanes(const TimelineLaneLayout& lanes) {
    if (lanes_ == lanes) return;
    lanes_ = lanes;
    evaluate();
}

void TimelineCanvas::setPreference(TimelineFraming preference) {
    if (preference_ == preference) return;
    preference_ = preference;
    // The navigator receives the preference when it is built, so a new preference needs a new
    // navigator. This comes before the evaluation so that both use the same one.
    navigator_.emplace(modelNavigator(sources_, interaction_, preference_));
    evaluate();
}

// The appearance is read once and used both for drawing and in the signature, so the two can't
// disagree within one pass. fresh_ and geom_ are replaced on every call, whether or not a repaint
// follows.
void TimelineCanvas::evaluate() {
    const TimelineViewport viewport =
        TimelineViewport::of(framingOf(sources_, &interaction_), preference_);
    const TimelineSceneInputs in = TimelineSceneInputs::of(sources_.scene());
    const TimelineAppearance look = appearanceOf(this);
    setAppearance(look);
    fresh_ = makeScene(in, viewport.window, QSizeF(size()), lanes_);
    lastMode_ = viewport.mode;
    // Taken from the finished scene rather than from the viewport, so pointer positions convert to
    // frames with the scene's own window and scale.
    geom_ = TimelineGeom{TimelineScene::labelColumn, fresh_.window.lowerBound, fresh_.pxPerFrame};
    TimelineDrawingView::evaluate(fresh_, sources_.clocks.timelineDataVersion(), signature(fresh_, in, look));

    // A key that could not be asked for (no frames available yet) is tried again on the next
    // evaluation; an unchanged key asks nothing.
    if (isVisible()) requestThumbnails(fresh_, fresh_.thumbnailKey());
    announceSummary();
}

void TimelineCanvas::announceSummary() {
    // The summary walks the removed ranges: only worth making while something listens.
    if (!QAccessible::isActive() || empty_) return;
    std::string summary = accessibilitySummary();
    // Evaluations come with every clock tick, so an unchanged text is dropped here instead of
    // being announced over and over.
    if (summary == spokenSummary_) return;
    spokenSummary_ = std::move(summary);
    QAccessibleValueChangeEvent changed(this, QString::fromStdString(spokenSummary_));
    QAccessible::updateAccessibility(&changed);
}

// Works out the viewport anew instead of using the last scene, so a query between two evaluations
// still gets present values.
std::string TimelineCanvas::accessibilitySummary() const {
    if (empty_) return {};
    const TimelineViewport viewport =
        TimelineViewport::of(framingOf(sources_, &interaction_), preference_);
    const auto selection =
        TimelineSelectionText::Inputs::of(sources_.deck, sources_.replay, sources_.edits, sources_.footage);
    return timelineSummary(TimelineSummaryInputs::of(viewport, selection, sources_.footage, sources_.replay,
                                                     sources_.clocks, sources_.recording, sources_.status));
}

// Replay focus and edit duration come from the edit target, so a replaced target also shapes the
// list, while the framing mode is read from the model's sources.
std::vector<TimelineActionItem> TimelineCanvas::accessibilityActions() const {
    return timelineActions(target_->replayFocus(),
                           TimelineViewport::modeOf(framingOf(sources_, nullptr), preference_),
                           target_->hasEditDuration());
}

// Goes through target_, so a target set with setEditTarget() receives the named actions as well as
// the gestures.
void TimelineCanvas::perform(TimelineAction action) { performTimelineAction(action, *target_, onSelectFraming_); }

void TimelineCanvas::requestThumbnails(const TimelineScene& scene, const std::string& key) {
    if (key == interaction_.lastThumbKey) return;
    const bool hasService = scene.data && scene.data->thumbnails;
    if (!scene.avail || (!hasService && !thumbnailRequester_)) return;
    // Remembered only once frames and someone to ask exist, which is what lets an earlier failed
    // try be repeated. It is stored before the request is worked out, so a key that yields no
    // request isn't tried again until it changes or the canvas is hidden.
    interaction_.lastThumbKey = key;
    const auto request = thumbnailRequest(scene.window, *scene.avail, scene.thumbStep());
    if (!request) return;
    if (thumbnailRequester_) {
        thumbnailRequester_(*request);
        return;
    }
    // Pending work outside the range to keep is cancelled first, then the new frames are
    // requested.
    scene.data->thumbnails->cancelOutside(request->keep);
    scene.data->thumbnails->request(request->frames);
}

// ---- Painting: the admitted scene, and over it the trim guide.

void TimelineCanvas::paintEvent(QPaintEvent* event) {
    TimelineDrawingView::paintEvent(event);
    const auto trim = interaction_.trim();
    const auto to = interaction_.trimTo();
    // Both the trimmed range and the edge's present position are needed; without either, no guide
    // is drawn.
    if (!trim || !to) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double x = geom_.x(*to);
    // The line is two pixels wide and centred on the edge. With the edge at x = 300 it covers 299
    // to 301, and the label's box starts at 304.
    painter.fillRect(QRectF(x - 1, 0, 2, height()), QColor(255, 149, 0));
    const std::string text = trimGuideText(*trim, *to, target_->frameRate());
    // Tabular digits: the length does not jitter as the edge is dragged.
    const QFont font = Fonts::caption(QFont::DemiBold);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QString label = QString::fromStdString(text);
    const QSizeF textSize = metrics.size(Qt::TextSingleLine, label);
    // The extra 10 and 2 pixels are padding shared by both sides, since the text is centred: a
    // text 60 wide gets a box 70 wide with 5 pixels at each end.
    const QRectF box(x + 4, 20, textSize.width() + 10, textSize.height() + 2);
    QPainterPath capsule;
    capsule.addRoundedRect(box, 4, 4);
    painter.fillPath(capsule, QColor(0, 0, 0, int(0.7 * 255)));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, label);
}

// ---- The pointer.

void TimelineCanvas::showResizeCursor(bool resize) {
    if (resize) {
        setCursor(Qt::SizeHorCursor);
    } else {
        // Removes the canvas's own cursor, so the one inherited from the parent shows again.
        unsetCursor();
    }
}

void TimelineCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        TimelineDrawingView::mousePressEvent(event);
        return;
    }
    // A drag whose release never arrived ends here, unfinished, before the new one begins.
    if (pressAt_) gestures_->dragAbandoned();
    pressAt_ = event->position();
    // The drag starts with a zero translation, so the gestures hear of the press before any
    // movement.
    gestures_->dragChanged(event->position(), QPointF(0, 0), geom_);
    event->accept();
}

void TimelineCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (pressAt_ && (event->buttons() & Qt::LeftButton)) {
        // The translation is measured from the press, not from the previous move: a press at x =
        // 300 followed by moves to 305 and 312 reports 5 and then 12.
        gestures_->dragChanged(at, at - *pressAt_, geom_);
    }
    // While a button is held Qt keeps sending moves from outside the widget. Those still drive the
    // drag but count as no hover.
    const bool inside = rect().contains(at.toPoint());
    gestures_->hover(inside ? std::optional<QPointF>(at) : std::nullopt, geom_);
    event->accept();
}

void TimelineCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressAt_) {
        TimelineDrawingView::mouseReleaseEvent(event);
        return;
    }
    const QPointF at = event->position();
    const QPointF translation = at - *pressAt_;
    // Cleared after the translation has been computed from it and before dragEnded(), so if ending
    // the drag hides the canvas, hideEvent() finds no drag to abandon.
    pressAt_.reset();
    gestures_->dragEnded(at, translation, geom_, event->modifiers().testFlag(Qt::AltModifier));
    const bool inside = rect().contains(at.toPoint());
    gestures_->hover(inside ? std::optional<QPointF>(at) : std::nullopt, geom_);
    event->accept();
}

void TimelineCanvas::leaveEvent(QEvent* event) {
    gestures_->hover(std::nullopt, geom_);
    TimelineDrawingView::leaveEvent(event);
}

void TimelineCanvas::wheelEvent(QWheelEvent* event) {
    const ScrollDelta delta = scrollDelta(*event);
    // The scale comes from the latest scene, matching what scrolled pixels mean now. On macOS Qt
    // reports the Command key as ControlModifier by default.
    navigator_->scroll(delta.dx, delta.dy, delta.precise, event->modifiers().testFlag(Qt::ControlModifier),
                      fresh_.pxPerFrame);
    event->accept();
}

// Both kinds of pinch are taken here because QWidget has no dedicated handler for them. Everything
// else must reach the base class, which dispatches to the mouse, wheel and other handlers.
bool TimelineCanvas::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::NativeGesture:
            nativeGesture(static_cast<QNativeGestureEvent*>(event));
            return true;
        case QEvent::Gesture:
            gesture(static_cast<QGestureEvent*>(event));
            return true;
        default:
            return TimelineDrawingView::event(event);
    }
}

void TimelineCanvas::nativeGesture(QNativeGestureEvent* event) {
    switch (event->gestureType()) {
        case Qt::BeginNativeGesture:
            pinch_.reset();
            break;
        case Qt::ZoomNativeGesture:
            // Qt gives each native zoom event as a change since the previous one, whereas a touch
            // pinch carries its total scale. Hence step() here and update() in gesture(). An empty
            // result leaves the navigator alone.
            if (const auto magnification = pinch_.step(event->value()))
                navigator_->pinchChanged(*magnification, lastMode_, fresh_.spanSeconds);
            break;
        case Qt::EndNativeGesture:
            navigator_->pinchEnded();
            pinch_.reset();
            break;
        default:
            break;
    }
    event->accept();
}

void TimelineCanvas::gesture(QGestureEvent* event) {
    auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    if (!pinch) return;
    event->accept(pinch);
    if (pinch->state() == Qt::GestureStarted) pinch_.reset();
    if (pinch->state() == Qt::GestureStarted || pinch->state() == Qt::GestureUpdated) {
        if (const auto magnification = pinch_.update(pinch->totalScaleFactor()))
            navigator_->pinchChanged(*magnification, lastMode_, fresh_.spanSeconds);
    } else {
        // Finished and cancelled pinches both end up here, so the navigator is told of the end in
        // either case.
        navigator_->pinchEnded();
        pinch_.reset();
    }
}

std::unique_ptr<QMenu> TimelineCanvas::makeCutMenu(QPointF position) {
    // The right-click's own position: a hover frame may be stale under a pen or touch.
    std::optional<int64_t> frame;
    // A click over the label column has no frame; a click exactly on its right border counts as
    // timeline.
    if (position.x() >= geom_.labelWidth) frame = geom_.frame(position.x());
    interaction_.setHoverFrame(frame);
    auto menu = std::make_unique<QMenu>(this);
    // QMenu doesn't show its actions' tooltips unless this is set.
    menu->setToolTipsVisible(true);
    if (const auto range = gestures_->restorableAt(frame)) {
        QAction* restore = menu->addAction(restoreCutTitle);
        restore->setToolTip(restoreCutHelp);
        TimelineEditTarget* target = target_;
        const HalfOpenFrameRange whole = *range;
        // Target and range are captured by value because the menu is used after this function has
        // returned. With the menu as context object, the connection ends when the menu is
        // destroyed.
        QObject::connect(restore, &QAction::triggered, menu.get(), [target, whole] { target->restoreRemoval(whole); });
    }
    return menu;
}

void TimelineCanvas::contextMenuEvent(QContextMenuEvent* event) {
    auto menu = makeCutMenu(event->pos());
    if (menu->actions().isEmpty()) return;
    // popup() returns at once, so the unique_ptr must give the menu up or it would be destroyed
    // while showing. From here WA_DeleteOnClose frees it. An empty menu never gets this far and is
    // freed on return.
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPos());
    event->accept();
}

void TimelineCanvas::showEvent(QShowEvent* event) {
    TimelineDrawingView::showEvent(event);
    evaluate();
    // Usually returns at once, because the evaluation above has already asked for the same key.
    requestThumbnails(fresh_, fresh_.thumbnailKey());
}

void TimelineCanvas::hideEvent(QHideEvent* event) {
    // A hidden widget may never see the release, so the drag is abandoned here, and a later
    // release is then passed to the base class as not belonging to a drag.
    if (pressAt_) {
        pressAt_.reset();
        gestures_->dragAbandoned();
    }
    gestures_->hover(std::nullopt, geom_);
    // Thumbnails are asked for again when the canvas comes back: the decoder may have let them go.
    interaction_.lastThumbKey.clear();
    TimelineDrawingView::hideEvent(event);
}

void TimelineCanvas::resizeEvent(QResizeEvent* event) {
    TimelineDrawingView::resizeEvent(event);
    // The scene is laid out for the widget's size, so a new size needs a new scene and new pointer
    // geometry.
    evaluate();
}

void TimelineCanvas::changeEvent(QEvent* event) {
    TimelineDrawingView::changeEvent(event);
    // The window's appearance may arrive after the canvas is built, and change while it shows:
    // the scene's appearance is part of what it draws.
    if (event->type() == QEvent::PaletteChange) evaluate();
}

}  // namespace velmorant
