/*
 * Lays out and paints the delay band: the input clock on the left, the switch, the figure and the
 * delay actions in the centre, the Program side on the right. A watched model change runs refresh,
 * which derives the texts, applies them and lays out if they differ, and then has the leaves work
 * out their lines; clock ticks reach the leaves directly. sizeHint and relayout both take their
 * sizes from measure and set the parts on one shared baseline. The figure, the Set Delay button
 * and requests from elsewhere open the same popover.
 */
#include "ui/delay/BracketBand.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AlertsModel.h"
#include "app/Clocks.h"
#include "app/DeckSectionState.h"
#include "app/DelayEditsModel.h"
#include "app/DelayQueries.h"
#include "app/EngineModelCalls.h"
#include "app/FootageQueries.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "control/DeckRequests.h"
#include "control/OperatorActions.h"
#include "delay/DelayFigures.h"
#include "settings/AppSettings.h"
#include "ui/delay/BandLeaf.h"
#include "ui/delay/model/BandModelWatch.h"
#include "ui/delay/DelayMetricsViews.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/delay/DelayNudges.h"
#include "ui/delay/DelayPopover.h"
#include "ui/delay/DelaySwitch.h"
#include "ui/delay/ProgramBusRow.h"
#include "ui/kit/AccessibilityHeading.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/CapsuleButton.h"
#include "ui/kit/ControlSize.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/OpacityFade.h"
#include "ui/kit/Popover.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/SafetyBadge.h"
#include "ui/kit/model/SymbolIcon.h"

namespace velmorant {

namespace {

using Field = ClocksSnapshot::Field;
constexpr int sidePadding = 16, topPadding = 6, spacing = 16, centreSpacing = 10, barWidth = 260;
// Used for its width alone: each clock reserves this much, so going from a dash to a time does not
// move its neighbours.
constexpr const char* clockReserve = "00:00:00.0";

/// The detail row's ground: opaque, so the metrics' repaints stay inside it.
class DetailRow : public QWidget {
public:
    explicit DetailRow(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), bandFill(this)); }
};

/// Where a widget's last text baseline lies from its top.
int baselineOf(const QWidget* w) {
    if (auto* leaf = dynamic_cast<const BandLeaf*>(w)) return leaf->valueBaseline();
    const auto* capsule = dynamic_cast<const CapsuleButton*>(w);
    // A capsule's title font follows its control size, so the widget's own font is not enough
    // here.
    const QFontMetrics m(capsule ? controlFont(w->font(), capsule->controlSize()) : w->font());
    const int h = w->sizeHint().height();
    // Text centred in a height h starts at (h - ascent - descent) / 2, and its baseline is one
    // ascent lower. With h 24, ascent 12 and descent 4 that is (24 + 12 - 4) / 2 = 16.
    return (h + m.ascent() - m.descent()) / 2;
}

QLabel* caption(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Asks isHidden and not isVisible: before the band is on screen its children are not visible, yet
// those that will show need their room.
QSize hinted(const QWidget* w) { return w->isHidden() ? QSize(0, 0) : w->sizeHint(); }

/// The values the delay figure reads, copied from the model now.
DelayFigure::Inputs figureInputs(const BracketBandSources& sources) {
    DelayFigure::Inputs in;
    // Read once, so the delay after cuts and the build come from the same figures.
    const DelayFigures figures = sources.status.delayFigures();
    in.afterCutsSeconds = figures.delayAfterCutsSeconds();
    in.delayFrames = sources.clocks.delayFrames();
    in.engineRate = sources.recording.engine().frameRate;
    in.safety = sources.program.programDelay().safety;
    in.target = sources.settings.programDelaySeconds();
    in.build = figures.delayBuild();
    in.replayDelayFrames = sources.replay.replay().delayFrames;
    in.footageRate = sources.footage.footage().frameRate;
    return in;
}

/// The values the band's texts read, copied from the model now.
BandTexts::Inputs textInputs(const BracketBandSources& sources, bool compact) {
    // The texts are derived from these values alone. Anything new they depend on has to be copied
    // here and also be watched, or the band shows it only at the next unrelated refresh.
    BandTexts::Inputs in;
    const AppSettings& s = sources.settings;
    const ProgramState& program = sources.program;
    in.hasRecording = sources.footage.hasRecording();
    in.archiveOpen = sources.replayModel.archive().has_value();
    in.deckIsParked = sources.status.deckIsParked();
    in.sidebarReplay = sources.sections.sidebar() == SidebarItem::replay;
    in.emergencyActive = sources.edits.isEmergencyActive();
    in.programIsOnAir = sources.model.programIsOnAir();
    in.building = sources.model.isDelayBuilding();
    in.state = program.programDelay().state;
    in.safety = program.programDelay().safety;
    in.awaitingGo = program.programDelay().awaitingGo;
    in.readyForGo = program.programDelay().readyForGo;
    in.program = program.program().source;
    in.returnRunning = sources.edits.returnToLiveProgress().has_value();
    in.replayDelayFrames = sources.replay.replay().delayFrames;
    in.footageRate = sources.footage.footage().frameRate;
    in.enabled = s.programDelayEnabled();
    in.programDelaySeconds = s.programDelaySeconds();
    in.minimumSafetySeconds = s.minimumSafetySeconds();
    in.operatorMode = s.operatorMode();
    in.popoverProgramMode = sources.queries.delayPopoverIsProgramMode(false);
    in.compact = compact;
    return in;
}

}  // namespace

// The sizes for one layout, kept as distances above and below the shared value line, because parts
// of different heights meet on one baseline. The band's need is the largest `above` plus the
// largest `below`, which may come from different parts: 41 above in the centre and 25 below
// elsewhere make 66.
struct BracketBand::Measure {
    int inputWidth = 0, inputAbove = 0, inputBelow = 0;
    int playheadWidth = 0;
    int columnWidth = 0, columnAbove = 0, columnBelow = 0;
    bool twoRows = false;
    // rowBelow is the centre row alone, and centreBelow adds the detail row under it. relayout
    // needs the first to place the detail row and the second for the height.
    int centreWidth = 0, rowAbove = 0, rowBelow = 0, centreBelow = 0;
    int switchBox = 34;
    int above() const { return std::max({inputAbove, columnAbove, rowAbove}); }
    int below() const { return std::max({inputBelow, columnBelow, centreBelow}); }
    // The gap counts only with a playhead: 90 and 200 make 306, while 200 alone stays 200.
    int programWidth() const { return playheadWidth + (playheadWidth ? spacing : 0) + columnWidth; }
};

// Builds the child widgets once and leaves texts, visibility and places to refresh and relayout.
// The leaves get a default QFont because applyFonts sets theirs further down. Their callbacks are
// stored and run long after this returns, so they capture the local helpers by value. The model is
// connected last, when every widget that refresh touches exists.
BracketBand::BracketBand(const BracketBandSources& sources, QWidget* parent, std::function<void()> openSettings,
                         int sideMaxWidth)
    : QWidget(parent), sources_(sources), openSettings_(std::move(openSettings)), sideMaxWidth_(sideMaxWidth) {
    setObjectName("BracketBand");
    setAccessibleName("Delay");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    new AccessibilityHeading("Delay", this);

    // Secondary wins over a role, so a dash is not drawn in a role's ink. The scheme is looked up
    // at each call, so the colour follows the band's present appearance.
    const auto colourOf = [this](std::optional<Theme::Role> role, bool secondary) {
        const ColorScheme scheme = colorSchemeOf(this);
        if (secondary) return Theme::secondary(scheme);
        return role ? Theme::inkColor(*role, scheme) : Theme::primary(scheme);
    };
    const auto clockLine = [colourOf](const std::optional<Date>& date, std::optional<Theme::Role> role, bool idle) {
        const std::string text = idle ? BandClock::dash : BandClock::text(date);
        const bool none = idle || !date;
        // The colour and the spoken text are part of the line's comparison, so a change of role
        // repaints the clock even when its digits stay the same.
        return BandLine{text, colourOf(role, none), {clockReserve}, none ? "none" : text};
    };

    // A labelled stack is one element to accessibility: its caption is read with its value.
    const auto stacked = [](const std::string& label, BandLine line) {
        line.spoken = label + ", " + line.spoken;
        return line;
    };
    inputLabel_ = caption("Input", this);
    // A leaf computes its line once while it is constructed, before any texts are derived. That
    // first line comes from a default texts_ and is worked out again by the refresh at the end of
    // the constructor.
    inputValue_ = new BandLeaf(sources_.clocks, QFont(), {Field::liveDate}, [this, clockLine, stacked] {
        return stacked(texts_.inputLabel, clockLine(sources_.footage.footageLiveDate(), std::nullopt, texts_.idle));
    }, this);
    inputValue_->setObjectName("inputClock");
    playheadLabel_ = caption("Playhead", this);
    playheadLabel_->setToolTip("Playhead. Where you're editing or replaying.");
    playheadValue_ = new BandLeaf(sources_.clocks, QFont(),
                                  {Field::replayDate, Field::reviewDate, Field::replayFrame, Field::reviewFrame,
                                   Field::liveDate, Field::liveFrame},
                                  [this, clockLine, stacked] {
                                      return stacked("Playhead", clockLine(sources_.status.deckHeadDate(),
                                                                           texts_.playheadRole, false));
                                  },
                                  this);
    playheadValue_->setObjectName("playheadClock");
    playheadValue_->setToolTip(playheadLabel_->toolTip());
    busRow_ = new ProgramBusRow(programBusFeed(sources_.bus), false, false, this);
    programLabel_ = caption("Program", this);
    programLabel_->setToolTip("Program. What viewers see.");
    programValue_ = new BandLeaf(sources_.clocks, QFont(), {Field::programDate, Field::liveDate, Field::replayDate},
                                 [this, clockLine] {
                                     return clockLine(BandClock::programClockDate(sources_.program, sources_.settings,
                                                                                  sources_.clocks, texts_.centre.delayOn),
                                                      texts_.programRole, texts_.idle);
                                 }, this);
    programValue_->setObjectName("programClock");
    programValue_->setToolTip("Program. What viewers see.");

    switchLabel_ = caption("Program Delay", this);
    switch_ = new DelaySwitch(delaySwitchFeed(sources_.delay), this);
    figureLabel_ = caption("Delay", this);
    figure_ = new BandLeaf(sources_.clocks, QFont(),
                           {Field::delayFrames, Field::programFrame, Field::programLiveFrame, Field::liveFrame},
                           [this, colourOf] {
                               const DelayFigure f = DelayFigure::figure(figureInputs(sources_), texts_.centre.kind);
                               std::vector<std::string> widths = f.widthTexts();
                               // While the delay runs, the band adds a reserve of its own to the
                               // figure's, so the column holds this width even under a narrower
                               // text.
                               if (texts_.centre.kind == BandCentre::Kind::running) widths.push_back("00.0 s");
                               return BandLine{f.text, colourOf(f.role, f.secondary), widths, f.spoken};
                           }, this);
    figure_->setObjectName("delayFigure");
    figure_->setClickable(true);
    ControlAccessibility::of(figure_).hint = "Opens Set Delay";
    // The captions over the switch and the figure are read through those controls.
    hideFromAccessibility(switchLabel_);
    hideFromAccessibility(figureLabel_);
    hideFromAccessibility(inputLabel_);
    hideFromAccessibility(playheadLabel_);
    figureClicks_ = figure_->connectClick([this] { togglePopover(); });

    badge_ = new SafetyBadgeView(this);
    // Prominent bordered: filled with the accent, its title and play symbol in white.
    go_ = new CapsuleButton("Go To Program", this);
    go_->setSymbol("play.fill");
    go_->setProminent(true);
    go_->setAccessibleName("Go To Program");
    connect(go_, &QAbstractButton::clicked, this, [this] { sources_.actions.goToProgram(); });
    building_ = new QToolButton(this);
    building_->setText("Building");
    building_->setIcon(SymbolIcon::pixmap("hourglass", 16, Theme::secondary(colorSchemeOf(this))));
    building_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    building_->setAutoRaise(true);
    building_->setFocusPolicy(Qt::NoFocus);
    building_->setAccessibleName("Delay building");
    // refresh shows and hides these through their fades and not with setVisible.
    playheadFades_ = {new OpacityFade(playheadLabel_, 0.15), new OpacityFade(playheadValue_, 0.15)};
    badgeFade_ = new OpacityFade(badge_, 0.2);
    goFade_ = new OpacityFade(go_, 0.2);
    buildingFade_ = new OpacityFade(building_, 0.2);
    setDelay_ = new QToolButton(this);
    setDelay_->setText("Set Delay\u2026");
    setDelay_->setAccessibleName("Set Delay");
    setDelay_->setIcon(SymbolIcon::pixmap("timer", 16, Theme::primary(colorSchemeOf(this))));
    connect(setDelay_, &QToolButton::clicked, this, [this] { togglePopover(); });
    nudges_ = new DelayNudges(sources_.actions, sources_.queries, sources_.settings, sources_.alerts, false, this);
    leave_ = new QPushButton(this);
    // One button serves two actions. The click tests the same texts_ that gave the button its
    // title, so the two agree, and with nothing to offer refresh hides the button.
    connect(leave_, &QPushButton::clicked, this, [this] {
        texts_.leave == BandTexts::Leave::stayDelayed ? sources_.actions.stayDelayed() : sources_.actions.showReturnToLive();
    });

    detail_ = new DetailRow(this);
    detailLabel_ = new QLabel(detail_);
    detailLabel_->setObjectName("detailLine");
    metrics_ = new DelayMetricsLine(delayMetricsFeed(sources_.delay), detail_);
    bar_ = new DelayDistanceBar(delayMetricsFeed(sources_.delay), detail_);
    // An empty widget that relayout lays over the centre row, only to tell the popover where to
    // attach. It lets the mouse through and lies under its siblings, so the controls above it
    // still get their clicks.
    anchor_ = new QWidget(this);
    anchor_->setAttribute(Qt::WA_TransparentForMouseEvents);
    anchor_->lower();

    // Fonts come first, since the layout inside refresh measures with them.
    applyFonts();
    refresh();
    connections_ = watchBandModel(sources_.bus.watch, [this] { refresh(); });
    connections_.push_back(AccessibilitySettings::current().connect([this](const auto&) {
        // The derived texts can come out equal after such a change while the detail line's colour
        // does not, so the flag forces refresh past its comparison.
        hasTexts_ = false;
        refresh();
        update();
    }));
    connections_.push_back(DelayPopoverRequest::observe([this](bool program) { requestPopover(program); }));
}

BracketBand::~BracketBand() {
    // Connections go first, so that no model change calls refresh while the band is being taken
    // apart.
    connections_.clear();
    // Deleted here and not with the other children, which go after the band's own members: a
    // visible popover hides as it is deleted, and eventFilter uses those members.
    if (popover_) delete popover_.data();
}

void BracketBand::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    applyFonts();
    // The new fonts need a layout even if the texts come out equal, and refresh lays out only when
    // it applies texts.
    hasTexts_ = false;
    refresh();
}

void BracketBand::applyFonts() {
    const QFont clock = Fonts::text(compact_ ? 14 : 17, QFont::DemiBold);
    for (BandLeaf* leaf : {inputValue_, playheadValue_, programValue_}) {
        leaf->setFont(clock);
        // A clock given less than its width shrinks before it is cut, down to 0.6 of its size: 17
        // stops at 10.2 and 14 at 8.4.
        leaf->setMinimumScale(0.6);
        leaf->updateGeometry();
    }
    figure_->setFont(Fonts::text(compact_ ? 17 : 22, QFont::DemiBold));
    figure_->updateGeometry();
    for (QLabel* label : {inputLabel_, playheadLabel_, programLabel_, switchLabel_, figureLabel_})
        label->setFont(Fonts::text(11));
    detailLabel_->setFont(Fonts::text(10));
    go_->setFont(Fonts::callout(QFont::DemiBold));
    go_->setControlSize(compact_ ? ControlSize::small : ControlSize::regular);
    building_->setFont(Fonts::text(12, QFont::DemiBold));
    AdaptiveLabelStyle{compact_}.apply(setDelay_);
    // Set Delay… is always small; Stay Delayed and Return to Live… follow the compact flag.
    applyControlSize(setDelay_, ControlSize::small);
    applyControlSize(leave_, compact_ ? ControlSize::small : ControlSize::regular);
}

void BracketBand::refresh() {
    const BandTexts t = BandTexts::derive(textInputs(sources_, compact_));
    // Many watched changes leave the derived texts as they were; comparing first avoids setting
    // every widget and laying out again for them.
    if (!hasTexts_ || !(t == texts_)) {
        hasTexts_ = true;
        texts_ = t;
        using Kind = BandCentre::Kind;
        inputLabel_->setText(QString::fromStdString(t.inputLabel));
        inputLabel_->setToolTip(QString::fromStdString(t.inputHelp));
        inputValue_->setToolTip(inputLabel_->toolTip());
        for (OpacityFade* fade : playheadFades_) fade->setShown(t.showsPlayhead);
        busRow_->setVisible(t.showsBusRow);
        figureLabel_->setText(QString::fromStdString(t.figureLabel));
        figure_->setToolTip(QString::fromStdString(t.figureHelp));
        ControlAccessibility::of(figure_).setValue(t.figureValue);
        setDelay_->setToolTip(QString::fromStdString(t.setDelayHelp));
        badgeFade_->setShown(t.stateElement == BandTexts::StateElement::safetyBadge);
        badge_->setLevel(sources_.program.programDelay().safety);
        goFade_->setShown(t.stateElement == BandTexts::StateElement::goToProgram);
        go_->setToolTip(QString::fromStdString(t.goHelp));
        buildingFade_->setShown(t.stateElement == BandTexts::StateElement::building);
        building_->setToolTip(QString::fromStdString(t.buildingHelp));
        nudges_->setVisible(t.showsNudges);
        leave_->setVisible(t.leave != BandTexts::Leave::none);
        leave_->setText(t.leave == BandTexts::Leave::stayDelayed ? "Stay Delayed" : "Return to Live\u2026");
        leave_->setToolTip(QString::fromStdString(t.leaveHelp));
        // The bar belongs to the running and building states alone; the detail line can show
        // without it.
        const bool delayRows = t.centre.kind == Kind::running || t.centre.kind == Kind::building;
        detail_->setVisible(t.showsDetail);
        detailLabel_->setVisible(t.detailText.has_value());
        detailLabel_->setText(QString::fromStdString(t.detailText.value_or("")));
        const ColorScheme scheme = colorSchemeOf(this);
        QPalette p = detailLabel_->palette();
        p.setColor(QPalette::WindowText, AccessibilitySettings::current().increaseContrast() ? Theme::primary(scheme)
                                                                                             : Theme::secondary(scheme));
        detailLabel_->setPalette(p);
        metrics_->setVisible(t.showsMetrics);
        bar_->setVisible(t.showsDetail && delayRows);
        // Comes after the visibility changes above, because measure leaves hidden parts out.
        relayout();
    }
    // Outside the test, because dates and the figure change without the texts, and after it,
    // because the leaves' callbacks read texts_. A leaf that needs more width here asks for
    // another layout, which arrives in event.
    inputValue_->refresh();
    playheadValue_->refresh();
    programValue_->refresh();
    figure_->refresh();
}

// Works from size hints, fonts and what is hidden, not from the band's present width. So sizeHint
// can call it before the band has a geometry, and relayout gets the same numbers.
BracketBand::Measure BracketBand::measure() const {
    Measure m;
    const int labelH = QFontMetrics(inputLabel_->font()).height();
    // Input side: the label over the value.
    m.inputWidth = std::max(inputLabel_->sizeHint().width(), inputValue_->sizeHint().width());
    // With a label 14 high and an ascent of 16, 14 + 2 + 16 = 32 lie above the value line; a value
    // 20 high then leaves 4 below it.
    m.inputAbove = labelH + 2 + inputValue_->valueBaseline();
    m.inputBelow = inputValue_->sizeHint().height() - inputValue_->valueBaseline();
    // Program side: the playhead stack, then the column of the chips and label over the clock.
    if (texts_.showsPlayhead)
        m.playheadWidth = std::max(playheadLabel_->sizeHint().width(), playheadValue_->sizeHint().width());
    // The Program side may be 160 wider while it holds the chips. sizeHint and relayout repeat
    // this sum, so the three must change together.
    const int limit = sideMaxWidth_ + (texts_.showsBusRow ? 160 : 0);
    const int label = programLabel_->sizeHint().width();
    int chips = texts_.showsBusRow ? busRow_->oneRowWidth() + 8 : 0;
    const int clock = programValue_->sizeHint().width();
    // With a limit of 400, a playhead of 100 and chips and label of 300 together need 100 + 16 +
    // 300 = 416, so the chips go into two rows.
    m.twoRows = texts_.showsBusRow && m.playheadWidth + spacing + std::max(chips + label, clock) > limit;
    int rowHeight = labelH;
    if (texts_.showsBusRow) {
        const int chipH = busRow_->chips().empty() ? 0 : busRow_->chips().front()->sizeHint().height();
        // The upper row takes the first two chips, so with two or fewer there is no second row to
        // make room for.
        const int rows = m.twoRows && busRow_->chips().size() > 2 ? 2 : 1;
        if (m.twoRows) {
            int upper = 0, lower = 0;
            const auto shown = busRow_->chips();
            // Each chip adds 4 for a gap, the last one too. Chips of 50, 60, 40 and 40 give 118
            // above and 88 below, so they count as 118 + 8 = 126, where 8 is the gap to the label.
            for (size_t i = 0; i < shown.size(); ++i) (i < 2 ? upper : lower) += shown[i]->sizeHint().width() + 4;
            chips = std::max(upper, lower) + 8;
        }
        // Two rows of chips 20 high take 2 * 20 + 4 = 44. The row is at least as high as the
        // label.
        rowHeight = std::max(rowHeight, rows * chipH + (rows - 1) * 4);
    }
    m.columnWidth = std::max(chips + label, clock);
    m.columnAbove = rowHeight + 2 + programValue_->valueBaseline();
    m.columnBelow = programValue_->sizeHint().height() - programValue_->valueBaseline();
    // Centre row: every element on its own last baseline.
    m.switchBox = compact_ ? 28 : 34;
    // The switch is placed by a box and not by a text baseline: full size, the box reaches 9 below
    // the value line and 34 - 9 = 25 above it. relayout repeats these two numbers, so change both
    // places together.
    const int switchBaseline = compact_ ? 7 : 9;
    auto take = [&m](int above, int below) {
        m.rowAbove = std::max(m.rowAbove, above);
        m.rowBelow = std::max(m.rowBelow, below);
    };
    take(labelH + 2 + m.switchBox - switchBaseline, switchBaseline);
    m.centreWidth = std::max(switchLabel_->sizeHint().width(), switch_->sizeHint().width());
    take(labelH + 2 + figure_->valueBaseline(), figure_->sizeHint().height() - figure_->valueBaseline());
    m.centreWidth += centreSpacing + std::max(figureLabel_->sizeHint().width(), figure_->sizeHint().width());
    // relayout walks the same list with the same hidden test. A widget added to only one of them
    // would get a place without room, or room without a place.
    for (QWidget* w : std::initializer_list<QWidget*>{badge_, go_, building_, setDelay_, nudges_, leave_}) {
        if (w->isHidden()) continue;
        const int b = baselineOf(w);
        take(b, w->sizeHint().height() - b);
        m.centreWidth += centreSpacing + w->sizeHint().width();
    }
    m.centreBelow = m.rowBelow;
    if (texts_.showsDetail) {
        // The bar's room is kept while it is hidden too, so the band's height does not follow the
        // delay's state.
        m.centreBelow += 3 + std::max(detailLabel_->sizeHint().height(), metrics_->sizeHint().height()) + 2 +
                         bar_->sizeHint().height();
        // A hidden bar keeps its height, as above, but does not widen the centre.
        if (!bar_->isHidden()) m.centreWidth = std::max(m.centreWidth, barWidth);
        m.centreWidth = std::max(m.centreWidth, hinted(detailLabel_).width());
    }
    return m;
}

QSize BracketBand::sizeHint() const {
    const Measure m = measure();
    // 41 above and 30 below need 41 + 30 + 12 = 83. The constants are the least height, for a band
    // with little in it.
    const int height = std::max(compact_ ? 44 : 52, m.above() + m.below() + 2 * topPadding);
    const int limit = sideMaxWidth_ + (texts_.showsBusRow ? 160 : 0);
    // Only the sides are capped; the centre asks for its full width, which relayout also leaves
    // it.
    return {2 * sidePadding + std::min(m.inputWidth, sideMaxWidth_) + std::min(m.programWidth(), limit) + m.centreWidth +
                2 * spacing,
            height};
}

// A width of 0 lets the parent make the band narrower than its hint, and relayout then takes the
// loss from the sides. The height stays at its full need.
QSize BracketBand::minimumSizeHint() const { return {0, sizeHint().height()}; }

// Places every child by hand from a single measure. A value's top is valueLine_ less its own
// baseline, and its caption sits 2 above that. The sides are settled first, because their final
// widths decide where the centre starts.
void BracketBand::relayout() {
    ++layouts_;
    const Measure m = measure();
    // Set before the row's size is read below, so that the chips are placed in the arrangement
    // that was measured.
    busRow_->setTwoRows(m.twoRows);
    const int contentWidth = width() - 2 * sidePadding;
    const int limit = sideMaxWidth_ + (texts_.showsBusRow ? 160 : 0);
    int inputW = std::min(m.inputWidth, sideMaxWidth_);
    int programW = std::min(m.programWidth(), limit);
    // The centre keeps its width; the sides give way first.
    const int over = inputW + programW + m.centreWidth + 2 * spacing - contentWidth;
    if (over > 0) {
        // At least 1, so that two empty sides do not divide by zero.
        const int total = std::max(1, inputW + programW);
        // Each side gives way in proportion to its width. With 100 and 300 and 80 too much, the
        // input side loses 80 * 100 / 400 = 20 and the Program side the other 60. Neither goes
        // below 0.
        const int cutInput = std::min(inputW, over * inputW / total);
        inputW -= cutInput;
        programW = std::max(0, programW - (over - cutInput));
    }
    const int need = m.above() + m.below();
    // Spare height is split evenly: in a band 52 high, content of 30 leaves (52 - 12 - 30) / 2 =
    // 5, so it starts at 11. Content that is too high starts at the padding.
    const int top = topPadding + std::max(0, (height() - 2 * topPadding - need) / 2);
    valueLine_ = top + m.above();
    const int labelH = QFontMetrics(inputLabel_->font()).height();

    // Input side.
    const int left = sidePadding;
    // When the input side was cut, the clock gets the smaller width and shrinks its text to suit.
    inputValue_->setGeometry(left, valueLine_ - inputValue_->valueBaseline(), std::min(inputW, inputValue_->sizeHint().width()),
                             inputValue_->sizeHint().height());
    inputLabel_->setGeometry(left, inputValue_->y() - 2 - labelH, inputW, labelH);

    // Program side, from the trailing edge.
    int right = width() - sidePadding;
    const QSize clock = programValue_->sizeHint();
    programValue_->setGeometry(right - clock.width(), valueLine_ - programValue_->valueBaseline(), clock.width(),
                               clock.height());
    const int rowBottom = programValue_->y() - 2;
    const QSize labelSize = programLabel_->sizeHint();
    // Gets the height of the chips and label row back out of columnAbove, which is that height
    // plus the gap of 2 plus the clock's baseline.
    const int rowHeight = m.columnAbove - 2 - programValue_->valueBaseline();
    const int rowTop = rowBottom - rowHeight;
    programLabel_->setGeometry(right - labelSize.width(), rowTop + (rowHeight - labelH) / 2, labelSize.width(), labelH);
    if (!busRow_->isHidden()) {
        busRow_->adjustSize();
        const QSize chips = busRow_->sizeHint();
        busRow_->setGeometry(programLabel_->x() - 8 - chips.width(), rowTop + (rowHeight - chips.height()) / 2,
                             chips.width(), chips.height());
    }
    // From here `right` is the playhead's trailing edge, one gap before the Program column.
    right -= std::min(programW, m.columnWidth) + spacing;
    if (texts_.showsPlayhead) {
        const QSize ph = playheadValue_->sizeHint();
        playheadValue_->setGeometry(right - ph.width(), valueLine_ - playheadValue_->valueBaseline(), ph.width(), ph.height());
        playheadLabel_->setGeometry(right - ph.width(), playheadValue_->y() - 2 - labelH, ph.width(), labelH);
    }

    // Centre, between the sides.
    const int free = contentWidth - inputW - programW - m.centreWidth - 2 * spacing;
    // Spare width is split around the centre: 100 to spare moves it 50 along. With none, it starts
    // one gap after the input side.
    int x = left + inputW + spacing + std::max(0, free / 2);
    const int centreLeft = x;
    const QSize sw = switch_->sizeHint();
    const int switchColumn = std::max(switchLabel_->sizeHint().width(), sw.width());
    // With the value line at 60, the full-size box runs from 60 + 9 - 34 = 35 down to 69, and the
    // switch is centred in it.
    const int switchBoxTop = valueLine_ + (compact_ ? 7 : 9) - m.switchBox;
    switch_->setGeometry(x + (switchColumn - sw.width()) / 2, switchBoxTop + (m.switchBox - sw.height()) / 2, sw.width(),
                         sw.height());
    switchLabel_->setGeometry(x, switchBoxTop - 2 - labelH, switchColumn, labelH);
    x += switchColumn + centreSpacing;
    const QSize fig = figure_->sizeHint();
    const int figureColumn = std::max(figureLabel_->sizeHint().width(), fig.width());
    figure_->setGeometry(x + (figureColumn - fig.width()) / 2, valueLine_ - figure_->valueBaseline(), fig.width(),
                         fig.height());
    figureLabel_->setGeometry(x, figure_->y() - 2 - labelH, figureColumn, labelH);
    x += figureColumn + centreSpacing;
    for (QWidget* w : std::initializer_list<QWidget*>{badge_, go_, building_, setDelay_, nudges_, leave_}) {
        if (w->isHidden()) continue;
        const QSize s = w->sizeHint();
        w->setGeometry(x, valueLine_ - baselineOf(w), s.width(), s.height());
        x += s.width() + centreSpacing;
    }
    // x stands one gap past the last element placed. The switch and figure columns are placed in
    // every case, so this holds even with all the optional elements hidden.
    const int centreRight = x - centreSpacing;
    // Covers the centre row without the detail row, so the popover attaches to the controls
    // themselves.
    anchor_->setGeometry(centreLeft, valueLine_ - m.rowAbove, centreRight - centreLeft, m.rowAbove + m.rowBelow);
    if (texts_.showsDetail) {
        const int detailTop = valueLine_ + m.rowBelow + 3;
        const int w = std::max(barWidth, centreRight - centreLeft);
        // The label and the metrics share one rectangle, so the line is as high as the taller of
        // those not hidden.
        const int lineH = std::max(hinted(detailLabel_).height(), hinted(metrics_).height());
        const int barH = bar_->isHidden() ? 0 : 2 + bar_->sizeHint().height();
        // The detail row can be wider than the centre row and then sticks out evenly: 260 under a
        // row of 200 starts (200 - 260) / 2 = -30 from its left edge.
        detail_->setGeometry(centreLeft + (centreRight - centreLeft - w) / 2, detailTop, w, lineH + barH);
        detailLabel_->setGeometry(0, 0, w, lineH);
        detailLabel_->setAlignment(Qt::AlignCenter);
        metrics_->setGeometry(0, 0, w, lineH);
        bar_->setGeometry((w - barWidth) / 2, lineH + 2, barWidth, bar_->sizeHint().height());
    }
    update();
}

bool BracketBand::event(QEvent* event) {
    // A child's size changed (a wider text it can show): lay out again.
    if (event->type() == QEvent::LayoutRequest) {
        // The band has no QLayout, so Qt posts a child's updateGeometry here as an event. The
        // band's own hint may have changed with it, so its parent is told before the children are
        // placed in the present size.
        updateGeometry();
        relayout();
        return true;
    }
    return QWidget::event(event);
}

void BracketBand::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width decides how much the sides give way, so a resize needs the whole layout again.
    relayout();
}

void BracketBand::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The leaves and the detail row fill themselves with this same colour, so their rectangles do
    // not stand out from the band.
    painter.setBrush(bandFill(this));
    const QRectF bounds = QRectF(rect());
    painter.drawRoundedRect(bounds, 10, 10);
    if (AccessibilitySettings::current().increaseContrast()) {
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half a pixel, a pen 1 wide covers whole pixels and stays inside the band.
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
}

// ---- The popover

bool BracketBand::isDelayPopoverPresented() const { return popover_ && popover_->isVisible(); }

// The content outlives a closed popover until the next build, so visibility decides here and not
// whether the content exists.
DelayPopover* BracketBand::popover() const { return isDelayPopoverPresented() ? content_.data() : nullptr; }

void BracketBand::togglePopover() {
    if (isDelayPopoverPresented()) {
        closePopover();
        return;
    }
    buildPopoverContent();
}

void BracketBand::requestPopover(bool program) {
    // Set before the build, which hands the flag to the new content.
    forcesProgram_ = program;
    // An open popover stays open and takes the new flag.
    buildPopoverContent();
}

// Makes the popover's frame once and keeps it, but makes the content anew at each call, because
// the content takes the forced Program flag in its constructor.
void BracketBand::buildPopoverContent() {
    if (!popover_) {
        auto* frame = new Popover(this);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        popover_ = frame;
        // Closing in any way (a click outside, Esc) ends the forced Program section.
        frame->installEventFilter(this);
    }
    if (content_) delete content_.data();
    content_ = new DelayPopover(sources_.popover, forcesProgram_, openSettings_, popover_);
    popover_->layout()->addWidget(content_);
    // Sized to its new content before it is shown, so it is anchored at its final size. A popover
    // that is already open is resized but not anchored again.
    popover_->adjustSize();
    if (!popover_->isVisible()) popover_->showAnchored(anchor_);
}

bool BracketBand::eventFilter(QObject* watched, QEvent* event) {
    // Only takes note of the event and passes it on, so the popover still handles its own hiding.
    if (watched == popover_.data() && event->type() == QEvent::Hide) forcesProgram_ = false;
    return QWidget::eventFilter(watched, event);
}

void BracketBand::closePopover() {
    if (popover_) popover_->hide();
    // Hiding a visible popover already clears the flag through eventFilter; this covers one that
    // was not built yet or is hidden already.
    forcesProgram_ = false;
}

}  // namespace velmorant
