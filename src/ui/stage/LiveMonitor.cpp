/*
 * Keeps the Live column in step with recording, switching and settings. The model connections lead
 * to `modelChanged()`, which derives one plain `LiveMonitorInputs`, stops if it equals the last
 * one, and otherwise words header, slate, mark and media bar from it. The timecode chip gets the
 * live frame from the clocks and reads `inputs_` through its lambda. `placeOverlay()` positions
 * the chip and the bar by hand, so it has to run after their visibility or size changes.
 */
#include "ui/stage/LiveMonitor.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QToolButton>

#include "app/Clocks.h"
#include "app/RecordingState.h"
#include "app/SwitchingState.h"
#include "app/WindowState.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/stage/MonitorFrame.h"
#include "ui/stage/ProgramChips.h"
#include "ui/stage/MediaCueBars.h"
#include "ui/stage/VideoSurfaceHost.h"

namespace velmorant {

/// The layer over the picture: the live media bar above the timecode chip, at the bottom.
class LiveMonitor::Overlay : public QWidget {
public:
    explicit Overlay(LiveMonitor* monitor) : monitor_(monitor) {
        setObjectName("LiveOverlay");
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    // The chip and the bar are placed from this layer's own rectangle and no layout moves them, so
    // each new size needs a new placement.
    void resizeEvent(QResizeEvent*) override { monitor_->placeOverlay(); }

private:
    LiveMonitor* monitor_;
};

LiveMonitor::LiveMonitor(OperatorActions& actions, RecordingState& recording, SwitchingState& switching,
                         WindowState& window, Clocks& clocks, AppSettings& settings, MonitorPictures pictures,
                         LiveMediaBar* mediaBar, bool compact, bool placeholderPictures, QWidget* parent)
    : QWidget(parent),
      actions_(actions),
      recording_(recording),
      switching_(switching),
      window_(window),
      settings_(settings),
      compact_(compact) {
    setObjectName("LiveMonitor");
    surface_ = new VideoSurfaceHost(std::move(pictures), MonitorChannel::live, placeholderPictures);
    overlay_ = new Overlay(this);
    mediaBar_ = mediaBar;
    mediaBar_->setParent(overlay_);
    mediaBar_->hide();
    // The function lists the live frame as its one clock field. The overlay setting is read
    // through `inputs_` and is no clock field, so `modelChanged()` has to refresh the chip when it
    // changes. With the setting off the text is empty.
    timecode_ = new ClockChip(clocks, "LiveTimecodeChip", "Live timecode ",
                              {{ClocksSnapshot::Field::liveFrame}, [this](const Clocks& clocks) {
                                   if (!inputs_.showTimecodeOverlay) return std::string();
                                   return LiveMonitorRules::timecodeText(clocks.liveFrame(),
                                                                         recording_.engine().frameRate);
                               }},
                              ClockChip::Face::timecode, compact_, overlay_);
    mark_ = new QToolButton;
    mark_->setObjectName("RecordingMark");
    mark_->setAutoRaise(true);
    mark_->setFocusPolicy(Qt::NoFocus);
    mark_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    frame_ = new MonitorFrame(clocks, {}, compact_, surface_, overlay_, mark_, this);
    frame_->setTally(MonitorTally::neutral);
    // The generic parameter lets one lambda serve signals of different value types. The value is
    // ignored because `modelChanged()` reads the models afresh.
    auto again = [this](const auto&) { modelChanged(); };
    connections_.push_back(recording_.engine.connect(again));
    connections_.push_back(switching_.switcher.connect(again));
    connections_.push_back(switching_.switcherLiveMediaCue.connect(again));
    connections_.push_back(settings_.recordedInputID.connect(again));
    connections_.push_back(settings_.showTimecodeOverlay.connect(again));
    modelChanged();
}

// Drops the connections before the child widgets go, so that no model change reaches a
// half-destroyed monitor.
LiveMonitor::~LiveMonitor() { connections_.clear(); }

void LiveMonitor::modelChanged() {
    LiveMonitorInputs next = LiveMonitorInputs::from(recording_, switching_, settings_);
    if (derived_ && next == inputs_) return;
    // Has to be worked out before `inputs_` is overwritten, while the refresh it asks for must
    // come after, since the chip's function reads `inputs_`.
    const bool timecodeChanged = !derived_ || next.showTimecodeOverlay != inputs_.showTimecodeOverlay;
    inputs_ = std::move(next);
    derived_ = true;

    MonitorFrame::Header header;
    header.title = LiveMonitorRules::title(inputs_);
    header.titleHelp = LiveMonitorRules::titleHelp(inputs_);
    header.subtitle = LiveMonitorRules::subtitle(inputs_);
    header.subtitleWins = false;
    if (!(header == frame_->header())) frame_->setHeader(header);
    // The two actions are Select Input, which opens the device sheet, and the start of the
    // recording.
    frame_->setSlate(LiveMonitorRules::slate(
        inputs_, {[this] { window_.isDeviceSheetPresented.set(true); }, [this] { actions_.startCapture(); }}));

    applyMark();

    mediaBar_->setCue(inputs_.liveMediaCue);
    mediaBar_->setVisible(inputs_.liveMediaCue.has_value());
    if (timecodeChanged) timecode_->refresh();
    // Comes last because the bar and the chip may just have appeared, gone or changed size.
    placeOverlay();
}

void LiveMonitor::applyMark() {
    const auto mark = LiveMonitorRules::recordingMark(inputs_);
    const ColorScheme scheme = colorSchemeOf(this);
    // Of the three inks the secondary one takes the colour scheme, which is why a palette change
    // has to come back here.
    const QColor ink = mark.ink == LiveMonitorRules::RecordingMark::Ink::caution     ? Theme::caution()
                       : mark.ink == LiveMonitorRules::RecordingMark::Ink::recording ? Theme::recording()
                                                                                     : Theme::secondary(scheme);
    mark_->setText(QString::fromStdString(mark.text));
    mark_->setToolTip(QString::fromStdString(mark.help));
    mark_->setAccessibleName(QString::fromStdString(mark.text));
    mark_->setIcon(SymbolIcon::pixmap(mark.symbol, 12, ink));
    mark_->setFont(Fonts::caption(mark.semibold ? QFont::DemiBold : QFont::Normal));
    mark_->setStyleSheet(QString("QToolButton { color: %1; border: none; }").arg(ink.name()));
    AdaptiveLabelStyle{compact_}.apply(mark_);
}

// Stacks upwards from the bottom edge. In a 320 × 180 overlay with padding 10, an 80 × 20 chip
// goes to (230, 150) and the bottom moves from 170 to 144; a 200 × 30 media bar is then centred at
// (60, 114). The added ones make up for `QRect`, whose right and bottom lie one pixel inside the
// edge.
void LiveMonitor::placeOverlay() {
    const int pad = compact_ ? 8 : 10;
    const QRect area = overlay_->rect().adjusted(pad, pad, -pad, -pad);
    int bottom = area.bottom() + 1;
    // `isHidden()` tells whether the chip itself was hidden. `isVisible()` would also be false
    // while the monitor is not yet on screen, and the chip would then go unplaced.
    if (!timecode_->isHidden()) {
        const QSize size = timecode_->sizeHint();
        timecode_->setGeometry(area.right() + 1 - size.width(), bottom - size.height(), size.width(), size.height());
        bottom -= size.height() + 6;
    }
    if (!mediaBar_->isHidden()) {
        const QSize size = mediaBar_->sizeHint();
        mediaBar_->setGeometry(area.left() + (area.width() - size.width()) / 2, bottom - size.height(), size.width(),
                               size.height());
    }
}

void LiveMonitor::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    frame_->setCompact(compact_);
    timecode_->setCompact(compact_);
    // The inputs are the same as before, so without this reset `modelChanged()` would return early
    // and leave the mark in its former label style.
    derived_ = false;
    modelChanged();
}

int LiveMonitor::heightForWidth(int width) const { return frame_->heightForWidth(width); }

void LiveMonitor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    frame_->setGeometry(rect());
}

void LiveMonitor::changeEvent(QEvent* event) {
    // The dimmed ink of "Not recording" is the appearance's.
    if (event->type() == QEvent::PaletteChange && derived_) applyMark();
    QWidget::changeEvent(event);
}

void LiveMonitor::contextMenuEvent(QContextMenuEvent* event) { execContextEntries(this, contextEntries_, event->globalPos()); }

}  // namespace velmorant
