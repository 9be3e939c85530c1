/*
 * Carries operator input on the media pool to the pane and the operator actions, and brings the
 * resulting state back to the cells. The view turns raw events into a cell part or a command, and
 * the browser asks `MediaBrowserRules` for the outcome and then writes the selection through the
 * pane or cues an asset. The pane's `selectionChanged` signal returns that selection to the model
 * and the view, while connections to the cue, program and output state refresh the tallies.
 * `setInputs` replaces the shown assets and must run for anything to appear. While the grid has
 * the keyboard, `publish`, `selectionChanged` and the geometry events keep the shared
 * `MediaGridKeys` record current, and `release` gives it up.
 */
#include "ui/mediaviews/MediaBrowser.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/MediaImportState.h"
#include "app/MediaModel.h"
#include "app/MediaState.h"
#include "app/OutputsState.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/StreamingState.h"
#include "control/OperatorActions.h"
#include "media/MediaPlaylist.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/model/FileManager.h"
#include "ui/kit/QtText.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/mediaviews/MediaCellAccessibility.h"
#include "ui/mediaviews/MediaGridKeys.h"
#include "ui/mediaviews/MediaPoolControls.h"
#include "ui/mediaviews/model/MediaPoolModel.h"
#include "ui/mediaviews/model/MediaTake.h"
#include "ui/mediaviews/model/MediaWorkspaceState.h"
#include "ui/mediaviews/model/MediaBrowserRules.h"
#include "ui/mediaviews/model/MediaCellTexts.h"
#include "ui/mediaviews/model/MediaPoolDrop.h"

namespace velmorant {

namespace {

// Used twice: `applyLayout` sets it as the viewport's margin and `gridWidth` adds it back. With a
// viewport 589 wide the layout width is 589 + 6 + 5 = 600. If the two places differed, the columns
// would be computed for a width the view does not have.
constexpr int gridRightMargin = 5;

/// The width the grid lays out in: the viewport and its margins, as the pane measures it.
int gridWidth(const QListView& view) { return view.viewport()->width() + 6 + gridRightMargin; }

// Puts the preview cue into the form the browser rules take; no cue gives an empty optional, which
// the callers pass on unchanged.
std::optional<MediaTallyInputs::Cue> previewCueOf(const MediaState& media) {
    const auto& cue = media.mediaPreviewCue();
    if (!cue) return std::nullopt;
    return MediaTallyInputs::Cue{cue->assetID, cue->playlistID, cue->itemIndex};
}

}  // namespace

// ---- the view

MediaBrowserView::MediaBrowserView(MediaBrowser& browser) : QListView(&browser), browser_(browser) {
    // The painted cells and their corner controls answer assistive technology as elements.
    MediaCellAccessibility::install();
    // The view measures one item and assumes its size for the others, so a delegate has to give
    // each cell of a layout the same size.
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::MultiSelection);
    // Qt's own dragging stays off because `mouseMoveEvent` starts the drag itself, with the pool's
    // own data.
    setDragEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

bool MediaBrowserView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QListView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = browser_.helpAt(help->pos());
    // A spot without help must also take down the tip of the cell the pointer came from. The event
    // counts as handled either way, so the base class never shows a tip of its own.
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, viewport());
    }
    return true;
}

void MediaBrowserView::keyPressEvent(QKeyEvent* event) {
    // Every key is the browser's or goes on to the parents: the item view's own arrows, Space,
    // Select All and type-ahead never run.
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Up and Down step by a whole row: with 4 columns they move 4 assets back or on. In the list
    // `columns()` is 1, so they move to the neighbouring row.
    const int columns = browser_.columns();
    switch (event->key()) {
        case Qt::Key_Left: browser_.move(-1, shift); return;
        case Qt::Key_Right: browser_.move(1, shift); return;
        case Qt::Key_Up: browser_.move(-columns, shift); return;
        case Qt::Key_Down: browser_.move(columns, shift); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // A held key repeats, and each repeat would switch between play and pause. Repeats are
            // therefore swallowed here rather than passed to the parents.
            if (!event->isAutoRepeat()) browser_.cueOrToggleTarget();
            return;
        case Qt::Key_Backspace:
        case Qt::Key_Delete: browser_.removeSelection(); return;
        // Only Ctrl+A is taken; A without Ctrl leaves the switch and is ignored below, so a parent
        // can still use it.
        case Qt::Key_A:
            if (event->modifiers() & Qt::ControlModifier) {
                browser_.selectAll();
                return;
            }
            break;
        default: break;
    }
    event->ignore();
}

void MediaBrowserView::mousePressEvent(QMouseEvent* event) {
    // Forget the previous press first. The early returns below then leave `pressed_` invalid,
    // which is how the move and release handlers know there is nothing to follow.
    pressed_ = QPersistentModelIndex();
    pressedPart_ = MediaCellHit::none;
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || !browser_.delegate()) return;
    // The part under the pointer is fixed at the press; the drag and the release are both judged
    // against it.
    pressedPart_ = browser_.delegate()->hit(QRectF(visualRect(index)), browser_.model_->asset(index.row()),
                                            event->position());
    if (pressedPart_ == MediaCellHit::none) return;
    pressed_ = index;
    pressedAt_ = event->position().toPoint();
}

void MediaBrowserView::mouseMoveEvent(QMouseEvent* event) {
    // Only the cell's main part can be dragged. A press on the locate or menu control that slides
    // away stays a press and is settled at release.
    if (browser_.snapshot_ || !pressed_.isValid() || pressedPart_ != MediaCellHit::main ||
        !(event->buttons() & Qt::LeftButton))
        return;
    // Horizontal and vertical travel are added up: 4 points across and 7 down count as 11, which
    // starts a drag if the platform's distance is 10. Smaller movements remain a click.
    if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    const MediaAsset asset = browser_.model_->asset(pressed_.row());
    // Cleared before `exec`, which runs its own event loop until the drop. Otherwise later moves
    // could start a second drag, or a release could count as a click on the dragged cell.
    pressed_ = QPersistentModelIndex();
    auto* drag = new QDrag(this);
    // `QDrag` takes ownership of the data, hence the `release()`.
    drag->setMimeData(MediaPoolDrop::dragData(asset.id, browser_.pane_.selectedAssets(), browser_.inputs_.assets).release());
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

void MediaBrowserView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_.isValid()) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // The press is copied into locals and cleared before the part runs, because the part may open
    // a menu whose event loop delivers further mouse events to this view.
    const MediaCellHit part = pressedPart_;
    const int row = pressed_.row();
    pressed_ = QPersistentModelIndex();
    if (!index.isValid() || index.row() != row || !browser_.delegate()) return;
    const MediaAsset asset = browser_.model_->asset(row);
    // A press counts where it ends on the same part of the same cell, as a button does.
    if (browser_.delegate()->hit(QRectF(visualRect(index)), asset, event->position()) != part) return;
    runPart(row, part, event->modifiers());
}

// Shared by real presses and by direct callers, so the row is checked here again; a row outside
// the model does nothing.
void MediaBrowserView::runPart(int row, MediaCellHit part, Qt::KeyboardModifiers modifiers) {
    if (row < 0 || row >= browser_.model_->rowCount() || !browser_.delegate()) return;
    // A copy, not a reference: a click can change the pane, and a menu runs an event loop in which
    // `setInputs` may replace the model's assets while this one is still in use.
    const MediaAsset asset = browser_.model_->asset(row);
    const QRectF cell(visualRect(browser_.model_->index(row)));
    switch (part) {
        case MediaCellHit::main: browser_.click(asset, modifiers); break;
        case MediaCellHit::locate:
            if (asset.missing) browser_.actions_.chooseRelink(asset.id);
            break;
        case MediaCellHit::menu:
            // The menu hangs from the lower left corner of its control. The rectangle is in
            // viewport coordinates and a menu needs global ones; `false` asks for the
            // add-to-playlist menu instead of the context menu.
            browser_.openMenu(asset, viewport()->mapToGlobal(browser_.delegate()->menuRect(cell).bottomLeft().toPoint()), false);
            break;
        case MediaCellHit::none: break;
    }
}

void MediaBrowserView::mouseDoubleClickEvent(QMouseEvent* event) {
    // No double-click action: the second press is a press like the first.
    mousePressEvent(event);
}

void MediaBrowserView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    browser_.publish();
}

void MediaBrowserView::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    browser_.release();
}

// A new width can change the column count and the tile width, so both are worked out again after
// the base class has handled the resize.
void MediaBrowserView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    browser_.relayout();
}

// ---- the browser

MediaBrowser::MediaBrowser(MediaWorkspaceState& pane, QWidget* parent)
    : MediaBrowser(pane, mediaSnapshotActive(), ThumbnailImageCache::shared(), MediaGridKeys::shared(), parent) {}

MediaBrowser::MediaBrowser(MediaWorkspaceState& pane, bool snapshot, ThumbnailImageCache& cache, MediaGridKeys& keys,
                           QWidget* parent)
    : QWidget(parent),
      pane_(pane),
      actions_(pane.actions()),
      mediaModel_(pane.mediaModel()),
      media_(pane.mediaState()),
      snapshot_(snapshot),
      keys_(keys) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);

    // The view comes first because both delegates are its children, and `applyLayout` at the end
    // of the constructor needs the view and both delegates.
    view_ = new MediaBrowserView(*this);
    model_ = new MediaPoolModel(cache, this);
    view_->setModel(model_);
    tileDelegate_ = new MediaTileDelegate(view_);
    rowDelegate_ = new MediaListRowDelegate(view_);
    stack_->addWidget(view_);

    empty_ = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->setContentsMargins(12, 24, 12, 24);
    emptyLayout->addStretch();
    auto* symbol = new QLabel(empty_);
    symbol->setPixmap(SymbolIcon::pixmap("tray.and.arrow.down", 40, palette().color(QPalette::PlaceholderText)));
    symbol->setAlignment(Qt::AlignCenter);
    emptyTitle_ = new QLabel(empty_);
    emptyTitle_->setTextFormat(Qt::PlainText);
    emptyTitle_->setFont(Fonts::headline());
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyDetail_ = new QLabel(empty_);
    emptyDetail_->setTextFormat(Qt::PlainText);
    emptyDetail_->setWordWrap(true);
    emptyDetail_->setAlignment(Qt::AlignCenter);
    addButton_ = new QPushButton("Add Media\u2026", empty_);
    addButton_->setToolTip(plainToolTip(QString::fromStdString(
        "Add Media (" + shortcutText("Ctrl+Shift+I") + "). Adds videos, images or whole folders.")));
    connect(addButton_, &QPushButton::clicked, this, [this] { addMediaListeners_.emit(); });
    emptyLayout->addWidget(symbol);
    emptyLayout->addWidget(emptyTitle_);
    emptyLayout->addWidget(emptyDetail_);
    emptyLayout->addWidget(addButton_, 0, Qt::AlignHCenter);
    emptyLayout->addStretch();
    stack_->addWidget(empty_);

    if (snapshot_) {
        // A still picture from the top-left corner: no focus, no scrolling, no menus.
        view_->setFocusPolicy(Qt::NoFocus);
        view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view_->setContextMenuPolicy(Qt::NoContextMenu);
    } else {
        view_->setFocusPolicy(Qt::StrongFocus);
        view_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
            const QModelIndex index = view_->indexAt(at);
            if (index.isValid()) openMenu(model_->asset(index.row()), view_->viewport()->mapToGlobal(at), true);
        });
        // The Edit menu's Delete and Select All, while the grid has the keyboard.
        auto* remove = new QAction(this);
        remove->setShortcut(QKeySequence::Delete);
        remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(remove, &QAction::triggered, this, [this] { removeSelection(); });
        auto* all = new QAction(this);
        all->setShortcut(QKeySequence::SelectAll);
        all->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(all, &QAction::triggered, this, [this] { selectAll(); });
        // Attached to the view, not the browser, so the shortcuts work only while the view or a
        // child of it has focus. Qt matches shortcuts before it delivers a key press, so a key
        // taken here does not reach `keyPressEvent` as well.
        view_->addActions({remove, all});
    }
    runMenu = [](QMenu& menu, QPoint at) { menu.exec(at); };

    connect(&pane_, &MediaWorkspaceState::selectionChanged, this, [this] { selectionChanged(); });
    connect(&keys_, &MediaGridKeys::resignCountChanged, this, [this] {
        // Cleared before the focus goes: `clearFocus` leads to `focusOutEvent` and `release`,
        // which then returns at once and leaves the record as the resigning side set it.
        focused_ = false;
        if (view_->hasFocus()) view_->clearFocus();
    });
    // Rebuilds the tally inputs from the current state whichever signal fired, so the order in
    // which the signals arrive does not matter.
    auto tallies = [this] { model_->setTallyInputs(mediaTallyInputs(pane_.programState(), media_, pane_.status())); };
    watches_.add(media_.mediaPreviewCue.connect([tallies](const auto&) { tallies(); }));
    watches_.add(pane_.programState().program.connect([tallies](const auto&) { tallies(); }));
    watches_.add(media_.media.connect([tallies](const auto&) { tallies(); }));
    // Everything that decides whether Program is on air, which turns a Program tally to On Air.
    watches_.add(pane_.streaming().stream.connect([tallies](const auto&) { tallies(); }));
    watches_.add(pane_.streaming().extraStreams.connect([tallies](const auto&) { tallies(); }));
    watches_.add(pane_.outputs().hardwareOutput.connect([tallies](const auto&) { tallies(); }));
    watches_.add(pane_.outputs().ndiOutput.connect([tallies](const auto&) { tallies(); }));
    watches_.add(pane_.recording().engine.connect([tallies](const auto&) { tallies(); }));
    watches_.add(pane_.imports().lastMediaImportReport.connect([this](const auto&) { importReported(); }));
    // The connections above react to changes; these calls bring in the state as it stands at
    // construction.
    model_->setTallyInputs(mediaTallyInputs(pane_.programState(), media_, pane_.status()));
    model_->setSelection(pane_.selectedAssets());
    applyLayout();
}

MediaBrowser::~MediaBrowser() {
    // The connections go first, so no state change can call into the browser while it is being
    // taken apart.
    watches_.clear();
    release();
}

// Painting, hit testing and tool tips all get their delegate from this choice, so they agree on
// where a cell's controls lie.
MediaCellDelegate* MediaBrowser::delegate() const {
    return inputs_.layout == MediaPoolLayout::grid ? static_cast<MediaCellDelegate*>(tileDelegate_) : rowDelegate_;
}

void MediaBrowser::setInputs(Inputs inputs) {
    // Compared before the move below, which overwrites the old layout.
    const bool layoutChanged = inputs.layout != inputs_.layout;
    inputs_ = std::move(inputs);
    model_->setAssets(inputs_.assets);
    emptyTitle_->setText(QString::fromStdString(inputs_.emptyTitle));
    emptyDetail_->setText(QString::fromStdString(inputs_.emptyDetail));
    addButton_->setVisible(inputs_.showsAddButton);
    if (layoutChanged) applyLayout();
    stack_->setCurrentWidget(inputs_.assets.empty() ? empty_ : static_cast<QWidget*>(view_));
    // The view marks rows while the pane selects ids. With a new asset list the same id may sit in
    // another row, so the marks are built again from the ids.
    mirrorSelection();
    if (pendingScroll_) {
        // The request is cleared as it is read and so gets one try. If the asset is still not
        // among the shown ones, because of a filter for instance, `scrollToAsset` does nothing and
        // no later redraw jumps to it.
        const Uuid id = *std::exchange(pendingScroll_, std::nullopt);
        scrollToAsset(id);
    }
    // The key target depends on the shown assets, so a new list can change it without any change
    // of the selection.
    if (focused_) publish();
}

bool MediaBrowser::showsEmptyPage() const { return stack_->currentWidget() == empty_; }

void MediaBrowser::applyLayout() {
    const bool grid = inputs_.layout == MediaPoolLayout::grid;
    view_->setAccessibleName(grid ? "Media grid" : "Media list");
    view_->setViewMode(grid ? QListView::IconMode : QListView::ListMode);
    view_->setFlow(grid ? QListView::LeftToRight : QListView::TopToBottom);
    view_->setWrapping(grid);
    // Set again after `setViewMode`, since Qt's view modes bring their own defaults for movement,
    // as they do for flow, wrapping and spacing.
    view_->setMovement(QListView::Static);
    view_->setSpacing(0);
    view_->setItemDelegate(delegate());
    // The tiles' outer half-spacing, with the cells' own, makes the grid's 12 points of padding;
    // the list is padded 4 points above and below. The item view wraps a cell that ends exactly
    // at its right edge, so the right margin gives that point back.
    if (grid)
        view_->setMargins({6, 6, gridRightMargin, 6});
    else
        view_->setMargins({0, 4, 0, 4});
    // Runs after the margins are set, because `gridWidth` reads the viewport width that they
    // change.
    relayout();
}

void MediaBrowser::relayout() {
    if (inputs_.layout == MediaPoolLayout::grid) {
        const double width = gridWidth(*view_);
        const int columns = MediaBrowserRules::columns(MediaPoolLayout::grid, width);
        // Rounded down so that a row never outgrows the width. Four cells of 149.75 take 599
        // points; at 150 they would take 600, and the last could wrap to the next row.
        const int tile = int(std::floor(MediaBrowserRules::cellWidth(width, columns)));
        // Unchanged sizes are skipped to spare the view a new layout on each resize. The grid size
        // is compared as well as the tile width because the list clears it: on returning to the
        // grid at the same width, the tile width matches but the grid size must be set again.
        if (tile != tileDelegate_->tileWidth() || view_->gridSize() != MediaTileDelegate::cellSize(tile)) {
            tileDelegate_->setTileWidth(tile);
            view_->setGridSize(MediaTileDelegate::cellSize(tile));
        }
    } else if (view_->gridSize().isValid()) {
        // An invalid size turns the fixed grid off, so rows take the height their delegate gives.
        view_->setGridSize(QSize());
    }
    if (focused_) keys_.setGridFrame(frameInWindow());
}

int MediaBrowser::columns() const {
    // Kept in step with `relayout`, which uses the same rule and width; the arrow keys would
    // otherwise jump by a different number than the tiles in a row.
    if (inputs_.layout == MediaPoolLayout::list) return 1;
    return MediaBrowserRules::columns(MediaPoolLayout::grid, gridWidth(*view_));
}

std::optional<Uuid> MediaBrowser::keyTarget() const {
    const auto* document = &mediaModel_.mediaDocument();
    return MediaBrowserRules::keyTarget(inputs_.assets, pane_.selectedAssets(), pane_.anchorID(), document->assets);
}

bool MediaBrowser::isCued(const MediaAsset& asset) const {
    return MediaBrowserRules::isCued(previewCueOf(media_), asset.id);
}

std::vector<Uuid> MediaBrowser::actionTargets(const MediaAsset& asset) const {
    return MediaBrowserRules::actionTargets(inputs_.assets, pane_.selectedAssets(), asset.id);
}

// Changes only the pane. The painted marks and the published key target follow through
// `selectionChanged`, so callers do not update them.
void MediaBrowser::apply(const std::set<Uuid>& selection, const std::optional<Uuid>& anchor) {
    pane_.setSelectedAssets(selection);
    pane_.setAnchorID(anchor);
}

void MediaBrowser::click(const MediaAsset& asset, Qt::KeyboardModifiers modifiers) {
    const auto outcome = MediaBrowserRules::click(inputs_.assets, {pane_.selectedAssets(), pane_.anchorID()}, asset,
                                                  modifiers & Qt::ControlModifier, modifiers & Qt::ShiftModifier,
                                                  previewCueOf(media_));
    // When the rule asks for a cue, the pane's `cueAsset` takes over and the outcome's selection
    // is not written here. Clicks that only select, such as those building a multiple selection,
    // write the selection and anchor directly.
    if (outcome.cue)
        select(asset);
    else
        apply(outcome.selection, outcome.anchor);
    focusPool();
}

void MediaBrowser::select(const MediaAsset& asset) { pane_.cueAsset(asset); }

void MediaBrowser::selectAll() {
    const auto outcome = MediaBrowserRules::selectAll(inputs_.assets, {pane_.selectedAssets(), pane_.anchorID()});
    apply(outcome.selection, outcome.anchor);
}

void MediaBrowser::focusPool() {
    if (snapshot_) return;
    focused_ = true;
    // Gaining focus normally publishes through `focusInEvent`. The call below is still needed when
    // the view already has focus, or when its window is inactive and Qt delays the focus event.
    if (!view_->hasFocus()) view_->setFocus(Qt::MouseFocusReason);
    publish();
}

void MediaBrowser::publish() {
    if (snapshot_) return;
    focused_ = true;
    keys_.setWindow(window());
    keys_.setGridFrame(frameInWindow());
    // Remembered so that `selectionChanged` can tell whether the target really moved.
    publishedTarget_ = keyTarget();
    keys_.setTargetID(publishedTarget_);
    // Set last, so that whoever reacts to the focus finds this window, frame and target already in
    // the record.
    keys_.setFocused(true);
}

void MediaBrowser::release() {
    // Focus loss, hiding and destruction all end here, often one after another; only the first has
    // an effect.
    if (!focused_) return;
    focused_ = false;
    // Another window's browser may hold the record by now; only this window's entry is ours.
    if (keys_.window() == window()) keys_.setFocused(false);
}

// In window coordinates, so it goes stale when the browser moves or resizes. At (200, 80) in the
// window and 600 by 400 in size, it is the rectangle (200, 80, 600, 400).
QRect MediaBrowser::frameInWindow() const { return QRect(mapTo(window(), QPoint()), size()); }

// Gives null for no id and for an id that is not shown. The pointer leads into the model's own
// assets, so use it at once and do not keep it across `setInputs`.
const MediaAsset* MediaBrowser::shownAsset(const std::optional<Uuid>& id) const {
    if (!id) return nullptr;
    const int row = model_->rowOf(*id);
    return row < 0 ? nullptr : &model_->asset(row);
}

void MediaBrowser::move(int step, bool extend) {
    const auto walk = MediaBrowserRules::walk(inputs_.assets, {pane_.selectedAssets(), pane_.anchorID()}, step, extend,
                                              previewCueOf(media_));
    // A negative index means there is nowhere to go; selection, cue and scroll position all stay
    // as they are.
    if (walk.index < 0) return;
    apply(walk.outcome.selection, walk.outcome.anchor);
    if (walk.outcome.cue) actions_.cueMediaInPreview(*walk.outcome.cue, std::nullopt, 0);
    view_->scrollTo(model_->index(walk.index), QAbstractItemView::EnsureVisible);
}

void MediaBrowser::cueOrToggleTarget() {
    // Three cases: no shown target posts a refusal, a target already in Preview toggles playback,
    // and any other target is cued. Return pressed twice on a fresh asset therefore cues it first
    // and, once it is the cue, toggles playback.
    const MediaAsset* asset = shownAsset(keyTarget());
    if (!asset) {
        actions_.postRefusal("Nothing selected", "Click a tile or use the arrow keys, then press Return to cue it.");
        return;
    }
    if (isCued(*asset)) {
        actions_.previewMediaTogglePlay();
        return;
    }
    actions_.cueMediaInPreview(asset->id, std::nullopt, 0);
}

void MediaBrowser::removeSelection() {
    removeListeners_.emit(pane_.selectedAssets());
}

void MediaBrowser::buildContextMenu(QMenu& menu, const MediaAsset& asset) {
    // Adding to a playlist, moving to a folder and removing act on these targets; the other
    // entries act on the asset under the pointer alone. The entries capture copies, so they do not
    // depend on the model while the menu is open.
    const std::vector<Uuid> targets = actionTargets(asset);
    const std::set<Uuid> targetSet(targets.begin(), targets.end());
    const QPointer<MediaBrowser> self = this;
    menu.addAction("Show in Preview", this, [this, asset] { select(asset); });
    menu.addAction("Take to Program", this, [this, asset] { pane_.takeToProgram(asset); });
    QMenu* playlists = menu.addMenu("Add to Playlist");
    for (const auto& playlist : MediaPlaylistOrder::sorted(mediaModel_.mediaDocument().playlists)) {
        playlists->addAction(menuText(playlist.name), this,
                             [this, targets, id = playlist.id] { actions_.addToPlaylist(targets, id); });
    }
    menu.addAction("Use as Holding Slide", this, [this, id = asset.id] { actions_.setHoldingItem(id); });
    menu.addSeparator();
    menu.addAction(asset.isFavorite ? "Remove from Favorites" : "Add to Favorites", this,
                   [this, id = asset.id, favorite = !asset.isFavorite] { actions_.setMediaFavorite(id, favorite); });
    QMenu* folders = menu.addMenu("Move to Folder");
    fillMoveToFolderMenu(*folders, actions_, pane_.queries(), targetSet, false);
    menu.addAction("Show in File Manager", this,
                   [file = QString::fromStdString(asset.url.string())] { FileManager::reveal(file); });
    if (asset.missing) menu.addAction("Locate\u2026", this, [this, id = asset.id] { actions_.chooseRelink(id); });
    menu.addSeparator();
    QAction* remove =
        menu.addAction("Remove from Media\u2026", this, [this, targetSet] { removeListeners_.emit(targetSet); });
    remove->setProperty("destructive", true);
}

QString MediaBrowser::helpAt(QPoint inViewport) const {
    const QModelIndex index = view_->indexAt(inViewport);
    MediaCellDelegate* cells = delegate();
    if (!index.isValid() || !cells) return {};
    const MediaAsset& asset = model_->asset(index.row());
    const QRectF cell(view_->visualRect(index));
    // The corner controls answer first. Badges lie within the main part, so only a main hit goes
    // on to them and finally to the cell's own tip.
    switch (cells->hit(cell, asset, QPointF(inViewport))) {
        case MediaCellHit::locate: return plainToolTip(MediaCellTexts::locateHelp);
        case MediaCellHit::menu: return plainToolTip(QString::fromStdString(addToPlaylistHelp(actionTargets(asset).size())));
        case MediaCellHit::main: break;
        case MediaCellHit::none: return {};
    }
    for (const MediaCellBadge& badge : cells->badges(cell, asset, model_->tallies(index.row()))) {
        if (!badge.rect.contains(QPointF(inViewport))) continue;
        // A badge without a tally is the missing mark.
        const std::string_view help = badge.tally ? MediaCellTexts::badgeHelp(*badge.tally) : MediaCellTexts::missingHelp;
        // The length is passed along because a `string_view` need not end in a null character.
        return plainToolTip(QString::fromUtf8(help.data(), qsizetype(help.size())));
    }
    return index.data(Qt::ToolTipRole).toString();
}

void MediaBrowser::openMenu(const MediaAsset& asset, QPoint globalPosition, bool context) {
    // The menu lives on the stack, so `runMenu` must not return before the menu is done with, as
    // `exec` ensures.
    QMenu menu(this);
    if (context)
        buildContextMenu(menu, asset);
    else
        fillAddToPlaylistMenu(menu, actions_, mediaModel_, actionTargets(asset));
    runMenu(menu, globalPosition);
}

void MediaBrowser::selectionChanged() {
    // The model must learn the selection first, since `mirrorSelection` reads it back row by row.
    model_->setSelection(pane_.selectedAssets());
    mirrorSelection();
    if (focused_) {
        const auto target = keyTarget();
        if (target != publishedTarget_) {
            publishedTarget_ = target;
            keys_.setTargetID(target);
        }
    }
}

void MediaBrowser::mirrorSelection() {
    // Only for painting and accessibility: the pane's selection is the one that counts.
    QItemSelection selection;
    // Selected ids that are not shown have no row and get no mark: with three assets selected and
    // one filtered out, two rows are marked while the pane still holds three.
    for (int row = 0; row < model_->rowCount(); ++row)
        if (model_->isSelected(row)) selection.select(model_->index(row), model_->index(row));
    // Replaces the old marks in one step, so rows that are no longer selected lose theirs.
    view_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void MediaBrowser::importReported() {
    const auto& report = pane_.imports().lastMediaImportReport();
    if (!report || report->added.empty()) return;
    // Only the first added asset is brought into view, however many the import added.
    const Uuid first = report->added.front();
    if (model_->rowOf(first) >= 0) {
        scrollToAsset(first);
    } else {
        // The pool may show the new assets only at the pane's next redraw.
        pendingScroll_ = first;
    }
}

void MediaBrowser::scrollToAsset(const Uuid& id) {
    const int row = model_->rowOf(id);
    if (row < 0) return;
    view_->scrollTo(model_->index(row), QAbstractItemView::EnsureVisible);
}

void MediaBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (focused_) keys_.setGridFrame(frameInWindow());
}

void MediaBrowser::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (focused_) keys_.setGridFrame(frameInWindow());
}

void MediaBrowser::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden browser must not remain the keyboard's target in the shared record.
    release();
}

}  // namespace velmorant
