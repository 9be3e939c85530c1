/*
 * Supplies the clip table's rows and paints the cells that need more than the default look.
 * `setClips` turns each clip into ready-made strings, and `data` hands these out by role, so a
 * repaint formats nothing. The delegate asks the model for a row's thumbnail file, draws the
 * picture if the shared thumbnail cache has it, and otherwise starts a load whose callback
 * repaints the view. The delegate's map of loads lives as long as the list needs it: `keepLoadsOf`
 * drops those whose file no clip uses any more.
 */
#include "ui/playlists/ClipTable.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPixmapCache>
#include <QUrl>

#include "capture/TimeFormatter.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/playlists/model/ClipTexts.h"
#include "ui/playlists/ClipThumbnail.h"

namespace velmorant {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

QString path(const std::filesystem::path& file) { return QString::fromStdString(file.string()); }

// The date is taken in the machine's local time zone and locale: a clip created at 23:30 UTC shows
// the next day's date where local time is an hour ahead.
QString calendarDate(Date date) {
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(millis).date(), QLocale::ShortFormat);
}

}  // namespace

// The position in the list is the section number for `columnCount` and `headerData`, so reordering
// entries moves the columns on screen. The lists are static, which keeps the returned reference
// valid.
const std::vector<ClipTableModel::ColumnSpec>& ClipTableModel::columns(bool compact) {
    static const std::vector<ColumnSpec> full{
        {Column::thumbnail, "Thumbnail", 100}, {Column::name, "Name", 0},     {Column::time, "Time", 80},
        {Column::duration, "Duration", 90},    {Column::input, "Input", 0},   {Column::date, "Date", 100},
        {Column::marker, "Marker", 100},       {Column::size, "Size", 80}};
    static const std::vector<ColumnSpec> small{{Column::thumbnail, "Thumbnail", 100},
                                               {Column::name, "Name", 0},
                                               {Column::time, "Time", 76},
                                               {Column::duration, "Duration", 84}};
    return compact ? small : full;
}

ClipTableModel::ClipTableModel(bool compact, QObject* parent) : QAbstractTableModel(parent), compact_(compact) {}

// Formats everything a row shows, once per clip. A clip without a thumbnail leaves `t.thumbnail`
// empty, which `data` reports as an invalid value and the delegate paints as a cell without a
// picture.
ClipTableModel::RowTexts ClipTableModel::textsOf(const ReplayClip& c) {
    RowTexts t;
    t.name = text(c.name);
    t.time = text(TimeFormatter::clock(c.startDate));
    t.duration = text(ClipTexts::duration(c));
    t.input = text(ClipTexts::input(c));
    t.date = calendarDate(c.createdAt);
    t.marker = text(ClipTexts::marker(c));
    t.size = text(TimeFormatter::bytes(c.byteSize));
    t.secondLine = text(ClipTexts::compactSecondLine(c));
    if (c.thumbnailURL) t.thumbnail = path(*c.thumbnailURL);
    t.id = text(c.id.toString());
    return t;
}

// `texts_[i]` belongs to `clips_[i]`, so both are rebuilt inside the same reset. The reset makes
// views drop their selection and invalidates earlier indexes and pointers from `clip`; callers
// look rows up again by id.
void ClipTableModel::setClips(std::vector<ReplayClip> clips) {
    beginResetModel();
    clips_ = std::move(clips);
    texts_.clear();
    texts_.reserve(clips_.size());
    for (const auto& clip : clips_) texts_.push_back(textsOf(clip));
    endResetModel();
}

// A linear search by id; with duplicate ids the first row wins, and an id that is not listed gives
// nullopt.
std::optional<int> ClipTableModel::row(const Uuid& id) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].id == id) return int(i);
    return std::nullopt;
}

// Null for a row outside the list, including the -1 of an invalid index. The pointer refers into
// `clips_` and holds only until the next `setClips`.
const ReplayClip* ClipTableModel::clip(int row) const {
    if (row < 0 || size_t(row) >= clips_.size()) return nullptr;
    return &clips_[size_t(row)];
}

// A table has no child rows, so a valid parent gets 0 here and in `columnCount`.
int ClipTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(clips_.size()); }

int ClipTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns(compact_).size());
}

QVariant ClipTableModel::data(const QModelIndex& index, int role) const {
    // These checks come before the lookups below, which index `texts_` and the column list
    // directly.
    if (!clip(index.row()) || index.column() < 0 || index.column() >= columnCount()) return {};
    const RowTexts& t = texts_[size_t(index.row())];
    const Column col = column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (col) {
        // No text here, so the default painting of this cell gives only its background and
        // selection.
        case Column::thumbnail: return {};
        case Column::name: return t.name;
        case Column::time: return t.time;
        case Column::duration: return t.duration;
        case Column::input: return t.input;
        case Column::date: return t.date;
        case Column::marker: return t.marker;
        case Column::size: return t.size;
        }
        return {};
    case Qt::FontRole: {
        // Figures that change from row to row keep their digits in place.
        static const QFont figures = Fonts::text(12);
        if (col == Column::time || col == Column::duration || col == Column::size) return figures;
        return {};
    }
    case Qt::AccessibleTextRole:
        if (col == Column::thumbnail) return QStringLiteral("Thumbnail of ") + t.name;
        // Other columns are read out exactly as they are displayed.
        return data(index, Qt::DisplayRole);
    case thumbnailRole:
        if (!t.thumbnail.isEmpty()) return t.thumbnail;
        return {};
    case secondLineRole: return t.secondLine;
    case idRole: return t.id;
    default: return {};
    }
}

QVariant ClipTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const auto& specs = columns(compact_);
    if (section < 0 || size_t(section) >= specs.size()) return {};
    return QString::fromUtf8(specs[size_t(section)].title);
}

Qt::ItemFlags ClipTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Dragging is enabled for each valid cell; `mimeData` decides what the drag carries.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList ClipTableModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* ClipTableModel::mimeData(const QModelIndexList& indexes) const {
    // Only the first index counts: dragging a selected row passes one index per column, all of the
    // same row. A null result means that the view starts no drag.
    if (indexes.isEmpty()) return nullptr;
    const ReplayClip* c = clip(indexes.first().row());
    if (!c) return nullptr;
    std::optional<QString> movie;
    // A clip without a movie path passes nullopt rather than an empty path; the thumbnail is
    // handled the same way.
    if (!c->url.empty()) movie = path(c->url);
    std::optional<QString> thumbnail;
    if (c->thumbnailURL) thumbnail = path(*c->thumbnailURL);
    return ClipThumbnails::dragData(movie, thumbnail);
}

ClipTableDelegate::ClipTableDelegate(QAbstractItemView* view, bool compact)
    : QStyledItemDelegate(view), view_(view), compact_(compact) {}

ClipTableDelegate::~ClipTableDelegate() = default;  // the loads are children of the delegate

void ClipTableDelegate::ensureLoad(const QString& file) const {
    // One load per file: the entry stays after the load has finished, so repaints do not start
    // another one. It goes only when `keepLoadsOf` drops it.
    if (loads_.count(file)) return;
    // Painting is const in Qt, but the load needs a non-const parent and the callback needs the
    // view.
    auto* self = const_cast<ClipTableDelegate*>(this);
    auto* load = new ClipThumbnailLoad(file, [self](const QImage&) {
        // Only schedules a repaint; the next `paint` looks in the thumbnail cache again.
        if (self->view_) self->view_->viewport()->update();
    }, self);
    // Recorded before the start, so anything that asks for this file from then on finds the entry.
    loads_[file] = load;
    load->start();
}

// Moves the loads still needed into `kept` and ends the rest. With loads for A and B and clips
// using A and C, A is kept, B is cancelled, and C gets its load when its cell is first painted.
void ClipTableDelegate::keepLoadsOf(const std::vector<ReplayClip>& clips) {
    std::map<QString, ClipThumbnailLoad*> kept;
    for (const auto& clip : clips) {
        if (!clip.thumbnailURL) continue;
        const QString file = path(*clip.thumbnailURL);
        auto found = loads_.find(file);
        // Two clips may share a file: the first moves the entry, and the second finds nothing and
        // changes nothing.
        if (found != loads_.end()) {
            kept.insert(*found);
            loads_.erase(found);
        }
    }
    for (auto& [file, load] : loads_) {
        load->cancel();
        // Deletion waits for the event loop, so a load is not destroyed in the middle of its own
        // callback.
        load->deleteLater();
    }
    loads_ = std::move(kept);
}

void ClipTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Only a `ClipTableModel` directly behind the view gets the special cells; with a proxy model
    // in between, the default painting is used.
    const auto* model = dynamic_cast<const ClipTableModel*>(index.model());
    if (!model) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const auto col = model->column(index.column());
    if (col == ClipTableModel::Column::thumbnail) {
        QStyledItemDelegate::paint(painter, option, index);  // the row's background and selection
        QRectF rect(QPointF(0, 0), QSizeF(thumbnailSize));
        rect.moveCenter(QRectF(option.rect).center());
        const QVariant file = index.data(ClipTableModel::thumbnailRole);
        const QImage* picture = nullptr;
        if (file.isValid()) {
            picture = ClipThumbnails::cache().object(file.toString());
            if (!picture) ensureLoad(file.toString());
        }
        // The cell without a picture is not put in the pixmap cache, so the real one appears as
        // soon as it is loaded.
        if (!picture) {
            ClipThumbnails::paint(*painter, rect, nullptr);
            return;
        }
        // Scrolling draws the same thumbnails again and again: the finished, rounded picture
        // is kept per file and size, and a paint is one blit.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The scale is part of the key, so screens of different density each get a pixmap of their
        // own.
        const QString key = QStringLiteral("clip-thumbnail:%1:%2").arg(scale).arg(file.toString());
        QPixmap drawn;
        // The pixmap cache may drop entries at any time, so a miss is normal and the picture is
        // drawn again. A null pixmap has cache key 0 and counts as a miss.
        if (!QPixmapCache::find(key, &drawn) || drawn.cacheKey() == 0) {
            drawn = QPixmap((QSizeF(thumbnailSize) * scale).toSize());
            // At scale 2 the pixmap has twice the pixels each way, while drawing into it and from
            // it still uses the cell's logical size.
            drawn.setDevicePixelRatio(scale);
            drawn.fill(Qt::transparent);
            QPainter cell(&drawn);
            ClipThumbnails::paint(cell, QRectF(QPointF(0, 0), QSizeF(thumbnailSize)), picture);
            // Painting has to end before the pixmap is shared with the cache.
            cell.end();
            QPixmapCache::insert(key, drawn);
        }
        painter->drawPixmap(rect.topLeft(), drawn);
        return;
    }
    if (col == ClipTableModel::Column::name && compact_) {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        QStyledItemDelegate::paint(painter, background, index);
        const QRect area = option.rect.adjusted(4, 0, -4, 0);
        const QFont nameFont = option.font;
        const QFont captionFont = Fonts::caption();
        const QFontMetrics nameMetrics(nameFont), captionMetrics(captionFont);
        // The two lines and the 2 px gap are centred as one block. With heights of 16 and 13 the
        // total is 31, so in a 44 px row the name starts 6 px down and the second line at 6 + 16 +
        // 2 = 24.
        const int total = nameMetrics.height() + 2 + captionMetrics.height();
        int y = area.top() + (area.height() - total) / 2;
        const bool selected = option.state & QStyle::State_Selected;
        // The view uses the same painter for the following cells, so the font and pen set here
        // must be restored.
        painter->save();
        painter->setFont(nameFont);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRect(area.left(), y, area.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(index.data().toString(), Qt::ElideRight, area.width()));
        y += nameMetrics.height() + 2;
        painter->setFont(captionFont);
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                                 : Theme::secondary(colorSchemeOf(option.widget)));
        painter->drawText(QRect(area.left(), y, area.width(), captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          captionMetrics.elidedText(index.data(ClipTableModel::secondLineRole).toString(),
                                                    Qt::ElideRight, area.width()));
        painter->restore();
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

QSize ClipTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // `rowHeight` is a minimum: a larger font can still make the row taller.
    size.setHeight(std::max(size.height(), rowHeight));
    return size;
}

}  // namespace velmorant
