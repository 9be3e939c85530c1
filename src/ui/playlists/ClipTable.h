#pragma once
// The clips table: its model over the clip list (in the list's order; no sorting) and the
// delegate that draws the thumbnails and the compact layout's two-line name cell. Thumbnails
// are drawn from the shared picture cache; a row whose picture is not cached starts one load
// per file, and the row is drawn again when it arrives.
#include <map>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QFont>
#include <QPointer>
#include <QStyledItemDelegate>

#include "clips/ReplayClip.h"

class QAbstractItemView;

namespace velmorant {

class ClipThumbnailLoad;

class ClipTableModel : public QAbstractTableModel {
public:
    enum class Column { thumbnail, name, time, duration, input, date, marker, size };
    struct ColumnSpec {
        Column column;
        const char* title;
        int width;  // 0: the columns without a width share the rest
    };
    static const std::vector<ColumnSpec>& columns(bool compact);

    static constexpr int thumbnailRole = Qt::UserRole + 1;  // the thumbnail file, or nothing
    static constexpr int secondLineRole = Qt::UserRole + 2;  // the compact name cell's second line
    static constexpr int idRole = Qt::UserRole + 3;          // the clip's id as text

    explicit ClipTableModel(bool compact, QObject* parent = nullptr);

    /// Replaces the rows (a reset: views select again by id).
    void setClips(std::vector<ReplayClip> clips);
    const std::vector<ReplayClip>& clips() const { return clips_; }
    std::optional<int> row(const Uuid& id) const;
    const ReplayClip* clip(int row) const;
    Column column(int index) const { return columns(compact_)[size_t(index)].column; }
    bool compact() const { return compact_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    /// A drag of a row carries the clip's movie.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    struct RowTexts {
        QString name, time, duration, input, date, marker, size, secondLine, thumbnail, id;
    };
    static RowTexts textsOf(const ReplayClip& clip);

    const bool compact_;
    std::vector<ReplayClip> clips_;
    // Worked out once per list, not on every paint of a cell.
    std::vector<RowTexts> texts_;
};

class ClipTableDelegate : public QStyledItemDelegate {
public:
    static constexpr int rowHeight = 58;
    static constexpr QSize thumbnailSize{96, 54};

    ClipTableDelegate(QAbstractItemView* view, bool compact);
    ~ClipTableDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// Cancels the loads of files no row shows any more (after the list changed).
    void keepLoadsOf(const std::vector<ReplayClip>& clips);
    /// Loads under way or finished, by file.
    size_t loadCount() const { return loads_.size(); }

private:
    void ensureLoad(const QString& file) const;

    QPointer<QAbstractItemView> view_;
    const bool compact_;
    mutable std::map<QString, ClipThumbnailLoad*> loads_;
};

}  // namespace velmorant
