/*
 * Runs the strip's edit points controls: marking, previewing and removing a cut, with two badges
 * and a history popup. Model announcements lead to `refresh`, which updates the controls when its
 * snapshot differs, while the program frame clock goes straight to `refreshBadges`. Whether the
 * history is open lives in a binding, the caller's or the group's own flag. Requests to open and
 * the popup's closing write it through `setShowsHistory`, and `syncHistory` makes the popup match.
 * A second widget lies over Remove while that is disabled, so the history stays reachable by
 * mouse.
 */
#include "ui/editpoints/EditPointsGroup.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/Clocks.h"
#include "app/DelayEditsModel.h"
#include "app/DelayQueries.h"
#include "app/EnginePresence.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "control/OperatorActions.h"
#include "delay/DelayFigures.h"
#include "settings/AppSettings.h"
#include "ui/timeline/EditHistory.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/SymbolIcon.h"

namespace velmorant {

namespace {

bool altHeld(const QMouseEvent* event) { return (event->modifiers() & Qt::AltModifier) != 0; }

}  // namespace

void setSymbolLabel(QToolButton* button, const std::string& title, const std::string& symbol, bool iconOnly,
                    const std::optional<QColor>& ink) {
    // The ink is dealt with before the palette is read: without an ink the icon takes the button's
    // Active text colour. The icon's side is the font height, so it scales with the text.
    applyInkWhenEnabled(button, QPalette::ButtonText, ink);
    const int side = button->fontMetrics().height();
    const QColor color = ink.value_or(button->palette().color(QPalette::Active, QPalette::ButtonText));
    button->setIcon(QIcon(SymbolIcon::pixmap(symbol, side, color)));
    button->setIconSize({side, side});
    button->setText(QString::fromStdString(title));
    AdaptiveLabelStyle{iconOnly}.apply(button);
}

// ---- EditHistoryPopup

EditHistoryPopup::EditHistoryPopup(const EditPointsGroupSources& sources, std::function<void()> closed,
                                   QWidget* parent)
    : QWidget(parent, Qt::Popup), closed_(std::move(closed)) {
    setObjectName("EditHistoryPopup");
    // A popup window closes on a click outside it, and closing deletes this object, so a plain
    // pointer kept elsewhere would dangle. The hide event comes before the deletion and still
    // reports the closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // `status` is captured by reference and read whenever the popover asks for the timeline, so it
    // must outlive the popup.
    content_ = new EditHistoryPopover(
        sources.actions, sources.edits, sources.program, sources.recording, sources.clocks, sources.engines,
        [&status = sources.status] { return status.programTimeline(); }, [this] { close(); }, this);
    layout->addWidget(content_);
}

void EditHistoryPopup::showAnchored(QWidget* anchor) {
    // The size is settled before the popup is placed with its top left corner at the anchor's
    // bottom left.
    adjustSize();
    move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    show();
}

void EditHistoryPopup::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The callback is taken out before it is called, so it runs at most once. That matters because
    // it can come back here: it sets the binding to false, and `syncHistory` may then close the
    // popup again while it is still hiding.
    if (auto closed = std::exchange(closed_, nullptr)) closed();
}

// ---- RemoveButton

RemoveButton::RemoveButton(std::function<void()> altClick, std::function<void(QPoint)> contextMenu, QWidget* parent)
    : StableLabelButton(parent), altClick_(std::move(altClick)), contextMenu_(std::move(contextMenu)) {
    setObjectName("Remove");
}

void RemoveButton::mouseReleaseEvent(QMouseEvent* event) {
    // Only a mouse click reads Alt: the keyboard and accessibility always remove.
    if (event->button() == Qt::LeftButton && altHeld(event) && isDown() && hitButton(event->position().toPoint())) {
        // The base class never sees this release, so the pressed state is cleared by hand and
        // `clicked` is not emitted. An Alt-click therefore opens the history without removing
        // anything. A release outside the button fails the test above and goes to the base class.
        setDown(false);
        event->accept();
        altClick_();
        return;
    }
    StableLabelButton::mouseReleaseEvent(event);
}

void RemoveButton::contextMenuEvent(QContextMenuEvent* event) {
    contextMenu_(event->globalPos());
    event->accept();
}

// ---- HistoryClickCatcher

HistoryClickCatcher::HistoryClickCatcher(std::function<void()> altClick, std::function<void(QPoint)> contextMenu,
                                         QWidget* parent)
    : QWidget(parent), altClick_(std::move(altClick)), contextMenu_(std::move(contextMenu)) {
    setObjectName("RemoveClickCatcher");
    // Assistive tools should meet just the Remove button, which carries the history among its own
    // accessibility actions.
    hideFromAccessibility(this);
}

void HistoryClickCatcher::mousePressEvent(QMouseEvent* event) {
    // The press is accepted for every button, so it does not travel on to the parent, but only a
    // left press arms a click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void HistoryClickCatcher::mouseReleaseEvent(QMouseEvent* event) {
    // The exchange stands first so that the flag is reset whatever the other tests say. A click
    // counts when the left button went down here and came up inside the widget; without Alt it
    // does nothing, as Remove is disabled at that time.
    const bool click = std::exchange(pressed_, false) && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    if (click && altHeld(event)) altClick_();
    event->accept();
}

void HistoryClickCatcher::contextMenuEvent(QContextMenuEvent* event) {
    contextMenu_(event->globalPos());
    event->accept();
}

// ---- EditPointsGroup

EditPointsGroup::EditPointsGroup(const EditPointsGroupSources& sources, StripStep step,
                                 ShowsHistoryBinding showsHistory, QWidget* parent)
    : QWidget(parent), sources_(sources), step_(step), binding_(std::move(showsHistory)) {
    setObjectName("EditPointsGroup");
    setAccessibleName("Edit points");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A binding that lacks either function is replaced as a whole, so reading and writing use the
    // same store. The group's own setter syncs the popup at once; with a supplied binding the
    // popup follows when `syncHistory` is next called.
    if (!binding_.get || !binding_.set)
        binding_ = {[this] { return ownShowsHistory_; },
                    [this](bool shows) {
                        ownShowsHistory_ = shows;
                        syncHistory();
                    }};

    auto* row = new QHBoxLayout(this);
    // Room above and to the right for the badges that hang over the corners.
    row->setContentsMargins(0, 8, 8, 0);
    row->setSpacing(4);
    row->setSizeConstraint(QLayout::SetFixedSize);

    in_ = new PointButton("In", "I", Theme::Role::caution, [this] { sources_.actions.deckSetIn(); }, this);
    out_ = new PointButton("Out", "O", Theme::Role::caution, [this] { sources_.actions.deckSetOut(); }, this);
    preview_ = new QToolButton(this);
    preview_->setObjectName("PreviewCut");
    preview_->setAccessibleName("Preview Cut");
    connect(preview_, &QToolButton::clicked, this, [this] { sources_.actions.previewCut(); });
    const auto openHistory = [this] { setShowsHistory(true); };
    const auto menu = [this](QPoint global) { openMenu(global); };
    remove_ = new RemoveButton(openHistory, menu, this);
    connect(remove_, &QPushButton::clicked, this, [this] { sources_.actions.removeSelection(std::nullopt); });
    ControlAccessibility& removeA11y = ControlAccessibility::of(remove_);
    // These offer without a mouse what Alt-click and the context menu do. The list is built once,
    // so Undo and Redo check whether they are possible at the moment they are invoked.
    removeA11y.actions = {
        {"Edit History and Reason", openHistory},
        {"Undo Edit",
         [this] {
             if (sources_.program.programDelay().canUndo) sources_.actions.undoEdit();
         }},
        {"Redo Edit",
         [this] {
             if (sources_.program.programDelay().canRedo) sources_.actions.redoEdit();
         }},
        {"Clear Points", [this] { sources_.actions.clearEdit(); }},
    };
    for (QWidget* child : {static_cast<QWidget*>(in_), static_cast<QWidget*>(out_), static_cast<QWidget*>(preview_),
                           static_cast<QWidget*>(remove_)})
        row->addWidget(child, 0, Qt::AlignVCenter);

    // The catcher is not part of the row, so the layout does not place it; the event filter on
    // Remove reports moves and resizes for `placeCatcher` to follow.
    catcher_ = new HistoryClickCatcher(openHistory, menu, this);
    remove_->installEventFilter(this);
    deadline_ = new AirDeadlineBadgeView(remove_, this);
    inBehind_ = new InBehindProgramBadgeView(in_, this);

    const auto changed = [this](const auto&) { refresh(); };
    auto& edits = sources_.edits;
    connections_.push_back(edits.editIn.connect(changed));
    connections_.push_back(edits.editOut.connect(changed));
    connections_.push_back(edits.isPreviewingCut.connect(changed));
    connections_.push_back(sources_.recording.engine.connect(changed));
    connections_.push_back(sources_.program.programDelay.connect(changed));
    connections_.push_back(sources_.program.program.connect(changed));
    connections_.push_back(sources_.settings.programDelayEnabled.connect(changed));
    // Frame changes bypass `refresh`, since the frame affects the badges and none of the labels.
    connections_.push_back(sources_.clocks.connect(ClocksSnapshot::Field::programFrame, [this] { refreshBadges(); }));
    refresh();
    // Opens the popup right away if the binding already says that the history is shown.
    syncHistory();
}

EditPointsGroup::~EditPointsGroup() {
    // The popup reports its closing to a binding whose owner may be going too.
    if (popup_) {
        popup_->detach();
        // As a child the popup would be deleted anyway, but only after this group's members are
        // gone; here they still exist.
        delete popup_.data();
    }
}

void EditPointsGroup::setStep(StripStep step) {
    if (step == step_) return;
    step_ = step;
    refresh();
}

bool EditPointsGroup::showsHistory() const { return binding_.get(); }

void EditPointsGroup::setShowsHistory(bool shows) {
    // Writing only on a difference ends the round trip: when `syncHistory` closes the popup
    // because the binding is false, the popup's report finds false already there and sets nothing.
    if (binding_.get() != shows) binding_.set(shows);
}

void EditPointsGroup::syncHistory() {
    const bool shows = binding_.get();
    // Nothing happens when popup and binding agree, so repeated calls do no harm.
    if (shows && !popup_) {
        popup_ = new EditHistoryPopup(sources_, [this] { setShowsHistory(false); }, this);
        popup_->showAnchored(remove_);
    } else if (!shows && popup_) {
        popup_->close();
    }
}

QMenu* EditPointsGroup::makeRemoveMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->addAction("Edit History and Reason…", this, [this] { setShowsHistory(true); });
    menu->addSeparator();
    // The entries are enabled by the state at this moment and are not updated afterwards, which is
    // why `openMenu` builds a new menu for each opening.
    const ProgramDelayStatus& delay = sources_.program.programDelay();
    menu->addAction("Undo Edit", this, [this] { sources_.actions.undoEdit(); })->setEnabled(delay.canUndo);
    menu->addAction("Redo Edit", this, [this] { sources_.actions.redoEdit(); })->setEnabled(delay.canRedo);
    menu->addSeparator();
    const bool hasPoints = sources_.edits.editIn() || sources_.edits.editOut();
    menu->addAction("Clear Points", this, [this] { sources_.actions.clearEdit(); })->setEnabled(hasPoints);
    return menu;
}

void EditPointsGroup::openMenu(QPoint global) {
    // `deleteLater` waits for the event loop, so an earlier menu that is still handling an event
    // is not destroyed in the middle of it.
    if (menu_) menu_->deleteLater();
    menu_ = makeRemoveMenu(this);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    menu_->popup(global);
}

bool EditPointsGroup::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: it goes on to the base filter, so Remove still handles its own
    // move or resize.
    if (watched == remove_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) placeCatcher();
    return QWidget::eventFilter(watched, event);
}

void EditPointsGroup::placeCatcher() {
    // The stacking order counts: the catcher must lie above Remove to get its clicks, and the
    // deadline badge above the catcher so that it is not covered.
    catcher_->setGeometry(remove_->geometry());
    catcher_->raise();
    deadline_->raise();
}

void EditPointsGroup::refresh() {
    namespace R = EditPointsRules;
    const auto& edits = sources_.edits;
    const std::optional<double> seconds = R::editSeconds(sources_.delay.editDurationFrames(), sources_.recording.engine().frameRate);
    const bool previewing = edits.isPreviewingCut();
    // The engine's status changes with every tick; only what the group shows counts.
    Shown shown{seconds, edits.editIn().has_value(), edits.editOut().has_value(), previewing, step_,
                sources_.status.removeBypassNote(), colorSchemeOf(this)};
    // An equal snapshot does not mean equal badges: the deadline and the program frame are not
    // part of it, so they are refreshed even when the controls are left alone.
    if (shown_ == shown) {
        refreshBadges();
        return;
    }
    shown_ = std::move(shown);

    in_->setIsSet(edits.editIn().has_value());
    out_->setIsSet(edits.editOut().has_value());

    // The role's ink is resolved to a fixed colour here, so `Shown` includes the colour scheme;
    // without it a refresh after a scheme change would keep the old colours.
    setSymbolLabel(preview_, "Preview Cut", R::previewSymbol(previewing), R::previewIconOnly(step_),
                   previewing ? std::optional<QColor>(RoleInk{Theme::Role::caution}.resolve(this)) : std::nullopt);
    preview_->setEnabled(seconds.has_value());
    preview_->setToolTip(QString::fromStdString(R::previewHelp(seconds)));
    ControlAccessibility::of(preview_).setValue(previewing ? "Previewing" : "");

    remove_->setLabel(R::removeLabel(seconds, step_));
    remove_->setInk(RoleInk{Theme::Role::destructive}.resolve(this));
    remove_->setEnabled(seconds.has_value());
    const QString help = QString::fromStdString(R::removeHelp(seconds, sources_.status.removeBypassNote()));
    remove_->setToolTip(help);
    remove_->setAccessibleName(QString::fromStdString(R::removeAccessibilityLabel(seconds)));
    catcher_->setToolTip(help);
    // Exactly one of the two takes the mouse: with a length Remove is enabled and the catcher
    // hidden, and without one it is the reverse. Both carry the same tooltip, so the help does not
    // depend on which is on top.
    catcher_->setVisible(!seconds);
    placeCatcher();

    refreshBadges();
}

void EditPointsGroup::refreshBadges() {
    // Both values move with playback, so they are read anew on every call and handed to the
    // badges, which get the result even when it is empty or false.
    deadline_->setDeadline(EditPointsRules::airDeadline(sources_.status.delayFigures().pendingCutAirsInSeconds()));
    inBehind_->setShown(EditPointsRules::inBehindProgram(sources_.edits.editIn(), sources_.clocks.programFrame()));
}

}  // namespace velmorant
