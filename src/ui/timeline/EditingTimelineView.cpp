/*
 * Assembles the editing timeline: a bar on top, the canvas with its lane gutter, empty message and
 * border in the middle, and a footer with the hover readout beside a receipt or the selection.
 * Model signals are connected in one place; their handlers update remembered values and call small
 * refresh methods, many of which compare with what is shown before they touch a widget. Gestures
 * go the other way, through a navigator made on demand or through the settings and the edits
 * model, and return as signals. Canvas and readout share one interaction object, which has to
 * outlive them.
 */
#include "ui/timeline/EditingTimelineView.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVariantAnimation>

#include "app/Clocks.h"
#include "app/DeckSectionState.h"
#include "app/DelayEditsModel.h"
#include "app/DelayQueries.h"
#include "app/FootageQueries.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "audio/Meters.h"
#include "control/DeckSpeech.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "timeline/TimelineDataSource.h"
#include "timeline/TimelineThumbnailService.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/CachedLayer.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/OpacityFade.h"
#include "ui/kit/model/Theme.h"
#include "ui/timeline/TimelineGutter.h"
#include "ui/timeline/TimelineHint.h"
#include "ui/timeline/TimelineHoverReadout.h"
#include "ui/timeline/model/EditingTimelineRules.h"
#include "ui/timeline/model/TimelineInteraction.h"
#include "ui/timeline/model/TimelineNavigator.h"
#include "ui/timeline/model/TimelineSpeech.h"
#include "ui/timeline/model/TimelineViewport.h"

namespace velmorant {

namespace {

// Used by both the border and the area's mask, so that the stroke follows the corners that the
// mask cuts.
constexpr double cornerRadius = 10;

/// The rounded frame's border, drawn over everything in the canvas area; takes no input.
class AreaFrame final : public QWidget {
public:
    explicit AreaFrame(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // This widget covers the whole canvas area, so a painted background would hide the
        // timeline under it.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QColor separator = Theme::secondary(colorSchemeOf(this));
        separator.setAlphaF(0.35);
        // Stroked once and blitted along the edges at each repaint of the timeline beneath.
        QPainter painter(this);
        // The drawing is kept between repaints, so what it depends on is passed along: the size,
        // the pixel ratio and the ink, which changes with the appearance.
        border_.paint(
            painter, size(), devicePixelRatioF(), separator.rgba(),
            [&](QPainter& layer) {
                layer.setRenderHint(QPainter::Antialiasing);
                layer.setPen(QPen(separator, 1));
                layer.setBrush(Qt::NoBrush);
                // Inset by half the pen's width, so that the stroke falls wholly inside the
                // widget. At width 200 the path runs from 0.5 to 199.5 and the ink covers 0 to
                // 200.
                layer.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
            },
            cornerRadius + 2);
    }

private:
    CachedLayer<QRgb> border_;
};

bool reduceMotion() { return AccessibilitySettings::current().reduceMotion(); }

}  // namespace

// ---- Rules

std::string EditingTimelineView::emptyMessage(const RecordingState& recording) {
    // The checks run from the earliest missing step: no input chosen, then an active capture whose
    // frames have not come, then an input that is chosen but not being captured.
    const EngineStatus& engine = recording.engine();
    if (!engine.deviceID) return "Select an input to begin.";
    if (engine.captureState.isActive()) return "Waiting for the first frames from the input.";
    return "The timeline fills as Velmorant Vazaro records the input.";
}

// ---- The view

EditingTimelineView::EditingTimelineView(const EditingTimelineViewSources& sources, QWidget* parent)
    : EditingTimelineView(sources, DeckSpeech::shared(), parent) {}

EditingTimelineView::EditingTimelineView(const EditingTimelineViewSources& sources, DeckSpeech& speech,
                                         QWidget* parent)
    : QWidget(parent), sources_(sources), settings_(sources.settings.defaults()),
      interaction_(std::make_unique<TimelineInteraction>()) {
    setObjectName("EditingTimelineView");
    receipts_ = std::make_unique<EditReceipts>(sources.program, sources.recording, sources.clocks, sources.status,
                                               settings_, [this] { return isArchive(); }, speech);
    // The remembered values are taken before the model is connected, so that the first signal is
    // compared with the state at construction. With 300 frames already removed, a status of 450 is
    // then reported as a change from 300 to 450.
    framing_ = settings_.framing();
    const auto& archive = sources.replay.archive();
    archiveSeries_ = archive ? std::optional<Uuid>(archive->seriesID) : std::nullopt;
    zoomSeconds_ = sources.edits.timelineZoomSeconds();
    removedFrames_ = sources.program.programDelay().removedFrames;
    editCount_ = sources.program.programDelay().editCount;
    liveSeries_ = sources.recording.engine().seriesID;
    pendingExports_ = sources.replay.pendingExports().size();

    bar_ = new TimelineBar(
        sources.bar,
        TimelineWindowPicker::Actions{[this](double seconds) { navigator().setWindow(seconds); },
                                      [this] { navigator().fitBuffer(); }},
        [this](TimelineFraming framing) { selectFraming(framing); }, this);
    bar_->setFixedHeight(barHeight);
    // The bar comes and goes with the recording: its row is kept until a fade-out ends.
    barFade_ = new OpacityFade(bar_, presenceFadeSeconds);
    // `placeRows` goes by whether the bar is hidden, so the rows are placed again when a fade
    // ends, and the layout above is told to ask for the size hints again.
    connect(barFade_->animation(), &QVariantAnimation::finished, this, [this] {
        placeRows();
        updateGeometry();
    });

    area_ = new QWidget(this);
    area_->setObjectName("canvasArea");
    area_->setMinimumHeight(canvasMinimumHeight);
    // The area is a plain widget, so its resizes are watched from here and answered with
    // `layoutArea`.
    area_->installEventFilter(this);
    canvas_ = new TimelineCanvas(sources.canvas, *interaction_, framing_, area_);
    canvas_->setOnSelectFraming([this](TimelineFraming framing) { selectFraming(framing); });
    // The gutter lies on the canvas, so that what its plain names do not take reaches the canvas.
    gutter_ = new TimelineGutter(canvas_);
    gutter_->setOnToggle([this](int index) {
        // `erase` returns the number of entries it removed. Zero means that the lane was not
        // expanded, so it is inserted; the two cases together make a toggle.
        if (!expanded_.erase(index)) expanded_.insert(index);
        refreshLanes();
    });
    empty_ = new QLabel(area_);
    empty_->setObjectName("emptyState");
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setFont(Fonts::callout());
    empty_->setContentsMargins(16, 0, 16, 0);
    // The background is the window palette's Base as it stands when drawn: the appearance is
    // applied to the window after the view is built, and may change while it is shown.
    empty_->setAutoFillBackground(true);
    empty_->setBackgroundRole(QPalette::Base);
    tintEmptyState();
    emptyFade_ = new OpacityFade(empty_, presenceFadeSeconds);
    frame_ = new AreaFrame(area_);

    footer_ = new QWidget(this);
    footer_->setObjectName("footer");
    footer_->setFixedHeight(footerHeight);
    auto* footerRow = new QHBoxLayout(footer_);
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->setSpacing(8);
    // The captures name the models one by one, so the callback needs neither `this` nor the
    // constructor's parameter when it runs later.
    readout_ = new TimelineHoverReadout(
        sources.clocks, sources.recording, sources.replay, sources.program, *interaction_,
        [&footage = sources.footage, &replay = sources.replay, &clocks = sources.clocks,
         &status = sources.status](std::optional<int64_t> frame) {
            return timelineHoverLine(footage, replay, clocks, status, frame);
        },
        footer_);
    footerRow->addWidget(readout_);
    stack_ = new QStackedWidget(footer_);
    receiptRow_ = new EditReceiptRow(sources.program, sources.actions, stack_);
    receiptRow_->setFont(Fonts::caption());
    selectionPage_ = new QWidget(stack_);
    auto* selectionRow = new QHBoxLayout(selectionPage_);
    selectionRow->setContentsMargins(0, 0, 0, 0);
    selectionRow->setSpacing(12);
    selectionRow->addStretch(1);
    selection_ = new QLabel(selectionPage_);
    selection_->setObjectName("selectionText");
    selection_->setFont(Fonts::monospacedCaption(QFont::Medium));
    // The window's appearance may arrive after the view is built, and change while it is shown.
    followAppearance(selection_, [this] { tintSelection(); });
    selectionRow->addWidget(selection_);
    hint_ = new TimelineFooterHint(
        sources.deck, sources.edits, sources.replay, sources.program, sources.settings, sources.clocks,
        [&deck = sources.deck, &edits = sources.edits, &delay = sources.delay, &replay = sources.replay,
         &clocks = sources.clocks, &status = sources.status](bool tipsShow, bool removeLearned, bool clipLearned) {
            return TimelineHint::Context::of(deck, edits, delay, replay, clocks, status, tipsShow, removeLearned,
                                             clipLearned);
        },
        selectionPage_);
    selectionRow->addWidget(hint_);
    selectionRow->addStretch(1);
    // The order of these three calls fixes the page numbers used in `refreshFooter`: 0 is the
    // receipt, 1 the selection and hint, 2 a blank page for when there are no frames.
    stack_->addWidget(receiptRow_);
    stack_->addWidget(selectionPage_);
    stack_->addWidget(new QWidget(stack_));
    footerRow->addWidget(stack_, 1);

    receipts_->setOnChange([this] { receiptChanged(); });
    // Connected only now, because the handlers touch the widgets directly. The refreshes after it
    // bring in the state that already holds and that no signal will announce.
    connectModel();
    refreshTips();
    refreshPresence();
    refreshMode();
    refreshHelp();
    refreshFooter();
}

// The canvas and everything reading the interaction go before it.
EditingTimelineView::~EditingTimelineView() {
    // Signals are cut first, so that none reaches a half-destroyed view. The children are then
    // deleted by hand, because the `QWidget` destructor would delete them only after this class's
    // members are gone, and the canvas and the readout still refer to the interaction.
    connections_.clear();
    receipts_->setOnChange({});
    delete bar_;
    delete area_;
    delete footer_;
}

DeckTransportControls* EditingTimelineView::transport() const { return bar_->transport(); }

void EditingTimelineView::connectModel() {
    DelayEditsModel& edits = sources_.edits;
    connections_.add(sources_.replay.archive.connect([this](const std::optional<ArchiveStatus>& archive) {
        const std::optional<Uuid> series = archive ? std::optional<Uuid>(archive->seriesID) : std::nullopt;
        // The status can change within one archive, and the position must survive that. Only
        // another series, or a change between archive and none, resets it.
        if (series != archiveSeries_) {
            archiveSeries_ = series;
            archiveReset();
        }
        refreshPresence();
        refreshMode();
        refreshFooter();
    }));
    // The callback does not say which setting changed, so the framing is compared with the last
    // one known. A framing chosen in the bar or on the canvas also arrives here, through the
    // settings, and this is where the canvas learns of it.
    settings_.observe(connections_, [this] {
        const TimelineFraming framing = settings_.framing();
        if (framing != framing_) {
            framing_ = framing;
            canvas_->setPreference(framing);
            sources_.edits.timelineFollowsLive.set(true);
            refreshMode();
        }
        refreshTips();
    });
    connections_.add(edits.timelineFollowsLive.connect([this](const bool& follows) {
        if (follows) interaction_->setCustomTracksLive(false);
        refreshMode();
    }));
    connections_.add(edits.timelineZoomSeconds.connect([this](const double& seconds) {
        // The old value is needed for the ratio in `zoomChanged`. The member is updated before
        // that call, so that a further zoom change made during it starts from the current value.
        const double old = zoomSeconds_;
        zoomSeconds_ = seconds;
        zoomChanged(old, seconds);
    }));
    // The request object is shared, so each open view hears each request; `zoomRequested` drops
    // those that arrive while its window is not the active one.
    QObject::connect(&TimelineZoomRequest::shared(), &TimelineZoomRequest::requested, this,
                     [this](const QVariantMap& request) { zoomRequested(request); });
    connections_.add(sources_.program.programDelay.connect([this](const ProgramDelayStatus& status) {
        // Both counters are stored before the receipts hear of the change. Undo is refreshed after
        // that and in any case, because a status can alter `canUndo` without producing a new
        // receipt.
        const int64_t oldRemoved = removedFrames_, oldCount = editCount_;
        removedFrames_ = status.removedFrames;
        editCount_ = status.editCount;
        if (oldRemoved != status.removedFrames) receipts_->removedFramesChanged(oldRemoved, status.removedFrames);
        if (oldCount != status.editCount) receipts_->editCountChanged(oldCount, status.editCount);
        receiptRow_->refreshUndo();
        refreshMode();
    }));
    connections_.add(sources_.recording.engine.connect([this](const EngineStatus& engine) {
        // The engine status also changes for other reasons, so the series is compared. Lanes
        // opened by hand count for one series only: a new one starts with its silent lanes
        // collapsed.
        if (engine.seriesID != liveSeries_) {
            liveSeries_ = engine.seriesID;
            receipts_->seriesChanged(engine.seriesID);
            expanded_.clear();
        }
        refreshPresence();
        refreshMode();
        refreshFooter();
    }));
    connections_.add(sources_.replay.pendingExports.connect([this](const std::vector<ClipExportRequest>& pending) {
        const size_t old = pendingExports_;
        pendingExports_ = pending.size();
        // Only growth shows that the user asked for a clip. Going from 2 to 3 pending exports
        // marks the gesture as learned; going from 3 to 2 is an export leaving the list.
        if (pending.size() > old) settings_.setClipLearned(true);
    }));
    connections_.add(sources_.meters.connectChannelCount([this](int) { refreshLanes(); }));
    connections_.add(sources_.meters.connectSignalChannelCount([this](int) { refreshLanes(); }));
    auto help = [this](const auto&) {
        refreshHelp();
        refreshFooter();
    };
    // Up Next exists only under Program focus: the bar's framing follows the deck's focus.
    connections_.add(sources_.deck.sidebar.connect([this](const auto&) {
        refreshHelp();
        refreshFooter();
        refreshMode();
    }));
    connections_.add(sources_.deck.editTool.connect(help));
    auto footer = [this](const auto&) { refreshFooter(); };
    connections_.add(edits.editIn.connect(footer));
    connections_.add(edits.editOut.connect(footer));
    connections_.add(sources_.replay.inPoint.connect(footer));
    connections_.add(sources_.replay.outPoint.connect(footer));
    connections_.add(sources_.settings.programDelayEnabled.connect([this](const bool&) { refreshMode(); }));
}

bool EditingTimelineView::isArchive() const { return sources_.replay.archive().has_value(); }

std::array<bool, 2> EditingTimelineView::silentLanes() const {
    return EditingTimelineRules::silentLanes(EditingTimelineRules::SilentInputs::of(
        sources_.replay, sources_.recording, sources_.timelineData() != nullptr, sources_.meters));
}

std::string EditingTimelineView::helpText() const {
    return TimelineHint::canvasHelp(sources_.deck.sidebar() != SidebarItem::replay, sources_.deck.editTool());
}

// Made anew for each use and not kept. Its callback includes the interaction, so the framing it
// works from reflects the gesture state as well as the models.
TimelineNavigator EditingTimelineView::navigator() {
    return {sources_.actions, sources_.edits, sources_.replay, sources_.clocks, *interaction_,
            [this] { return framingInputs(interaction_.get()); }, framing_};
}

// `interaction` may be null: `refreshMode` and `zoomChanged` leave it out and ask for the framing
// by the models alone.
TimelineFramingInputs EditingTimelineView::framingInputs(const TimelineInteraction* interaction) const {
    return TimelineFramingInputs::of(sources_.edits, sources_.replay, sources_.clocks, sources_.footage,
                                     sources_.status, interaction);
}

// Also returns to following live when the framing is the one already in force. The settings
// callback acts only on a different framing, so it would not do that by itself.
void EditingTimelineView::selectFraming(TimelineFraming framing) {
    settings_.setFraming(framing);
    interaction_->setArchiveRightEdge(std::nullopt);
    sources_.edits.timelineFollowsLive.set(true);
}

void EditingTimelineView::setCompact(bool compact) { bar_->setCompact(compact); }

void EditingTimelineView::zoomChanged(double oldSeconds, double newSeconds) {
    const TimelineFramingInputs framing = framingInputs(nullptr);
    // Up Next shows a range of its own, not the zoom's window, so a zoom made there is applied as
    // a ratio to the span on screen. With 40 seconds shown, a change from 60 to 30 leaves Up Next
    // with a window of 30 * 40 / 60 = 20 seconds. In other modes there is nothing to convert.
    if (TimelineViewport::modeOf(framing, framing_) != TimelineFramingMode::upNext) return;
    const std::optional<FrameRange> range = TimelineViewport::upNextRange(framing);
    // Written as a negated comparison so that NaN is refused along with zero and negative values,
    // before the division below.
    if (!range || !(oldSeconds > 0)) return;
    const FrameRate rate = sources_.footage.footage().frameRate;
    // Turns frames into seconds. Bounds 1200 frames apart, at duration 1001 and timescale 30000,
    // give 1200 * 1001 / 30000 = 40.04. The test keeps a rate with no timescale from dividing by
    // zero.
    const double span = rate.timescale != 0
                            ? double(range->upperBound - range->lowerBound) * rate.duration / rate.timescale
                            : 0;
    navigator().leaveUpNext(newSeconds * span / oldSeconds);
}

void EditingTimelineView::zoomRequested(const QVariantMap& request) {
    // A callback in `isActive_`, when set, replaces the window check altogether.
    const bool active = isActive_ ? isActive_() : (window() && window()->isActiveWindow());
    if (!active) return;
    const QVariant factor = request.value("factor");
    // The map is loosely typed, so the stored type is checked: a factor held as an integer or as
    // text is ignored, as is one that is not finite. If a request carries both keys, the fit is
    // applied last.
    if (factor.typeId() == QMetaType::Double && std::isfinite(factor.toDouble())) navigator().zoom(factor.toDouble());
    const QVariant fit = request.value("fitBuffer");
    if (fit.typeId() == QMetaType::Bool && fit.toBool()) navigator().fitBuffer();
}

// Drops the right edge and the gesture in progress, because their frames belong to the recording
// shown before.
void EditingTimelineView::archiveReset() {
    interaction_->setArchiveRightEdge(std::nullopt);
    interaction_->pressedMarker.reset();
    interaction_->dragStartFrame.reset();
    const auto& archive = sources_.replay.archive();
    if (!archive) return;
    const int64_t f = archive->format.frameRate.frames(sources_.edits.timelineZoomSeconds());
    // The upper bound is itself counted as a held frame, hence the one added.
    const int64_t held = archive->range.upperBound - archive->range.lowerBound + 1;
    // Opens at the archive's start with a twentieth of the window as margin before it. For a
    // window of 1000 frames and a range of 0 to 4999, 5000 are held and the edge is 0 + 1000 - 50
    // = 950, so the view begins at -50. If the window is as long as the archive or longer, the
    // edge stays unset.
    if (f < held) interaction_->setArchiveRightEdge(archive->range.lowerBound + f - f / 20);
}

void EditingTimelineView::refreshPresence() {
    const bool recording = sources_.footage.hasRecording();
    // Fades start only on a change, since the signals that lead here repeat. The rows are placed
    // at once, so that an appearing bar has its room; when it goes, the end of the fade places
    // them again.
    if (shownRecording_ != recording) {
        shownRecording_ = recording;
        barFade_->setShown(recording);
        placeRows();
        updateGeometry();
    }
    const bool frames = sources_.footage.footage().hasFrames;
    if (shownFrames_ != frames) {
        shownFrames_ = frames;
        canvas_->setEmpty(!frames);
        emptyFade_->setShown(!frames);
    }
    const std::string message = emptyMessage(sources_.recording);
    if (message != shownEmpty_) {
        shownEmpty_ = message;
        empty_->setText(QString::fromStdString(message));
    }
    // Done even if nothing above changed, because silence depends on the recording and archive
    // state too.
    refreshLanes();
}

void EditingTimelineView::refreshLanes() {
    const auto silent = silentLanes();
    // A lane collapses only while it is silent and not opened by hand. If lane 1 is silent but
    // expanded, both entries are false and it keeps its height.
    std::vector<bool> collapsed{silent[0] && !expanded_.count(0), silent[1] && !expanded_.count(1)};
    const TimelineLaneLayout lanes(canvas_->height(), collapsed);
    if (shownLanes_ != lanes) {
        shownLanes_ = lanes;
        canvas_->setLanes(lanes);
    }
    // The gutter is told even when the layout is equal, because silence can change alone: an
    // expanded lane that gets sound keeps its height but is no longer silent.
    gutter_->setLanes(lanes, {silent[0], silent[1]}, expanded_);
}

void EditingTimelineView::refreshHelp() {
    const std::string help = helpText();
    if (help == shownHelp_) return;
    shownHelp_ = help;
    canvas_->setHelpText(help);
}

void EditingTimelineView::refreshMode() {
    bar_->setMode(TimelineViewport::modeOf(framingInputs(nullptr), framing_));
}

void EditingTimelineView::refreshTips() {
    hint_->setTips(settings_.tipsShow(), settings_.removeLearned(), settings_.clipLearned());
}

void EditingTimelineView::refreshFooter() {
    const bool frames = sources_.footage.footage().hasFrames;
    // A receipt takes precedence over the selection, and the selection page needs frames to show.
    const int page = receipts_->receipt() ? 0 : frames ? 1 : 2;
    // The text is brought up to date before the page is switched, so that old text does not show
    // for a moment. While another page is up it is left as it is.
    if (page == 1) {
        const auto in = TimelineSelectionText::Inputs::of(sources_.deck, sources_.replay, sources_.edits, sources_.footage);
        const std::string text = TimelineSelectionText::text(in, true).value_or("");
        const bool programFocus = sources_.deck.sidebar() != SidebarItem::replay;
        // The last byte puts the focus into the comparison. The same text under the other focus
        // needs another ink, and comparing the text alone would miss that.
        const std::string key = text + (programFocus ? "\x01" : "\x02");
        if (key != shownSelection_) {
            shownSelection_ = key;
            selection_->setVisible(!text.empty());
            selection_->setText(QString::fromStdString(text));
            const auto spoken = TimelineSelectionText::accessibility(in, true);
            // Without a spoken form, the visible text is used as the name.
            selection_->setAccessibleName(QString::fromStdString(spoken.value_or(text)));
            tintSelection();
        }
    }
    if (page != shownPage_) {
        shownPage_ = page;
        stack_->setCurrentIndex(page);
    }
}

void EditingTimelineView::tintSelection() {
    const bool programFocus = sources_.deck.sidebar() != SidebarItem::replay;
    const QColor ink =
        Theme::inkColor(programFocus ? Theme::Role::caution : Theme::Role::replay, colorSchemeOf(selection_));
    // Setting a palette raises a change event on the label, whose appearance is being followed, so
    // an ink already in place is left alone.
    if (selection_->palette().color(QPalette::WindowText) == ink) return;
    QPalette palette = selection_->palette();
    palette.setColor(QPalette::WindowText, ink);
    selection_->setPalette(palette);
}

void EditingTimelineView::receiptChanged() {
    const auto& receipt = receipts_->receipt();
    // A fade-out that interrupts a fade starts from the opacity reached.
    double from = 1;
    // Has to be read before the effect is removed below. A fade-in stopped at 0.4 gives a fade-out
    // from 0.4 to 0 instead of a jump to full opacity.
    if (const auto* running = qobject_cast<const QGraphicsOpacityEffect*>(receiptRow_->graphicsEffect()))
        from = running->opacity();
    // Stopped before the effect it drives is deleted. An animation stopped midway does not emit
    // `finished`, so the old handler cannot clear the row under the new receipt.
    if (fade_) {
        fade_->stop();
        fade_->deleteLater();
        fade_ = nullptr;
    }
    // The effect exists only while a fade runs: left on the row, every repaint of it would go
    // through an offscreen layer.
    receiptRow_->setGraphicsEffect(nullptr);
    // A new receipt is in the row before it fades in. For a withdrawn one the old text stays until
    // the fade-out ends, otherwise an empty row would be fading.
    if (receipt) {
        receiptRow_->setReceipt(receipt);
        refreshFooter();
    }
    // Under reduced motion, or when a receipt goes while the view is not visible, the change takes
    // effect at once. The row must then be cleared here, since no animation will do it.
    if (reduceMotion() || (!receipt && !isVisible())) {
        if (!receipt) {
            receiptRow_->setReceipt(std::nullopt);
            refreshFooter();
        }
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(receiptRow_);
    effect->setOpacity(receipt ? 0 : from);
    receiptRow_->setGraphicsEffect(effect);
    fade_ = new QPropertyAnimation(effect, "opacity", this);
    fade_->setDuration(receipt ? 150 : 300);
    fade_->setEasingCurve(receipt ? QEasingCurve::InOutQuad : QEasingCurve::OutQuad);
    fade_->setEndValue(receipt ? 1.0 : 0.0);
    QObject::connect(fade_, &QPropertyAnimation::finished, this, [this, shown = receipt.has_value()] {
        receiptRow_->setGraphicsEffect(nullptr);
        if (shown) return;
        // Asks for the current receipt and not the one known when the fade began, so that a
        // receipt present by now is not wiped.
        if (!receipts_->receipt()) receiptRow_->setReceipt(std::nullopt);
        refreshFooter();
    });
    fade_->start();
}

void EditingTimelineView::layoutArea() {
    ++areaLayouts_;
    const QRect bounds = area_->rect();
    canvas_->setGeometry(bounds);
    empty_->setGeometry(bounds);
    frame_->setGeometry(bounds);
    frame_->raise();
    // The gutter is a child of the canvas, so its position is measured from the canvas's corner.
    gutter_->setGeometry(0, 0, TimelineGutter::gutterWidth, bounds.height());
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(bounds), cornerRadius, cornerRadius);
    // Cuts the canvas and whatever lies on it to rounded corners. A mask has hard edges; the
    // antialiased border on top runs along them.
    area_->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    // Must follow the new geometry, because the lanes are computed from the canvas's height.
    refreshLanes();
}

// The rows are placed by hand rather than by a layout: a child that changes its own size hint
// (a label's text, the bar's form) then stays inside the view instead of asking the deck for
// another layout; the view's own heights change only with the recording.
void EditingTimelineView::placeRows() {
    const int w = width(), h = height();
    int top = 0;
    // Tests `isHidden` and not `isVisible`: before the window is shown the bar is not visible yet,
    // though nobody has hidden it, and its row would be missing from the first layout.
    if (!bar_->isHidden()) {
        bar_->setGeometry(0, 0, w, barHeight);
        top = barHeight + spacing;
    }
    // The footer keeps to the bottom edge but never rises into the bar. When the height is too
    // small for all the rows, the area shrinks to zero instead of getting a negative height.
    footer_->setGeometry(0, std::max(top, h - footerHeight), w, footerHeight);
    area_->setGeometry(0, top, w, std::max(0, h - footerHeight - spacing - top));
}

void EditingTimelineView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeRows();
}

void EditingTimelineView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The label is tested because an event can arrive before the constructor has made it.
    if (event->type() == QEvent::PaletteChange && empty_) tintEmptyState();
}

void EditingTimelineView::tintEmptyState() {
    // Starts from a default palette and sets the text ink alone, so the other roles, Base among
    // them, are still inherited from the window.
    QPalette palette;
    palette.setColor(QPalette::WindowText, Theme::secondary(colorSchemeOf(this)));
    empty_->setPalette(palette);
}

bool EditingTimelineView::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed here and then passed on, so the area handles its own resize as
    // usual.
    if (watched == area_ && event->type() == QEvent::Resize) layoutArea();
    return QWidget::eventFilter(watched, event);
}

QSize EditingTimelineView::minimumSizeHint() const {
    const int withoutBar = canvasMinimumHeight + spacing + footerHeight;
    // Goes by the recording and not by the bar's visibility, so the bar's height counts from the
    // moment there is a recording, before its fade-in has run.
    return {0, sources_.footage.hasRecording() ? barHeight + spacing + withoutBar : withoutBar};
}

QSize EditingTimelineView::sizeHint() const { return {400, minimumSizeHint().height()}; }

void EditingTimelineView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    receipts_->appeared();
}

void EditingTimelineView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The canvas asks again for the thumbnails it needs the next time it is shown.
    if (const auto data = sources_.timelineData(); data && data->thumbnails) data->thumbnails->clear();
    // Cleared together with the thumbnails: a key left from before could match the next request
    // and make it look already answered.
    interaction_->lastThumbKey.clear();
}

}  // namespace velmorant
