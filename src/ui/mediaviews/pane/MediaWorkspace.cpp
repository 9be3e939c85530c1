/*
 * Builds the Media pane from a pool column, a playlist section, a player and a bottom bar that
 * work through one shared `MediaWorkspaceState`. Changes of source, search, sort, layout, library
 * document or engines go through `scheduleRebuild` to a single `rebuild`, which queries the pool
 * once and hands the result to the pieces. Prompts start as values in the state: `presentPrompts`
 * opens a window for a value that is set, and closing that window clears it. Files dropped on the
 * pool column are imported into the folder shown at that moment. Requests and prompts wait until
 * the pane is both active and visible.
 */
#include "ui/mediaviews/pane/MediaWorkspace.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QDialog>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/EnginePresence.h"
#include "app/MediaModel.h"
#include "app/MediaQueries.h"
#include "control/OperatorActions.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/InspectorPane.h"
#include "ui/mediaviews/AddFromYouTubeSheet.h"
#include "ui/mediaviews/MediaBrowser.h"
#include "ui/mediaviews/MediaFilterBar.h"
#include "ui/mediaviews/MediaImportSummaryView.h"
#include "ui/mediaviews/MediaPaneBars.h"
#include "ui/mediaviews/MediaPoolControls.h"
#include "ui/mediaviews/model/MediaPoolDrop.h"
#include "ui/mediaviews/model/MediaYouTubeFinishWatcher.h"
#include "ui/playlists/MediaPlayerControls.h"
#include "ui/playlists/MediaPlaylistSection.h"
#include "ui/kit/QtText.h"
#include "ui/kit/QuestionBox.h"

namespace velmorant {

namespace {

QFrame* divider(QFrame::Shape shape, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    QColor ink = palette.color(QPalette::WindowText);
    // The line takes the window text colour at 15% opacity, from the palette as it stands when the
    // line is made.
    ink.setAlphaF(0.15);
    palette.setColor(QPalette::WindowText, ink);
    line->setPalette(palette);
    if (shape == QFrame::HLine) line->setFixedHeight(1);
    else line->setFixedWidth(1);
    return line;
}

/// Operator-given names in a message box's texts stay text.
void plainTexts(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    // The informative text has a label of its own, which exists only once that text is set, and
    // the box's own format setting does not reach it. Call this after both texts are set, or that
    // label is missed.
    for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

/// Every live pane: a request goes to the one on screen in the active window when there is one.
std::vector<const MediaWorkspace*>& livePanes() {
    // Holds plain pointers: the constructor adds the pane and the destructor takes it out, so an
    // entry never outlives its pane.
    static std::vector<const MediaWorkspace*> panes;
    return panes;
}

}  // namespace

// ---- The pool column and its drop target.

MediaPoolColumn::MediaPoolColumn(MediaWorkspace& pane, bool snapshot, QWidget* parent) : QWidget(parent), pane_(pane) {
    // In a snapshot run the pool is no drop target, so it never shows the highlight.
    setAcceptDrops(!snapshot);
    auto* highlight = new MediaPoolDropHighlight("Drop to Import", this);
    highlight->setObjectName("MediaPoolDropHighlight");
    highlight_ = highlight;
    title_ = highlight->title();
    detail_ = highlight->detail();
    highlight_->hide();
}

// The highlight is in no layout, since it covers the other pieces, so its geometry is set by hand
// here.
void MediaPoolColumn::placeHighlight() { highlight_->setGeometry(rect()); }

void MediaPoolColumn::dragEnterEvent(QDragEnterEvent* event) {
    // Files only: dragged tiles have their targets in the chips and the playlist panel.
    const QMimeData* data = event->mimeData();
    // Ignoring the event lets Qt offer the drag to the parent widgets, and the targeted flag stays
    // as it was.
    if (!data || MediaPoolDrop::fileURLs(*data).empty()) return event->ignore();
    event->acceptProposedAction();
    detail_->setText(q(pane_.dropDetail()));
    pane_.workspace().setDropTargeted(true);
    placeHighlight();
    highlight_->show();
    highlight_->raise();
}

void MediaPoolColumn::dragMoveEvent(QDragMoveEvent* event) {
    // The flag set on entry stands for the file check, so the dragged data is not read again at
    // every move.
    if (pane_.workspace().dropTargeted()) event->acceptProposedAction();
}

void MediaPoolColumn::dragLeaveEvent(QDragLeaveEvent*) {
    pane_.workspace().setDropTargeted(false);
    highlight_->hide();
}

void MediaPoolColumn::dropEvent(QDropEvent* event) {
    // The flag and the highlight are cleared before the data is looked at, so the early returns
    // below cannot leave the pool marked as a target.
    pane_.workspace().setDropTargeted(false);
    highlight_->hide();
    const QMimeData* data = event->mimeData();
    if (!data) return;
    std::vector<std::filesystem::path> files = MediaPoolDrop::fileURLs(*data);
    if (files.empty()) return;
    event->acceptProposedAction();
    pane_.drop(std::move(files));
}

void MediaPoolColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A hidden highlight may keep an old size, because `dragEnterEvent` places it again before
    // showing it.
    if (highlight_->isVisible()) placeHighlight();
}

// ---- The pane.

MediaWorkspace::Options MediaWorkspace::standardOptions() {
    Options options;
    options.snapshot = mediaSnapshotActive();
    options.preset = DebugSnapshot::mediaPoolOptions();
    return options;
}

MediaWorkspace::MediaWorkspace(const MediaWorkspaceSources& sources, bool compact, QWidget* parent, Options options)
    : QWidget(parent),
      sources_(sources),
      compact_(compact),
      snapshot_(options.snapshot),
      pane_(sources.pane, compact, std::move(options.preset)) {
    setObjectName("MediaWorkspace");
    livePanes().push_back(this);
    // Set before `installReactions`, so the first request those reactions hear of is already held
    // back when the pane is off screen.
    pane_.isOnScreen = [this] { return takesRequests(); };

    poolColumn_ = new MediaPoolColumn(*this, snapshot_, this);
    auto* pool = new QVBoxLayout(poolColumn_);
    pool->setContentsMargins(0, 0, 0, 0);
    pool->setSpacing(0);
    header_ = new InspectorPaneHeader("Media", QString(), poolColumn_);
    addMedia_ = MediaPaneMenus::makeAddMediaAction(pane_, this);
    if (!compact_) {
        // In the deck window the menu bar's Add Media holds these keys; the Media window has none.
        addMedia_->setShortcut(QKeySequence("Ctrl+Shift+I"));
        addMedia_->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only through a widget that holds its action. The header's menu alone
        // would not do, so the pane holds the action too.
        addAction(addMedia_);
    }
    addMenu_ = MediaPaneMenus::makeAddMenu(pane_, addMedia_, header_);
    header_->addAction(addMenu_);
    filterBar_ = new MediaFilterBar(pane_, poolColumn_);
    folderBar_ = new MediaFolderBar(pane_, poolColumn_);
    summary_ = new MediaImportSummaryView(
        sources_.pane.actions, sources_.pane.media, sources_.pane.imports, [this] { pane_.setShowYouTube(true); },
        poolColumn_);
    selectionBar_ = new MediaSelectionBar(pane_, std::move(options.reveal), poolColumn_);
    browser_ = new MediaBrowser(pane_, poolColumn_);
    pool->addWidget(header_);
    pool->addWidget(divider(QFrame::HLine, poolColumn_));
    pool->addWidget(filterBar_);
    pool->addWidget(folderBar_);
    pool->addWidget(summary_);
    pool->addWidget(selectionBar_);
    pool->addWidget(divider(QFrame::HLine, poolColumn_));
    // The browser alone has a stretch factor, so it takes the spare height while the bars above
    // keep their own.
    pool->addWidget(browser_, 1);

    playlists_ = new MediaPlaylistSection(sources_.playlists, compact_, this);
    player_ = new MediaPlayerControls(sources_.pane.media, sources_.pane.program, sources_.pane.streaming,
                                      sources_.outputs, sources_.playlists.clocks, sources_.pane.status, sources_.player,
                                      this);
    bottomBar_ = new MediaBottomBar(sources_.pane.actions, sources_.pane.queries, sources_.pane.mediaModel,
                                    sources_.pane.status, this);
    // Compact stacks everything in one column, where the pool takes the height that the playlist
    // section, fixed by `applyPlaylistSection`, leaves over. Otherwise the playlists and the
    // player get a column of fixed width on the right.
    if (compact_) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(poolColumn_, 1);
        column->addWidget(divider(QFrame::HLine, this));
        column->addWidget(playlists_);
        column->addWidget(divider(QFrame::HLine, this));
        column->addWidget(player_);
        column->addWidget(bottomBar_);
    } else {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* left = new QVBoxLayout;
        left->setSpacing(0);
        left->addWidget(poolColumn_, 1);
        left->addWidget(bottomBar_);
        row->addLayout(left, 1);
        row->addWidget(divider(QFrame::VLine, this));
        rightColumn_ = new QWidget(this);
        rightColumn_->setFixedWidth(rightColumnWidth);
        auto* right = new QVBoxLayout(rightColumn_);
        right->setContentsMargins(0, 0, 0, 0);
        right->setSpacing(0);
        // Both were made as children of the pane. From here on the right column owns them, so the
        // destructor reaches them through it and not as direct children.
        playlists_->setParent(rightColumn_);
        player_->setParent(rightColumn_);
        right->addWidget(playlists_, 1);
        right->addWidget(divider(QFrame::HLine, rightColumn_));
        right->addWidget(player_);
        row->addWidget(rightColumn_);
    }

    // The playlist panel is bound to the pane's playlist and, in the drawer, its fold state.
    connections_.push_back(playlists_->connectSelectedPlaylistIDChanged(
        [this](const std::optional<Uuid>& id) { pane_.setSelectedPlaylistID(id); }));
    if (compact_)
        connections_.push_back(
            playlists_->connectExpandedChanged([this](bool expanded) { pane_.setPlaylistExpanded(expanded); }));
    // The other half of the binding: a change in the state is written back to the panel without
    // querying the pool again.
    connect(&pane_, &MediaWorkspaceState::playlistChanged, this, &MediaWorkspace::applyPlaylistSection);
    // Uses the pool kept by the last rebuild, so a click in the grid costs no query.
    connect(&pane_, &MediaWorkspaceState::selectionChanged, this,
            [this] { playlists_->setGridSelection(pane_.orderedSelection(pool_)); });
    connect(&pane_, &MediaWorkspaceState::promptsChanged, this, &MediaWorkspace::presentPrompts);
    for (auto signal : {&MediaWorkspaceState::sourceChanged, &MediaWorkspaceState::searchChanged,
                        &MediaWorkspaceState::sortChanged, &MediaWorkspaceState::layoutChanged})
        connect(&pane_, signal, this, &MediaWorkspace::scheduleRebuild);
    connections_.push_back(browser_->connectRemove([this](const std::set<Uuid>& ids) { pane_.requestRemove(ids); }));
    connections_.push_back(
        browser_->connectAddMedia([this] { sources_.pane.actions.chooseAndImportMedia(pane_.source().folderID, std::nullopt); }));
    connections_.push_back(sources_.pane.mediaModel.mediaDocument.connect([this](const auto&) { scheduleRebuild(); }));
    connections_.push_back(sources_.pane.engines.connectEnginesChanged([this] { scheduleRebuild(); }));
    // The watcher reports only later finishes, so a download that was done before the pane was
    // made does not change the selection.
    youTubeWatcher_ = std::make_unique<MediaYouTubeFinishWatcher>(sources_.pane.media, [this](const Uuid& id) {
        pane_.setSelectedAssets({id});
        pane_.setAnchorID(id);
    });
    pane_.installReactions();
    // Called directly, not scheduled, so the pieces have their contents when the constructor
    // returns. It also clears a rebuild that the connections above may have scheduled.
    rebuild();
}

MediaWorkspace::~MediaWorkspace() {
    auto& panes = livePanes();
    panes.erase(std::remove(panes.begin(), panes.end(), this), panes.end());
    // The closure calls into this pane, which is being taken down, so it is dropped before the
    // pieces are deleted.
    pane_.isOnScreen = nullptr;
    // The pieces hold the pane's state, which goes before QWidget would delete them.
    const auto pieces = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Only direct children are listed, because deleting one deletes its own children; a recursive
    // list would hold pointers that are already gone. Message boxes and name dialogs still open
    // have the pane as parent and go here too.
    qDeleteAll(pieces);
}

std::string MediaWorkspace::headerStatus() const {
    // Reads the whole library document and not `pool_`, so search and source do not affect the
    // status.
    return MediaPaneRules::headerStatus(sources_.pane.mediaModel.mediaDocument().assets);
}

MediaPaneRules::EmptyTexts MediaWorkspace::emptyTexts() const {
    return MediaPaneRules::emptyTexts(pane_.source(), pane_.search(), pane_.source().title(pane_.folders()));
}

double MediaWorkspace::playlistHeight() const {
    return MediaPaneRules::playlistHeight(sources_.pane.mediaModel.mediaDocument().playlists, pane_.selectedPlaylistID(),
                                          paneHeight_);
}

std::string MediaWorkspace::dropDetail() const {
    const auto folder = pane_.currentFolder();
    // `drop` reads the same `currentFolder`, so text and target agree. A folder source whose
    // folder has left the library gives no folder, and both fall back to Media itself.
    return folder ? "Into " + folder->name : "Into Media";
}

void MediaWorkspace::scheduleRebuild() {
    // Several changes of one turn (a document and the source it resets) make one query.
    if (rebuildPending_) return;
    rebuildPending_ = true;
    // The flag is tested again because a direct `rebuild` may have run since, as in the
    // constructor; the timer then has nothing left to do. With the pane as context, the call is
    // dropped if the pane is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (rebuildPending_) rebuild();
    });
}

void MediaWorkspace::rebuild() {
    // Cleared before the work, so a change raised by the setters below schedules another rebuild
    // and is not lost.
    rebuildPending_ = false;
    pool_ = pane_.poolAssets();
    header_->setStatus(q(headerStatus()));
    const auto empty = emptyTexts();
    MediaBrowser::Inputs inputs;
    inputs.assets = pool_;
    inputs.layout = pane_.layout();
    inputs.folderID = pane_.source().folderID;
    inputs.emptyTitle = empty.title;
    inputs.emptyDetail = empty.detail;
    inputs.showsAddButton = MediaPaneRules::showsAddButton(pane_.source());
    browser_->setInputs(std::move(inputs));
    selectionBar_->setAssets(pool_);
    // A new pool can reorder an unchanged selection. With A, B and C selected and the pool showing
    // C then A, the panel gets C, A, B, as long as the library still holds B.
    playlists_->setGridSelection(pane_.orderedSelection(pool_));
    playlists_->setFolderID(pane_.source().folderID);
    MediaPaneMenus::updateAddMediaHelp(*addMedia_, pane_);
    applyPlaylistSection();
}

void MediaWorkspace::applyPlaylistSection() {
    playlists_->setSelectedPlaylistID(pane_.selectedPlaylistID());
    // In the wide layout the panel cannot fold, and its height comes from the right column's
    // stretch, so no height is set.
    if (!compact_) {
        playlists_->setExpanded(true);
        return;
    }
    const bool expanded = pane_.playlistExpanded();
    playlists_->setExpanded(expanded);
    if (expanded) {
        playlists_->setFixedHeight(int(std::lround(playlistHeight())));
    } else {
        // Folded: the panel takes its own height.
        playlists_->setMinimumHeight(0);
        // `setFixedHeight` pins both the minimum and the maximum, so unfolding once and folding
        // again needs both reset. This value is Qt's default maximum, meaning no limit.
        playlists_->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void MediaWorkspace::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    playlists_->setActive(active);
    player_->setActive(active);
    // A pane activated while hidden skips this, and `showEvent` makes the same two calls once it
    // becomes visible. Deactivating ends here, since `onScreen` is then false.
    if (onScreen()) {
        pane_.appeared();
        presentPrompts();
    }
}

bool MediaWorkspace::onScreen() const { return active_ && isVisible(); }

// With one pane in the active window and another visible elsewhere, the first answers true and the
// second false. When no pane on screen is in the active window, any pane on screen answers true,
// so a request does not wait for a window to be activated.
bool MediaWorkspace::takesRequests() const {
    if (!onScreen()) return false;
    if (window()->isActiveWindow()) return true;
    for (const MediaWorkspace* other : livePanes())
        if (other != this && other->onScreen() && other->window()->isActiveWindow()) return false;
    return true;
}

void MediaWorkspace::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt marks the widget visible before it sends this event, so the test fails here only for an
    // inactive pane; `setActive` catches up later.
    if (!onScreen()) return;
    // Each time it comes on screen: the Pre-Show when no playlist is chosen, and a request left
    // waiting while it was away.
    pane_.appeared();
    presentPrompts();
}

void MediaWorkspace::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    pane_.setDropTargeted(false);
}

void MediaWorkspace::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the height enters the playlist section's size, so a change from 900x600 to 1000x600
    // stops here.
    if (paneHeight_ == height()) return;
    paneHeight_ = height();
    applyPlaylistSection();
}

void MediaWorkspace::drop(std::vector<std::filesystem::path> files) {
    // The folder of the moment of the drop, whatever the source is by the time it is read.
    const auto folder = pane_.currentFolder();
    const std::optional<Uuid> into = folder ? std::optional<Uuid>(folder->id) : std::nullopt;
    OperatorActions* actions = &sources_.pane.actions;
    // The closure holds the actions, the folder id and the files but not the pane, so the import
    // itself reads nothing from the pane when it runs.
    pane_.defer(
        [actions, into, files = std::move(files)] { actions->importMedia(files, into, std::nullopt, false, {}); });
}

// ---- Sheet, confirmations and the name prompt: shown while their state holds a value and the
// pane is on screen; closing them clears that state.

void MediaWorkspace::presentPrompts() {
    // A prompt asked for off screen stays in the state, and `setActive` or `showEvent` calls this
    // again to open it.
    if (!onScreen()) return;
    // Here and below, a window that is already open is left alone, so repeated prompt changes do
    // not stack a second one.
    if (pane_.showYouTube() && !youTube_) {
        auto* sheet = new AddFromYouTubeSheet(sources_.pane.actions, sources_.pane.media, sources_.pane.mediaModel,
                                              sources_.pane.queries, sources_.pane.engines, pane_.source().folderID,
                                              false, "", window());
        youTube_ = sheet;
        youTubeClosed_ = sheet->connectClose([this, sheet](int) {
            // The call comes from the sheet itself, so deletion waits for the event loop and does
            // not destroy the sheet in the middle of its own call.
            sheet->deleteLater();
            pane_.setShowYouTube(false);
        });
        sheet->present();
    }
    if (pane_.pendingRemoval() && !removal_) presentRemoval();
    if (pane_.folderToDelete() && !folderDeletion_) presentFolderDeletion();
    if (pane_.nameRequest() && !nameDialog_) presentNamePrompt();
}

void MediaWorkspace::presentRemoval() {
    const std::set<Uuid> pending = *pane_.pendingRemoval();
    size_t removable = 0;
    // Each id is asked about on its own, the same test by which `confirmRemoval` leaves ids out,
    // so the count on the button matches what will go.
    for (const Uuid& id : pending)
        if (!sources_.pane.queries.removalBlockReason({id})) ++removable;
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    const QString title = q(pane_.removalTitle());
    setQuestion(*box, title);
    box->setInformativeText(q(pane_.removalMessage(pending)));
    plainTexts(*box);
    // With three ids pending and one blocked the button reads "Remove 2 from Media"; with none
    // blocked it carries no number.
    const QString label = removable == pending.size() ? QStringLiteral("Remove from Media")
                                                      : QStringLiteral("Remove %1 from Media").arg(removable);
    QPushButton* remove = box->addButton(label, QMessageBox::DestructiveRole);
    box->addButton("Cancel", QMessageBox::RejectRole);
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        // Closing the box with Escape counts as Cancel, because only a click on the destructive
        // button confirms.
        if (box->clickedButton() == remove) pane_.confirmRemoval();
        else pane_.cancelRemoval();
    });
    removal_ = box;
    box->open();
}

void MediaWorkspace::presentFolderDeletion() {
    const MediaFolder folder = *pane_.folderToDelete();
    int count = 0;
    // Counts over the library document, so assets of this folder that the current search or source
    // hides are included.
    for (const MediaAsset& asset : sources_.pane.mediaModel.mediaDocument().assets)
        if (asset.folderID == folder.id) ++count;
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    const QString title = q(MediaPaneRules::deleteFolderTitle(folder.name));
    setQuestion(*box, title);
    box->setInformativeText(q(MediaPaneRules::deleteFolderMessage(count)));
    plainTexts(*box);
    QPushButton* remove = box->addButton("Delete Folder", QMessageBox::DestructiveRole);
    box->addButton("Cancel", QMessageBox::RejectRole);
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        // `confirmFolderDeletion` takes the folder from the state, so the state must still hold it
        // here; only the other branch clears it directly.
        if (box->clickedButton() == remove) pane_.confirmFolderDeletion();
        else pane_.setFolderToDelete(std::nullopt);
    });
    folderDeletion_ = box;
    box->open();
}

void MediaWorkspace::presentNamePrompt() {
    // A copy, because the confirm handler uses the request later, when the state's own value may
    // have been changed or cleared.
    const MediaPoolNameRequest request = *pane_.nameRequest();
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(q(request.promptTitle()));
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(q(request.promptTitle()), dialog);
    title->setFont(Fonts::headline());
    auto* field = new QLineEdit(q(pane_.nameText()), dialog);
    field->setPlaceholderText("Name");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton("Cancel", dialog);
    auto* confirm = new QPushButton(q(request.confirmTitle()), dialog);
    // Enter in the name field presses this button.
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addWidget(title);
    column->addWidget(field);
    column->addLayout(buttons);
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { pane_.setNameText(text.toStdString()); });
    connect(confirm, &QPushButton::clicked, dialog, [this, dialog, field, request] {
        // `textEdited` reports typing only, not text set by code, so the field is read once more
        // before the name is committed.
        pane_.setNameText(field->text().toStdString());
        pane_.commitName(request);
        dialog->accept();
    });
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Runs after accept and reject alike, so either way out clears the request. On confirm,
    // `commitName` has already run by then.
    connect(dialog, &QDialog::finished, this, [this] { pane_.setNameRequest(std::nullopt); });
    nameDialog_ = dialog;
    nameField_ = field;
    dialog->open();
}

}  // namespace velmorant
