/*
 * Builds the edit history panel and keeps it in step with the program, recording and clock state.
 * The list derives a view state at each notification and rebuilds its rows only when that state
 * differs from the one on screen, so a frame tick that alters no row costs a derivation and a
 * comparison. The popover puts the reason field and the undo, redo and clear buttons around that
 * list. A click only calls an operator action; the widgets change when the resulting status comes
 * back through a subscription. Both constructors end with a refresh, once the widgets it touches
 * exist.
 */
#include "ui/timeline/EditHistory.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Clocks.h"
#include "app/DelayEditsModel.h"
#include "app/EnginePresence.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "control/OperatorActions.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/timeline/model/EditHistoryRules.h"

namespace velmorant {

namespace {

// The panel opens in a popup that takes its window's palette as it shows, after it is built:
// its inks follow the appearance rather than being taken once.
void setSecondary(QLabel* label) {
    followInk(label, [](const QWidget* where) { return Theme::secondary(colorSchemeOf(where)); });
}

QToolButton* iconButton(const char* name, const char* title, const char* symbol, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // The callback keeps `symbol` as a bare pointer and can run long after this function returns,
    // so callers must pass text that outlives the button, such as a string literal.
    followAppearance(button, [button, symbol] {
        button->setIcon(QIcon(SymbolIcon::pixmap(symbol, 32, Theme::primary(colorSchemeOf(button)))));
    });
    button->setIconSize(QSize(14, 14));
    button->setToolTip(tip);
    // The button carries no text, so the title is given as the accessible name for screen readers.
    button->setAccessibleName(title);
    return button;
}

}  // namespace

// ---- EditHistoryList

EditHistoryList::EditHistoryList(ProgramState& program, RecordingState& recording, Clocks& clocks,
                                 std::function<const ProgramTimeline*()> timeline,
                                 std::function<void(HalfOpenFrameRange)> restore, QWidget* parent)
    : QWidget(parent), program_(program), recording_(recording), clocks_(clocks), timeline_(std::move(timeline)),
      restore_(std::move(restore)) {
    setObjectName("EditHistoryList");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel("Edit History", this);
    title->setFont(Fonts::headline());
    header->addWidget(title, 0, Qt::AlignBaseline);
    header->addStretch(1);
    removed_ = new QLabel(this);
    removed_->setObjectName("removedTotal");
    removed_->setFont(Fonts::subheadline());
    setSecondary(removed_);
    header->addWidget(removed_, 0, Qt::AlignBaseline);
    column->addLayout(header);
    empty_ = new QLabel("No edits yet", this);
    empty_->setObjectName("noEdits");
    setSecondary(empty_);
    column->addWidget(empty_);
    grid_ = new QWidget(this);
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(8);
    gridLayout_->setVerticalSpacing(4);
    // The reason column takes the spare width, which leaves times and actions at their natural
    // width and pushes Restore to the right edge.
    gridLayout_->setColumnStretch(2, 1);
    column->addWidget(grid_);

    // The edit list itself is not observed: every edit changes the published delay status.
    connections_.add(program_.programDelay.connect([this](const ProgramDelayStatus&) { refresh(); }));
    // The derivation also takes the recording and the clocks, so a change in either can alter the
    // rows without any new edit.
    connections_.add(recording_.engine.connect([this](const EngineStatus&) { refresh(); }));
    connections_.add(clocks_.connect(Clocks::Field::programFrame, [this] { refresh(); }));
    refresh();
}

// Searches the buttons of the last rebuild. The pointer holds only until the next rebuild, which
// schedules the button for deletion. Null means that the row is absent or has nothing to restore.
QPushButton* EditHistoryList::restoreButton(const Uuid& id) const {
    for (const auto& [rowID, button] : restoreButtons_)
        if (rowID == id) return button;
    return nullptr;
}

// The timeline is asked for at each call and not stored, so a change of engines is picked up by
// the next refresh.
void EditHistoryList::refresh() {
    EditHistoryRules::ViewState next = EditHistoryRules::derive(
        EditHistoryRules::Inputs::of(program_, recording_, clocks_, timeline_()));
    // `built_` forces the first pass through. An empty history could equal the default `shown_`,
    // and without the flag the labels would then never be set up.
    if (built_ && next == shown_) return;
    shown_ = std::move(next);
    built_ = true;
    rebuild();
}

// Discards all the rows and lays them out again from `shown_`, which must be assigned first.
// Either the empty label or the grid is left showing, never both.
void EditHistoryList::rebuild() {
    removed_->setText(QString::fromStdString(shown_.removedText));
    empty_->setVisible(shown_.rows.empty());
    grid_->setVisible(!shown_.rows.empty());
    // The listed buttons are about to be deleted, so the lookup is emptied before they go.
    restoreButtons_.clear();
    // `takeAt` hands over the layout item but not the widget in it, so both are disposed of here.
    // The widget goes through `deleteLater` because restoring can change the status at once, and
    // the rebuild then runs inside the `clicked` signal of one of these buttons; a plain delete
    // would destroy the sender while it is emitting.
    while (QLayoutItem* item = gridLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // With two rows of which only the second can be restored, cells (0,0) to (0,2) hold labels,
    // (0,3) the spacer and (1,3) the button.
    int r = 0;
    for (const EditHistoryRules::Row& row : shown_.rows) {
        auto* time = new QLabel(QString::fromStdString(row.time), grid_);
        time->setFont(Fonts::monospacedCaption(QFont::Medium));
        setSecondary(time);
        time->setAccessibleName({});
        auto* action = new QLabel(QString::fromStdString(row.action), grid_);
        action->setFont(Fonts::callout());
        action->setAccessibleName(QString::fromStdString(row.accessibleName));
        auto* reason = new QLabel(grid_);
        reason->setFont(Fonts::caption());
        setSecondary(reason);
        reason->setText(QString::fromStdString(row.reason));
        reason->setMinimumWidth(0);
        // `Ignored` makes the layout disregard the text's natural width, so a long reason is cut
        // at the column's edge instead of pushing the Restore button out of the panel. The tooltip
        // holds the whole text.
        reason->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        reason->setToolTip(QString::fromStdString(row.reason));
        gridLayout_->addWidget(time, r, 0, Qt::AlignLeft | Qt::AlignBaseline);
        gridLayout_->addWidget(action, r, 1, Qt::AlignLeft | Qt::AlignBaseline);
        gridLayout_->addWidget(reason, r, 2, Qt::AlignLeft | Qt::AlignBaseline);
        if (row.restore) {
            auto* restore = new QPushButton("Restore", grid_);
            restore->setObjectName("restore");
            restore->setFont(Fonts::caption());
            restore->setToolTip(
                "Restore. Puts what has not aired of this cut back on Program; the full recording always kept it.");
            restore->setAccessibleName(QString::fromStdString(row.restoreAccessibleName));
            // The range is copied into the handler because `row` refers into `shown_`, which a
            // later refresh replaces while the button still exists.
            const HalfOpenFrameRange range = *row.restore;
            connect(restore, &QPushButton::clicked, this, [this, range] { restore_(range); });
            restoreButtons_.emplace_back(row.id, restore);
            gridLayout_->addWidget(restore, r, 3, Qt::AlignRight | Qt::AlignVCenter);
        } else {
            auto* spacer = new QWidget(grid_);
            spacer->setFixedSize(1, 1);
            gridLayout_->addWidget(spacer, r, 3);
        }
        ++r;
    }
}

// ---- EditHistoryPopover

EditHistoryPopover::EditHistoryPopover(OperatorActions& actions, DelayEditsModel& edits, ProgramState& program,
                                       RecordingState& recording, Clocks& clocks, EnginePresence& engines,
                                       std::function<const ProgramTimeline*()> timeline,
                                       std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), actions_(actions), edits_(edits), program_(program) {
    setObjectName("EditHistoryPopover");
    setAccessibleName("Edit history");
    // The width is fixed, so only the height follows the content. With margins of 16 on both
    // sides, 360 leaves 328 for the rows of the list.
    setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel("Next Removal", this);
    title->setFont(Fonts::headline());
    header->addWidget(title);
    header->addStretch(1);
    clear_ = new QPushButton("Clear Points", this);
    clear_->setObjectName("clearPoints");
    clear_->setFont(Fonts::caption());
    clear_->setToolTip("Clear Points. Clears In and Out.");
    // The handler only asks for the clear. The button goes away in `refresh`, once the model
    // reports both points empty.
    connect(clear_, &QPushButton::clicked, this, [this] { actions_.clearEdit(); });
    header->addWidget(clear_);
    column->addLayout(header);

    // Starts from the model's text, so a reason typed earlier is there again when the panel is
    // rebuilt.
    reason_ = new QLineEdit(QString::fromStdString(edits.editReason()), this);
    reason_->setObjectName("reason");
    reason_->setAccessibleName("Reason for the next removal");
    reason_->setPlaceholderText("Reason (optional), then Return");
    reason_->setToolTip("Saved with the next removal in the edit history.");
    column->addWidget(reason_);
    // `textEdited` fires for the user's typing but not for `setText`, so text that the model
    // writes into the field does not travel back to the model.
    connect(reason_, &QLineEdit::textEdited, this,
            [this](const QString& text) { edits_.editReason.set(text.toStdString()); });
    // `dismiss` is moved into the handler and must not be used further down. It may be empty, and
    // Return then does nothing.
    connect(reason_, &QLineEdit::returnPressed, this, [dismiss = std::move(dismiss)] {
        if (dismiss) dismiss();
    });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    undo_ = iconButton("undo", "Undo Edit", "arrow.uturn.backward",
                       QString::fromStdString("Undo Edit (" + shortcutText("Ctrl+Z") + ")"), this);
    redo_ = iconButton("redo", "Redo Edit", "arrow.uturn.forward",
                       QString::fromStdString("Redo Edit (" + shortcutText("Ctrl+Shift+Z") + ")"), this);
    connect(undo_, &QToolButton::clicked, this, [this] { actions_.undoEdit(); });
    connect(redo_, &QToolButton::clicked, this, [this] { actions_.redoEdit(); });
    auto* group = new QHBoxLayout;
    group->setSpacing(0);
    group->addWidget(undo_);
    group->addWidget(redo_);
    buttons->addLayout(group);
    buttons->addStretch(1);
    count_ = new QLabel(this);
    count_->setObjectName("editCount");
    count_->setFont(Fonts::caption());
    setSecondary(count_);
    buttons->addWidget(count_);
    column->addLayout(buttons);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);
    // `timeline` is moved on to the list, so it is spent after this call. `actions` is captured by
    // reference and has to outlive the list.
    list_ = new EditHistoryList(
        program, recording, clocks, std::move(timeline),
        [&actions](HalfOpenFrameRange range) { actions.restoreRemoval(range); }, this);
    column->addWidget(list_);
    // The edit list is the running engines'.
    connections_.add(engines.connectEnginesChanged([this] { list_->refresh(); }));

    // Writes only when the texts differ. Typing "a" sets the model, the model notifies with "a",
    // and the match skips `setText`, which would move the cursor to the end in the middle of an
    // edit.
    connections_.add(edits.editReason.connect([this](const std::string& reason) {
        if (reason_->text().toStdString() != reason) reason_->setText(QString::fromStdString(reason));
    }));
    // One generic handler serves signals with different payloads. It ignores the payload because
    // `refresh` reads the current values.
    auto any = [this](const auto&) { refresh(); };
    connections_.add(program.programDelay.connect(any));
    connections_.add(edits.editIn.connect(any));
    connections_.add(edits.editOut.connect(any));
    refresh();
}

// Reads everything from the models and keeps no copy, so it can be called at any time and repeated
// without harm.
void EditHistoryPopover::refresh() {
    const ProgramDelayStatus& delay = program_.programDelay();
    undo_->setEnabled(delay.canUndo);
    redo_->setEnabled(delay.canRedo);
    count_->setText(QString::fromStdString(EditHistoryRules::countText(delay.editCount)));
    // A single point is enough to show the button: with In set and Out empty there is already
    // something to clear.
    clear_->setVisible(edits_.editIn().has_value() || edits_.editOut().has_value());
}

}  // namespace velmorant
