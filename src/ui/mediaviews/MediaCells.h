#pragma once
// The grid's tile and the list's row of one asset, painted by one item delegate per layout
// (cells are painted, never widgets, so a pool of thousands costs only its visible cells), with
// the badges and the thumbnail drawing they share. Each delegate also answers which part of a
// cell a point hits, so the browser can run the corner controls (Locate…, the add-to-playlist
// menu) without taking the press as a click on the cell.
#include <optional>
#include <string_view>
#include <vector>

#include <QCache>
#include <QImage>
#include <QRectF>
#include <QStyledItemDelegate>

#include "media/MediaAsset.h"
#include "ui/kit/model/Theme.h"
#include "ui/mediaviews/model/MediaCellElision.h"
#include "ui/mediaviews/model/MediaTallies.h"

namespace velmorant {

class MediaPoolModel;

namespace MediaCellPainting {

/// The badges' and chips' small type.
QFont caption2(QFont::Weight weight = QFont::Normal);
/// The size of a tally badge.
QSizeF cueBadgeSize(MediaCueTally tally);
/// Draws the badge with its top-left corner at `at`; `onImage` in the dark well's colours.
QRectF paintCueBadge(QPainter& painter, QPointF at, MediaCueTally tally, bool onImage, ColorScheme scheme);
QSizeF missingBadgeSize(bool onImage);
QRectF paintMissingBadge(QPainter& painter, QPointF at, bool onImage);
/// The picture fitted into `well` with its aspect ratio kept, or the placeholder symbol at
/// `symbolSize` points in the dark well's secondary colour.
void paintThumbnail(QPainter& painter, const QRectF& well, const QImage& picture, std::string_view placeholder,
                    double symbolSize);

/// Finished wells (the backdrop, the scaled picture or placeholder, the rounded corners) by
/// picture and size, so that a scrolled cell draws its well as one unscaled image.
class WellCache {
public:
    /// Draws the well at `well`, made once per picture, size and pixel ratio.
    void paint(QPainter& painter, const QRectF& well, double radius, const QImage& picture,
               std::string_view placeholder, double symbolSize);

private:
    /// In KiB: a pool of a thousand assets keeps all its wells at one pixel per point, so a
    /// scroll through it draws cached wells only.
    QCache<QString, QImage> wells_{64 * 1024};
};

}  // namespace MediaCellPainting

/// The part of a cell under a point.
enum class MediaCellHit { none, main, locate, menu };

/// A badge painted in a cell: a tally badge, or the "Missing" badge when `tally` is none.
struct MediaCellBadge {
    QRectF rect;
    std::optional<MediaCueTally> tally;
};

class MediaCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    virtual MediaCellHit hit(const QRectF& cell, const MediaAsset& asset, QPointF point) const = 0;
    /// Where the add-to-playlist menu of a cell opens.
    virtual QRectF menuRect(const QRectF& cell) const = 0;
    /// Where a part of the cell lies (null for a part the asset's cell does not show).
    virtual QRectF partRect(const QRectF& cell, const MediaAsset& asset, MediaCellHit part) const = 0;
    /// Where the cell's badges lie, as its painting places them.
    virtual std::vector<MediaCellBadge> badges(const QRectF& cell, const MediaAsset& asset,
                                               const std::vector<MediaCueTally>& tallies) const = 0;
};

/// A grid cell: the tile inset by half the grid's 12-point spacing on every side.
class MediaTileDelegate final : public MediaCellDelegate {
public:
    struct Layout {
        QRectF tile, well, name, subtitle, locate, menu;
    };
    static Layout layout(const QRectF& cell, const MediaAsset& asset);
    /// The cell (tile and spacing) for a tile `tileWidth` wide.
    static QSize cellSize(int tileWidth);

    using MediaCellDelegate::MediaCellDelegate;
    void setTileWidth(int width) { tileWidth_ = width; }
    int tileWidth() const { return tileWidth_; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    MediaCellHit hit(const QRectF& cell, const MediaAsset& asset, QPointF point) const override;
    QRectF menuRect(const QRectF& cell) const override;
    QRectF partRect(const QRectF& cell, const MediaAsset& asset, MediaCellHit part) const override;
    std::vector<MediaCellBadge> badges(const QRectF& cell, const MediaAsset& asset,
                                       const std::vector<MediaCueTally>& tallies) const override;

private:
    int tileWidth_ = 150;
    mutable MediaCellPainting::WellCache wells_;
};

/// A list row: the 64 × 36 well, name and details, then Locate… and the menu at the trailing
/// end; a divider under it from 84 points in.
class MediaListRowDelegate final : public MediaCellDelegate {
public:
    struct Layout {
        QRectF row, well, title, details, locate, menu;
    };
    static Layout layout(const QRectF& cell, const MediaAsset& asset);
    static int rowHeight();
    /// The title line's name cut to leave room for the star and the tally badges after it, and
    /// where those lie; the missing badge opens the detail line.
    struct TitleLine {
        QString name;
        QRectF star;
        std::vector<MediaCellBadge> badges;
    };
    static TitleLine titleLine(const Layout& layout, const MediaAsset& asset, const std::vector<MediaCueTally>& tallies);

    using MediaCellDelegate::MediaCellDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    MediaCellHit hit(const QRectF& cell, const MediaAsset& asset, QPointF point) const override;
    QRectF menuRect(const QRectF& cell) const override;
    QRectF partRect(const QRectF& cell, const MediaAsset& asset, MediaCellHit part) const override;
    std::vector<MediaCellBadge> badges(const QRectF& cell, const MediaAsset& asset,
                                       const std::vector<MediaCueTally>& tallies) const override;

private:
    mutable MediaCellPainting::WellCache wells_;
};

}  // namespace velmorant
