/*
 * Builds the stage's monitors, take column, meters and overlays and places them by hand, without a
 * QLayout. Settings, model signals and the deck's environment all lead to relayout, which computes
 * the target places, puts the row there or animates towards them, and then lays the overlays on
 * top. The split between Preview and Program lives only in the settings store: a handle writes the
 * share, and the listener on that key does the new layout. Changes that can alter the stage's
 * height are also announced through heightChanged_. A separate path tracks since when Program has
 * bypassed its delay.
 */
#include "ui/deck/StageView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QEvent>
#include <QVariantAnimation>

#include "app/AppState.h"
#include "app/AppStateKeyboard.h"
#include "app/MainScheduler.h"
#include "settings/AppSettings.h"
#include "settings/RunMode.h"
#include "settings/DefaultsKeyChanges.h"
#include "settings/DefaultsStore.h"
#include "settings/SettingsReaders.h"
#include "ui/deck/DeckResizeHandle.h"
#include "ui/kit/EasedProgress.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/mixer/AudioMetersPanel.h"
#include "ui/stage/LiveMonitor.h"
#include "ui/stage/MediaCueBars.h"
#include "ui/stage/MeterStrip.h"
#include "ui/stage/PreviewMonitor.h"
#include "ui/stage/ProgramMonitor.h"
#include "ui/stage/model/ProgramStageRules.h"
#include "ui/alerts/AlertBanners.h"
#include "ui/alerts/model/AlertWording.h"
#include "ui/switching/StagePieces.h"
#include "ui/stage/TakeColumn.h"

namespace velmorant {

namespace {
constexpr double handleWidth = 8;
constexpr int metersMilliseconds = 250;
}

// All children are created before the first relayout, which uses every one of them without a null
// check. The clock is kept as a function in now_, and updateBypass takes its time from there.
StageView::StageView(AppState& state, bool placeholderPictures, QWidget* parent)
    : QWidget(parent), state_(state), now_([] { return std::chrono::system_clock::now(); }) {
    setObjectName("StageView");
    setAccessibleName("Stage");
    const bool compact = environment_.compact;
    preview_ = new PreviewMonitor(state_, compact, placeholderPictures, this);
    take_ = new TakeColumn(state_, bypassSince_, this);
    take_->setCompact(compact);
    live_ = new LiveMonitor(state_, state_, state_, state_, state_.clocks, state_.settings(), monitorPictures(state_),
                            new LiveMediaBar(state_, std::nullopt, compact), compact, placeholderPictures, this);
    program_ = new ProgramMonitor(state_, compact, bypassSince_, placeholderPictures, this);
    meters_ = new MeterStrip(new AudioMetersPanel(state_, true), this);
    armedTakeBar_ = new ArmedTakeBarView(state_, state_.streamsModel, state_, state_.settings(),
                                         {[this] { return state_.programIsOnAir(); },
                                          [this] { return state_.delayFigures().viewerDelaySeconds(); }},
                                         this);
    armedTakeBar_->setOnMove([this] { placeOverlays(); });
    alertBanners_ = new AlertBanners(state_.alertsModel, state_, state_.delayEditsModel, alertWording(state_), this);
    // Both handles, one on each side of the take column, edit the same share and use the same drag
    // start, so either gives the same result for the same movement.
    for (auto& handle : handles_) {
        handle = new DeckResizeHandle(
            DeckResizeHandle::Orientation::column, "Preview and Program", shareIsCustom(),
            {[this](double t) {
                 // The split is built afresh for each move, so the drag's start is copied in
                 // before the call and back out after it. The bar reports total translation, which
                 // is why the start has to outlast single moves; onEnd clears it for the next
                 // drag.
                 StageSplit s = split();
                 s.dragStart = shareDragStart_;
                 setShare(s.drag(storedShare(), t));
                 shareDragStart_ = s.dragStart;
             },
             [this] { shareDragStart_.reset(); },
             [this](double d) { setShare(split().step(storedShare(), d)); },
             [this] { setShare(StageLayout::automaticShare); }},
            this);
    }
    // The delay setting, the channel count and the program's state can change the row, the bypass
    // time and the wanted height together, so one listener refreshes all three. The height goes
    // last, once the stage has its new layout.
    auto again = [this](const auto&) {
        relayout();
        updateBypass();
        heightChanged_.emit();
    };
    connections_.push_back(state_.settings().programDelayEnabled.connect(again));
    connections_.push_back(state_.settings().meterChannelCount.connect(again));
    connections_.push_back(state_.meters.connectSignalChannelCount(again));
    connections_.push_back(state_.program.connect(again));
    connections_.push_back(state_.programDelay.connect(again));
    connections_.push_back(state_.replayModel.archive.connect(again));
    // The split and the meter column follow whoever writes their keys: the handles, a
    // workspace, the meter panel's menu or the settings window.
    for (const char* key : {StageLayout::previewShareKey, StageLayout::metersShowAllKey})
        connections_.push_back(DefaultsKeyChanges::observe(*state_.settings().defaults(), key, [this] {
            // The handles' texts follow the stored share even when something else wrote it. Share
            // and meter count both enter heightCap, hence the new geometry request and the height
            // signal.
            for (auto* handle : handles_) handle->setCustom(shareIsCustom());
            relayout();
            updateGeometry();
            heightChanged_.emit();
        }));
    // The armed take bar shows or hides first (it listens first); the banners below it follow.
    connections_.push_back(state_.streamsModel.pendingProgramSource.connect([this](const auto&) { relayout(); }));
    relayout();
}

StageView::~StageView() {
    // Listeners go first, so no signal can reach the view while it is being taken apart.
    connections_.clear();
    // A watcher this view started follows a model it no longer keeps: end it with the view.
    if (programWatch_) DeckProgramWatcher::stop();
}

// Tells a missing value from an unusable one: no entry gives the automatic share, an entry that is
// not a number gives NaN.
double StageView::storedShare() const {
    const auto stored = state_.settings().defaults()->object(StageLayout::previewShareKey);
    if (!stored) return StageLayout::automaticShare;
    if (!stored->is_number()) return std::numeric_limits<double>::quiet_NaN();
    return stored->get<double>();
}

void StageView::setShare(double share) {
    // Every write is clamped; a reset writes the automatic value rather than removing the key.
    // The key's listener (above) re-lays the stage out.
    state_.settings().defaults()->set(StageLayout::previewShareKey, StageLayout::clampedShare(share));
}

bool StageView::delayEnabled() const { return state_.settings().programDelayEnabled(); }

// A missing show-all flag counts as off. The visible count then passes through StageLayout, so
// layout, split and height cap all work with the same channel figure.
int StageView::meterChannels() const {
    const bool showAll =
        SettingsReaders::flag(state_.settings().defaults()->object(StageLayout::metersShowAllKey)).value_or(false);
    return StageLayout::meterChannels(AudioMetersPanel::visibleChannelCount(state_.meters, state_.settings(), showAll));
}

StageSplit StageView::split() const {
    // The deck's width wins once it is known; until then the width from the last resize serves.
    const double w = environment_.stageWidth > 0 ? environment_.stageWidth : stageWidth_;
    return StageSplit::forStage(w, delayEnabled(), meterChannels());
}

std::optional<double> StageView::heightCap(double width) const {
    return stageHeightCap(width, storedShare(), delayEnabled(), meterChannels(), environment_.compact);
}

// The lower of the deck's limit and the width's own cap decides: a limit of 400 with a cap of
// 350.4 gives 350. No cap counts as infinite, and if the limit is infinite too, the result is Qt's
// largest widget size, since infinity cannot be rounded to an int.
int StageView::heightForWidth(int width) const {
    const double w = environment_.stageWidth > 0 ? environment_.stageWidth : width;
    const double cap = heightCap(w).value_or(std::numeric_limits<double>::infinity());
    const double height = std::min(environment_.stageLimit, cap);
    return std::isfinite(height) ? int(std::lround(height)) : QWIDGETSIZE_MAX;
}

void StageView::setDeckEnvironment(const DeckLayoutEnv& environment) {
    // An equal environment stops here, so the deck can push its values at every layout without
    // causing another one in the stage.
    if (environment == environment_) return;
    const bool compactChanged = environment.compact != environment_.compact;
    environment_ = environment;
    if (compactChanged) {
        preview_->setCompact(environment_.compact);
        live_->setCompact(environment_.compact);
        program_->setCompact(environment_.compact);
        take_->setCompact(environment_.compact);
    }
    relayout();
}

void StageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    stageWidth_ = width();
    relayout();
}

// programWatch_ is filled only when this view started the watcher, and the destructor relies on
// that to leave a watcher started elsewhere running.
void StageView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The application starts the program watcher at launch; a stage shown without it (a run
    // with no controller) starts it here. A test run never gets one from a view.
    if (!DeckProgramWatcher::current() && !RunMode::isTestRun())
        programWatch_ = startProgramWatcher(state_, QtMainScheduler::shared());
    updateBypass();
}

// Keeps the time at which the bypass began. Repeated calls during one bypass leave it alone, so a
// meter change five seconds in does not restart the count; the first call after the bypass ends
// clears it. Both views receive the value each time, including the empty one.
void StageView::updateBypass() {
    if (StageRules::programBypassesDelay(state_, state_.settings(), state_.replayModel)) {
        if (!bypassSince_) bypassSince_ = now_();
    } else {
        bypassSince_.reset();
    }
    take_->setBypassSince(bypassSince_);
    program_->setBypassSince(bypassSince_);
}

void StageView::relayout() {
    ++relayouts_;
    const bool delay = delayEnabled();
    const int channels = meterChannels();
    layout_ = computeStageLayout(width(), height(), storedShare(), delay, channels, environment_.compact);
    // A new meter column width moves the row's pieces to their places over 0.25 s.
    if (laidChannels_ && *laidChannels_ != channels && isVisible() && !AccessibilitySettings::current().reduceMotion()) {
        // Taken before places_ changes and before the running motion stops, so a second change in
        // mid-motion continues from where the pieces are drawn instead of jumping. The first
        // layout never animates, because laidChannels_ is still empty then.
        movedFrom_ = shownPlaces();
        if (!metersMotion_)
            metersMotion_ = makeEasedProgress(
                    this, metersMilliseconds, [this] { placeRow(shownPlaces()); }, [this] { placeRow(places_); });
        metersMotion_->stop();
        metersMotion_->start();
    }
    laidChannels_ = channels;
    // A resize during the motion changes only the target; the start places and the progress stay.
    places_ = placesFor(layout_, delay, channels);
    live_->setVisible(delay);
    placeRow(shownPlaces());
    placeOverlays();
}

// Walks x from left to right: Preview, take column, Live if the delay is on, Program, meters.
// Without the delay the Live place stays empty and takes neither width nor gap.
StageView::RowPlaces StageView::placesFor(const StageLayout& layout, bool delay, int channels) const {
    RowPlaces p;
    const double h = layout.header, gap = StageLayout::gap;
    const double pictures = std::max(layout.height - h, 0.0);
    double x = layout.inset;
    auto monitor = [&](double w) {
        // A 16:9 picture plus its header: 320 wide with a 30-point header is 210 tall, and in a
        // 250-point row it starts at y 20.
        const double tall = w * 9 / 16 + h;
        // Centred on the row's height.
        const QRectF place(x, (layout.height - tall) / 2, w, tall);
        x += w + gap;
        return place;
    };
    p.preview = monitor(layout.previewWidth);
    p.take = QRectF(x, h, StageLayout::takeColumnWidth, pictures);
    // x already stands at the end of the take column's leading gap, so going back half a gap and
    // half a handle centres the handle in that gap. The trailing one is centred the same way in
    // the gap after the column.
    p.leadingHandle = QRectF(x - gap / 2 - handleWidth / 2, h, handleWidth, pictures);
    p.trailingHandle = QRectF(x + StageLayout::takeColumnWidth + gap / 2 - handleWidth / 2, h, handleWidth, pictures);
    x += StageLayout::takeColumnWidth + gap;
    if (delay) p.live = monitor(layout.liveWidth);
    p.program = monitor(layout.programWidth);
    p.meters = QRectF(x, h, StageLayout::meterColumnWidth(channels), pictures);
    return p;
}

// The places to draw now: the targets, or a mix of start and target while the meter motion runs.
StageView::RowPlaces StageView::shownPlaces() const {
    if (!metersMotion_ || metersMotion_->state() != QAbstractAnimation::Running) return places_;
    const double t = metersMotion_->currentValue().toDouble();
    RowPlaces shown;
    for (QRectF RowPlaces::*piece : {&RowPlaces::preview, &RowPlaces::take, &RowPlaces::leadingHandle,
                                      &RowPlaces::trailingHandle, &RowPlaces::live, &RowPlaces::program,
                                      &RowPlaces::meters})
        shown.*piece = DeckRules::between(movedFrom_.*piece, places_.*piece, t);
    return shown;
}

void StageView::placeRow(const RowPlaces& places) {
    preview_->setGeometry(places.preview.toRect());
    take_->setGeometry(places.take.toRect());
    handles_[0]->setGeometry(places.leadingHandle.toRect());
    handles_[1]->setGeometry(places.trailingHandle.toRect());
    // An empty place means the delay is off and the view is hidden, so it keeps its last geometry.
    if (!places.live.isEmpty()) live_->setGeometry(places.live.toRect());
    program_->setGeometry(places.program.toRect());
    meters_->setGeometry(places.meters.toRect());
    // Handles go above the monitors and the take column so that these cannot cover them and take
    // the pointer.
    for (auto* handle : handles_) handle->raise();
}

bool StageView::event(QEvent* event) {
    // Qt posts this to a parent without a layout when a visible child's size hint changes. Only
    // the overlays are placed by their hints; the row's places come from the stage's size and
    // settings.
    if (event->type() == QEvent::LayoutRequest) placeOverlays();
    return QWidget::event(event);
}

// Relayout calls this after placeRow, so the overlays end up above the handles raised there. The
// bar's own movement calls it too, which lets the banners slide along with the bar.
void StageView::placeOverlays() {
    // Over the row, just below the monitor headers: the armed-take bar across the stage, the
    // alert banners over the Preview picture. The bar moves in from the stage's top edge.
    const double top = environment_.compact ? 36 : 42;
    // Centred, 16 points in from the sides at most, never wider than the bar allows.
    const double barWidth = std::min<double>(ArmedTakeBarView::maximumBarWidth, std::max(0, width() - 32));
    const int barHeight = armedTakeBar_->hasHeightForWidth() ? armedTakeBar_->heightForWidth(int(barWidth))
                                                              : armedTakeBar_->sizeHint().height();
    // Arrival 0 puts the bar wholly above the stage's edge, 1 at its resting place. With top 42
    // and a 40-point bar, 0.5 gives 42 - 41 = 1.
    const double barTop = top - (1 - armedTakeBar_->arrival()) * (top + barHeight);
    armedTakeBar_->setGeometry(QRectF((width() - barWidth) / 2, barTop, barWidth, barHeight).toRect());
    // The banners give way in step with the bar: at full arrival a 40-point bar moves them from 42
    // to 90, at half arrival to 66.
    const double bannersTop = top + (armedTakeBar_->isVisible() ? armedTakeBar_->arrival() * (armedTakeBar_->height() + 8) : 0);
    // Over the Preview picture, but never narrower than the banner's buttons and its longest
    // word: a narrow stage (the inspector open) lets it reach over the take column.
    const double bannerWidth = std::min<double>(
        std::max<double>(layout_.previewWidth > 0 ? layout_.previewWidth : alertBanners_->sizeHint().width(),
                         alertBanners_->minimumSizeHint().width()),
        std::max(0.0, width() - 2 * layout_.inset));
    alertBanners_->setGeometry(
        QRectF(layout_.inset, bannersTop, bannerWidth, alertBanners_->sizeHint().height()).toRect());
    // The banners are raised last, so they lie over the bar wherever the two overlap.
    armedTakeBar_->raise();
    alertBanners_->raise();
}

}  // namespace velmorant
