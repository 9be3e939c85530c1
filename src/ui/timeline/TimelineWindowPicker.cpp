/*
 * Offers window lengths in a popup menu and shows the current reading as the button's text. Model
 * signals and mode changes lead to refresh(), which polls a probe in Up Next mode and then lets
 * apply() write a changed reading to the button and the rows. Choosing a row only calls the
 * owner's actions; the label moves when a later refresh() finds a different reading.
 */
#include "ui/timeline/TimelineWindowPicker.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "app/Clocks.h"
#include "app/DelayEditsModel.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant {

TimelineWindowPicker::TimelineWindowPicker(DelayEditsModel& edits, RecordingState& recording, ProgramState& program,
                                           ReplayActionsModel& replay, AppSettings& settings, Clocks& clocks,
                                           std::function<FrameRate()> footageRate, Actions actions, QWidget* parent)
    : QToolButton(parent), edits_(edits), program_(program), settings_(settings), clocks_(clocks),
      footageRate_(std::move(footageRate)), actions_(std::move(actions)) {
    setObjectName("TimelineWindowPicker");
    setAccessibleName("Window");
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setToolTip(QString::fromStdString("Timeline Window. Zoom with " + shortcutText("Ctrl+-") + " and " +
                                      shortcutText("Ctrl+=") + " or pinch; Fit Buffer shows all the footage held."));
    menu_ = new QMenu(this);
    group_ = new QActionGroup(menu_);
    group_->setExclusive(true);
    upNextRow_ = menu_->addAction(QString());
    // Each selectable row carries a number as its data, either a level or one of the special tags.
    // choose(), action() and showChecks() tell rows apart by it alone, so a tag must not equal a
    // level.
    upNextRow_->setData(upNextTag);
    upNextRow_->setCheckable(true);
    // Disabled, so the row can carry the check mark but cannot be clicked. apply() reveals it
    // while the reading is beyond.
    upNextRow_->setEnabled(false);
    upNextRow_->setVisible(false);
    group_->addAction(upNextRow_);
    for (double level : levels) {
        QAction* row = menu_->addAction(QString::fromStdString(presetLabel(level)));
        row->setData(level);
        row->setCheckable(true);
        group_->addAction(row);
    }
    menu_->addSeparator();
    // Left out of the group and not checkable: it is a command, and showChecks() walks only the
    // group.
    QAction* fit = menu_->addAction("Fit Buffer");
    fit->setData(fitBufferTag);
    connect(menu_, &QMenu::triggered, this, [this](QAction* row) { choose(row->data().toDouble()); });
    setMenu(menu_);

    auto any = [this](const auto&) { refresh(); };
    connections_.add(edits.timelineZoomSeconds.connect(any));
    connections_.add(recording.engine.connect(any));
    connections_.add(program.programDelay.connect(any));
    connections_.add(replay.archive.connect(any));
    connections_.add(settings.programDelayEnabled.connect(any));
    connections_.add(clocks.connect(Clocks::Field::delayFrames, [this] { refresh(); }));
    refresh();
}

TimelineWindowPicker::~TimelineWindowPicker() = default;

double TimelineWindowPicker::upNextSeconds(const FrameRate& footageRate, const Clocks& clocks,
                                           const ProgramState& program, const AppSettings& settings) {
    return upNextSeconds(UpNextInputs::of(footageRate, clocks, program.isDelayBuilding(settings)));
}

void TimelineWindowPicker::setMode(TimelineFramingMode mode) {
    if (mode == mode_) return;
    // Noted before mode_ is overwritten, since only leaving Up Next discards the probe and its
    // value.
    const bool wasUpNext = mode_ == TimelineFramingMode::upNext;
    mode_ = mode;
    if (wasUpNext) {
        // A later return to Up Next starts from a fresh reading.
        upNextShown_.reset();
        probe_.reset();
    }
    refresh();
}

TimelineWindowPicker::Shown TimelineWindowPicker::reading() const {
    if (mode_ != TimelineFramingMode::upNext)
        return shown(zoomSeconds(footageRate_(), edits_.timelineZoomSeconds()), false);
    // Until the probe has stored a value, the reading is computed directly, so there is something
    // to show from the start.
    return upNextShown_.value_or(shown(upNextSeconds(footageRate_(), clocks_, program_, settings_), true));
}

void TimelineWindowPicker::refresh() {
    if (mode_ == TimelineFramingMode::upNext) {
        // Created on first need and kept until the mode is left. Its three callbacks compute a
        // fresh reading, return the one held and store a new one. Polling comes before apply(),
        // which reads what was stored.
        if (!probe_)
            probe_.emplace(
                [this] {
                    const double seconds = upNextSeconds(footageRate_(), clocks_, program_, settings_);
                    return std::optional<Shown>(shown(seconds, true));
                },
                [this] { return upNextShown_; }, [this](std::optional<Shown> value) { upNextShown_ = value; });
        probe_->poll();
    }
    apply();
}

void TimelineWindowPicker::apply() {
    const Shown now = reading();
    // applied_ is empty at first, so the first call gets through. Later calls with an equal
    // reading neither touch the menu nor notify the owner.
    if (applied_ == now) return;
    // Set before showChecks(), which takes the row to mark from it.
    applied_ = now;
    ++updates_;
    upNextRow_->setVisible(now.beyond);
    if (now.beyond) upNextRow_->setText(QString::fromStdString(label(now)));
    showChecks();
    setText(QString::fromStdString(label(now)));
    if (onUpdate_) onUpdate_();
}

QAction* TimelineWindowPicker::action(double tag) const {
    // Exact comparison works when the caller passes the same value the row was given. Separators
    // are skipped because they hold no data and would read as 0, and a hidden Up Next row counts
    // as absent.
    for (QAction* row : menu_->actions())
        if (!row->isSeparator() && row->data().toDouble() == tag && row->isVisible()) return row;
    return nullptr;
}

// Qt checks a clicked checkable row before this runs. If the owner leaves the window as it was, no
// new reading would move the mark back, so showChecks() does it here. The Up Next tag calls no
// action.
void TimelineWindowPicker::choose(double tag) {
    if (tag == fitBufferTag) {
        if (actions_.fitBuffer) actions_.fitBuffer();
    } else if (tag != upNextTag) {
        if (actions_.setWindow) actions_.setWindow(tag);
    }
    // The check marks follow the reading, not the click.
    showChecks();
}

void TimelineWindowPicker::showChecks() {
    if (!applied_) return;
    const double selected = applied_->beyond ? upNextTag : applied_->nearest;
    for (QAction* row : group_->actions()) row->setChecked(row->data().toDouble() == selected);
}

}  // namespace velmorant
