/*
 * Builds the Program monitor's widgets once and keeps them in step with the model. The model
 * values the constructor subscribes to lead to `modelChanged`, which takes a fresh `inputs_`,
 * stops if it equals the last one, and otherwise pushes tally, slate, badges and chips to the
 * frame and the overlay. The clock and timecode chips are also driven by the clocks, and their
 * text functions read `inputs_` and `timecodeFits_` at the moment they run, so those members must
 * be set before a chip is refreshed. Geometry over the picture is worked out by hand in
 * `placeOverlay`, after visibility has been settled. Hold and bypass times are kept here and
 * handed to the banner.
 */
#include "ui/stage/ProgramMonitor.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

#include "app/Clocks.h"
#include "app/DelayEditsModel.h"
#include "app/MediaState.h"
#include "app/OutputsState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/StreamingState.h"
#include "app/SwitchingState.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/TallyBadge.h"
#include "ui/kit/model/Theme.h"
#include "ui/stage/ClockLeaf.h"
#include "ui/stage/FitChooser.h"
#include "ui/stage/MonitorFrame.h"
#include "ui/stage/ProgramChips.h"
#include "ui/stage/ProgramMenu.h"
#include "ui/stage/ProgramOutputsChip.h"
#include "ui/stage/model/ProgramStageRules.h"
#include "ui/stage/MediaCueBars.h"
#include "ui/stage/ProgramBannerView.h"
#include "ui/stage/VideoSurfaceHost.h"

namespace velmorant {

namespace {
constexpr int flashMilliseconds = 300;
// Used both as the row layout's spacing and in the width sum of `placeOverlay`, so the fit test
// follows when it changes.
constexpr int chipSpacing = 6;
using Field = ClocksSnapshot::Field;
}  // namespace

/// The layer over the picture: the safe-area guides, the bypass chip at the top right, the live
/// media bar and the chip row at the bottom. Placed by hand, so a chip's new text moves nothing.
class ProgramMonitor::Overlay : public QWidget {
public:
    explicit Overlay(ProgramMonitor* monitor) : monitor_(monitor) {
        setObjectName("ProgramOverlay");
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void setGuides(bool guides) {
        if (guides == guides_) return;
        guides_ = guides;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!guides_) return;
        QPainter painter(this);
        SafeAreaGuides::paint(painter, QRectF(rect()));
    }
    void resizeEvent(QResizeEvent*) override {
        // The bypass chip's long or short title depends on the width.
        monitor_->refreshBypass();
        // Needed even after `refreshBypass`, which places the overlay only when the bypass chip is
        // showing and its look has changed size.
        monitor_->placeOverlay();
    }

private:
    ProgramMonitor* monitor_;
    bool guides_ = false;
};

// The children come first and the subscriptions after them, so a callback finds its widgets in
// place; the closing `modelChanged` gives them their first state. The model parts in `sources` are
// held by reference and must outlive the monitor.
ProgramMonitor::ProgramMonitor(const ProgramMonitorSources& sources, bool compact, std::optional<Date> bypassSince,
                               bool placeholderPictures, QWidget* parent)
    : QWidget(parent),
      sources_(sources),
      compact_(compact),
      bypassSince_(bypassSince),
      now_([] { return std::chrono::system_clock::now(); }) {
    setObjectName("ProgramMonitor");
    // The picture viewers receive: Program as the Program clock hands it to the outputs.
    surface_ = new VideoSurfaceHost(sources_.pictures, MonitorChannel::onAir, placeholderPictures);

    overlay_ = new Overlay(this);
    bypass_ = new BypassChip(overlay_);
    bypass_->hide();
    mediaBar_ = new LiveMediaBar(sources_.mediaBar, std::nullopt, compact_, overlay_);
    mediaBar_->hide();
    chipRow_ = new QWidget(overlay_);
    chipRow_->setObjectName("ProgramChipRow");
    auto* row = new QHBoxLayout(chipRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(chipSpacing);
    // The clocks wake this chip for the listed fields only. A change of operator mode moves none
    // of them, so `modelChanged` has to refresh the chip itself.
    clock_ = new ClockChip(sources_.clocks, "ProgramClockChip", "Program clock ",
                           {{Field::programDate, Field::liveDate, Field::replayDate, Field::mediaPosition},
                            [this](const Clocks&) {
                                const auto chips = ProgramMonitorRules::chipRow(compact_, inputs_.operatorMode, false, false);
                                return chips.clock ? ProgramMonitorRules::clockText(sources_.program, sources_.media, sources_.clocks)
                                                   : std::string();
                            }},
                           ClockChip::Face::clock, compact_);
    outputs_ = new ProgramOutputsChip(sources_.streaming, sources_.outputs, sources_.program, sources_.recording,
                                      sources_.settings, sources_.delayEdits);
    // Gives an empty text while the setting is off or the row is too narrow. `placeOverlay`
    // decides the second and refreshes the chip when its verdict flips.
    timecode_ = new ClockChip(sources_.clocks, "ProgramTimecodeChip", "Program timecode ",
                              {{Field::programFrame, Field::liveFrame, Field::replayFrame},
                               [this](const Clocks&) {
                                   if (!inputs_.showTimecodeOverlay || !timecodeFits_) return std::string();
                                   return ProgramMonitorRules::timecodeText(sources_.program, sources_.recording, sources_.footage,
                                                                    sources_.clocks)
                                       .value_or("");
                               }},
                              ClockChip::Face::timecode, compact_);
    row->addWidget(clock_, 0, Qt::AlignBottom);
    row->addWidget(outputs_, 0, Qt::AlignBottom);
    row->addStretch(1);
    // Adds 8 - 6 = 2 pixels to the layout's own spacing ahead of the timecode.
    row->addSpacing(8 - chipSpacing);
    row->addWidget(timecode_, 0, Qt::AlignBottom);

    // Made without a hold time: `trackHold` finds it and passes it on through `applyBanner`.
    banner_ = sources_.makeBanner(compact_, std::nullopt, bypassSince_);
    buildAudience();
    MonitorFrame::Header header;
    header.title = "Program";
    header.titleHelpLeaf = ClockLeafFunction{{Field::delayFrames}, [this](const Clocks&) {
                                                 return ProgramMonitorRules::titleHelp(sources_.program, sources_.recording,
                                                                                       sources_.clocks, sources_.settings);
                                             }};
    header.titleAccessoryPriority = 2;
    frame_ = new MonitorFrame(sources_.clocks, header, compact_, surface_, overlay_, audience_, this);
    frame_->setHeader(header, banner_);

    bypassTick_.setInterval(1000);
    QObject::connect(&bypassTick_, &QTimer::timeout, this, [this] { refreshBypass(); });

    // Generic in its argument, so one lambda serves signals that carry different values; the value
    // is ignored, as `modelChanged` reads the model afresh.
    auto again = [this](const auto&) { modelChanged(); };
    // The state is derived before the flash is considered, so the highlight starts on a monitor
    // that already shows the new source.
    connections_.push_back(sources_.program.program.connect([this](const ProgramStatus&) {
        modelChanged();
        sourceChanged();
    }));
    connections_.push_back(sources_.program.programDelay.connect([this](const ProgramDelayStatus&) {
        modelChanged();
        trackHold();
    }));
    connections_.push_back(sources_.recording.engine.connect(again));
    connections_.push_back(sources_.media.media.connect(again));
    connections_.push_back(sources_.replay.archive.connect(again));
    connections_.push_back(sources_.streaming.stream.connect(again));
    connections_.push_back(sources_.streaming.extraStreams.connect(again));
    connections_.push_back(sources_.outputs.hardwareOutput.connect(again));
    connections_.push_back(sources_.outputs.ndiOutput.connect(again));
    connections_.push_back(sources_.switching.switcherLiveMediaCue.connect(again));
    connections_.push_back(sources_.delayEdits.isEmergencyActive.connect(again));
    AppSettings& settings = sources_.settings;
    connections_.push_back(settings.programDelayEnabled.connect(again));
    connections_.push_back(settings.programDelaySeconds.connect(again));
    connections_.push_back(settings.operatorMode.connect(again));
    connections_.push_back(settings.showTimecodeOverlay.connect(again));
    connections_.push_back(settings.showSafeAreas.connect(again));
    // The building slate's figures move with the recording.
    connections_.push_back(sources_.clocks.connect(Field::delayFrames, [this] {
        if (slate_ && frame_->slateView()) frame_->slateView()->refresh();
    }));
    connections_.push_back(sources_.clocks.connect(Field::liveFrame, [this] {
        if (slate_ && frame_->slateView()) frame_->slateView()->refresh();
    }));
    // The summary names the running delay, which moves with the clock.
    summary_ = std::make_unique<ClockLeafBinding>(
        sources_.clocks, ClockLeafFunction{{Field::delayFrames}, [this](const Clocks&) { return sources_.status.programAccessibilitySummary(); }},
        [this](const std::string& text) { setAccessibleName(QString::fromStdString(text)); });
    // Seeded before any notification is handled, so a first one that leaves the source alone does
    // not flash the frame.
    lastSource_ = sources_.program.program().source;
    modelChanged();
}

// The callbacks capture `this`, so they are cut off while the members they touch still exist.
ProgramMonitor::~ProgramMonitor() { connections_.clear(); }

// Adds the candidates in a fixed order: 0 the full badge, 1 the compact badge, 2 the icon label.
// `modelChanged` and `applyAudienceIcon` fetch them by these indexes with a `static_cast`, so a
// reordering here must be matched there or the casts hit the wrong widget type.
void ProgramMonitor::buildAudience() {
    audience_ = new FitChooser(FitChooser::Axis::horizontal);
    audience_->setObjectName("AudienceBadge");
    for (int form = 0; form < 2; ++form) {
        auto* badge = new TallyBadgeView;
        badge->setObjectName(form == 0 ? "AudienceBadgeFull" : "AudienceBadgeCompact");
        audience_->add(badge);
    }
    auto* icon = new QLabel;
    icon->setObjectName("AudienceBadgeIcon");
    audience_->add(icon);
}

// Safe to call as often as a signal fires: `derivations_` and the two refreshes below run on each
// call, the rest only when the inputs differ from the last ones or a full pass is forced by
// `derived_` being false.
void ProgramMonitor::modelChanged() {
    ++derivations_;
    // The title help and the summary read more than the monitor derives (the delay switch, its
    // state and safety, the frame rate, the media on Program) besides the delay figure, which
    // holds steady while the delay runs: both follow every change the monitor hears of.
    if (ClockLeafHelp* help = frame_->titleHelpLeaf()) help->binding().refresh();
    if (summary_) summary_->refresh();
    const ProgramMonitorInputs next = ProgramMonitorInputs::from(sources_.status, sources_.program, sources_.recording,
                                                                 sources_.delayEdits, sources_.replay, sources_.settings);
    // `derived_` is false on the first call and after `setCompact`. In the second case the inputs
    // may well be equal, yet the pass must run, because the slate and the badges also depend on
    // `compact_`.
    if (derived_ && next == inputs_) return;
    const ProgramMonitorInputs previous = inputs_;
    const bool first = !derived_;
    inputs_ = next;
    derived_ = true;

    tally_ = ProgramMonitorRules::tally(inputs_);
    frame_->setTally(tally_);

    std::optional<MonitorSlate> slate = ProgramMonitorRules::baseSlate(inputs_, compact_);
    if (slate) {
        // Captured by value in the hook below, so the slate keeps the answer for the source it was
        // derived from; a change of source changes the inputs and brings a new pass through here.
        const bool withHolding = inputs_.source != ProgramSource::editedDelay;
        slate->resolve = [this, withHolding] {
            return ProgramBuildingSlate::make(sources_.actions, sources_.status, sources_.mediaQueries, sources_.program,
                                              sources_.settings, withHolding);
        };
        // Only the building slates are filled in from the build.
        if (slate->title == "Program Starts with Recording") slate->resolve = nullptr;
    }
    // A slate that differs, appears or goes away is handed to the frame; an unchanged one keeps
    // its view and merely has its figures re-read.
    if (first || slate != slate_ || slate.has_value() != slate_.has_value()) {
        slate_ = slate;
        frame_->setSlate(slate_);
    } else if (slate_ && frame_->slateView()) {
        frame_->slateView()->refresh();
    }

    // The audience badge in its three forms.
    const auto full = ProgramMonitorRules::audienceBadge(inputs_.programIsOnAir, compact_);
    // Asked for in compact form whatever `compact_` says, so the chooser has a narrower candidate
    // to fall back on. In a compact monitor both text badges come out the same.
    const auto small = ProgramMonitorRules::audienceBadge(inputs_.programIsOnAir, true);
    static_cast<TallyBadgeView*>(audience_->candidates()[0])->setBadge(full.badge);
    static_cast<TallyBadgeView*>(audience_->candidates()[1])->setBadge(small.badge);
    applyAudienceIcon();

    overlay_->setGuides(inputs_.showSafeAreas);
    const auto cue = sources_.switching.switcherLiveMediaCue();
    const bool showsMediaBar = !inputs_.programDelayEnabled && cue.has_value();
    mediaBar_->setCue(cue);
    mediaBar_->setVisible(showsMediaBar);
    // Reads `slate_`, so it has to follow the slate update above.
    chipRow_->setVisible(ProgramMonitorRules::showsChips(slate_));
    // These are the inputs the chips' texts turn on without a clock field having to move: after a
    // switch of source or a flipped setting, a chip would otherwise keep its old text until the
    // next clock change.
    if (first || previous.source != inputs_.source || previous.operatorMode != inputs_.operatorMode ||
        previous.showTimecodeOverlay != inputs_.showTimecodeOverlay) {
        clock_->refresh();
        timecode_->refresh();
    }
    // May place the overlay itself, but not in every case; the `placeOverlay` at the end also
    // covers the media bar and the chip row shown or hidden above.
    refreshBypass();
    applyBanner();
    placeOverlay();
}

// The pixmap has its colour drawn in, so it must be made again when the on-air state or the
// palette changes; `changeEvent` calls this for the palette.
void ProgramMonitor::applyAudienceIcon() {
    const auto badge = ProgramMonitorRules::audienceBadge(inputs_.programIsOnAir, compact_);
    auto* icon = static_cast<QLabel*>(audience_->candidates()[2]);
    icon->setPixmap(SymbolIcon::pixmap(badge.iconSymbol, 14,
                                       inputs_.programIsOnAir ? Theme::onAir() : Theme::secondary(colorSchemeOf(this))));
    icon->setToolTip(QString::fromStdString(badge.iconHelp));
    icon->setAccessibleName(QString::fromStdString(badge.iconLabel));
}

// Hides the chip and stops its tick when Program does not bypass the delay. Otherwise it tries the
// long title, falls back to the short one when that is too wide, and moves the chip only if its
// size may have changed.
void ProgramMonitor::refreshBypass() {
    if (!StageRules::programBypassesDelay(inputs_.source, inputs_.programDelayEnabled, inputs_.delayState,
                                          inputs_.archiveOpen)) {
        bypass_->hide();
        bypassTick_.stop();
        return;
    }
    // The same padding as in `placeOverlay`, on both sides: a regular overlay 320 wide leaves 320
    // - 2 * 10 = 300 pixels for the chip.
    const int room = overlay_->width() - 2 * (compact_ ? 8 : 10);
    BypassChip::Look look;
    look.red = inputs_.programIsOnAir;
    look.help = ProgramMonitorRules::bypassHelp(inputs_.source, inputs_.normalProgramSource);
    look.redValue = ProgramMonitorRules::bypassRedValue;
    look.small = false;
    look.content = ProgramMonitorRules::bypassTitle(false, bypassSince_, now_());
    if (BypassChip::idealWidth(look) > room) {
        look.small = true;
        look.content = ProgramMonitorRules::bypassTitle(true, bypassSince_, now_());
    }
    // Compared before `setLook`, which takes `look` away and replaces the old look. A tick that
    // changes the age but not the content's size leaves the chip where it is.
    const bool resized = look.small != bypass_->look().small || bypass_->isHidden() ||
                         look.content.size() != bypass_->look().content.size();
    bypass_->setLook(std::move(look));
    // Shown before placing, because `placeOverlay` skips a hidden chip.
    bypass_->show();
    if (resized) placeOverlay();
    // Starting a running QTimer restarts its interval, so frequent model changes would keep
    // pushing the next tick back without the check. With no start time there is no age to count,
    // and the tick stops.
    if (bypassSince_ && !bypassTick_.isActive()) bypassTick_.start();
    if (!bypassSince_) bypassTick_.stop();
}

// Puts the bypass chip at the top right, the chip row along the bottom and the media bar centred
// above it. Call it after anything that shows, hides or resizes one of them.
void ProgramMonitor::placeOverlay() {
    const int pad = compact_ ? 8 : 10;
    const QRect area = overlay_->rect().adjusted(pad, pad, -pad, -pad);
    // `isHidden` tells whether the widget itself was hidden, whatever its parents do, so the
    // placing also works before the monitor is on screen.
    if (!bypass_->isHidden()) {
        const QSize size = bypass_->sizeHint();
        // `QRect::right()` is one less than the true edge, hence the + 1. With an overlay 320 wide
        // and a pad of 10, `right()` is 309, so a chip 100 wide starts at 309 + 1 - 100 = 210 and
        // ends flush with the pad at 310.
        bypass_->setGeometry(area.right() + 1 - size.width(), area.top(), size.width(), size.height());
    }
    // The timecode chip stays only while the whole row fits.
    const int timecodeWidth = QFontMetrics(timecode_->label()->font()).horizontalAdvance("00:00:00:00") + 2 * (compact_ ? 6 : 8);
    const int clockWidth = clock_->isHidden() ? 0 : clock_->sizeHint().width() + chipSpacing;
    const int outputsWidth = outputs_->isHidden() ? 0 : outputs_->sizeHint().width() + chipSpacing;
    // The timecode counts with the width of a sample text, not its present one: the chip's text is
    // empty while it does not fit, and measuring that would make it fit again and flip back and
    // forth. For example, a clock of 80 and outputs of 42 with a timecode of 90 need 86 + 48 + 8 +
    // 90 = 232 pixels.
    const bool fits = clockWidth + outputsWidth + 8 + timecodeWidth <= area.width();
    // The flag is set before the refresh, since the chip's text function reads it.
    if (fits != timecodeFits_) {
        timecodeFits_ = fits;
        timecode_->refresh();
    }
    // Hidden chips count too, so the row keeps its height when the timecode drops out; an outputs
    // chip without lights adds 0.
    const int rowHeight = std::max({clock_->sizeHint().height(), outputs_->sizeHint().height(), timecode_->sizeHint().height()});
    QRect rowRect(area.left(), area.bottom() + 1 - rowHeight, area.width(), rowHeight);
    if (chipRow_->geometry() != rowRect) chipRow_->setGeometry(rowRect);
    if (!mediaBar_->isHidden()) {
        const QSize size = mediaBar_->sizeHint();
        // With the row showing, the bar ends 6 pixels above it; without it, the bar drops to the
        // bottom pad.
        const int bottom = chipRow_->isHidden() ? area.bottom() + 1 : rowRect.top() - 6;
        mediaBar_->setGeometry(area.left() + (area.width() - size.width()) / 2, bottom - size.height(), size.width(),
                               size.height());
    }
}

// The Program status also changes for reasons other than the source, so the source is compared
// with the last one seen. With reduced motion the banner is still brought up to date, but the
// frame is not highlighted.
void ProgramMonitor::sourceChanged() {
    const ProgramSource source = sources_.program.program().source;
    if (lastSource_ == source) return;
    lastSource_ = source;
    applyBanner();
    if (AccessibilitySettings::current().reduceMotion()) return;
    // Each change starts its own 0.3 s task; the first to finish ends the highlight, so a quick
    // second change shortens it rather than stretching it.
    flash_ = true;
    frame_->setHighlighted(true);
    auto clear = [this] {
        flash_ = false;
        frame_->setHighlighted(false);
    };
    // The Qt timer has `this` as its context and drops the task if the monitor is destroyed first.
    // A scheduler set from outside gets a task that holds a bare `this`, so it must run it while
    // the monitor lives.
    if (schedule_)
        schedule_(flashMilliseconds, std::move(clear));
    else
        QTimer::singleShot(flashMilliseconds, this, std::move(clear));
}

// Notes when the operator's pause was first seen. Further notifications during the same pause keep
// that time: one seen at 12:00:00 and notified again at 12:00:05 still counts from 12:00:00. Any
// other state, a hold for another reason included, clears it.
void ProgramMonitor::trackHold() {
    const ProgramDelayState delay = sources_.program.programDelay().state;
    if (delay == ProgramDelayState::hold(HoldReason::operatorPause)) {
        if (!holdStartedAt_) holdStartedAt_ = now_();
    } else {
        holdStartedAt_.reset();
    }
    applyBanner();
}

// The hold time is passed on only while the edited delay is on Program. `holdStartedAt_` itself is
// kept, so going to another source and back during one pause shows the original start again.
void ProgramMonitor::applyBanner() {
    banner_->setHeldSince(sources_.program.program().source == ProgramSource::editedDelay ? holdStartedAt_ : std::nullopt);
    banner_->setBypassSince(bypassSince_);
}

// The refresh also starts or stops the one-second tick, according to whether there is now a time
// to count from.
void ProgramMonitor::setBypassSince(std::optional<Date> since) {
    if (since == bypassSince_) return;
    bypassSince_ = since;
    applyBanner();
    refreshBypass();
}

void ProgramMonitor::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    frame_->setCompact(compact_);
    clock_->setCompact(compact_);
    timecode_->setCompact(compact_);
    banner_->setCompact(compact_);
    // `compact_` is not part of `inputs_`, so without this `modelChanged` would find nothing new
    // and leave the slate and badges in their old size.
    derived_ = false;
    modelChanged();
}

// The caller owns the menu, though the monitor is its QObject parent, so it must let go of it
// before the monitor is destroyed. Entries set by `setContextMenuEntries` come last, after the
// separator.
std::unique_ptr<QMenu> ProgramMonitor::makeMenu() {
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName("ProgramMenu");
    ProgramMenuItems::addTo(*menu, sources_.actions, sources_.status, sources_.mediaQueries, sources_.program,
                            sources_.settings, sources_.switchSource,
                            [this](const std::string& message) { confirmStartNow(message); });
    menu->addSeparator();
    if (contextEntries_) contextEntries_(*menu);
    return menu;
}

void ProgramMonitor::confirmStartNow(const std::string& message) {
    // At most one question is open at a time. The pointer is a QPointer and the box deletes itself
    // on closing, so after an answer this deletes null, which does nothing.
    delete question_;
    auto* box = new QMessageBox(this);
    box->setObjectName("StartNowQuestion");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Question);
    box->setText("Start the program now?");
    box->setInformativeText(QString::fromStdString(message));
    QPushButton* start = box->addButton("Start Now", QMessageBox::AcceptRole);
    QPushButton* keep = box->addButton("Keep Building", QMessageBox::RejectRole);
    // Return and Escape both land on the answer that changes nothing; starting takes a deliberate
    // choice of the other button.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    QObject::connect(start, &QPushButton::clicked, this, [this] { sources_.actions.startDelayNow(); });
    question_ = box;
    // Asked over the monitor without blocking the event loop.
    box->open();
}

QMessageBox* ProgramMonitor::startNowQuestion() const { return question_.data(); }

int ProgramMonitor::heightForWidth(int width) const { return frame_->heightForWidth(width); }

// No layout manages the frame, so it is stretched over the whole monitor here.
void ProgramMonitor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    frame_->setGeometry(rect());
}

// `exec` blocks until the menu closes, and the menu is destroyed on return. A Start Now question
// raised from it survives, being a child of the monitor.
void ProgramMonitor::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu = makeMenu();
    menu->exec(event->globalPos());
}

// A palette change can arrive before the first derivation, when the audience badge may not exist
// yet; `derived_` keeps it out until then.
void ProgramMonitor::changeEvent(QEvent* event) {
    // The dimmed ink of the Off Air icon is the appearance's.
    if (event->type() == QEvent::PaletteChange && derived_) applyAudienceIcon();
    QWidget::changeEvent(event);
}

// Runs its check on the first showing only. A hold already under way is then timed from this
// moment, as its true start was not seen.
void ProgramMonitor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared_) return;
    appeared_ = true;
    // The hold may have begun before the monitor first showed.
    trackHold();
}

}  // namespace velmorant
