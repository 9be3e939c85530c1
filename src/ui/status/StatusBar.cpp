/*
 * Lays out lamp chips, the workspace picker and the Settings button in a child widget that the bar
 * places by hand. Model signals lead to refresh(), which builds the lamps, returns if nothing
 * differs, and otherwise reuses chips by lamp id before calling fit(). fit() measures the row
 * styles with widthFor() and applies the first that fits; resizing and showing the bar call it
 * too. The dropped-frames moment is state of the bar itself: the watcher sets it, the timer clears
 * it, and the lamps see only whether it is set.
 */
#include "ui/status/StatusBar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include "app/Clocks.h"
#include "app/DiagnosticsState.h"
#include "app/MediaModel.h"
#include "app/MediaState.h"
#include "app/OutputsState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/StreamingState.h"
#include "app/WindowState.h"
#include "audio/Meters.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsKeyChanges.h"
#include "snapshot/flag/DebugSnapshot.h"
#include "ui/kit/AccessibilityHeading.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/Theme.h"
#include "ui/status/WorkspacePicker.h"

namespace velmorant {

namespace {
constexpr int sidePadding = 12;
constexpr int minimumGap = 8;
constexpr int dividerHeight = 1;
// Used both for the layout's spacing and in widthFor(), so the measured width agrees with the one
// laid out.
int spacingFor(StatusBar::RowStyle style) { return style.titles ? 16 : 12; }
}  // namespace

StatusBar::StatusBar(StatusBarSources sources, std::function<void(ShelfTab)> onOpenTab, bool plain, QWidget* parent)
    : QWidget(parent), s_(std::move(sources)), onOpenTab_(std::move(onOpenTab)), plain_(plain || DebugSnapshot::isActive()) {
    setObjectName("StatusBar");
    setAccessibleName(QCoreApplication::translate("StatusBar", "Status bar"));
    setFont(Fonts::subheadline());
    // Ignored lets the bar take whatever width it is given, whatever its hint says, so a long row
    // of chips cannot push the window wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* heading = new AccessibilityHeading("Status", this);
    heading->setGeometry(0, 0, 1, 1);

    // The row lives in a child of its own, placed by hand: a layout on the bar itself would ask
    // the deck to lay out again each time a chip's title or value comes or goes.
    content_ = new QWidget(this);
    content_->setObjectName("lamps");
    row_ = new QHBoxLayout(content_);
    row_->setContentsMargins(sidePadding, 0, sidePadding, 0);
    row_->setSpacing(spacingFor(style_));
    // The bar fits its row to whatever width it gets; the layout must not hold it wider.
    row_->setSizeConstraint(QLayout::SetNoConstraint);
    // The stretch separates the chips from the trailing items. refresh() inserts chips at indices
    // from 0 up, which keeps them ahead of it.
    row_->addStretch(1);
    settings_ = new QToolButton(content_);
    settings_->setObjectName("settings");
    settings_->setAutoRaise(true);
    settings_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The gear is drawn in the bar's secondary ink, which follows the window's appearance.
    followAppearance(this, [this] {
        settings_->setIcon(QIcon(SymbolIcon::pixmap("gearshape", 16, Theme::secondary(colorSchemeOf(this)))));
    });
    settings_->setAccessibleName(QCoreApplication::translate("StatusBar", "Settings"));
    settings_->setToolTip(QCoreApplication::translate("StatusBar", "Settings (%1)").arg(QString::fromStdString(shortcutText("Ctrl+,"))));
    // The callback arrives later through setOpenSettings(), so it is looked up at the click.
    connect(settings_, &QToolButton::clicked, this, [this] {
        if (openSettings_) openSettings_();
    });
    picker_ = new WorkspacePicker(
        s_.settings, [this](Workspace workspace) { s_.selectWorkspace(workspace); }, content_);
    row_->addWidget(picker_);
    row_->addWidget(settings_);

    warningTimer_.setSingleShot(true);
    // A coarse timer may be off by about 5 percent, which is 3 seconds in a minute.
    warningTimer_.setTimerType(Qt::PreciseTimer);
    connect(&warningTimer_, &QTimer::timeout, this, [this] { expireDroppedWarning(); });
    watcher_.watch(s_.diagnostics, [this] { setDroppedRoseAt(clock_()); });

    const auto again = [this](const auto&) { refresh(); };
    connections_.push_back(s_.recording.engine.connect(again));
    connections_.push_back(s_.program.programDelay.connect(again));
    connections_.push_back(s_.program.program.connect(again));
    connections_.push_back(s_.streaming.stream.connect(again));
    connections_.push_back(s_.streaming.streamHealth.connect(again));
    connections_.push_back(s_.outputs.ndiOutput.connect(again));
    connections_.push_back(s_.outputs.hardwareOutput.connect(again));
    connections_.push_back(s_.recording.recordingEstimate.connect(again));
    connections_.push_back(s_.recording.programRecordingFailure.connect(again));
    connections_.push_back(s_.media.media.connect(again));
    connections_.push_back(s_.replay.pendingExports.connect(again));
    connections_.push_back(s_.meters.connectHealth(again));
    connections_.push_back(s_.settings.programDelayEnabled.connect(again));
    connections_.push_back(s_.settings.showOutputWindow.connect(again));
    // The emergency's help names what viewers see: the fallback, or its picture gone missing.
    connections_.push_back(s_.settings.emergencyFallback.connect(again));
    connections_.push_back(s_.mediaModel.mediaDocument.connect(again));
    // The switch is read straight from the defaults, so its key is observed there.
    connections_.push_back(DefaultsKeyChanges::observe(*s_.settings.defaults(), showAllKey, [this] { refresh(); }));
    refresh();
}

StatusBar::~StatusBar() = default;

void StatusBar::openTab(ShelfTab tab) const {
    if (onOpenTab_) onOpenTab_(tab);
}

void StatusBar::setOpenSettings(std::function<void()> openSettings) { openSettings_ = std::move(openSettings); }

// The type is checked before the value is read: a missing key, or a stored text or number, counts
// as off.
bool StatusBar::showAll() const {
    const auto stored = s_.settings.defaults()->object(showAllKey);
    return stored && stored->is_boolean() && stored->get<bool>();
}

StatusLampParts StatusBar::lampParts() const {
    return {s_.recording, s_.program, s_.streaming, s_.outputs, s_.replay, s_.settings, s_.meters, s_.status};
}

std::vector<LampView*> StatusBar::chips() const { return chips_; }

// refresh() uses this while `chips_` still holds the previous set; null tells it to make a new
// chip.
LampView* StatusBar::chip(StatusLampID id) const {
    for (LampView* chip : chips_)
        if (chip->lamp().id == id) return chip;
    return nullptr;
}

void StatusBar::refresh() {
    std::vector<Lamp> lamps = StatusLamps::build(StatusLampSources::read(lampParts(), droppedRoseAt_.has_value()), showAll());
    if (lamps == lamps_) return;
    lamps_ = std::move(lamps);
    ++rebuilds_;

    // Keep the chip of every lamp that stays (its live label keeps running), drop the others,
    // and put them in the lamps' order.
    std::vector<LampView*> next;
    // The local `chip` hides the method of that name, hence `this->`.
    for (const Lamp& lamp : lamps_) {
        LampView* chip = this->chip(lamp.id);
        if (chip) {
            chip->setLamp(lamp);
        } else {
            chip = new LampView(s_.actions, s_.settings, s_.window, {s_.clocks, s_.status, s_.program, s_.diagnostics}, lamp,
                                style_.titles, style_.allValues || lamp.essential,
                                {onOpenTab_, [this] {
                                     if (openSettings_) openSettings_();
                                 }},
                                plain_, content_);
        }
        next.push_back(chip);
    }
    // Deletion waits for the event loop, so the chip is hidden now; a hidden widget takes no room
    // in the row. This needs the old `chips_`, which is replaced only afterwards.
    for (LampView* chip : chips_)
        if (std::find(next.begin(), next.end(), chip) == next.end()) chip->deleteLater(), chip->hide();
    chips_ = std::move(next);
    // Moves only chips that are out of place. With A, B, C in the row and B dropped, C is found at
    // index 2 instead of 1, taken out and put in at 1; the hidden B slides behind it until
    // deleted. A new chip has index -1 and is simply inserted.
    for (size_t i = 0; i < chips_.size(); ++i) {
        if (row_->indexOf(chips_[i]) != int(i)) {
            row_->removeWidget(chips_[i]);
            row_->insertWidget(int(i), chips_[i]);
        }
        // A child created after its parent became visible stays hidden until shown.
        chips_[i]->show();
    }
    fit();
}

// Adds up what the layout will use. With titles, three chips of 50 px, a picker of 100 and a
// button of 24: 24 + 8 + 16 for padding, gap and spacing, 150 for chips, 48 for their spacing, 116
// for the picker with its spacing and 24 for the button make 386.
int StatusBar::widthFor(RowStyle style) const {
    int width = 2 * sidePadding + minimumGap + spacingFor(style);
    for (LampView* chip : chips_) width += chip->widthFor(style.titles, style.allValues || chip->lamp().essential);
    if (!chips_.empty()) width += spacingFor(style) * int(chips_.size() - 1) + spacingFor(style);
    if (picker_) width += picker_->sizeHint().width() + spacingFor(style);
    width += settings_->sizeHint().width();
    return width;
}

// The styles run from widest to narrowest, and an exact fit counts. If they need 386, 300 and 220
// px, a 320 px bar takes the second: no titles, all values. Below 220 the last one stays, and
// essential lamps keep their values even there.
void StatusBar::fit() {
    RowStyle chosen = rowStyles.back();
    for (const RowStyle& style : rowStyles) {
        if (widthFor(style) <= width()) {
            chosen = style;
            break;
        }
    }
    style_ = chosen;
    row_->setSpacing(spacingFor(style_));
    for (LampView* chip : chips_) chip->setShows(style_.titles, style_.allValues || chip->lamp().essential);
}

// Stopping the timer first discards the deadline of an earlier rise. expireDroppedWarning() then
// starts a new one, or clears a moment that is already too old. A further rise during the warning
// changes the moment but not the lamps' flag, so refresh() finds nothing new from it.
void StatusBar::setDroppedRoseAt(std::optional<Clock::time_point> roseAt) {
    warningTimer_.stop();
    const bool changed = roseAt != droppedRoseAt_;
    droppedRoseAt_ = roseAt;
    if (droppedRoseAt_) expireDroppedWarning();
    if (changed) refresh();
}

// Goes by `clock_`, not by the fact that the timer fired: when called early it just waits for the
// rest.
void StatusBar::expireDroppedWarning() {
    if (!droppedRoseAt_) return;
    const auto elapsed = clock_() - *droppedRoseAt_;
    if (elapsed >= droppedWarningDuration) {
        warningTimer_.stop();
        droppedRoseAt_.reset();
        refresh();
        return;
    }
    // Rounded up so the timer does not fire short of the minute: 0.5 ms left becomes 1 ms, where
    // truncation would give 0 and fire again at once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(droppedWarningDuration - elapsed);
    warningTimer_.start(int(left.count()));
}

// Asks for the width of the fullest style; the height is 28 for the lamps plus 1 for the divider.
QSize StatusBar::sizeHint() const { return {widthFor(rowStyles.front()), lampAreaHeight + dividerHeight}; }

QSize StatusBar::minimumSizeHint() const { return {0, lampAreaHeight + dividerHeight}; }

// No layout manages `content_`, so it is placed here, below the divider line.
void StatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    content_->setGeometry(0, dividerHeight, width(), lampAreaHeight);
    fit();
}

// Qt finishes a widget's style and font before its first showing, so widths measured earlier can
// differ.
void StatusBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fit();
}

void StatusBar::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    const ColorScheme scheme = colorSchemeOf(this);
    // The background goes first, because the divider is translucent and blends with what lies
    // under it.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QColor divider = Theme::secondary(scheme);
    divider.setAlphaF(0.35);
    painter.fillRect(QRect(0, 0, width(), dividerHeight), divider);
}

}  // namespace velmorant
