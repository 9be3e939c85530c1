/*
 * Builds and drives the playlist editor: a header that picks a playlist, a caption, the list of
 * items and a bar that acts on the selected one. Changes go out through the operator actions, and
 * what is drawn comes back from the model, whose signals call refresh(). That method resolves the
 * selected id into playlist_, which the menus, the bar and the item handlers then read until the
 * next refresh. Tally and time changes take a shorter path that touches only the list's model.
 * Selecting an item also cues it in Preview, and the media clock is followed only while the
 * section is both active and shown.
 */
#include "ui/playlists/MediaPlaylistSection.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include "app/Clocks.h"
#include "app/EngineModelCalls.h"
#include "app/MediaModel.h"
#include "app/MediaQueries.h"
#include "app/MediaState.h"
#include "app/OutputsState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/StreamingState.h"
#include "app/StreamsModel.h"
#include "control/OperatorActions.h"
#include "media/MediaPlaylist.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/Popover.h"
#include "ui/kit/QtText.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/mediaviews/model/MediaTake.h"
#include "ui/playlists/model/MediaPlayerRules.h"
#include "ui/playlists/PlaylistItemSheet.h"
#include "ui/playlists/PlaylistSettingsForm.h"
#include "ui/kit/QuestionBox.h"

namespace velmorant {

namespace {

// The pixmap is coloured once, for the appearance the widget has now. An icon that must keep up
// with a change of appearance has to be made again, as showSymbol and refresh() do.
QIcon symbolIcon(std::string_view name, const QWidget* widget, int size = 16) {
    return QIcon(SymbolIcon::pixmap(name, size, Theme::primary(colorSchemeOf(widget))));
}

/// The symbol as the button's icon, drawn again whenever the window's appearance changes.
void showSymbol(QToolButton* button, std::string_view symbol) {
    // The symbol is copied into a std::string because the lambda runs again later, when the text
    // behind the view passed in may be gone.
    followAppearance(button, [button, symbol = std::string(symbol)] { button->setIcon(symbolIcon(symbol, button)); });
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// The title is set as the button's text but not drawn, as the style is icon only; the tooltip and
// the accessible name carry the meaning.
QToolButton* barButton(QWidget* parent, std::string_view symbol, const QString& title, const QString& help,
                       const QString& accessible) {
    auto* button = new QToolButton(parent);
    button->setText(title);
    showSymbol(button, symbol);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(accessible);
    return button;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

MediaPlaylistSection::MediaPlaylistSection(const MediaPlaylistSectionSources& sources, bool collapsible,
                                           QWidget* parent, ThumbnailImageCache& cache, bool snapshot)
    : QWidget(parent),
      sources_(sources),
      collapsible_(collapsible),
      snapshot_(snapshot),
      clock_(sources.clocks, [this] { refreshRemaining(); }) {
    // The list has to exist before build(), which places it in the body, lays the empty state over
    // its viewport and connects its signals.
    items_ = new PlaylistItemsView(cache, snapshot, this);
    build();
    // The value sent with the signal is ignored: refresh() reads the sources afresh, so one
    // handler serves signals of different types. These are the changes that can alter the
    // playlist, its summary or its caption.
    auto later = [this](const auto&) { refresh(); };
    connections_.push_back(sources_.mediaModel.mediaDocument.connect(later));
    connections_.push_back(sources_.program.program.connect(later));
    connections_.push_back(sources_.program.programDelay.connect(later));
    connections_.push_back(sources_.settings.programDelayEnabled.connect(later));
    // On-air and cue changes leave the playlist itself alone, so they redraw only the rows'
    // tallies and the time left instead of going through the whole refresh().
    auto tallies = [this](const auto&) {
        refreshTallies();
        refreshRemaining();
    };
    connections_.push_back(sources_.media.media.connect(tallies));
    connections_.push_back(sources_.media.mediaPreviewCue.connect(tallies));
    connections_.push_back(sources_.streaming.stream.connect(tallies));
    connections_.push_back(sources_.streaming.extraStreams.connect(tallies));
    connections_.push_back(sources_.outputs.hardwareOutput.connect(tallies));
    connections_.push_back(sources_.outputs.ndiOutput.connect(tallies));
    // The playlist's kind symbol and the fold chevron are pixmaps in the appearance's colours.
    followAppearance(this, [this] { refresh(); });
}

MediaPlaylistSection::~MediaPlaylistSection() = default;

QDialog* MediaPlaylistSection::nameDialog() const { return nameDialog_; }
QMessageBox* MediaPlaylistSection::deleteConfirmation() const { return deleteBox_; }
Popover* MediaPlaylistSection::settingsPopover() const { return popover_; }
PlaylistItemSheet* MediaPlaylistSection::itemSheet() const { return sheet_; }

// ---- Building.

void MediaPlaylistSection::build() {
    setAccessibleName("Playlist");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget(this);
    // The same 36 is the section's maximum height in refresh() when it is folded, so a folded
    // section is exactly its header. Change both together.
    header_->setFixedHeight(36);
    buildHeader(header_);
    column->addWidget(header_);

    body_ = new QWidget(this);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    caption_ = new QLabel(body_);
    caption_->setFont(Fonts::caption());
    caption_->setTextFormat(Qt::PlainText);
    caption_->setWordWrap(true);
    // The 6 at the bottom is the 6 added to the fixed height below, and fitCaption() takes the
    // left and right margins off the section's width to find the room for the text.
    caption_->setContentsMargins(12, 0, 12, 6);
    // Two lines and the room below them, always.
    caption_->setFixedHeight(QFontMetrics(Fonts::caption()).lineSpacing() * 2 + 6);
    useSecondaryText(caption_);
    body->addWidget(caption_);
    body->addWidget(divider(body_));

    // The list was made as a child of the section; as a child of the body it is hidden together
    // with the body when the section folds or has no playlist.
    items_->setParent(body_);
    body->addWidget(items_, 1);
    // The empty state lies over the list, so that the list takes drops in both forms.
    empty_ = new QWidget(items_->viewport());
    auto* empty = new QVBoxLayout(empty_);
    empty->setContentsMargins(12, 12, 12, 12);
    empty->setSpacing(4);
    empty->addStretch(1);
    auto* noItems = new QLabel("No Items", empty_);
    noItems->setFont(Fonts::headline());
    noItems->setAlignment(Qt::AlignCenter);
    emptyText_ = new QLabel("Select media above and click Add to Playlist, or drop media here.", empty_);
    emptyText_->setFont(Fonts::callout());
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    useSecondaryText(emptyText_);
    emptyAdd_ = new QPushButton(empty_);
    connect(emptyAdd_, &QPushButton::clicked, this, [this] { addGridSelection(); });
    empty->addWidget(noItems);
    empty->addWidget(emptyText_);
    empty->addSpacing(4);
    empty->addWidget(emptyAdd_, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    // The empty state is in no layout of the viewport, so nothing resizes it by itself.
    // eventFilter() gives it the viewport's new rectangle on each resize.
    items_->viewport()->installEventFilter(this);

    highlight_ = new QLabel(items_);
    highlight_->setAlignment(Qt::AlignCenter);
    highlight_->setTextFormat(Qt::PlainText);
    highlight_->setFont(Fonts::headline());
    highlight_->setAutoFillBackground(true);
    // The label lies over the list while a drag is above it, so it must not take the pointer from
    // the rows beneath.
    highlight_->setAttribute(Qt::WA_TransparentForMouseEvents);
    highlight_->hide();

    barDivider_ = divider(body_);
    body->addWidget(barDivider_);
    bar_ = new QWidget(body_);
    bar_->setFixedHeight(28);
    buildBar(bar_);
    body->addWidget(bar_);
    column->addWidget(body_, 1);

    // This is the path from a click or an arrow key in the list to Preview: setSelectedItemID()
    // updates the bar and cues the newly selected item.
    connections_.push_back(items_->connectSelect([this](const std::optional<Uuid>& id) { setSelectedItemID(id); }));
    // A click on the row that is already selected is no change for setSelectedItemID(), which then
    // cues nothing, so the click asks for the cue itself. When both handlers run for one click,
    // needsCue in cueItem() judges the second request against the cue held by then.
    connections_.push_back(items_->connectClick([this](int row) {
        if (playlist_ && row < int(playlist_->items.size())) cueItem(*playlist_, playlist_->items[size_t(row)], row);
    }));
    // The rows' accessibility actions: on every row, whether its media is there or not.
    connections_.push_back(items_->connectCue([this](int row) {
        if (playlist_ && row < int(playlist_->items.size())) cueItem(*playlist_, playlist_->items[size_t(row)], row);
    }));
    connections_.push_back(items_->connectMoveBy([this](int row, int by) {
        if (playlist_ && row < int(playlist_->items.size()))
            sources_.actions.movePlaylistItem(playlist_->id, playlist_->items[size_t(row)].id, by);
    }));
    connections_.push_back(items_->connectOptions([this](int row) {
        if (playlist_ && row < int(playlist_->items.size())) editItem(playlist_->items[size_t(row)]);
    }));
    // The file to relink is found through the list's model by row; a row for which the model has
    // no asset does nothing.
    connections_.push_back(items_->connectLocate([this](int row) {
        if (auto asset = items_->itemsModel().asset(row)) sources_.actions.chooseRelink(asset->id);
    }));
    // popup() returns while the menu is still open, so the menu lives on the heap and deletes
    // itself on closing. It is built anew for each request and so shows the row's state of that
    // moment.
    connections_.push_back(items_->connectContextMenu([this](int row, const QPoint& global) {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        buildRowMenu(*menu, row);
        menu->popup(global);
    }));
    connections_.push_back(items_->connectMove([this](const std::set<int>& offsets, int destination) {
        if (playlist_) sources_.actions.movePlaylistItems(playlist_->id, offsets, destination);
    }));
    connections_.push_back(items_->connectDrop([this](std::vector<std::filesystem::path> files, std::vector<Uuid> ids) {
        drop(std::move(files), std::move(ids));
    }));
    connections_.push_back(items_->connectDropTargeted([this](bool targeted) { setDropTargeted(targeted); }));
}

void MediaPlaylistSection::buildHeader(QWidget* header) {
    auto* row = new QHBoxLayout(header);
    // updatePreviewStyle() counts these two margins as 24 and the spacing of 6 four times, along
    // with the extra 4 before the settings button. A change to this row's measures has to be made
    // there too.
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    fold_ = new QToolButton(header);
    fold_->setAutoRaise(true);
    fold_->setFixedSize(16, 20);
    connect(fold_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
    fold_->setVisible(collapsible_);
    // The button gets a callback instead of a ready menu: buildPlaylistMenu() fills the menu from
    // the document, so new, renamed and deleted playlists need no upkeep here.
    menu_ = new MediaPoolMenuButton("Playlist. Chooses the playlist to edit: Pre-Show, Holding, Post-Show or your own.",
                                    "Playlist: none", true, [this](QMenu& menu) { buildPlaylistMenu(menu); },
                                    snapshot_, header);
    menu_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The menu and the summary keep their whole width; the preview button gives way first.
    menu_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    summary_ = new QLabel(header);
    summary_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    summary_->setFont(Fonts::callout());
    summary_->setTextFormat(Qt::PlainText);
    useSecondaryText(summary_);
    settings_ = barButton(header, "slider.horizontal.3", "Playlist Settings",
                          "Playlist Settings. Loop, Auto-advance, Transition and what happens at the end.",
                          "Playlist settings");
    connect(settings_, &QToolButton::clicked, this, [this] { toggleSettings(); });
    preview_ = new QToolButton(header);
    preview_->setText("Preview Playlist");
    showSymbol(preview_, "eye");
    preview_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    preview_->setToolTip("Preview Playlist. Shows its first item in Preview; Take (T) then plays the playlist on Program.");
    preview_->setAccessibleName("Preview playlist");
    preview_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(preview_, &QToolButton::clicked, this, [this] { previewPlaylist(); });
    row->addWidget(fold_);
    row->addWidget(menu_);
    row->addWidget(summary_);
    row->addStretch(1);
    row->addSpacing(4);
    row->addWidget(settings_);
    row->addWidget(preview_);
}

void MediaPlaylistSection::buildBar(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(2);
    up_ = barButton(bar, "arrow.up", "Move Up", "Move Up (Ctrl+Alt+Up). Plays the selected item earlier.", "Move up");
    down_ = barButton(bar, "arrow.down", "Move Down", "Move Down (Ctrl+Alt+Down). Plays the selected item later.",
                      "Move down");
    options_ = barButton(bar, "timer", "Item Options…",
                         "Item Options. How long the selected item plays, and whether it loops.", "Item options");
    remove_ = barButton(bar, "minus", "Remove from Playlist",
                        "Remove from Playlist. Takes the selected item out of this playlist; it stays in Media.",
                        "Remove from playlist");
    addSelected_ = new QToolButton(bar);
    showSymbol(addSelected_, "plus");
    addSelected_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addSelected_->setAutoRaise(true);
    row->addWidget(up_);
    row->addWidget(down_);
    row->addWidget(options_);
    row->addWidget(remove_);
    row->addStretch(1);
    row->addSpacing(4);
    row->addWidget(addSelected_);
    connect(up_, &QToolButton::clicked, this, [this] { moveSelected(-1); });
    connect(down_, &QToolButton::clicked, this, [this] { moveSelected(+1); });
    // The selected item is worked out at the click, from the playlist and selection of that
    // moment, by the same derive() that enables the buttons in refreshBar().
    connect(options_, &QToolButton::clicked, this, [this] {
        if (playlist_) {
            const auto bar = PlaylistItemRules::BarState::derive(*playlist_, selectedItemID_, gridSelection_.size());
            if (bar.selected) editItem(*bar.selected);
        }
    });
    connect(remove_, &QToolButton::clicked, this, [this] { removeSelected(); });
    connect(addSelected_, &QToolButton::clicked, this, [this] { addGridSelection(); });

    // Ctrl+Alt+Up/Down are workspace keys on some desktops; the buttons and the row menu still move.
    moveUpAction_ = new QAction("Move Up", this);
    moveUpAction_->setShortcut(QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_Up));
    // The shortcut works while the focus is in this section or one of its children, so the same
    // keys stay free for other panels of the window.
    moveUpAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    moveDownAction_ = new QAction("Move Down", this);
    moveDownAction_->setShortcut(QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_Down));
    moveDownAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(moveUpAction_, &QAction::triggered, this, [this] { moveSelected(-1); });
    connect(moveDownAction_, &QAction::triggered, this, [this] { moveSelected(+1); });
    // An action that belongs to no widget has no working shortcut. Adding it to the section is
    // what makes the keys act, since these actions are in no menu.
    addAction(moveUpAction_);
    addAction(moveDownAction_);
}

// ---- Bindings.

void MediaPlaylistSection::setSelectedPlaylistID(const std::optional<Uuid>& id) {
    // An unchanged id stops here, so a listener that writes the emitted id back does not start a
    // second round.
    if (id == selectedPlaylistID_) return;
    selectedPlaylistID_ = id;
    // An item id means nothing in another playlist, so the selection is dropped before listeners
    // hear of the change. Clearing it cues nothing. Until refresh() runs at the end, playlist_ is
    // still the previous playlist, also for the listeners.
    setSelectedItemID(std::nullopt);
    bindings_.selectedPlaylistID.emit(id);
    refresh();
}

void MediaPlaylistSection::setExpanded(bool expanded) {
    // As with the playlist id, an unchanged value emits nothing, which ends the loop when a
    // listener sets the value it was just told.
    if (expanded == expanded_) return;
    expanded_ = expanded;
    bindings_.expanded.emit(expanded);
    refresh();
}

void MediaPlaylistSection::setGridSelection(std::vector<Uuid> assetIDs) {
    gridSelection_ = std::move(assetIDs);
    // The grid's selection shows only in the two add buttons, their text and whether they are
    // visible, so the rest of the section need not be drawn again.
    refreshBar();
}

// Nothing drawn depends on the folder; drop() reads it as the destination of imported files.
void MediaPlaylistSection::setFolderID(const std::optional<Uuid>& folderID) { folderID_ = folderID; }

void MediaPlaylistSection::setActive(bool active) {
    active_ = active;
    // Both conditions are needed. Becoming active while hidden must not start the clock;
    // showEvent() starts it later, from the active_ stored here.
    clock_.setActive(active_ && visibleToOperator_);
}

void MediaPlaylistSection::setSelectedItemID(const std::optional<Uuid>& itemID) {
    if (itemID == selectedItemID_) {
        // The view is told even when the id is the same, because its own highlight can differ from
        // the stored id, for example after its rows were replaced.
        items_->showSelection(itemID);
        return;
    }
    selectedItemID_ = itemID;
    items_->showSelection(itemID);
    refreshBar();
    // A new selection shows its item in Preview; a missing file is reported by the cue.
    if (itemID && playlist_) {
        // The item is looked up by id, as the selection stores no row. An id that is not in the
        // current playlist gives no index, and then nothing is cued.
        if (auto index = playlist_->indexOfItem(*itemID)) cueItem(*playlist_, playlist_->items[size_t(*index)], *index);
    }
}

// ---- Drawing.

void MediaPlaylistSection::refresh() {
    const auto& document = sources_.mediaModel.mediaDocument();
    // This comes first because everything below, and every handler until the next refresh, works
    // from playlist_. It is empty when the rules find no playlist to show for the selected id.
    playlist_ = PlaylistPanelRules::resolve(document.playlists, selectedPlaylistID_);
    const auto& assets = sources_.queries.assetsByID();
    const bool shown = playlist_.has_value();

    if (collapsible_) {
        QPixmap chevron = SymbolIcon::pixmap("chevron.right", 12, Theme::secondary(colorSchemeOf(this)));
        // Turned by 90 degrees the right-pointing chevron points down, the usual sign for an open
        // section, so one symbol serves both states.
        if (expanded_) chevron = chevron.transformed(QTransform().rotate(90));
        fold_->setIcon(QIcon(chevron));
        fold_->setToolTip(expanded_ ? "Hide Playlist. Folds the playlist editor away." : "Show Playlist. Opens the playlist editor.");
        fold_->setAccessibleName(expanded_ ? "Hide playlist" : "Show playlist");
    }
    menu_->setText(shown ? menuText(playlist_->name) : QStringLiteral("Playlist"));
    menu_->setIcon(symbolIcon(PlaylistPanelRules::kindIcon(shown ? std::optional(playlist_->kind) : std::nullopt), this));
    menu_->setAccessibleName(QStringLiteral("Playlist: ") + (shown ? qs(playlist_->name) : QStringLiteral("none")));
    summary_->setVisible(shown);
    settings_->setVisible(shown);
    preview_->setVisible(shown);
    // Without a playlist these widgets keep their last content. It is not seen, since the header
    // parts are hidden above and the body below.
    if (shown) {
        summary_->setText(qs(PlaylistPanelRules::summary(*playlist_, assets)));
        preview_->setEnabled(PlaylistPanelRules::canPreview(*playlist_, assets));
        // The full text is kept apart from the label's, which may be shortened, so that
        // fitCaption() can cut it anew for each width.
        captionText_ = qs(PlaylistPanelRules::description(*playlist_, sources_.engine.normalProgramSource()));
        fitCaption();
        items_->itemsModel().setPlaylist(*playlist_, assets);
    }
    // This has to follow the changes to the menu's text, the summary and its visibility, as it
    // measures all three to see what room is left for the preview button.
    updatePreviewStyle();

    body_->setVisible(isOpen() && shown);
    const bool hasItems = shown && !playlist_->items.empty();
    empty_->setVisible(shown && !hasItems);
    empty_->setGeometry(items_->viewport()->rect());
    barDivider_->setVisible(hasItems);
    bar_->setVisible(hasItems);
    // Folded, the section may be no taller than its header, so the layout around it gets the space
    // back. Open, the limit is lifted, with or without a playlist.
    if (!isOpen() || !shown) setMaximumHeight(isOpen() ? QWIDGETSIZE_MAX : 36);
    else setMaximumHeight(QWIDGETSIZE_MAX);
    if (shown) highlight_->setText(QStringLiteral("Add to ") + qs(playlist_->name));
    // A closed popover or sheet of a playlist that is gone is forgotten with it.
    if (sheet_ && sheet_->isHidden()) sheet_->deleteLater();
    refreshTallies();
    // The rows may just have been replaced by setPlaylist(), so the selection is put back on them.
    // The stored id is the same, so this cues nothing.
    items_->showSelection(selectedItemID_);
    // The bar comes last because the shortcuts' state depends on whether bar_ is visible, which
    // was decided above.
    refreshBar();
}

void MediaPlaylistSection::refreshBar() {
    // Without a playlist the buttons keep their last state; refresh() hides the body they stand
    // in.
    if (!playlist_) return;
    const auto bar = PlaylistItemRules::BarState::derive(*playlist_, selectedItemID_, gridSelection_.size());
    up_->setEnabled(bar.moveUp);
    down_->setEnabled(bar.moveDown);
    options_->setEnabled(bar.options);
    remove_->setEnabled(bar.remove);
    // The actions belong to the section and not to the bar, so hiding the bar would leave the keys
    // working. isVisibleTo() asks whether the bar would show if the section did, which gives the
    // right answer even before the section is first on screen.
    moveUpAction_->setEnabled(bar.moveUp && bar_->isVisibleTo(this));
    moveDownAction_->setEnabled(bar.moveDown && bar_->isVisibleTo(this));
    addSelected_->setVisible(!bar.addSelected.empty());
    addSelected_->setText(qs(bar.addSelected));
    addSelected_->setToolTip(plainToolTip(QStringLiteral("Add Selected. Adds the media selected above to the end of ") +
                                          qs(playlist_->name) + "."));
    // This button and the one in the bar share text and condition but do not appear together: the
    // bar shows only when the playlist has items, the empty state only when it has none.
    emptyAdd_->setVisible(!bar.addSelected.empty());
    emptyAdd_->setText(qs(bar.addSelected));
}

void MediaPlaylistSection::refreshTallies() {
    items_->itemsModel().setTallyInputs(mediaTallyInputs(sources_.program, sources_.media, sources_.status));
}

void MediaPlaylistSection::refreshRemaining() {
    // This runs on clock changes and on tally changes alike. While the clock is not followed
    // position() is 0, so the text is then worked out from the start of the media.
    items_->itemsModel().setRemaining(
        MediaPlayerTexts::programRemaining(sources_.media.media().player, clock_.position()));
}

void MediaPlaylistSection::setDropTargeted(bool targeted) {
    highlight_->setVisible(targeted && !snapshot_ && playlist_);
    // The label is measured only once it is on screen. It gets its text's size plus 24 by 12 of
    // air and is then centred: in a list 400 wide, a text of 176 makes a label of 200 at x = 100.
    if (highlight_->isVisible()) {
        highlight_->adjustSize();
        highlight_->resize(highlight_->width() + 24, highlight_->height() + 12);
        highlight_->move((items_->width() - highlight_->width()) / 2, (items_->height() - highlight_->height()) / 2);
        highlight_->raise();
    }
}

bool MediaPlaylistSection::previewIsIconOnly() const { return preview_->toolButtonStyle() == Qt::ToolButtonIconOnly; }

// Adds up what the rest of the header takes and compares the remainder with the titled button.
// With others at 302 and a full button of 140, a width of 442 leaves 140 and keeps the title; 441
// leaves 139 and drops it.
void MediaPlaylistSection::updatePreviewStyle() {
    // The full title when it fits beside everything else in the header, else the symbol alone.
    int others = 24 + menu_->sizeHint().width() + settings_->sizeHint().width() + 4 + 6 * 4;
    // Whether they show, not whether they are on screen yet: this also runs before the first show.
    if (collapsible_) others += fold_->width();
    if (!summary_->isHidden()) others += summary_->sizeHint().width();
    // The button's whole width with its title: its own hint, or the symbol's and the title's.
    const int title = QFontMetrics(preview_->font()).horizontalAdvance(preview_->text());
    // In the icon-only form the size hint lacks the title, so the title's width and a gap of 4 are
    // added. Comparing the bare hint would make the title seem to fit right after it was dropped,
    // and the button would flip between its forms.
    const int full = previewIsIconOnly() ? preview_->sizeHint().width() + title + 4 : preview_->sizeHint().width();
    // A width of 0 says nothing about the room yet, so the title is kept.
    const bool iconOnly = width() > 0 && width() - others < full;
    const auto style = iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
    if (preview_->toolButtonStyle() != style) preview_->setToolButtonStyle(style);
}

bool MediaPlaylistSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == items_->viewport() && event->type() == QEvent::Resize) empty_->setGeometry(items_->viewport()->rect());
    // The event is only observed: the base class's answer is returned, so the viewport still
    // handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void MediaPlaylistSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Both the preview button's form and the caption's cut depend on the width, so they are worked
    // out again here without a full refresh().
    updatePreviewStyle();
    fitCaption();
}

// Shortens the caption to the two lines its label has room for, by measuring wrapped text at the
// present width. It starts from captionText_ each time, so a wider section gets the lost words
// back.
void MediaPlaylistSection::fitCaption() {
    const QMargins margins = caption_->contentsMargins();
    // A section narrower than the margins would give zero or a negative width; the lower limit of
    // 1 keeps the measuring rectangle valid.
    const int room = std::max(1, width() - margins.left() - margins.right());
    const QFontMetrics metrics(caption_->font());
    const auto lines = [&](const QString& text) {
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, room, 100000), int(Qt::TextWordWrap), text);
        // The wrapped height need not be an exact multiple of the line spacing, so it is rounded:
        // 44 at a spacing of 15 is 2.93 and counts as three lines.
        return int(std::lround(double(wrapped.height()) / metrics.lineSpacing()));
    };
    QString shown = captionText_;
    if (lines(shown) > 2) {
        // The longest start of the text that, with an ellipsis, still wraps into two lines.
        qsizetype low = 0, high = captionText_.size();
        // A binary search on the number of characters kept. It relies on a longer start needing at
        // least as many lines. With 100 characters of which 60 fit, it tries 50, 75, 62, 56, 59,
        // 60 and 61 and ends with low and high at 60.
        while (low < high) {
            // The + 1 rounds up. With low 60 and high 61, rounding down would give 60 again, low
            // would stay where it is and the loop would not end.
            const qsizetype middle = (low + high + 1) / 2;
            if (lines(captionText_.left(middle).trimmed() + QChar(0x2026)) <= 2) low = middle;
            else high = middle - 1;
        }
        shown = captionText_.left(low).trimmed() + QChar(0x2026);
    }
    // The tooltip holds the whole text only when the label had to be cut; otherwise it is empty
    // and none appears.
    const QString whole = shown == captionText_ ? QString() : captionText_;
    if (caption_->text() != shown) caption_->setText(shown);
    if (caption_->toolTip() != whole) caption_->setToolTip(whole);
    // Screen readers get the full text, also when the visible one ends in an ellipsis.
    caption_->setAccessibleName(captionText_);
}

void MediaPlaylistSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag is stored as well as acted on, because setActive() may be called later and needs to
    // know whether the section is shown.
    visibleToOperator_ = true;
    clock_.setActive(active_);
}

void MediaPlaylistSection::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    visibleToOperator_ = false;
    // The clock stops whatever active_ says, but active_ itself is kept, so showing the section
    // again resumes the time left.
    clock_.setActive(false);
}

// ---- The header's actions.

void MediaPlaylistSection::choosePlaylist(const Uuid& id) {
    setSelectedPlaylistID(id);
    // Choosing a playlist also unfolds the editor, even when the playlist was already the selected
    // one.
    setExpanded(true);
}

void MediaPlaylistSection::buildPlaylistMenu(QMenu& menu) {
    menu.clear();
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    for (const auto& playlist : MediaPlaylistOrder::sorted(sources_.mediaModel.mediaDocument().playlists)) {
        QAction* entry = menu.addAction(symbolIcon(PlaylistPanelRules::kindIcon(playlist.kind), this), menuText(playlist.name));
        entry->setCheckable(true);
        entry->setChecked(playlist_ && playlist_->id == playlist.id);
        group->addAction(entry);
        // The handler runs long after this loop, so it keeps a copy of the id and no reference to
        // the playlist.
        const Uuid id = playlist.id;
        connect(entry, &QAction::triggered, this, [this, id] { choosePlaylist(id); });
    }
    menu.addSeparator();
    connect(menu.addAction("New Playlist…"), &QAction::triggered, this, [this] { requestNewPlaylist(); });
    // Renaming and deleting are offered for custom playlists only. requestRename() and
    // requestDelete() check the same again, so a call from elsewhere is held to the same rule.
    if (playlist_ && playlist_->kind == PlaylistKind::custom) {
        connect(menu.addAction("Rename Playlist…"), &QAction::triggered, this, [this] { requestRename(); });
        connect(menu.addAction("Delete Playlist…"), &QAction::triggered, this, [this] { requestDelete(); });
    }
}

void MediaPlaylistSection::openNamePrompt(const MediaPoolNameRequest& request, const QString& text) {
    nameText_ = text;
    nameRequest_ = request;
    // One prompt exists at a time: an earlier one still around is discarded before the new one
    // takes its place.
    if (nameDialog_) nameDialog_->deleteLater();
    nameDialog_ = new QDialog(this);
    nameDialog_->setAttribute(Qt::WA_DeleteOnClose);
    nameDialog_->setWindowTitle(qs(request.promptTitle()));
    auto* column = new QVBoxLayout(nameDialog_);
    auto* title = new QLabel(qs(request.promptTitle()), nameDialog_);
    title->setFont(Fonts::headline());
    nameField_ = new QLineEdit(text, nameDialog_);
    nameField_->setPlaceholderText("Name");
    nameField_->setAccessibleName("Name");
    auto* buttons = new QDialogButtonBox(nameDialog_);
    QPushButton* confirm = buttons->addButton(qs(request.confirmTitle()), QDialogButtonBox::AcceptRole);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    confirm->setDefault(true);
    column->addWidget(title);
    column->addWidget(nameField_);
    column->addWidget(buttons);
    // The typed text is mirrored in nameText_, where commitName() reads it, so the commit does not
    // depend on the field still being there once the dialog has closed.
    connect(nameField_, &QLineEdit::textChanged, this, [this](const QString& typed) { nameText_ = typed; });
    // The request is captured by value for two reasons: the caller's object may be gone when the
    // button is pressed, and accept() emits finished, which empties nameRequest_ before
    // commitName() runs.
    connect(buttons, &QDialogButtonBox::accepted, this, [this, request] {
        nameDialog_->accept();
        commitName(request);
    });
    connect(buttons, &QDialogButtonBox::rejected, nameDialog_, &QDialog::reject);
    connect(nameDialog_, &QDialog::finished, this, [this] { nameRequest_.reset(); });
    // open() returns at once and does not wait for an answer; the rest happens in the handlers
    // connected above.
    nameDialog_->open();
}

void MediaPlaylistSection::requestNewPlaylist() { openNamePrompt(MediaPoolNameRequest::newPlaylist(), QString()); }

void MediaPlaylistSection::requestRename() {
    if (!playlist_ || playlist_->kind != PlaylistKind::custom) return;
    openNamePrompt(MediaPoolNameRequest::renamePlaylist(*playlist_), qs(playlist_->name));
}

void MediaPlaylistSection::commitName(const MediaPoolNameRequest& request) {
    const std::string name = PlaylistPanelRules::trimmedName(nameText_.toStdString());
    // Cleared before the check for an empty name, so no typed text is left behind on either path.
    nameText_.clear();
    // A name that is empty after trimming, such as one of spaces alone, changes nothing.
    if (name.empty()) return;
    if (const auto* playlist = std::get_if<MediaPlaylist>(&request.what)) {
        // The playlist is the one the prompt was opened for, found by its id, so choosing another
        // playlist in the meantime does not redirect the new name.
        sources_.actions.renamePlaylist(playlist->id, name);
    } else if (std::holds_alternative<MediaPoolNameRequest::NewPlaylist>(request.what)) {
        // The new playlist is selected and unfolded only if one was made; otherwise the present
        // selection stays.
        if (const auto made = sources_.actions.addPlaylist(name)) choosePlaylist(*made);
    }
}

void MediaPlaylistSection::requestDelete() {
    if (!playlist_ || playlist_->kind != PlaylistKind::custom) return;
    playlistToDelete_ = playlist_;
    if (deleteBox_) deleteBox_->deleteLater();
    deleteBox_ = new QMessageBox(this);
    deleteBox_->setAttribute(Qt::WA_DeleteOnClose);
    // The question contains a playlist name typed by the operator, which as plain text is shown
    // literally even if it looks like markup.
    deleteBox_->setTextFormat(Qt::PlainText);
    const QString title = QStringLiteral("Delete the playlist \u201C") + qs(playlist_->name) + QStringLiteral("\u201D?");
    setQuestion(*deleteBox_, title);
    deleteBox_->setInformativeText("Its media stays in Media.");
    QPushButton* remove = deleteBox_->addButton("Delete Playlist", QMessageBox::DestructiveRole);
    deleteBox_->addButton("Cancel", QMessageBox::RejectRole);
    // A copy, because playlist_ can change while the box is open. The playlist deleted is then
    // still the one named in the question.
    const MediaPlaylist doomed = *playlist_;
    connect(remove, &QPushButton::clicked, this, [this, doomed] { confirmDelete(doomed); });
    connect(deleteBox_, &QMessageBox::finished, this, [this] { playlistToDelete_.reset(); });
    deleteBox_->open();
}

void MediaPlaylistSection::confirmDelete(const MediaPlaylist& playlist) {
    // If the removal is refused, the selection stays on the playlist that is still there.
    if (!sources_.actions.removePlaylist(playlist.id)) return;
    const auto pre = sources_.queries.preShowPlaylist();
    // The rule gets the current selection, the deleted id and, if there is one, the Pre-Show
    // playlist's id to choose from. Its result goes through setSelectedPlaylistID(), which also
    // drops the item selection and tells listeners.
    const auto next = PlaylistPanelRules::selectionAfterDelete(selectedPlaylistID_, playlist.id,
                                                               pre ? std::optional(pre->id) : std::nullopt);
    setSelectedPlaylistID(next);
}

void MediaPlaylistSection::toggleSettings() {
    // The same button opens and closes: a press while the popover is up only closes it.
    if (popover_ && popover_->isVisible()) {
        popover_->close();
        return;
    }
    if (!playlist_) return;
    if (popover_) popover_->deleteLater();
    popover_ = new Popover(this);
    popover_->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(popover_);
    column->setContentsMargins(14, 14, 14, 14);
    // The form is given the playlist's id together with the model, not the copy in playlist_,
    // which is replaced at each refresh().
    column->addWidget(new PlaylistSettingsForm(sources_.actions, sources_.mediaModel, sources_.program, sources_.status,
                                               sources_.settings, playlist_->id, popover_));
    popover_->setFixedWidth(300);
    popover_->showAnchored(settings_);
}

void MediaPlaylistSection::previewPlaylist() {
    if (!playlist_) return;
    // The item to start with is chosen by the rules from the playlist and the known assets. No
    // index means there is nothing to show, and Preview is left as it is.
    const auto index = PlaylistPanelRules::previewIndex(*playlist_, sources_.queries.assetsByID());
    if (!index) return;
    sources_.actions.cueMediaInPreview(playlist_->items[size_t(*index)].assetID, playlist_->id, *index);
}

// ---- The items' actions.

void MediaPlaylistSection::cueItem(const MediaPlaylist& playlist, const PlaylistItem& item, int index) {
    // Compares the item with what Preview already holds before cueing it. Asset, playlist and
    // index all go into the comparison, because one asset can stand in several playlists or twice
    // in the same one.
    const auto cue = sources_.media.mediaPreviewCue();
    std::optional<MediaTallyInputs::Cue> held;
    if (cue) held = MediaTallyInputs::Cue{cue->assetID, cue->playlistID, cue->itemIndex};
    if (!PlaylistItemRules::needsCue(held, item, playlist.id, index)) return;
    sources_.actions.cueMediaInPreview(item.assetID, playlist.id, index);
}

void MediaPlaylistSection::moveSelected(int by) {
    if (!playlist_) return;
    const auto bar = PlaylistItemRules::BarState::derive(*playlist_, selectedItemID_, gridSelection_.size());
    if (!bar.selected) return;
    // Minus one moves the item earlier and plus one later. The item goes by its id, so the
    // selection stays on it at its new place.
    sources_.actions.movePlaylistItem(playlist_->id, bar.selected->id, by);
}

void MediaPlaylistSection::removeSelected() {
    if (!playlist_) return;
    const auto bar = PlaylistItemRules::BarState::derive(*playlist_, selectedItemID_, gridSelection_.size());
    if (!bar.selected) return;
    sources_.actions.removePlaylistItems(playlist_->id, {bar.selected->id});
    // The removed item's id must not stay selected. Clearing the selection sends no cue, so this
    // step leaves Preview alone.
    setSelectedItemID(std::nullopt);
}

void MediaPlaylistSection::addGridSelection() {
    // The ids are passed in the order the grid gave them, and the grid's selection is kept
    // afterwards.
    if (playlist_ && !gridSelection_.empty()) sources_.actions.addToPlaylist(gridSelection_, playlist_->id);
}

void MediaPlaylistSection::editItem(const PlaylistItem& item) {
    if (!playlist_) return;
    editingItem_ = item;
    if (sheet_) sheet_->deleteLater();
    sheet_ = new PlaylistItemSheet(sources_.actions, sources_.mediaModel, playlist_->id, item, this);
    // The sheet's result number is not needed: however it closes, no item is being edited any
    // more.
    sheetClosed_ = sheet_->connectClose([this](int) { editingItem_.reset(); });
    sheet_->present();
}

void MediaPlaylistSection::buildRowMenu(QMenu& menu, int row) {
    menu.clear();
    // A row outside the playlist leaves the menu empty. The check has to come before the item is
    // read below.
    if (!playlist_ || row < 0 || row >= int(playlist_->items.size())) return;
    // The entries are triggered later, when playlist_ may have been replaced, so they work on
    // copies. Moving, looping and removing then find the item by its id.
    const MediaPlaylist playlist = *playlist_;
    const PlaylistItem item = playlist.items[size_t(row)];
    connect(menu.addAction("Show in Preview"), &QAction::triggered, this,
            [this, playlist, item, row] { cueItem(playlist, item, row); });
    connect(menu.addAction("Take to Program"), &QAction::triggered, this, [this, playlist, item, row] {
        takeMediaToProgram(sources_.actions, sources_.status, sources_.streams, sources_.media, item.assetID,
                           playlist.id, row,
                           [this, playlist, item, row] { cueItem(playlist, item, row); });
    });
    menu.addSeparator();
    QAction* up = menu.addAction("Move Up");
    // The ends of the list have nowhere to go: of three items, row 0 cannot move up, and row 2
    // cannot move down because 2 + 1 is not less than 3.
    up->setEnabled(row > 0);
    connect(up, &QAction::triggered, this,
            [this, playlist, item] { sources_.actions.movePlaylistItem(playlist.id, item.id, -1); });
    QAction* down = menu.addAction("Move Down");
    down->setEnabled(row + 1 < int(playlist.items.size()));
    connect(down, &QAction::triggered, this,
            [this, playlist, item] { sources_.actions.movePlaylistItem(playlist.id, item.id, +1); });
    connect(menu.addAction("Item Options…"), &QAction::triggered, this, [this, item] { editItem(item); });
    connect(menu.addAction(item.loop ? "Don't Loop Item" : "Loop Item"), &QAction::triggered, this, [this, playlist, item] {
        const Uuid itemID = item.id;
        // The change is made on the playlist handed in by editPlaylist(), not on the copy the menu
        // holds. It flips the loop value found there, and if no entry has the id any more, nothing
        // changes.
        sources_.actions.editPlaylist(playlist.id, [itemID](MediaPlaylist& p) {
            for (auto& entry : p.items)
                if (entry.id == itemID) {
                    entry.loop = !entry.loop;
                    return;
                }
        });
    });
    menu.addSeparator();
    connect(menu.addAction("Remove from Playlist"), &QAction::triggered, this,
            [this, playlist, item] { sources_.actions.removePlaylistItems(playlist.id, {item.id}); });
}

void MediaPlaylistSection::drop(std::vector<std::filesystem::path> files, std::vector<Uuid> ids) {
    // The playlist and folder of the moment of the drop, whatever the panel shows when the
    // import finishes.
    if (!playlist_) return;
    const Uuid playlistID = playlist_->id;
    // Files from outside still have to be imported, so the folder and playlist ids go along with
    // the request. Media dragged from inside the program arrives as ids and is added directly
    // below.
    if (!files.empty()) sources_.actions.importMedia(std::move(files), folderID_, playlistID, false, {});
    // Ids of assets no longer in Media (a stale drag) would only add dead rows.
    const auto& assets = sources_.queries.assetsByID();
    std::erase_if(ids, [&](const Uuid& id) { return !assets.contains(id); });
    // Asked after the filtering, so a drag whose ids are all stale adds nothing. With ids A and B
    // of which B was deleted, only A is added.
    if (!ids.empty()) sources_.actions.addToPlaylist(ids, playlistID);
}

}  // namespace velmorant
