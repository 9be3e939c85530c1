#pragma once
// The list of a playlist's items: one painted row per item (number, thumbnail, name, detail,
// missing badge, Locate…, tally badges and, on the Program row, the time left). Reorders and
// drops are read from the drop's mime data and handed on as one call each; the list itself
// changes nothing in the library.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include "base/Connection.h"
#include "media/MediaPlaylist.h"
#include "ui/mediaviews/model/MediaPoolModel.h"
#include "ui/playlists/model/PlaylistRules.h"

class QMimeData;

namespace velmorant {

/// The rows of one playlist. Reset once per change of the playlist or its assets; a tally or
/// time-left change touches only the rows it concerns.
class PlaylistItemsModel : public QAbstractListModel {
public:
    /// `ValueRole`: the row's tallies as assistive technologies read its value ("On Air, Preview").
    enum Role { ItemIDRole = Qt::UserRole + 1, DetailRole, MissingRole, RemainingRole, ValueRole };
    static constexpr const char* rowsMimeType = "application/x-velmorant-playlist-rows";

    explicit PlaylistItemsModel(ThumbnailImageCache& cache, QObject* parent = nullptr);

    /// A reset only when the playlist or the assets differ from those shown.
    void setPlaylist(const MediaPlaylist& playlist, const AssetsByID& assets);
    const MediaPlaylist& playlist() const { return playlist_; }
    const AssetsByID& assets() const { return assets_; }
    std::optional<MediaAsset> asset(int row) const;
    int rowOf(const Uuid& itemID) const;
    void setTallyInputs(const MediaTallyInputs& inputs);
    std::vector<MediaCueTally> tallies(int row) const;
    /// The time left of the Program row; the one row showing it is told.
    void setRemaining(const std::string& text);
    const std::string& remaining() const { return remaining_; }
    /// The row that shows the time left, or −1.
    int programRow() const { return programRow_; }
    QImage thumbnail(int row) const;
    /// Resets so far (a document change costs one).
    int resetCount() const { return resets_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }

    /// The rows a reorder drag carries; none when the data is not one.
    static std::optional<std::set<int>> draggedRows(const QMimeData& data);

private:
    int findProgramRow() const;
    void refreshThumbnails();

    MediaPlaylist playlist_;
    AssetsByID assets_;
    MediaTallyInputs tallyInputs_;
    std::string remaining_;
    int programRow_ = -1;
    int resets_ = 0;
    bool interactive_ = true;
    MediaPoolModel thumbnails_;
    friend class PlaylistItemsView;
};

/// Paints a row; answers which part a point hits (the Locate… button).
class PlaylistItemDelegate : public QStyledItemDelegate {
public:
    explicit PlaylistItemDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    static constexpr int rowHeight = 38;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// The Locate… button of a row whose asset is there but missing; empty otherwise.
    static QRectF locateRect(const QRectF& row, const PlaylistItemsModel& model, int index);
    /// The tinted row of a snapshot run.
    std::optional<Uuid> tintedItem;
    /// Rows painted so far (a tick repaints only the Program row).
    mutable int paints = 0;
    mutable std::vector<int> paintedRows;
};

class PlaylistItemsView : public QListView {
public:
    /// `snapshot`: a plain list with no clicks, menu, drags or drops.
    PlaylistItemsView(ThumbnailImageCache& cache, bool snapshot, QWidget* parent = nullptr);

    PlaylistItemsModel& itemsModel() { return model_; }
    PlaylistItemDelegate& delegate() { return delegate_; }
    bool isSnapshot() const { return snapshot_; }

    /// Selects the item's row (none clears) without telling the select listeners.
    void showSelection(const std::optional<Uuid>& itemID);

    // What the list hands on.
    /// The item the operator selected; none when the selection was cleared.
    [[nodiscard]] Connection connectSelect(std::function<void(const std::optional<Uuid>&)> listener) {
        return handOn_.select.connect(std::move(listener));
    }
    /// A click on a row whose media is there.
    [[nodiscard]] Connection connectClick(std::function<void(int row)> listener) {
        return handOn_.click.connect(std::move(listener));
    }
    /// A click on the locate mark of a row whose media is missing.
    [[nodiscard]] Connection connectLocate(std::function<void(int row)> listener) {
        return handOn_.locate.connect(std::move(listener));
    }
    [[nodiscard]] Connection connectContextMenu(std::function<void(int row, const QPoint& global)> listener) {
        return handOn_.contextMenu.connect(std::move(listener));
    }
    /// The rows dragged within the list and where they were dropped.
    [[nodiscard]] Connection connectMove(std::function<void(const std::set<int>& offsets, int destination)> listener) {
        return handOn_.move.connect(std::move(listener));
    }
    /// Files and asset ids of an external drop.
    [[nodiscard]] Connection connectDrop(
        std::function<void(std::vector<std::filesystem::path>, std::vector<Uuid>)> listener) {
        return handOn_.drop.connect(std::move(listener));
    }
    /// An external drag entered (true) or left or dropped (false).
    [[nodiscard]] Connection connectDropTargeted(std::function<void(bool)> listener) {
        return handOn_.dropTargeted.connect(std::move(listener));
    }

    /// Shows the row in Preview, whether or not its media is there (the row's default
    /// accessibility action).
    [[nodiscard]] Connection connectCue(std::function<void(int row)> listener) {
        return handOn_.cue.connect(std::move(listener));
    }
    /// Moves the row one place: −1 earlier, +1 later.
    [[nodiscard]] Connection connectMoveBy(std::function<void(int row, int by)> listener) {
        return handOn_.moveBy.connect(std::move(listener));
    }
    /// Opens the row's item sheet.
    [[nodiscard]] Connection connectOptions(std::function<void(int row)> listener) {
        return handOn_.options.connect(std::move(listener));
    }

    /// The actions assistive technologies offer on every row (none in a snapshot run): the
    /// press, "Move Up", "Move Down" and "Item Options".
    QStringList rowActionNames() const;
    /// Runs one of `rowActionNames` for `row`; any other name or row does nothing.
    void runRowAction(int row, const QString& name);

    /// The destination of a drop at `point`: before the row under it, or after it when in its
    /// lower half; the count below the last row.
    int dropDestination(const QPoint& point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool accepts(const QMimeData* data) const;

    struct HandOn {
        Signal<const std::optional<Uuid>&> select;
        Signal<int> click, locate, cue, options;
        Signal<int, int> moveBy;
        Signal<int, const QPoint&> contextMenu;
        Signal<const std::set<int>&, int> move;
        Signal<std::vector<std::filesystem::path>, std::vector<Uuid>> drop;
        Signal<bool> dropTargeted;
    };

    HandOn handOn_;
    PlaylistItemsModel model_;
    PlaylistItemDelegate delegate_;
    const bool snapshot_;
    bool showing_ = false;
};

}  // namespace velmorant
