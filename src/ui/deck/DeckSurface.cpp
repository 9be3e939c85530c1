/*
 * Arranges the deck's areas by computing their rectangles itself, with no Qt layout. Resizes,
 * layout requests, handle drags, settings writes and recording changes all end in `relayout()`,
 * which measures the rows, computes `layout_`, hands the compact state to the views and places
 * them. `layout_` is where the areas belong; `shownLayout()` is where they are drawn, which
 * differs only while the rows move after a switch of operator mode. Handles change sizes through
 * `sizing_`, and outside writers are picked up by reading the stored sizes again.
 */
#include "ui/deck/DeckSurface.h"

#include "settings/DefaultsKeyChanges.h"
#include "ui/tiles/model/InputTileSize.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include "app/AppState.h"
#include "recording/EngineStatus.h"
#include "settings/AppSettings.h"
#include "settings/RunMode.h"
#include "ui/deck/DeckResizeHandle.h"
#include "ui/deck/StageTimelineDivider.h"
#include "ui/deck/StageView.h"
#include "ui/kit/EasedProgress.h"
#include "ui/kit/FadingSnapshot.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/overlays/OverlayBar.h"

namespace velmorant {

namespace {
constexpr int operatorModeMilliseconds = 150;

// An empty rectangle means the area is absent: the widget is hidden and keeps its last geometry.
// Otherwise the geometry is set before the widget shows, so it never appears at an old place.
void place(QWidget* widget, const QRectF& rect) {
    const bool shown = !rect.isEmpty();
    if (shown) {
        const QRect target = rect.toRect();
        if (widget->geometry() != target) widget->setGeometry(target);
    }
    // `isVisibleTo` the parent gives the widget's own state even while the deck is hidden;
    // `isVisible()` would then be false for every area.
    if (widget->isVisibleTo(widget->parentWidget()) != shown) widget->setVisible(shown);
}
}  // namespace

DeckSurface::DeckSurface(AppState& state, Options options, QWidget* parent)
    : QWidget(parent),
      state_(state),
      options_(std::move(options)),
      sizing_(*state.settings().defaults()) {
    setObjectName("DeckSurface");
    setAccessibleName("Deck");
    operatorMode_ = state_.settings().operatorMode();
    // The fallback must be in place before the next line, since `hasRecording` is called here and
    // later without a check.
    if (!options_.hasRecording) options_.hasRecording = [&state] { return state.hasRecording(); };
    hasRecording_ = options_.hasRecording();

    stage_ = new StageView(state_, options_.placeholderPictures.value_or(RunMode::current().snapshotRun), this);
    stageHeightConnection_ = stage_->connectHeightChanged([this] { relayout(); });
    inputs_ = new InputsBar(state_, this);
    overlayBar_ = new OverlayBar(state_);
    inputs_->setOverlayBar(overlayBar_);
    bracketBand_ = new BracketBand(state_, this, options_.openSettingsWindow);
    commandStrip_ = new CommandStrip(state_, this);
    timeline_ = new EditingTimelineView(state_, this);
    mixer_ = new AudioMixerView(state_, false, {options_.openMixerWindow, options_.closeMixerWindow, options_.openSettingsWindow}, this);
    statusBar_ = new StatusBar(state_, [this](ShelfTab tab) { openTab(tab); }, false, this);
    statusBar_->setOpenSettings(options_.openSettingsWindow);
    // The bar's opacity effect exists only while it fades in: installed, even disabled, it would
    // stand between the bar's many small repaints and the window.
    statusBarFade_ = new QVariantAnimation(this);
    statusBarFade_->setDuration(operatorModeMilliseconds);
    statusBarFade_->setEasingCurve(QEasingCurve::InOutQuad);
    statusBarFade_->setStartValue(0.0);
    statusBarFade_->setEndValue(1.0);
    // The effect exists only during a fade in, so a value that arrives without one is dropped.
    connect(statusBarFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(statusBar_->graphicsEffect()))
            effect->setOpacity(value.toDouble());
    });
    connect(statusBarFade_, &QVariantAnimation::finished, this, [this] { statusBar_->setGraphicsEffect(nullptr); });

    // The handles lie over the gaps, above the areas they resize.
    inputsHandle_ = new DeckResizeHandle(
        DeckResizeHandle::Orientation::row, "the input tiles", sizing_.sizes().chosenInputsHeight > 0,
        {[this](double dy) { sizing_.inputsDrag(dy, layout_.env.compact), relayout(); },
         [this] { sizing_.inputsEnd(); },
         [this](double d) { sizing_.inputsStep(d, layout_.env.compact), relayout(); },
         [this] { sizing_.inputsReset(), relayout(); }},
        this);
    inputsHandle_->setObjectName("inputsHandle");
    // The four actions are drag, end, step and reset. Those that change the size lay out at once;
    // the end has nothing left to move. The mixer's limits depend on the deck's width, so it is
    // read at each call and not captured.
    mixerHandle_ = new DeckResizeHandle(
        DeckResizeHandle::Orientation::column, "the Audio Mixer",
        sizing_.sizes().mixerWidth != DeckStoredSizes::automaticMixerWidth,
        {[this](double dx) { sizing_.mixerDrag(dx, width()), relayout(); }, [this] { sizing_.mixerEnd(); },
         [this](double d) { sizing_.mixerStep(d, width()), relayout(); },
         [this] { sizing_.mixerReset(), relayout(); }},
        this);
    mixerHandle_->setObjectName("mixerHandle");
    // Drag and step work from the stage height and limit of the latest layout, so each change has
    // to be laid out before the next one arrives.
    divider_ = new StageTimelineDivider(
        sizing_.sizes().chosenStageHeight > 0,
        {[this](double dy) { sizing_.stageDrag(dy, layout_.stageHeight, layout_.stageLimit), relayout(); },
         [this] { sizing_.stageEnd(); },
         [this](double d) { sizing_.stageStep(d, layout_.stageHeight, layout_.stageLimit), relayout(); },
         [this] { sizing_.stageReset(), relayout(); }},
        this);
    divider_->setObjectName("stageDivider");

    operatorModeConnection_ = state_.settings().operatorMode.connect([this](bool) { operatorModeChanged(); });
    // Any writer of the bar's height (the handle, a workspace, the size menus) resizes it at once.
    inputsHeightConnection_ = DefaultsKeyChanges::observe(*state_.settings().defaults(), InputTileSizes::heightKey, [this] {
        // When the stored height already equals the one in `sizing_`, as after a write that only
        // repeats it, nothing is reloaded.
        if (DeckStoredSizes::read(*state_.settings().defaults()).chosenInputsHeight != sizing_.sizes().chosenInputsHeight)
            refresh();
    });
    // The docked mixer shows, hides and folds whoever writes its keys: its own buttons, the mixer
    // window, the menu command or a workspace.
    const auto mixerKey = [this](const char* key) {
        return DefaultsKeyChanges::observe(*state_.settings().defaults(), key, [this] { refresh(); });
    };
    mixerPlacementConnection_ = mixerKey(DeckStoredSizes::mixerPlacementKey);
    mixerCollapsedConnection_ = mixerKey(DeckStoredSizes::mixerCollapsedKey);
    // The footage is the recording's, or an open archive's.
    engineConnection_ = state_.engine.connect([this](const EngineStatus&) { recordingChanged(); });
    // Either source only prompts a new look: `recordingChanged()` asks `hasRecording` itself and
    // ignores the value sent.
    archiveConnection_ = state_.replayModel.archive.connect([this](const auto&) { recordingChanged(); });
    relayout();
}

DeckSurface::~DeckSurface() = default;

// Null while the layout leaves the bar out, although the widget still exists, so callers must
// check.
StatusBar* DeckSurface::statusBar() const { return layout_.showsStatusBar ? statusBar_ : nullptr; }
DeckResizeHandle* DeckSurface::mixerHandle() const { return layout_.mixerHandle.isEmpty() ? nullptr : mixerHandle_; }

// The heights are what the rows ask for at this moment and can change with their compact state, so
// a set of measures should not be kept across such a change.
DeckMeasures DeckSurface::measures() const {
    DeckMeasures measures;
    measures.bracketBandHeight = bracketBand_->sizeHint().height();
    measures.commandStripHeight = commandStrip_->sizeHint().height();
    measures.statusBarHeight = statusBar_->sizeHint().height();
    // A stage without a height cap counts as infinitely high, so a minimum taken with it leaves
    // the other value standing.
    measures.stageHeightForWidth = [stage = stage_](double width) {
        return stage->heightCap(width).value_or(std::numeric_limits<double>::infinity());
    };
    return measures;
}

QSize DeckSurface::minimumSizeHint() const {
    // At the smallest the deck is compact: its rows take their compact heights.
    const double inputs = DeckRules::inputsHeight(sizing_.sizes().chosenInputsHeight, true);
    const DeckMeasures m = measures();
    const double fixedRows = DeckRules::fixedRowsHeight(inputs, m);
    const double statusBar = operatorMode_ ? 0 : m.statusBarHeight;
    // The widest minimum among the rows decides. The command strip reports 0, since it folds and
    // clips, so it never widens the deck.
    int widest = 0;
    for (const QWidget* row : {static_cast<const QWidget*>(stage_), static_cast<const QWidget*>(inputs_),
                               static_cast<const QWidget*>(bracketBand_), static_cast<const QWidget*>(commandStrip_)})
        widest = std::max(widest, row->minimumSizeHint().width());
    // The status bar runs the deck's full width, outside the side padding.
    const int width = std::max(int(std::ceil(DeckRules::smallestWidth(widest))),
                               operatorMode_ ? 0 : statusBar_->minimumSizeHint().width());
    // Rounded up, so a needed height of 600.2 becomes 601 and no row loses a fraction of a pixel.
    return {width, int(std::ceil(DeckRules::smallestHeight(fixedRows, statusBar, hasRecording_)))};
}

// The one place where `layout_` is replaced. The order matters: measure and compute, tell the
// views their compact state, then place them.
void DeckSurface::relayout() {
    ++layoutCount_;
    const DeckStoredSizes& sizes = sizing_.sizes();
    layout_ = computeDeck(width(), height(), measures(), sizes, {hasRecording_, operatorMode_});
    // The band's height follows the deck's compact flag: measured again once it has it.
    if (bracketBand_->compact() != layout_.env.compact) {
        bracketBand_->setCompact(layout_.env.compact);
        // The band's new height moves the areas around it, so the first result is out of date. The
        // layout is computed at most twice in a pass, so the flag and the height cannot chase each
        // other in a loop.
        layout_ = computeDeck(width(), height(), measures(), sizes, {hasRecording_, operatorMode_});
    }

    // The deck values first: the views size themselves from them.
    stage_->setDeckEnvironment(layout_.env);
    inputs_->setCompact(layout_.env.compact);
    overlayBar_->setCompact(layout_.env.compact);
    timeline_->setCompact(layout_.env.compact);
    // Searches the whole tree below the deck, not just its direct children, so a reader nested
    // inside a row is reached too. The cast is dynamic because the interface is a separate base
    // beside `QWidget`. The stage and the inputs bar are left out, as they were told above.
    for (auto* reader : findChildren<QWidget*>())
        if (auto* other = dynamic_cast<DeckEnvironmentReader*>(reader); other && reader != stage_ && reader != inputs_)
            other->setDeckEnvironment(layout_.env);

    // Places the drawn layout and not `layout_`, so a resize in the middle of a move continues the
    // move towards the new target instead of jumping to it.
    placeAreas(shownLayout());

    // A chosen height of 0 stands for automatic, while the mixer's width has its own automatic
    // value to compare with.
    inputsHandle_->setCustom(sizes.chosenInputsHeight > 0);
    mixerHandle_->setCustom(sizes.mixerWidth != DeckStoredSizes::automaticMixerWidth);
    divider_->setCustom(sizes.chosenStageHeight > 0);
}

// Without a running move this is simply `layout_`. During one, each listed area lies between
// `movedFrom_` and the current target according to the progress; everything not listed, such as
// the status bar and the deck values, already has its final value.
DeckLayout DeckSurface::shownLayout() const {
    if (!rowsMotion_ || rowsMotion_->state() != QAbstractAnimation::Running) return layout_;
    const double t = rowsMotion_->currentValue().toDouble();
    DeckLayout shown = layout_;
    for (QRectF DeckLayout::*area : {&DeckLayout::stage, &DeckLayout::inputs, &DeckLayout::inputsHandle,
                                     &DeckLayout::bracketBand, &DeckLayout::commandStrip, &DeckLayout::divider,
                                     &DeckLayout::timeline, &DeckLayout::mixerHandle, &DeckLayout::mixer})
        shown.*area = DeckRules::between(movedFrom_.*area, layout_.*area, t);  // the status bar fades instead
    return shown;
}

// Sets only geometry, visibility and stacking, without measuring, because the rows' motion calls
// it for its steps.
void DeckSurface::placeAreas(const DeckLayout& shown) {
    place(stage_, shown.stage);
    place(inputs_, shown.inputs);
    place(bracketBand_, shown.bracketBand);
    place(commandStrip_, shown.commandStrip);
    place(timeline_, shown.timeline);
    place(mixer_, shown.mixer);
    place(statusBar_, shown.statusBar);
    place(inputsHandle_, shown.inputsHandle);
    place(mixerHandle_, shown.mixerHandle);
    place(divider_, shown.divider);
    // Handles overlap the areas beside them and must stay on top to receive the pointer. The
    // divider is raised last, so it wins where handles meet.
    for (QWidget* handle : {static_cast<QWidget*>(inputsHandle_), static_cast<QWidget*>(mixerHandle_),
                            static_cast<QWidget*>(divider_)})
        handle->raise();
}

// For changes written from outside: the sizes held in memory are replaced by the stored ones
// before the layout is computed.
void DeckSurface::refresh() {
    sizing_.reload();
    hasRecording_ = options_.hasRecording();
    relayout();
}

void DeckSurface::recordingChanged() {
    // The engine reports many times a second: lay out again only when the answer changes.
    if (options_.hasRecording() == hasRecording_) return;
    // The check above leaves only the opposite value, so flipping the flag saves asking again.
    hasRecording_ = !hasRecording_;
    relayout();
}

// The order of steps carries the effect: the drawn positions are taken while `layout_` is still
// the old one and any earlier move still runs, the bar's picture is taken before the bar is
// hidden, and the motion starts before the new layout.
void DeckSurface::operatorModeChanged() {
    const bool on = state_.settings().operatorMode();
    if (on == operatorMode_) return;
    operatorMode_ = on;
    // A deck that is not on screen changes at once, as it does with reduce motion.
    const bool motion = isVisible() && !AccessibilitySettings::current().reduceMotion();
    // The rows move from where they are drawn now (a change back mid-move starts from there).
    movedFrom_ = shownLayout();
    // The bar leaves the layout at once; its picture fades out where it stood.
    if (on && motion) FadingSnapshot::fadeOut(statusBar_, this, operatorModeMilliseconds);
    if (motion) {
        if (!rowsMotion_)
            rowsMotion_ = makeEasedProgress(
                    this, operatorModeMilliseconds, [this] { placeAreas(shownLayout()); }, [this] { placeAreas(layout_); });
        // Starting an animation that already runs has no effect in Qt, so it is stopped first to
        // begin again from zero.
        rowsMotion_->stop();
        rowsMotion_->start();
    } else if (rowsMotion_) {
        // With the motion stopped, `shownLayout()` returns the target, so the layout below puts
        // the rows straight at their final places.
        rowsMotion_->stop();
    }
    // The motion, if any, is already running at its start, so this pass sets the new target but
    // still draws the rows where they were.
    relayout();
    // The bar fades in when it returns; everything happens at once while reduce motion is on.
    statusBarFade_->stop();
    // Stopping a fade early does not emit `finished`, so an effect left from an interrupted fade
    // has to be removed here.
    statusBar_->setGraphicsEffect(nullptr);
    if (!on && motion) {
        auto* effect = new QGraphicsOpacityEffect(statusBar_);
        // Fully transparent before the fade starts, so the bar, which the layout has just shown
        // again, does not flash.
        effect->setOpacity(0);
        statusBar_->setGraphicsEffect(effect);
        statusBarFade_->start();
    }
}

void DeckSurface::openTab(ShelfTab tab) {
    // A handler given in the options takes over completely: the sidebar is then left untouched.
    if (options_.onOpenTab) return options_.onOpenTab(tab);
    const SidebarItem item = ShelfTabs::sidebarItem(tab);
    state_.sidebar.set(item);  // written only when it differs
}

void DeckSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The widget already has its new size when this event arrives, so the layout reads the current
    // width and height.
    relayout();
}

bool DeckSurface::event(QEvent* event) {
    // A row asked for another height.
    if (event->type() == QEvent::LayoutRequest) relayout();
    return QWidget::event(event);
}

}  // namespace velmorant
