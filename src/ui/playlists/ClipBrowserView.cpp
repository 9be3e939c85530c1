/*
 * Shows the saved clips in a table next to a detail pane, or above it in compact form, where the
 * selected clip can be played, renamed, revealed, exported or moved to the Trash. The selection is
 * kept as a clip id and looked up in the listings at each use, so it outlives a replaced list.
 * Changes go out through OperatorActions and come back when the listings report them, which
 * refills the table and the pane. The flag reselecting_ tells selection changes made by code from
 * those made by the operator.
 */
#include "ui/playlists/ClipBrowserView.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "app/ListingsState.h"
#include "app/ReplayActionsModel.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilityHeading.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/EmptyStateView.h"
#include "ui/kit/model/FileManager.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/InspectorPane.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/playlists/ClipTable.h"
#include "ui/playlists/model/ClipTexts.h"
#include "ui/kit/model/PlainToolTip.h"

namespace velmorant {

namespace {

QString qtext(const std::string& value) { return QString::fromStdString(value); }
QString qpath(const std::filesystem::path& file) { return QString::fromStdString(file.string()); }


/// A path shown on one line, shortened in its middle so both ends stay readable; selectable.
class PathLabel : public QLabel {
public:
    explicit PathLabel(QWidget* parent) : QLabel(parent) {
        // With automatic detection a path that looks like markup would be drawn as rich text;
        // plain text shows it as it is.
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Ignoring the width hint keeps a long path from widening the pane; the label takes the
        // width it is given and shortens its text to fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // The full path is kept because the visible text may be shortened; the tooltip and the
    // accessible name carry it whole.
    void setPath(const QString& path) {
        path_ = path;
        setToolTip(plainToolTip(path));
        setAccessibleName(path);
        elide();
    }

protected:
    // A shortened text fits one width only, so it is cut again from the full path at each resize.
    // Cutting the visible text instead would never bring characters back when the label grows.
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(path_, Qt::ElideMiddle, std::max(0, contentsRect().width()))); }
    QString path_;
};

/// Keeps its one child at 16:9 of its width, no taller than `maxHeight` (0: no limit), with
/// rounded corners.
class AspectBox : public QWidget {
public:
    // The child becomes a Qt child of the box, which from then on deletes it.
    AspectBox(QWidget* child, int maxHeight, QWidget* parent) : QWidget(parent), child_(child), maxHeight_(maxHeight) {
        child_->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setMinimumHeight(60);
        if (maxHeight_ > 0) setMaximumHeight(maxHeight_);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Multiplied before dividing, to lose less in integer arithmetic: a width of 100 gives 56,
        // where dividing first would give 54. A width of 320 gives 180; under a limit of 160 the
        // box is 160 high, and the child, which fills it, is then wider than 16:9.
        const int height = width * 9 / 16;
        return maxHeight_ > 0 ? std::min(height, maxHeight_) : height;
    }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The box has no layout, so the child gets its size only here.
        child_->setGeometry(rect());
        // The preview's rounded corners (radius 8).
        QPainterPath rounded;
        // A widget's mask clips its children too, so the player is rounded without knowing of it.
        // The mask has the size of the box and must be made anew whenever that changes.
        rounded.addRoundedRect(QRectF(rect()), 8, 8);
        setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    }

private:
    QWidget* child_;
    int maxHeight_;
};

// The callback keeps `symbol` as a pointer, so the text has to stay valid as long as the button;
// the callers pass string literals.
QPushButton* symbolButton(const QString& title, const char* symbol, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    // The symbol in the button's text colour, in the appearance the pane is shown in.
    followAppearance(button, [button, symbol] {
        button->setIcon(QIcon(SymbolIcon::pixmap(symbol, 28, Theme::primary(colorSchemeOf(button)))));
    });
    return button;
}

}  // namespace

// The sheet knows no clip and renames nothing: it reports each edit through onEdit, and the view
// keeps the typed name. Rename calls onRename without closing the sheet, which leaves the closing
// to the view; a rejection calls onCancel.
RenameClipSheet::RenameClipSheet(QWidget* window, const QString& name, std::function<void(const QString&)> onEdit,
                                 std::function<void()> onCancel, std::function<void()> onRename)
    : Sheet(window) {
    setWindowTitle(QStringLiteral("Rename Clip"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Rename Clip"), this);
    title->setFont(Fonts::text(13, QFont::DemiBold));
    column->addWidget(title);
    field_ = new QLineEdit(name, this);
    field_->setPlaceholderText(QStringLiteral("Name"));
    field_->setFixedWidth(320);
    field_->setAccessibleName(QStringLiteral("Name"));
    column->addWidget(field_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Buttons in a dialog are auto-default, so with the focus on Cancel the Return key would press
    // Cancel instead of Rename.
    cancel_->setAutoDefault(false);
    rename_ = new QPushButton(QStringLiteral("Rename"), this);
    // Return anywhere in the sheet, the field included, presses Rename; Escape rejects.
    rename_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(rename_);
    column->addLayout(buttons);

    // textEdited reports the operator's typing but not the name the field starts with, so the view
    // has to hold that name already when the sheet opens.
    QObject::connect(field_, &QLineEdit::textEdited, this, [onEdit](const QString& text) { onEdit(text); });
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    QObject::connect(rename_, &QPushButton::clicked, this, [onRename] { onRename(); });
    // The Cancel button and Escape both end in the Rejected result, so one handler covers them; an
    // accepted close passes without a callback.
    cancelOnReject_ = connectClose([onCancel](int result) {
        if (result == QDialog::Rejected) onCancel();
    });
}

// The file manager's own open and reveal. Another Desktop can be handed to the constructor, and
// either function in it may be empty, since the view tests it before the call.
ClipBrowserView::Desktop ClipBrowserView::standardDesktop() {
    return {[](const QString& target) { FileManager::open(target); },
            [](const QString& file) { FileManager::reveal(file); }};
}

// Builds the list, the detail pane and the bottom bar, then connects to the model and fills the
// view through clipsChanged. That call has to stay last: it touches the header, the table, both
// empty states, the details and, in compact form, the divider.
ClipBrowserView::ClipBrowserView(OperatorActions& actions, ListingsState& listings, ReplayActionsModel& replayModel,
                                 AppSettings& settings, bool compact, QWidget* parent, ClipPlaybackFactory playback,
                                 Desktop desktop)
    : QWidget(parent),
      actions_(actions),
      listings_(listings),
      replayModel_(replayModel),
      settings_(settings),
      compact_(compact),
      desktop_(std::move(desktop)) {
    setAccessibleName(QStringLiteral("Clips"));
    if (!compact_) setMinimumSize(640, 420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new InspectorPaneHeader(QStringLiteral("Clips"), QString(), this);
    column->addWidget(header_);

    // The list pane: the table with its empty state over it.
    auto* listPane = new QWidget;
    auto* listGrid = new QGridLayout(listPane);
    listGrid->setContentsMargins(0, 0, 0, 0);
    table_ = new QTableView(listPane);
    model_ = new ClipTableModel(compact_, table_);
    delegate_ = new ClipTableDelegate(table_, compact_);
    // Comes before the column sizes and the selection connection below: the header has no sections
    // without a model, and setModel gives the table a new selection model, so an earlier
    // connection would listen to the old one.
    table_->setModel(model_);
    table_->setItemDelegate(delegate_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setAlternatingRowColors(true);
    table_->setShowGrid(false);
    table_->setWordWrap(false);
    table_->setDragEnabled(true);
    table_->setDragDropMode(QAbstractItemView::DragOnly);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(ClipTableDelegate::rowHeight);
    table_->setAccessibleName(QStringLiteral("Clips"));
    const auto& specs = ClipTableModel::columns(compact_);
    for (size_t i = 0; i < specs.size(); ++i) {
        // A column with a positive width is fixed; the others share the space that is left.
        if (specs[i].width > 0) {
            table_->horizontalHeader()->setSectionResizeMode(int(i), QHeaderView::Fixed);
            table_->horizontalHeader()->resizeSection(int(i), specs[i].width);
        } else {
            table_->horizontalHeader()->setSectionResizeMode(int(i), QHeaderView::Stretch);
        }
    }
    listGrid->addWidget(table_, 0, 0);
    noClips_ = new EmptyStateView(
        QStringLiteral("No Clips"), "film.stack",
        QStringLiteral("Save Clip (S) on the deck copies a frame-exact clip, in the recording codec, into the clip folder."),
        listPane);
    // The message lies in the same grid cell as the table, and would otherwise take the mouse
    // events meant for it.
    noClips_->setAttribute(Qt::WA_TransparentForMouseEvents);
    listGrid->addWidget(noClips_, 0, 0, Qt::AlignCenter);

    // Also fires for selections made by code, which rowSelected filters out with reselecting_.
    QObject::connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { rowSelected(); });
    QObject::connect(table_, &QTableView::customContextMenuRequested, this, [this](const QPoint& position) {
        // The position is in the viewport's coordinates, not the table's, and is mapped from
        // there. exec returns once the menu is closed, so the menu lives through the chosen action
        // and is deleted afterwards.
        if (auto menu = contextMenuAt(position)) menu->exec(table_->viewport()->mapToGlobal(position));
    });
    QObject::connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const ReplayClip* clip = model_->clip(index.row())) openClip(clip->id);
    });

    // The detail pane: the selected clip, or the empty state.
    detailPane_ = new QWidget;
    auto* detailColumn = new QVBoxLayout(detailPane_);
    detailColumn->setContentsMargins(12, 12, 12, 12);
    detailColumn->setSpacing(0);
    noSelection_ = new EmptyStateView(QStringLiteral("No Clip Selected"), "film",
                                      QStringLiteral("Select a clip to play it here."), detailPane_);
    if (compact_) noSelection_->setFixedHeight(140);
    detailColumn->addWidget(noSelection_, compact_ ? 0 : 1);
    // Made without a parent and before buildDetails, which puts it into the AspectBox that then
    // owns it.
    player_ = new ClipPlayer(nullptr, std::move(playback));
    details_ = buildDetails();
    detailColumn->addWidget(details_, 1);

    if (compact_) {
        auto* content = new QWidget;
        auto* stack = new QVBoxLayout(content);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        stack->addWidget(listPane, 1);
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(1);
        compactDivider_ = divider;
        stack->addWidget(divider);
        stack->addWidget(detailPane_);
        column->addWidget(content, 1);
    } else {
        auto* split = new QSplitter(Qt::Horizontal);
        listPane->setMinimumWidth(listMinWidth);
        detailPane_->setMinimumWidth(detailMinWidth);
        split->addWidget(listPane);
        split->addWidget(detailPane_);
        // A pane that cannot be dragged shut keeps the minimum width set above.
        split->setChildrenCollapsible(false);
        // Added width goes to the list, while the detail pane keeps its own.
        split->setStretchFactor(0, 1);
        column->addWidget(split, 1);
    }

    bottomBar_ = new InspectorBottomBar(this);
    openFolder_ = new QPushButton(QStringLiteral("Open Folder"));
    openFolder_->setToolTip(QStringLiteral("Open Folder. Shows the clip folder in the file manager."));
    openFolder_->setAccessibleName(QStringLiteral("Open clip folder"));
    QObject::connect(openFolder_, &QPushButton::clicked, this, [this] { openFolder(); });
    bottomBar_->addControl(openFolder_);
    column->addWidget(bottomBar_);

    // Both handlers ignore the delivered value and read the state again, so they can also be
    // called directly.
    clipsConnection_ = listings_.clips.connect([this](const auto&) { clipsChanged(); });
    exportsConnection_ = replayModel_.pendingExports.connect([this](const auto&) { refreshStatus(); });
    clipsChanged();
}

// Lets go of both connections first, while the widgets their handlers touch still exist.
ClipBrowserView::~ClipBrowserView() {
    clipsConnection_ = {};
    exportsConnection_ = {};
}

// Needs player_ to exist. The labels stay empty here; refreshDetail fills them for the selected
// clip.
QWidget* ClipBrowserView::buildDetails() {
    auto* details = new QWidget;
    auto* column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    column->addWidget(new AspectBox(player_, compact_ ? compactPreviewMaxHeight : 0, details), 0);

    auto* info = new QVBoxLayout;
    info->setSpacing(4);
    name_ = new QLabel(details);
    name_->setTextFormat(Qt::PlainText);
    name_->setFont(Fonts::text(15, QFont::DemiBold));
    name_->setWordWrap(true);
    // Room for two lines of the wrapped name and 2 pixels more; what a longer name has beyond that
    // is cut off. With a line spacing of 18 the limit is 38. The font has to be set before it is
    // measured here.
    name_->setMaximumHeight(QFontMetrics(name_->font()).lineSpacing() * 2 + 2);
    info->addWidget(name_);
    format_ = new QLabel(details);
    format_->setTextFormat(Qt::PlainText);
    format_->setFont(Fonts::callout());
    useSecondaryText(format_);
    info->addWidget(format_);
    auto* path = new PathLabel(details);
    path->setFont(Fonts::caption());
    useSecondaryText(path);
    // Held under its base type, since PathLabel is local to these sources; refreshDetail casts it
    // back, so it must stay a PathLabel.
    path_ = path;
    info->addWidget(path_);
    notes_ = new QLabel(details);
    notes_->setTextFormat(Qt::PlainText);
    notes_->setFont(Fonts::callout());
    notes_->setWordWrap(true);
    useSecondaryText(notes_);
    info->addWidget(notes_);
    column->addLayout(info);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    renameButton_ = new QPushButton(QStringLiteral("Rename…"), details);
    renameButton_->setToolTip(QStringLiteral("Rename. Gives this clip a new name."));
    revealButton_ = symbolButton(QStringLiteral("Show in File Manager"), "folder", details);
    revealButton_->setToolTip(QStringLiteral("Show in File Manager. Selects the clip file in its folder."));
    exportButton_ = symbolButton(QStringLiteral("Export…"), "square.and.arrow.up", details);
    exportButton_->setToolTip(QStringLiteral("Export. Saves a copy of this clip somewhere else."));
    trashButton_ = new QPushButton(QStringLiteral("Move to Trash"), details);
    trashButton_->setToolTip(QStringLiteral("Move to Trash. The clip goes to the Trash, where it can be put back."));
    trashButton_->setAccessibleDescription(QStringLiteral("Moves this clip to the Trash"));
    followAppearance(trashButton_, [button = trashButton_] {
        applyInkWhenEnabled(button, RoleInk{Theme::Role::destructive}.resolve(button));
    });
    for (auto* button : {renameButton_, revealButton_, exportButton_, trashButton_}) styleChromeButton(button, true);
    buttons->addWidget(renameButton_);
    buttons->addWidget(revealButton_);
    buttons->addWidget(exportButton_);
    buttons->addStretch(1);
    buttons->addWidget(trashButton_);
    column->addLayout(buttons);
    if (!compact_) column->addStretch(1);

    // Wraps an action so that the clip is looked up at the click and not when the button is made.
    // The button then acts on the selection of that moment, and does nothing without one.
    auto withSelected = [this](void (ClipBrowserView::*action)(const ReplayClip&)) {
        return [this, action] {
            if (const ReplayClip* clip = selectedClip()) {
                const ReplayClip copy = *clip;  // the action may replace the list
                (this->*action)(copy);
            }
        };
    };
    QObject::connect(renameButton_, &QPushButton::clicked, this, withSelected(&ClipBrowserView::startRename));
    QObject::connect(revealButton_, &QPushButton::clicked, this, withSelected(&ClipBrowserView::reveal));
    QObject::connect(exportButton_, &QPushButton::clicked, this, withSelected(&ClipBrowserView::exportCopy));
    QObject::connect(trashButton_, &QPushButton::clicked, this, withSelected(&ClipBrowserView::trash));
    return details;
}

// Null when the id is no longer listed. The pointer leads into the listings' own clips and is good
// only until they change, so a caller that runs an action takes a copy first.
const ReplayClip* ClipBrowserView::clipWithID(const Uuid& id) const {
    for (const auto& clip : listings_.clips()) {
        if (clip.id == id) return &clip;
    }
    return nullptr;
}

// Null without a selection, and also when the selected clip has left the listings while its id is
// still kept.
const ReplayClip* ClipBrowserView::selectedClip() const { return selection_ ? clipWithID(*selection_) : nullptr; }

// The flag stays set over both the refill and the new selection of the row. Otherwise an empty
// selection reported in between would make rowSelected drop the id before its row is found again.
void ClipBrowserView::clipsChanged() {
    reselecting_ = true;
    model_->setClips(listings_.clips());
    delegate_->keepLoadsOf(listings_.clips());
    // A reset clears the table's selection: choose the row of the selected id again (a renamed
    // clip keeps its id; a trashed one leaves no row, and the id stays).
    if (selection_) {
        if (auto row = model_->row(*selection_)) table_->selectRow(*row);
    }
    reselecting_ = false;
    const bool empty = listings_.clips().empty();
    noClips_->setVisible(empty);
    // With no clips the compact form shows only the list's own message; the detail pane would add
    // a second one below it.
    if (compact_) {
        compactDivider_->setVisible(!empty);
        detailPane_->setVisible(!empty);
    }
    refreshStatus();
    // Needed even when the same clip stays selected: its name or notes may have changed, and
    // rowSelected was silenced above.
    refreshDetail();
}

// Called when either the clips or the pending exports change, because the line is made from both
// counts.
void ClipBrowserView::refreshStatus() {
    header_->setStatus(qtext(ClipTexts::status(int64_t(listings_.clips().size()),
                                               int64_t(replayModel_.pendingExports().size()))));
}

// Takes the operator's choice into selection_. A row for which the model has no clip leaves the
// selection as it was.
void ClipBrowserView::rowSelected() {
    // clipsChanged and select set the flag, and each refreshes the detail itself afterwards.
    if (reselecting_) return;
    const auto rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        // A deselection by the operator; a reset's own clearing was handled above.
        selection_.reset();
    } else if (const ReplayClip* clip = model_->clip(rows.first().row())) {
        selection_ = clip->id;
    }
    refreshDetail();
}

// Selects by code; no id clears the selection. An id that is not listed yet is kept: no row is
// marked and the pane shows its empty state, until clipsChanged finds the clip and marks its row.
void ClipBrowserView::select(std::optional<Uuid> id) {
    selection_ = id;
    // Without the flag, clearing a selected row would reach rowSelected and reset the id stored
    // just above.
    reselecting_ = true;
    table_->clearSelection();
    if (id) {
        if (auto row = model_->row(*id)) table_->selectRow(*row);
    }
    reselecting_ = false;
    refreshDetail();
}

// Shows either the details or the empty state, depending on whether the selected clip is still
// listed.
void ClipBrowserView::refreshDetail() {
    const ReplayClip* clip = selectedClip();
    noSelection_->setVisible(!clip);
    details_->setVisible(clip != nullptr);
    if (!clip) return;
    name_->setText(qtext(clip->name));
    format_->setText(qtext(ClipTexts::formatLine(*clip)));
    static_cast<PathLabel*>(path_)->setPath(qpath(clip->url));
    notes_->setText(qtext(clip->notes));
    notes_->setVisible(!clip->notes.empty());
    // Runs at each refresh, so the player is often handed the file it already has, for example
    // after a change of the notes alone.
    player_->update(qpath(clip->url), active_);
}

// Without a selected clip only the flag is stored; refreshDetail passes it to the player with the
// next clip.
void ClipBrowserView::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (const ReplayClip* clip = selectedClip()) player_->update(qpath(clip->url), active_);
}

// newName_ is filled before the sheet opens, since the field reports only edits: pressing Rename
// at once then sends the unchanged name and not one left from an earlier rename.
void ClipBrowserView::startRename(const ReplayClip& clip) {
    newName_ = clip.name;
    renaming_ = clip;
    // A sheet still open from an earlier rename goes first; with none, the pointer is null and
    // delete does nothing.
    delete sheet_;
    sheet_ = new RenameClipSheet(
        this, qtext(newName_), [this](const QString& text) { newName_ = text.toStdString(); },
        [this] { cancelRename(); },
        [this] {
            if (renaming_) {
                // Copied because commitRename takes a reference and its closing step resets
                // renaming_, which would destroy the clip it refers to.
                const ReplayClip clip = *renaming_;
                commitRename(clip);
            }
        });
    sheet_->present();
}

// The sheet closes whatever the action makes of the name, and the table changes only when the
// listings report it.
void ClipBrowserView::commitRename(const ReplayClip& clip) {
    // The name goes as typed: the clip operation trims it and ignores an empty one.
    actions_.renameClip(clip, newName_);
    closeRenameSheet(QDialog::Accepted);
}

// Also reached from the sheet's own rejection, when the sheet is already closing.
void ClipBrowserView::cancelRename() { closeRenameSheet(QDialog::Rejected); }

// The common end of a commit and a cancel. A second call finds no sheet and only clears renaming_
// again.
void ClipBrowserView::closeRenameSheet(int result) {
    renaming_.reset();
    if (!sheet_) return;
    RenameClipSheet* sheet = sheet_;
    // Cleared before done, so that a call coming back here while the sheet closes finds nothing
    // left to close.
    sheet_ = nullptr;
    sheet->detachCancel();  // closing from here is not a second cancel
    sheet->done(result);
    // Deleted only when control is back in the event loop, because this may be running inside a
    // signal of the sheet or of its button.
    sheet->deleteLater();
}

void ClipBrowserView::reveal(const ReplayClip& clip) {
    if (desktop_.reveal) desktop_.reveal(qpath(clip.url));
}

void ClipBrowserView::exportCopy(const ReplayClip& clip) {
    actions_.exportClipCopy(clip);
}

// The row is not removed here; it goes when the listings report the change, and the selected id is
// kept even then.
void ClipBrowserView::trash(const ReplayClip& clip) {
    // No confirmation: the Trash gives the clip back.
    actions_.deleteClip(clip);
}

// Looked up in the listings by id, so a clip that has gone since the row was drawn opens nothing.
void ClipBrowserView::openClip(const Uuid& id) {
    const ReplayClip* clip = clipWithID(id);
    if (clip && desktop_.open) desktop_.open(qpath(clip->url));
}

void ClipBrowserView::openFolder() {
    if (desktop_.open) desktop_.open(qpath(settings_.clipDirectoryURL()));
}

// Builds the menu for the clip under `position`, whatever selection_ holds, and leaves showing it
// to the caller, who owns it. Null where there is no row, and for a row whose clip the listings no
// longer have.
std::unique_ptr<QMenu> ClipBrowserView::contextMenuAt(const QPoint& position) {
    const QModelIndex index = table_->indexAt(position);
    if (!index.isValid()) return nullptr;
    const ReplayClip* row = model_->clip(index.row());
    if (!row) return nullptr;
    const ReplayClip* found = clipWithID(row->id);
    if (!found) return nullptr;
    // Each action carries its own copy, because the list may be replaced while the menu is open
    // and a pointer into it would then be stale.
    const ReplayClip clip = *found;
    auto menu = std::make_unique<QMenu>(this);
    QObject::connect(menu->addAction(QStringLiteral("Rename…")), &QAction::triggered, this,
                     [this, clip] { startRename(clip); });
    QObject::connect(menu->addAction(QStringLiteral("Show in File Manager")), &QAction::triggered, this,
                     [this, clip] { reveal(clip); });
    QObject::connect(menu->addAction(QStringLiteral("Export…")), &QAction::triggered, this,
                     [this, clip] { exportCopy(clip); });
    menu->addSeparator();
    QAction* trashAction = menu->addAction(QStringLiteral("Move to Trash"));
    trashAction->setProperty("destructive", true);
    QObject::connect(trashAction, &QAction::triggered, this, [this, clip] { trash(clip); });
    return menu;
}

}  // namespace velmorant
