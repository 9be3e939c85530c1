/*
 * Builds three bars around the Media pane's shared state. Signals from the pane and the media
 * document lead to a refresh, which asks MediaPaneRules for the form or the wording and puts the
 * answer in the widgets; clicks go back to the pane or to OperatorActions, and the resulting
 * change brings the next refresh. Chips and selection buttons are rebuilt when the list they were
 * made from differs, so a refresh that changes nothing leaves them alone. The selection bar also
 * needs setAssets from its owner, since both the total and the order of the selected ids come from
 * that list.
 */
#include "ui/mediaviews/MediaPaneBars.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/EnginePresence.h"
#include "app/MediaModel.h"
#include "app/MediaQueries.h"
#include "app/ProgramStatusQueries.h"
#include "control/DeckProgramWatcher.h"
#include "control/OperatorActions.h"
#include "media/MediaFolder.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/FileManager.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/mediaviews/MediaFilterBar.h"
#include "ui/mediaviews/MediaPoolControls.h"
#include "ui/mediaviews/model/MediaWorkspaceState.h"

namespace velmorant {


// ---- The folder bar.

MediaFolderBar::MediaFolderBar(MediaWorkspaceState& pane, QWidget* parent) : QWidget(parent), pane_(pane) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    column->addWidget(stack_);

    // The chip row: scrolls sideways only, 28 high, 6 below.
    auto* chipPage = new QWidget(stack_);
    auto* chipColumn = new QVBoxLayout(chipPage);
    chipColumn->setContentsMargins(0, 0, 0, 6);
    chips_ = new QScrollArea(chipPage);
    chips_->setFrameShape(QFrame::NoFrame);
    chips_->setFixedHeight(28);
    chips_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content widget follows the viewport's width, so the stretch after the chips has spare
    // room to take up and the chips stay at the left.
    chips_->setWidgetResizable(true);
    chipContent_ = new QWidget(chips_);
    chipLayout_ = new QHBoxLayout(chipContent_);
    chipLayout_->setContentsMargins(12, 0, 12, 0);
    chipLayout_->setSpacing(6);
    newFolder_ = new QToolButton(chipContent_);
    newFolder_->setAutoRaise(true);
    newFolder_->setText("New Folder");
    newFolder_->setIcon(QIcon(SymbolIcon::pixmap("folder.badge.plus", 32, Theme::secondary(colorSchemeOf(this)))));
    newFolder_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    newFolder_->setFixedSize(26, 22);
    newFolder_->setToolTip(plainToolTip("New Folder. Makes a folder in Media."));
    newFolder_->setAccessibleName("New folder");
    connect(newFolder_, &QToolButton::clicked, this, [this] { MediaPaneMenus::requestNewFolder(pane_); });
    chipLayout_->addWidget(newFolder_);
    // New Folder and this stretch are the fixed tail of the row. rebuildChips inserts chips from
    // index 0 upwards, which pushes both to the right without touching them.
    chipLayout_->addStretch(1);
    chips_->setWidget(chipContent_);
    chipColumn->addWidget(chips_);
    // Added first, so this page is index 0 of the stack and the header added below is index 1.
    // refresh() picks pages by these numbers, so the order of the two calls matters.
    stack_->addWidget(chipPage);

    // The open folder's header.
    header_ = new QWidget(stack_);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(12, 0, 12, 6);
    row->setSpacing(6);
    allMedia_ = new QToolButton(header_);
    allMedia_->setAutoRaise(true);
    allMedia_->setText("All Media");
    showSymbol(allMedia_, "chevron.left");
    allMedia_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    allMedia_->setToolTip(plainToolTip("All Media. Back to everything in Media."));
    connect(allMedia_, &QToolButton::clicked, this, [this] { pane_.setSource(MediaPoolSource::all()); });
    auto* slash = new QLabel("/", header_);
    slash->setAccessibleName({});
    // Disabling the label draws the slash in the palette's disabled colour.
    slash->setEnabled(false);
    folderName_ = new QLabel(header_);
    // Folder names are free text. Left to detect the format itself, QLabel would render a name
    // that looks like markup as rich text.
    folderName_->setTextFormat(Qt::PlainText);
    folderName_->setFont(Fonts::callout(QFont::DemiBold));
    // The menu is filled through fillFolderActions when it opens, so it acts on the folder open at
    // that time and need not be rebuilt by refresh().
    actions_ = new MediaPoolMenuButton("Folder. Add media here, rename or delete the folder.", "Folder actions", false,
                                       [this](QMenu& menu) { fillFolderActions(menu); }, mediaSnapshotActive(), header_);
    actions_->setText("Folder");
    showSymbol(actions_, "ellipsis.circle");
    actions_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addWidget(allMedia_);
    row->addWidget(slash);
    row->addWidget(folderName_);
    row->addStretch(1);
    row->addWidget(actions_);
    stack_->addWidget(header_);

    connect(&pane_, &MediaWorkspaceState::sourceChanged, this, &MediaFolderBar::refresh);
    connect(&pane_, &MediaWorkspaceState::searchChanged, this, &MediaFolderBar::refresh);
    connections_.push_back(pane_.mediaModel().mediaDocument.connect([this](const auto&) { refresh(); }));
    connections_.push_back(pane_.engines().connectEnginesChanged([this] { refresh(); }));
    // The connections above report later changes, so the first state has to be read here.
    // chipsShown_ starts empty, which matches a row without chips.
    refresh();
}

// The rules choose one form from the source, the search and the open folder, and the bar then
// shows it. The header case reads folder without a check, so folderBarForm must answer header only
// when currentFolder() gave a folder.
void MediaFolderBar::refresh() {
    const auto folder = pane_.currentFolder();
    form_ = MediaPaneRules::folderBarForm(pane_.source(), pane_.search(), folder);
    switch (form_) {
        case MediaPaneRules::FolderBarForm::chips:
            rebuildChips();
            stack_->setCurrentIndex(0);
            break;
        case MediaPaneRules::FolderBarForm::header:
            folderName_->setText(QString::fromStdString(folder->name));
            folderName_->setAccessibleName(QString::fromStdString(folder->name));
            stack_->setCurrentIndex(1);
            break;
        // The stack keeps its last page here; hiding the whole bar below is what frees the room.
        case MediaPaneRules::FolderBarForm::none: break;
    }
    setVisible(form_ != MediaPaneRules::FolderBarForm::none);
}

void MediaFolderBar::rebuildChips() {
    const auto counts = MediaPaneRules::folderCounts(pane_.mediaModel().mediaDocument().assets);
    // This list is both the plan for the chips and the key for telling whether they are out of
    // date. With folder A holding 3 assets and B none it is (A, 3), (B, 0); moving one asset from
    // A to B makes it (A, 2), (B, 1), which differs, so the chips are made again.
    std::vector<std::pair<MediaFolder, int>> wanted;
    for (const MediaFolder& folder : pane_.folders()) {
        // A folder without assets may have no entry in counts, and still gets a chip, with 0.
        const auto found = counts.find(folder.id);
        wanted.emplace_back(folder, found == counts.end() ? 0 : found->second);
    }
    // refresh() also runs on search and engine changes. Leaving here keeps the existing chips,
    // with their keyboard focus and any drag highlight, when folders and counts are the same.
    if (wanted == chipsShown_) return;
    chipsShown_ = wanted;
    // The chips go at once, and deleting a widget also takes it out of its layout. This must
    // therefore not be reached from inside a chip's own event handler, which is one reason why
    // MediaFolderChip puts off the work of a drop.
    for (MediaFolderChip* chip : chipWidgets_) delete chip;
    chipWidgets_.clear();
    int at = 0;
    for (const auto& [folder, count] : wanted) {
        auto* chip = new MediaFolderChip(pane_.actions(), folder, count, mediaSnapshotActive(), chipContent_);
        // The id is copied into the handler, because wanted ends with this function while the chip
        // lives on.
        connect(chip, &QAbstractButton::clicked, this, [this, id = folder.id] { pane_.setSource(MediaPoolSource::folder(id)); });
        chipLayout_->insertWidget(at++, chip);
        chipWidgets_.push_back(chip);
    }
}

void MediaFolderBar::fillFolderActions(QMenu& menu) {
    const auto folder = pane_.currentFolder();
    // Without an open folder the menu stays empty.
    if (!folder) return;
    OperatorActions& actions = pane_.actions();
    QObject::connect(menu.addAction("Add Media Here\u2026"), &QAction::triggered, &menu,
                     [&actions, id = folder->id] { actions.chooseAndImportMedia(id, std::nullopt); });
    // The handler keeps a copy of the folder, so it stays valid if the document changes while the
    // menu is open. Using the menu as context ties the connection to the menu's lifetime.
    QObject::connect(menu.addAction("Rename Folder\u2026"), &QAction::triggered, &menu, [this, f = *folder] {
        // The text goes in before the request, so whatever answers the request finds the current
        // name already in place.
        pane_.setNameText(f.name);
        pane_.setNameRequest(MediaPoolNameRequest::renameFolder(f));
    });
    menu.addSeparator();
    QAction* remove = menu.addAction("Delete Folder\u2026");
    remove->setProperty("destructive", true);
    // A built-in folder keeps the entry but cannot choose it. For the others the click only hands
    // the folder to the pane; nothing is deleted here.
    remove->setEnabled(!folder->isBuiltIn);
    QObject::connect(remove, &QAction::triggered, &menu, [this, f = *folder] { pane_.setFolderToDelete(f); });
}

// ---- The selection bar.

MediaSelectionBar::MediaSelectionBar(MediaWorkspaceState& pane, std::function<void(const QStringList&)> reveal,
                                     QWidget* parent)
    : QWidget(parent), pane_(pane), reveal_(std::move(reveal)) {
    // From here on reveal_ can be called. The More menu calls it without a check, and an empty
    // std::function would throw.
    if (!reveal_) reveal_ = [](const QStringList& files) { FileManager::revealAll(files); };
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(12, 5, 12, 5);
    row_->setSpacing(6);
    count_ = new QLabel(this);
    count_->setTextFormat(Qt::PlainText);
    count_->setFont(Fonts::text(Fonts::callout().pointSizeF()));
    QPalette palette = count_->palette();
    palette.setColor(QPalette::WindowText, Theme::secondary(colorSchemeOf(this)));
    count_->setPalette(palette);
    row_->addWidget(count_);
    row_->addStretch(1);
    connect(&pane_, &MediaWorkspaceState::selectionChanged, this, &MediaSelectionBar::refresh);
    // Whether the selection may go follows Program and Preview, not only the selection.
    const auto reasonMayChange = [this](const auto&) { refreshRemoveHelp(); };
    connections_.push_back(pane_.programState().program.connect(reasonMayChange));
    connections_.push_back(pane_.mediaState().media.connect(reasonMayChange));
    connections_.push_back(pane_.mediaState().mediaPreviewCue.connect(reasonMayChange));
    refresh();
}

// The new list can change the total, and the order or content of the selected ids, even when the
// selection itself stayed the same, so a full refresh follows.
void MediaSelectionBar::setAssets(std::vector<MediaAsset> assets) {
    assets_ = std::move(assets);
    refresh();
}

void MediaSelectionBar::refresh() {
    const size_t selected = pane_.selectedAssets().size();
    count_->setText(QString::fromStdString(MediaPaneRules::selectionCountText(selected, assets_.size())));
    count_->setAccessibleName(QString::fromStdString(MediaPaneRules::selectionCountAccessibleName(selected, assets_.size())));
    std::vector<Uuid> ordered = pane_.orderedSelection(assets_);
    // The playlist and folder buttons carry copies of these ids, so a different list needs new
    // buttons. With the same list only the removal reason can have changed. The first call has no
    // row yet and builds one even for an empty selection.
    if (actions_ && ordered == ordered_) {
        refreshRemoveHelp();
        return;
    }
    ordered_ = std::move(ordered);
    rebuildActions();
}

void MediaSelectionBar::refreshRemoveHelp() {
    // The button does not exist until the first rebuildActions().
    if (!remove_) return;
    // A reason does not disable the button: it shows in the help, and the removal refuses with it.
    const auto reason =
        ordered_.empty() ? std::nullopt : pane_.queries().removalBlockReason({ordered_.begin(), ordered_.end()});
    const QString help = plainToolTip(QString::fromStdString(MediaPaneRules::removeHelp(reason)));
    // Program, media and preview changes all lead here, often with the same result; comparing
    // first avoids a needless tool tip change event.
    if (remove_->toolTip() != help) remove_->setToolTip(help);
}

void MediaSelectionBar::rebuildActions() {
    // Later: the old row's menu may be the one whose action changed the selection.
    if (actions_) {
        // deleteLater() leaves the old row in the layout until control returns to the event loop.
        // Hidden, it takes no room there, so the old and new rows do not show side by side.
        actions_->hide();
        actions_->deleteLater();
    }
    OperatorActions& actions = pane_.actions();
    actions_ = new QWidget(this);
    auto* row = new QHBoxLayout(actions_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const bool enabled = !ordered_.empty();
    // ordered_ is copied into this button and the next, while More and Remove read the member when
    // used. iconOnly_ is the result of the last fit; fit() at the end settles the style for the
    // new row.
    playlistMenu_ = makeAddToPlaylistMenu(actions, pane_.mediaModel(), ordered_, iconOnly_, true, actions_);
    folderMenu_ = makeMoveToFolderMenu(actions, pane_.queries(), {ordered_.begin(), ordered_.end()}, iconOnly_, actions_);
    more_ = new MediaPoolMenuButton("More. Favorites, Show in File Manager, Take to Program, Holding slide.",
                                    "More actions", true, [this](QMenu& menu) { fillMoreMenu(menu, ordered_); },
                                    mediaSnapshotActive(), actions_);
    more_->setText("More");
    showSymbol(more_, "ellipsis");
    more_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    remove_ = new QToolButton(actions_);
    remove_->setText("Remove\u2026");
    showSymbol(remove_, "trash");
    remove_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    remove_->setAccessibleName("Remove from Media");
    // Has to come after remove_ points at the new button, otherwise the text would go to the old
    // one.
    refreshRemoveHelp();
    connect(remove_, &QToolButton::clicked, this, [this] { pane_.requestRemove({ordered_.begin(), ordered_.end()}); });
    // The list sets the order in the row. Its element type is spelled out because the pointers
    // differ in type. With nothing selected the buttons remain visible but disabled.
    for (QWidget* member : std::initializer_list<QWidget*>{playlistMenu_, folderMenu_, more_, remove_}) {
        member->setEnabled(enabled);
        row->addWidget(member);
    }
    row_->addWidget(actions_);
    fit();
}

void MediaSelectionBar::fit() {
    if (!actions_) return;
    // The labelled form whenever the whole row fits, else the icons.
    playlistMenu_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    folderMenu_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Drops the layout's cached size so that the hint below reflects the style just set.
    actions_->layout()->invalidate();
    const QMargins margins = row_->contentsMargins();
    // With a count 90 wide and an action row of 300 this is 12 + 90 + 12 + 4 + 300 + 12 = 430. A
    // bar 430 wide keeps its labels; at 429 it turns to icons.
    const int full = margins.left() + count_->sizeHint().width() + 2 * row_->spacing() + 4 +
                     actions_->layout()->sizeHint().width() + margins.right();
    iconOnly_ = full > width();
    const auto style = iconOnly_ ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
    // Just these two switch; More and Remove are icons in both forms.
    playlistMenu_->setToolButtonStyle(style);
    folderMenu_->setToolButtonStyle(style);
}

void MediaSelectionBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit();
}

void MediaSelectionBar::fillMoreMenu(QMenu& menu, const std::vector<Uuid>& ids) {
    // QMenu does not show its actions' tool tips unless told to.
    menu.setToolTipsVisible(true);
    OperatorActions& actions = pane_.actions();
    std::vector<MediaAsset> assets;
    const auto& library = pane_.mediaModel().assetsByID();
    for (const Uuid& id : ids)
        if (auto found = library.find(id); found != library.end()) assets.push_back(found->second);
    for (const auto& entry : MediaPaneRules::moreEntries(assets)) {
        if (entry.separatorBefore) menu.addSeparator();
        QAction* action = menu.addAction(QString::fromStdString(entry.title));
        if (!entry.help.empty()) action->setToolTip(plainToolTip(QString::fromStdString(entry.help)));
        if (entry.destructive) action->setProperty("destructive", true);
        action->setProperty("item", int(entry.item));
        // Built from all the ids, including those the library no longer has, so removal asks for
        // the same set as the Remove button does.
        const std::set<Uuid> idSet(ids.begin(), ids.end());
        switch (entry.item) {
            case MediaPaneRules::MoreItem::favorites:
                QObject::connect(action, &QAction::triggered, &menu, [&actions, assets] {
                    // One value is chosen for the whole selection instead of flipping each flag:
                    // unless allFavorites holds, all are switched on, otherwise all are switched
                    // off.
                    const bool on = !MediaPaneRules::allFavorites(assets);
                    for (const MediaAsset& asset : assets) actions.setMediaFavorite(asset.id, on);
                });
                break;
            case MediaPaneRules::MoreItem::showInFileManager:
                QObject::connect(action, &QAction::triggered, &menu, [this, assets] {
                    QStringList files;
                    for (const MediaAsset& asset : assets) files << QString::fromStdString(asset.url.string());
                    if (!files.isEmpty()) reveal_(files);
                });
                break;
            case MediaPaneRules::MoreItem::showInPreview:
                // front() is read while the menu is being filled, not at the click. moreEntries
                // must therefore offer this entry and the other single-asset ones below only when
                // assets is not empty.
                QObject::connect(action, &QAction::triggered, &menu, [this, asset = assets.front()] { pane_.cueAsset(asset); });
                break;
            case MediaPaneRules::MoreItem::takeToProgram:
                QObject::connect(action, &QAction::triggered, &menu,
                                 [this, asset = assets.front()] { pane_.takeToProgram(asset); });
                break;
            case MediaPaneRules::MoreItem::holdingSlide:
                QObject::connect(action, &QAction::triggered, &menu,
                                 [&actions, id = assets.front().id] { actions.setHoldingItem(id); });
                break;
            case MediaPaneRules::MoreItem::locate:
                QObject::connect(action, &QAction::triggered, &menu,
                                 [&actions, id = assets.front().id] { actions.chooseRelink(id); });
                break;
            case MediaPaneRules::MoreItem::remove:
                QObject::connect(action, &QAction::triggered, &menu, [this, idSet] { pane_.requestRemove(idSet); });
                break;
        }
    }
}

// ---- The bottom bar.

MediaBottomBar::MediaBottomBar(OperatorActions& actions, MediaQueries& queries, MediaModel& media,
                               const ProgramStatusQueries& status, QWidget* parent)
    : InspectorBottomBar(parent), actions_(actions), queries_(queries), media_(media), status_(status) {
    // Makes one button and adds it to the bar, so the order of the calls below is the order of the
    // controls.
    const auto makeButton = [&](const char* title, const char* help, const char* hint) {
        auto* button = new QPushButton(title, this);
        showSymbol(button, "play.fill");
        button->setToolTip(plainToolTip(help));
        button->setAccessibleDescription(hint);
        addControl(button);
        return button;
    };
    preShow_ = makeButton("Play Pre-Show",
                          "Play the pre-show on Program now (Ctrl+Shift+P). If you're live, viewers see it right away.",
                          "Plays the pre-show playlist on Program");
    postShow_ = makeButton("Play Post-Show",
                           "Play the post-show on Program now. If you're live, viewers see it right away.",
                           "Plays the post-show playlist on Program");
    // The playlist is looked up again at the click: it may have gone meanwhile. A playlist the
    // operator starts takes Program instead of a delay cued to take it when ready.
    const auto play = [this](const std::optional<MediaPlaylist>& playlist) {
        if (!playlist) return;
        // Comes before the start, so it works with the deck's values as they were before this
        // playlist took over.
        dropDelayCueForManualPlaylist(status_.deckValues(), playlist->items.size());
        actions_.playPlaylist(*playlist, 0);
    };
    // play is copied into both handlers; a reference would dangle once the constructor returns.
    connect(preShow_, &QPushButton::clicked, this, [this, play] { play(queries_.preShowPlaylist()); });
    connect(postShow_, &QPushButton::clicked, this, [this, play] { play(queries_.postShowPlaylist()); });
    connections_.push_back(media_.mediaDocument.connect([this](const auto&) { refresh(); }));
    refresh();
}

void MediaBottomBar::refresh() {
    const auto preShow = queries_.preShowPlaylist();
    const auto postShow = queries_.postShowPlaylist();
    // A missing playlist and an empty one both disable the button.
    preShow_->setEnabled(preShow && !preShow->items.empty());
    postShow_->setEnabled(postShow && !postShow->items.empty());
}

}  // namespace velmorant
