/*
 * Shows one playlist as a list of equal rows and turns clicks, drags and accessibility actions
 * into signals on handOn_; it never edits the playlist itself. The model keeps copies of the
 * playlist and its assets beside the tally inputs and the time left. A changed playlist resets the
 * whole model, while a changed tally, time or thumbnail repaints just the rows concerned. The
 * delegate asks the model for each row's state while it paints. In snapshot mode the view draws
 * the same rows but takes no selection, clicks or drops.
 */
#include "ui/playlists/PlaylistItemsView.h"

#include <QAccessible>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/mediaviews/MediaCells.h"
#include "ui/mediaviews/model/MediaCellTexts.h"
#include "ui/mediaviews/model/MediaPoolDrop.h"
#include "ui/playlists/PlaylistRowAccessibility.h"

namespace velmorant {

namespace {

// Measured from the row's left edge, the number spans 12 to 28, the thumbnail well 36 to 76, and
// the text starts at 84.
constexpr double padding = 12;
constexpr double numberWidth = 16;
constexpr double gap = 8;
const QSizeF wellSize{40, 22};

QString locateText() { return QStringLiteral("Locate…"); }

}  // namespace

// ---- The model.

PlaylistItemsModel::PlaylistItemsModel(ThumbnailImageCache& cache, QObject* parent)
    : QAbstractListModel(parent), thumbnails_(cache) {
    // A thumbnail that arrives repaints the rows of its asset.
    connect(&thumbnails_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
        // Thumbnail rows stand for assets, not playlist items, and one asset can fill several
        // items. With items A, B, A, a picture for A repaints rows 0 and 2.
        for (int r = first.row(); r <= last.row(); ++r) {
            if (r < 0 || r >= thumbnails_.rowCount()) continue;
            const Uuid assetID = thumbnails_.asset(r).id;
            for (size_t row = 0; row < playlist_.items.size(); ++row)
                if (playlist_.items[row].assetID == assetID) Q_EMIT dataChanged(index(int(row)), index(int(row)));
        }
    });
}

void PlaylistItemsModel::setPlaylist(const MediaPlaylist& playlist, const AssetsByID& assets) {
    // A reset makes the view lose its selection, so an unchanged playlist must not cause one.
    // After a real change the selection has to be shown again through showSelection.
    if (playlist == playlist_ && assets == assets_) return;
    beginResetModel();
    playlist_ = playlist;
    assets_ = assets;
    // The cached row depends on the playlist as well as on the tally inputs, so it is found again
    // before endResetModel lets the view read the new rows.
    programRow_ = findProgramRow();
    ++resets_;
    endResetModel();
    // Comes after the reset has ended: a change in the thumbnail model can make the constructor's
    // handler send dataChanged, which must not happen in the middle of a reset.
    refreshThumbnails();
}

// Hands over each asset once, in the order of first appearance, and skips items whose asset is not
// in the library. Items A, B, A give the thumbnails A, B.
void PlaylistItemsModel::refreshThumbnails() {
    std::vector<MediaAsset> shown;
    std::set<Uuid> seen;
    for (const auto& item : playlist_.items) {
        auto found = assets_.find(item.assetID);
        if (found != assets_.end() && seen.insert(item.assetID).second) shown.push_back(found->second);
    }
    thumbnails_.setAssets(std::move(shown));
}

std::optional<MediaAsset> PlaylistItemsModel::asset(int row) const {
    if (row < 0 || row >= rowCount()) return std::nullopt;
    return PlaylistItemRules::assetOf(playlist_.items[size_t(row)], assets_);
}

// Gives -1 when the playlist has no such item.
int PlaylistItemsModel::rowOf(const Uuid& itemID) const { return playlist_.indexOfItem(itemID).value_or(-1); }

std::vector<MediaCueTally> PlaylistItemsModel::tallies(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    // Passes the playlist and the row along with the asset, because the asset alone cannot tell
    // two rows with the same media apart.
    return mediaTallies(tallyInputs_, playlist_.items[size_t(row)].assetID, playlist_.id, row);
}

// Reads both playlist_ and tallyInputs_, so it has to run again whenever either changes; the
// result is kept in programRow_, with -1 for none.
int PlaylistItemsModel::findProgramRow() const {
    // Only the player's own row can carry a Program tally.
    const auto& player = tallyInputs_.player;
    if (player.playlistID != playlist_.id || !player.itemIndex) return -1;
    const int row = *player.itemIndex;
    if (row < 0 || row >= rowCount()) return -1;
    // The player standing on a row is not enough: the row counts only if its tallies include on
    // air or Program.
    for (auto tally : tallies(row))
        if (tally == MediaCueTally::onAir || tally == MediaCueTally::program) return row;
    return -1;
}

// Stores new inputs and repaints at most the rows that lose or gain the Program or cue mark.
void PlaylistItemsModel::setTallyInputs(const MediaTallyInputs& inputs) {
    auto cueRow = [this](const MediaTallyInputs& in) {
        return in.previewCue && in.previewCue->playlistID == playlist_.id ? in.previewCue->itemIndex : -1;
    };
    // Compares the listed fields only. Both cues must be present or both absent before their
    // contents are read, so an empty cue is never dereferenced.
    const auto same = [](const MediaTallyInputs& a, const MediaTallyInputs& b) {
        return a.programSource == b.programSource && a.programIsOnAir == b.programIsOnAir &&
               a.player.playlistID == b.player.playlistID && a.player.itemIndex == b.player.itemIndex &&
               a.player.assetID == b.player.assetID && a.player.ended == b.player.ended &&
               (a.previewCue.has_value() == b.previewCue.has_value()) &&
               (!a.previewCue || (a.previewCue->assetID == b.previewCue->assetID &&
                                  a.previewCue->playlistID == b.previewCue->playlistID &&
                                  a.previewCue->itemIndex == b.previewCue->itemIndex));
    };
    if (same(inputs, tallyInputs_)) return;
    // Both old rows are taken before the inputs are replaced, since they can no longer be worked
    // out afterwards.
    const int oldProgram = programRow_, oldCue = cueRow(tallyInputs_);
    tallyInputs_ = inputs;
    programRow_ = findProgramRow();
    // Old rows are repainted to drop their mark and new ones to show it. If Program moves from row
    // 2 to row 3, both are repainted. The range check drops the -1 of "none" and a cue index
    // beyond the end of the list.
    for (int row : {oldProgram, oldCue, programRow_, cueRow(tallyInputs_)})
        if (row >= 0 && row < rowCount()) Q_EMIT dataChanged(index(row), index(row));
}

void PlaylistItemsModel::setRemaining(const std::string& text) {
    if (text == remaining_) return;
    remaining_ = text;
    // Only the Program row shows the time, so a tick repaints that one row. With no such row the
    // text is just kept, and data() returns it once a row becomes the Program row.
    if (programRow_ >= 0) Q_EMIT dataChanged(index(programRow_), index(programRow_), {RemainingRole});
}

QImage PlaylistItemsModel::thumbnail(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    // The thumbnail model has its own row numbers, one per asset, so the row is looked up by
    // asset. With items A, B, A, row 2 uses thumbnail row 0.
    const int at = thumbnails_.rowOf(playlist_.items[size_t(row)].assetID);
    return at >= 0 ? thumbnails_.thumbnail(at) : QImage();
}

int PlaylistItemsModel::rowCount(const QModelIndex& parent) const {
    // A flat list: no item has children.
    return parent.isValid() ? 0 : static_cast<int>(playlist_.items.size());
}

QVariant PlaylistItemsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int row = index.row();
    const auto& item = playlist_.items[size_t(row)];
    const auto asset = PlaylistItemRules::assetOf(item, assets_);
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(PlaylistItemRules::rowName(asset));
    case DetailRole: return QString::fromStdString(PlaylistItemRules::itemDetail(item, asset));
    case MissingRole: return PlaylistItemRules::isMissing(asset);
    case ItemIDRole: return QString::fromStdString(item.id.toString());
    case RemainingRole: return row == programRow_ ? QString::fromStdString(remaining_) : QString();
    case Qt::AccessibleTextRole:
        return QString::fromStdString(PlaylistItemRules::accessibleLabel(row, item, asset));
    case ValueRole: return QString::fromStdString(PlaylistItemRules::accessibleValue(tallies(row)));
    case Qt::AccessibleDescriptionRole: return QString::fromUtf8(PlaylistItemRules::rowHint);
    case Qt::ToolTipRole: return QStringLiteral("Click to show it in Preview. Take (T) plays the playlist on Program from this item.");
    default: return {};
    }
}

Qt::ItemFlags PlaylistItemsModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the list as a whole, and it alone is marked as a place to drop;
    // no row takes a drop onto itself. A list that is not interactive has rows that are enabled
    // but can be neither selected nor dragged.
    if (!index.isValid()) return interactive_ ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (interactive_) flags |= Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    return flags;
}

QStringList PlaylistItemsModel::mimeTypes() const {
    return {QString::fromLatin1(rowsMimeType), QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
}

// Writes the row numbers as 32-bit integers, the form draggedRows reads back, so rows 1 and 3 take
// 8 bytes. They are positions, not ids, and mean something only for the playlist as it is during
// the drag. The caller owns the returned data.
QMimeData* PlaylistItemsModel::mimeData(const QModelIndexList& indexes) const {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const auto& index : indexes)
        if (index.isValid()) stream << qint32(index.row());
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(rowsMimeType), bytes);
    return data;
}

// No value means the drag is not one of rows; an empty set means it is, but holds no readable row.
// The drag and drop handlers rely on this to tell a reorder from files or media brought in.
std::optional<std::set<int>> PlaylistItemsModel::draggedRows(const QMimeData& data) {
    if (!data.hasFormat(QString::fromLatin1(rowsMimeType))) return std::nullopt;
    const QByteArray bytes = data.data(QString::fromLatin1(rowsMimeType));
    QDataStream stream(bytes);
    std::set<int> rows;
    // A drag carries at most the rows of one list; anything longer is not ours.
    while (!stream.atEnd() && rows.size() < 100'000) {
        qint32 row = 0;
        stream >> row;
        // A cut-off last number is dropped: 6 bytes give one row, then the failed read ends the
        // loop.
        if (stream.status() != QDataStream::Ok) break;
        rows.insert(row);
    }
    return rows;
}

// ---- The delegate.

QSize PlaylistItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The fallback of 300 serves a request made before the view has given the row a width.
    return {option.rect.width() > 0 ? option.rect.width() : 300, rowHeight};
}

QRectF PlaylistItemDelegate::locateRect(const QRectF& row, const PlaylistItemsModel& model, int index) {
    const auto asset = model.asset(index);
    // Empty for media that is present and also for an item without an asset, which leaves no asset
    // to locate.
    if (!asset || !asset->missing) return {};
    const QFontMetricsF metrics(Fonts::caption());
    const double width = metrics.horizontalAdvance(locateText()) + 8;
    return {row.right() - padding - width, row.center().y() - 10, width, 20};
}

void PlaylistItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    ++paints;
    paintedRows.push_back(index.row());
    // The cast is unchecked, so this delegate must be used directly on a PlaylistItemsModel, with
    // no proxy model between.
    const auto* model = static_cast<const PlaylistItemsModel*>(index.model());
    const int row = index.row();
    const auto asset = model->asset(row);
    const bool missing = PlaylistItemRules::isMissing(asset);
    const ColorScheme scheme = option.widget ? colorSchemeOf(option.widget) : ColorScheme::dark;
    const QColor secondary = Theme::secondary(scheme);
    const QColor primary = Theme::primary(scheme);
    const QRectF rect = option.rect;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const auto& item = model->playlist().items[size_t(row)];
    // An interactive list tints the row selected in Qt; a snapshot list has no selection and names
    // its row through tintedItem instead.
    if ((option.state & QStyle::State_Selected) || (tintedItem && *tintedItem == item.id)) {
        QColor tint = option.palette.color(QPalette::Highlight);
        tint.setAlphaF(0.18);
        painter->fillRect(rect, tint);
    }

    // From here `x` is the left edge still free; it moves right past the number and the thumbnail.
    double x = rect.left() + padding;
    painter->setFont(Fonts::callout());
    painter->setPen(secondary);
    painter->drawText(QRectF(x, rect.top(), numberWidth, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                      QString::number(row + 1));
    x += numberWidth + gap;

    const QRectF well(x, rect.center().y() - wellSize.height() / 2, wellSize.width(), wellSize.height());
    QPainterPath clip;
    clip.addRoundedRect(well, 3, 3);
    // The inner save and restore confine the rounded clip to the thumbnail; without them it would
    // cut off everything painted later.
    painter->save();
    painter->setClipPath(clip);
    painter->fillRect(well, Theme::well());
    const bool image = asset && asset->kind == MediaKind::image;
    const bool audio = asset && asset->kind == MediaKind::audio;
    MediaCellPainting::paintThumbnail(*painter, well, model->thumbnail(row),
                                      MediaCellTexts::placeholderSymbol(image, audio), 11);
    painter->restore();
    x += wellSize.width() + gap;

    // Trailing elements, right to left: the time left, the tally badges, Locate….
    double right = rect.right() - padding;
    // Empty for every row but the Program row, so other rows give the space to their text.
    const QString remaining = index.data(PlaylistItemsModel::RemainingRole).toString();
    if (!remaining.isEmpty()) {
        painter->setFont(Fonts::monospacedCaption());
        painter->setPen(secondary);
        const double width = QFontMetricsF(painter->font()).horizontalAdvance(remaining);
        painter->drawText(QRectF(right - width, rect.top(), width, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                          remaining);
        right -= width + gap;
    }
    // Goes through the tallies backwards because it places them from the right, which leaves the
    // first tally leftmost. With `right` at 350, a badge 40 wide spans 310 to 350 and moves
    // `right` to 306.
    const auto tallies = model->tallies(row);
    for (auto it = tallies.rbegin(); it != tallies.rend(); ++it) {
        const QSizeF size = MediaCellPainting::cueBadgeSize(*it);
        MediaCellPainting::paintCueBadge(*painter, QPointF(right - size.width(), rect.center().y() - size.height() / 2),
                                         *it, false, scheme);
        right -= size.width() + 4;
    }
    const QRectF locate = locateRect(rect, *model, row);
    if (!locate.isEmpty()) {
        const QRectF moved = locate.translated(right - (rect.right() - padding), 0);
        painter->setFont(Fonts::caption());
        painter->setPen(option.palette.color(QPalette::Link));
        painter->drawText(moved, Qt::AlignCenter, locateText());
        right = moved.left() - gap;
    }

    // The name gets what is left between the two edges: with `x` at 84 and `right` at 306 that is
    // 218. In a very narrow row the edges can cross, so the width stops at 0.
    const double textWidth = std::max(0.0, right - x - 4);
    painter->setFont(Fonts::text(13));
    painter->setPen(primary);
    const QRectF nameRect(x, rect.top() + 3, textWidth, rect.height() / 2 - 2);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      MediaCellPainting::elidedName(PlaylistItemRules::rowName(asset), painter->font(), textWidth));
    // The lower line has its own left edge, so the missing badge pushes the detail text aside but
    // not the name above it.
    double detailX = x;
    const double detailTop = rect.top() + rect.height() / 2 + 1;
    if (missing) {
        const QSizeF size = MediaCellPainting::missingBadgeSize(false);
        MediaCellPainting::paintMissingBadge(*painter, QPointF(detailX, detailTop + 1), false);
        detailX += size.width() + 4;
    }
    painter->setFont(Fonts::monospacedCaption());
    painter->setPen(secondary);
    const QString detail = index.data(PlaylistItemsModel::DetailRole).toString();
    painter->drawText(QRectF(detailX, detailTop, std::max(0.0, right - detailX), rect.height() / 2 - 4),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(detail, Qt::ElideRight, int(std::max(0.0, right - detailX))));
    painter->restore();
}

// ---- The view.

PlaylistItemsView::PlaylistItemsView(ThumbnailImageCache& cache, bool snapshot, QWidget* parent)
    : QListView(parent), model_(cache), delegate_(this), snapshot_(snapshot) {
    // Set before the model is attached, so the view never sees a snapshot row as selectable or
    // draggable.
    model_.interactive_ = !snapshot;
    // Before the model and the name: either can ask for the list's interface while assistive
    // technology is active, and the first interface made is the one kept.
    PlaylistRowAccessibility::install(this);
    setModel(&model_);
    setItemDelegate(&delegate_);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName("Playlist items");
    if (snapshot) {
        setSelectionMode(QAbstractItemView::NoSelection);
        setDragDropMode(QAbstractItemView::NoDragDrop);
        setAcceptDrops(false);
        setFocusPolicy(Qt::NoFocus);
    } else {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
            const QModelIndex index = indexAt(point);
            if (index.isValid()) handOn_.contextMenu.emit(index.row(), viewport()->mapToGlobal(point));
        });
        // The selection model exists only once setModel has run, so this connection has to follow
        // it.
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            // A selection set by showSelection is not reported back as the operator's choice. A
            // cleared selection is reported as no id.
            if (showing_) return;
            const auto rows = selectionModel()->selectedRows();
            std::optional<Uuid> id;
            if (!rows.isEmpty() && rows.first().row() < model_.rowCount())
                id = model_.playlist().items[size_t(rows.first().row())].id;
            handOn_.select.emit(id);
        });
    }
}

// Shows the host's selection without emitting `select`. An id that is not in this playlist clears
// the selection, as no id does.
void PlaylistItemsView::showSelection(const std::optional<Uuid>& itemID) {
    if (snapshot_) {
        delegate_.tintedItem = itemID;
        viewport()->update();
        return;
    }
    showing_ = true;
    const int row = itemID ? model_.rowOf(*itemID) : -1;
    if (row >= 0) {
        const QModelIndex index = model_.index(row);
        if (!selectionModel()->isSelected(index)) selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        // Moves the keyboard's current row along with the selection, so the arrow keys continue
        // from there; NoUpdate leaves the selection as it was just set.
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    } else if (selectionModel()->hasSelection()) {
        selectionModel()->clearSelection();
    }
    showing_ = false;
}

void PlaylistItemsView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
}

void PlaylistItemsView::mousePressEvent(QMouseEvent* event) {
    if (snapshot_) return;
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (index.isValid() && event->button() == Qt::LeftButton) {
        if (PlaylistItemDelegate::locateRect(visualRect(index), model_, index.row()).contains(point)) {
            // Returns before Qt's own handling, so a press on Locate neither selects the row nor
            // begins a drag.
            handOn_.locate.emit(index.row());
            return;
        }
    }
    QListView::mousePressEvent(event);
    // Sent after Qt's handling, so a newly selected row has already been reported through
    // `select`. Pressing the row that is already selected changes no selection but still sends a
    // click. A row with missing media can be selected but sends no click.
    if (index.isValid() && event->button() == Qt::LeftButton &&
        !PlaylistItemRules::isMissing(model_.asset(index.row())))
        handOn_.click.emit(index.row());
}

QStringList PlaylistItemsView::rowActionNames() const {
    // With no names on offer, runRowAction also refuses every action in a snapshot.
    if (snapshot_) return {};
    return {QAccessibleActionInterface::pressAction(), QStringLiteral("Move Up"), QStringLiteral("Move Down"),
            QStringLiteral("Item Options")};
}

void PlaylistItemsView::runRowAction(int row, const QString& name) {
    // Checking the name against the offered list first is what lets the last branch stand for Item
    // Options without a test. A new name in rowActionNames needs a branch of its own here, or it
    // would open the options.
    if (row < 0 || row >= model_.rowCount() || !rowActionNames().contains(name)) return;
    if (name == QAccessibleActionInterface::pressAction()) handOn_.cue.emit(row);
    else if (name == QStringLiteral("Move Up")) handOn_.moveBy.emit(row, -1);
    else if (name == QStringLiteral("Move Down")) handOn_.moveBy.emit(row, +1);
    else handOn_.options.emit(row);
}

// Looks at the formats only; whether text or links hold anything usable is found out at the drop.
bool PlaylistItemsView::accepts(const QMimeData* data) const {
    if (snapshot_ || !data) return false;
    return data->hasFormat(QString::fromLatin1(PlaylistItemsModel::rowsMimeType)) || data->hasUrls() || data->hasText();
}

// Gives the insertion position from 0 to the row count, counted before anything moves. The upper
// half of row 2 gives 2 and its lower half 3; below the last of 5 rows it gives 5.
int PlaylistItemsView::dropDestination(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return model_.rowCount();
    const QRect rect = visualRect(index);
    return point.y() > rect.center().y() ? index.row() + 1 : index.row();
}

void PlaylistItemsView::dragEnterEvent(QDragEnterEvent* event) {
    if (!accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The highlight is for files and media coming in; reordering the list's own rows does not turn
    // it on.
    if (!PlaylistItemsModel::draggedRows(*event->mimeData())) handOn_.dropTargeted.emit(true);
}

void PlaylistItemsView::dragMoveEvent(QDragMoveEvent* event) {
    if (!accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    // Accepted wherever the pointer is, since dropDestination has an answer for every point.
    event->acceptProposedAction();
}

void PlaylistItemsView::dragLeaveEvent(QDragLeaveEvent* event) {
    event->accept();
    handOn_.dropTargeted.emit(false);
}

void PlaylistItemsView::dropEvent(QDropEvent* event) {
    // Comes before the early returns, so the highlight goes out whichever way the drop ends.
    handOn_.dropTargeted.emit(false);
    const QMimeData* data = event->mimeData();
    if (!accepts(data)) {
        event->ignore();
        return;
    }
    // Handled here rather than by Qt's row-by-row internal move: one reorder is one move of the
    // whole block, at the destination counted before the move.
    if (auto rows = PlaylistItemsModel::draggedRows(*data)) {
        if (!rows->empty()) handOn_.move.emit(*rows, dropDestination(event->position().toPoint()));
        event->setDropAction(Qt::CopyAction);  // nothing for the drag's source to remove
        event->accept();
        return;
    }
    // One drop can carry both files and library ids; they go out together in a single signal.
    auto files = MediaPoolDrop::fileURLs(*data);
    auto ids = MediaPoolDrop::assetIDs(*data);
    if (!files.empty() || !ids.empty()) handOn_.drop.emit(std::move(files), std::move(ids));
    // Always accepted, even when nothing in it was usable.
    event->acceptProposedAction();
}

void PlaylistItemsView::startDrag(Qt::DropActions) {
    const auto rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(model_.mimeData(rows));
    // Blocks until the drag ends. Its result is ignored on purpose: Qt's own startDrag removes the
    // dragged rows after a move, whereas here the reorder is done by whoever receives `move`.
    drag->exec(Qt::MoveAction);
}

}  // namespace velmorant
