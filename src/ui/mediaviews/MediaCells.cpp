#include "ui/mediaviews/MediaCells.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SurfacePainting.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/PaintedText.h"
#include "ui/mediaviews/model/MediaPoolModel.h"
#include "ui/mediaviews/model/MediaCellTexts.h"
#include "ui/mediaviews/model/MediaPoolFormat.h"

namespace velmorant {

namespace {

constexpr double badgeHorizontal = 6, badgeVertical = 2, badgeSymbolGap = 3;
constexpr double controlWidth = 22, controlHeight = 20;
const char* const locateTitle = "Locate\u2026";

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

/// A symbol then a title on one line, as the badges show them; returns the label's width.
double labelWidth(std::string_view title) {
    const QFontMetricsF metrics(MediaCellPainting::caption2(QFont::DemiBold));
    return metrics.height() + badgeSymbolGap + metrics.horizontalAdvance(qtext(title));
}

void paintLabel(QPainter& painter, const QRectF& rect, std::string_view symbol, std::string_view title,
                const QColor& ink) {
    const QFont font = MediaCellPainting::caption2(QFont::DemiBold);
    const double symbolSize = QFontMetricsF(font).height();
    SymbolIcon::paint(painter, QRectF(rect.left(), rect.center().y() - symbolSize / 2, symbolSize, symbolSize), symbol,
                      ink);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect.adjusted(symbolSize + badgeSymbolGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     qtext(title));
}

std::string_view symbolOf(MediaCueTally tally) {
    switch (tally) {
        case MediaCueTally::preview: return "eye";
        case MediaCueTally::onAir: return "dot.radiowaves.left.and.right";
        case MediaCueTally::program: return "checkmark";
    }
    return "eye";
}

const MediaPoolModel* poolModel(const QModelIndex& index) {
    return qobject_cast<const MediaPoolModel*>(index.model());
}

/// One part's rectangle of a cell's three.
QRectF partOf(MediaCellHit part, const QRectF& main, const QRectF& locate, const QRectF& menu) {
    switch (part) {
        case MediaCellHit::main: return main;
        case MediaCellHit::locate: return locate;
        case MediaCellHit::menu: return menu;
        case MediaCellHit::none: break;
    }
    return {};
}

/// The corner controls of a cell whose trailing end is `right` and whose controls are centred
/// on `centerY`: the menu at the end, Locate… before it `gap` points apart (missing files only).
std::pair<QRectF, QRectF> cornerControls(double right, double centerY, bool missing, double gap) {
    const QRectF menu(right - controlWidth, centerY - controlHeight / 2, controlWidth, controlHeight);
    if (!missing) return {QRectF(), menu};
    const double width = QFontMetricsF(Fonts::caption()).horizontalAdvance(locateTitle) + 4;
    return {QRectF(menu.left() - gap - width, menu.top(), width, controlHeight), menu};
}

void paintCornerControls(QPainter& painter, const QRectF& locate, const QRectF& menu, const QPalette& palette,
                         const QColor& ink) {
    if (!locate.isNull()) {
        painter.setFont(Fonts::caption());
        painter.setPen(palette.color(QPalette::Link));
        painter.drawText(locate, Qt::AlignCenter, locateTitle);
    }
    SymbolIcon::paint(painter, menu.adjusted(3, 2, -3, -2), "text.badge.plus", ink);
}

}  // namespace

// ---- painting shared by tiles and rows

QFont MediaCellPainting::caption2(QFont::Weight weight) { return Fonts::text(9, weight); }

QSizeF MediaCellPainting::cueBadgeSize(MediaCueTally tally) {
    const QFontMetricsF metrics(caption2(QFont::DemiBold));
    return {labelWidth(MediaCellTexts::word(tally)) + 2 * badgeHorizontal, metrics.height() + 2 * badgeVertical};
}

QRectF MediaCellPainting::paintCueBadge(QPainter& painter, QPointF at, MediaCueTally tally, bool onImage,
                                        ColorScheme scheme) {
    const QRectF rect(at, cueBadgeSize(tally));
    // On a picture the well's dark colours apply, whatever the window's appearance.
    const ColorScheme inWell = onImage ? ColorScheme::dark : scheme;
    const QColor primary = Theme::primary(inWell);
    const QPainterPath capsule = rounded(rect, rect.height() / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink;
    switch (tally) {
        case MediaCueTally::preview: {
            if (onImage) painter.fillPath(capsule, withOpacity(Qt::black, 0.55));
            painter.setPen(QPen(primary, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(rounded(rect.adjusted(0.75, 0.75, -0.75, -0.75), (rect.height() - 1.5) / 2));
            ink = primary;
            break;
        }
        case MediaCueTally::onAir:
            painter.fillPath(capsule, Theme::onAirRed());
            ink = Qt::white;
            break;
        case MediaCueTally::program:
            painter.fillPath(capsule, primary);
            ink = inWell == ColorScheme::dark ? QColor(30, 30, 30) : QColor(236, 236, 236);
            break;
    }
    paintLabel(painter, rect.adjusted(badgeHorizontal, badgeVertical, -badgeHorizontal, -badgeVertical),
               symbolOf(tally), MediaCellTexts::word(tally), ink);
    painter.restore();
    return rect;
}

QSizeF MediaCellPainting::missingBadgeSize(bool onImage) {
    const double padH = onImage ? badgeHorizontal : 0, padV = onImage ? badgeVertical : 0;
    return {labelWidth("Missing") + 2 * padH, QFontMetricsF(caption2(QFont::DemiBold)).height() + 2 * padV};
}

QRectF MediaCellPainting::paintMissingBadge(QPainter& painter, QPointF at, bool onImage) {
    const QRectF rect(at, missingBadgeSize(onImage));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (onImage) {
        painter.fillPath(rounded(rect, rect.height() / 2), Theme::caution());
        paintLabel(painter, rect.adjusted(badgeHorizontal, badgeVertical, -badgeHorizontal, -badgeVertical),
                   "exclamationmark.triangle.fill", "Missing", Qt::black);
    } else {
        paintLabel(painter, rect, "exclamationmark.triangle.fill", "Missing", Theme::caution());
    }
    painter.restore();
    return rect;
}

void MediaCellPainting::paintThumbnail(QPainter& painter, const QRectF& well, const QImage& picture,
                                       std::string_view placeholder, double symbolSize) {
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1) {
        const QRectF symbol(well.center().x() - symbolSize / 2, well.center().y() - symbolSize / 2, symbolSize,
                            symbolSize);
        SymbolIcon::paint(painter, symbol, placeholder, Theme::secondary(ColorScheme::dark));
        return;
    }
    const QSizeF fitted = QSizeF(picture.size()).scaled(well.size(), Qt::KeepAspectRatio);
    const QRectF target(well.center().x() - fitted.width() / 2, well.center().y() - fitted.height() / 2, fitted.width(),
                        fitted.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.restore();
}

void MediaCellPainting::WellCache::paint(QPainter& painter, const QRectF& well, double radius, const QImage& picture,
                                         std::string_view placeholder, double symbolSize) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (well.size() * ratio).toSize();
    if (pixels.isEmpty()) return;
    const QString key = QStringLiteral("%1/%2/%3x%4@%5/%6")
                            .arg(picture.isNull() ? 0 : picture.cacheKey())
                            .arg(qtext(placeholder))
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(ratio)
                            .arg(radius);
    const QImage* made = wells_.object(key);
    if (!made) {
        auto* image = new QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image->setDevicePixelRatio(ratio);
        image->fill(Qt::transparent);
        {
            QPainter inner(image);
            inner.setRenderHint(QPainter::Antialiasing);
            const QRectF area(QPointF(), well.size());
            inner.setClipPath(rounded(area, radius));
            inner.fillRect(area, Theme::well());
            paintThumbnail(inner, area, picture, placeholder, symbolSize);
        }
        const qsizetype cost = std::max<qsizetype>(1, image->sizeInBytes() / 1024);
        made = image;
        if (!wells_.insert(key, image, cost)) {
            painter.drawImage(well.topLeft(), *made);  // larger than the whole cache: drawn once
            return;
        }
    }
    painter.drawImage(well.topLeft(), *made);
}

// ---- the grid's tile

MediaTileDelegate::Layout MediaTileDelegate::layout(const QRectF& cell, const MediaAsset& asset) {
    Layout layout;
    layout.tile = cell.adjusted(6, 6, -6, -6);
    const QRectF content = layout.tile.adjusted(6, 6, -6, -6);
    layout.well = QRectF(content.left(), content.top(), content.width(), content.width() * 9 / 16);
    const double nameHeight = QFontMetricsF(Fonts::callout()).height();
    layout.name = QRectF(content.left(), layout.well.bottom() + 4, content.width(), nameHeight);
    const double trailing = asset.missing ? 92 : 30;
    layout.subtitle = QRectF(content.left(), layout.name.bottom() + 4, std::max(0.0, content.width() - trailing), 20);
    // The corner controls lie 6 points in from the tile's trailing edge and 4 up from its bottom.
    const auto [locate, menu] =
        cornerControls(layout.tile.right() - 6, layout.tile.bottom() - 4 - controlHeight / 2, asset.missing, 2);
    layout.locate = locate;
    layout.menu = menu;
    return layout;
}

QSize MediaTileDelegate::cellSize(int tileWidth) {
    const double content = tileWidth - 12;
    const double height = 6 + content * 9 / 16 + 4 + QFontMetricsF(Fonts::callout()).height() + 4 + 20 + 6;
    return {tileWidth + 12, int(std::ceil(height)) + 12};
}

QSize MediaTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return cellSize(tileWidth_); }

void MediaTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const MediaPoolModel* model = poolModel(index);
    if (!model) return;
    const int row = index.row();
    const MediaAsset& asset = model->asset(row);
    const Layout layout = MediaTileDelegate::layout(QRectF(option.rect), asset);
    const ColorScheme scheme = colorSchemeOf(option.widget);
    const QColor accent = option.palette.color(QPalette::Highlight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (model->isSelected(row)) {
        painter->fillPath(rounded(layout.tile, 10), withOpacity(accent, 0.15));
        painter->setPen(QPen(accent, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(rounded(layout.tile.adjusted(1, 1, -1, -1), 9));
    }

    // The well, in its dark colours.
    painter->save();
    wells_.paint(*painter, layout.well, 8, model->thumbnail(row),
                 MediaCellTexts::placeholderSymbol(asset.kind == MediaKind::image, asset.kind == MediaKind::audio),
                 std::min(28.0, layout.well.height() / 2));
    const QFont chipFont = MediaCellPainting::caption2();
    const QString chipText = QString::fromStdString(MediaCellTexts::durationChip(asset));
    const QFontMetricsF chipMetrics(chipFont);
    const QSizeF chipText_(chipMetrics.horizontalAdvance(chipText), chipMetrics.height());
    const QMarginsF chipPadding = hudChipPadding(true);
    const QRectF chipContent(layout.well.right() - 4 - chipPadding.right() - chipText_.width(),
                             layout.well.bottom() - 4 - chipPadding.bottom() - chipText_.height(), chipText_.width(),
                             chipText_.height());
    paintHudChip(*painter, chipContent, true);
    painter->setFont(chipFont);
    painter->setPen(Theme::primary(ColorScheme::dark));
    painter->drawText(chipContent, Qt::AlignCenter, chipText);
    for (const MediaCellBadge& badge : badges(QRectF(option.rect), asset, model->tallies(row))) {
        if (badge.tally)
            MediaCellPainting::paintCueBadge(*painter, badge.rect.topLeft(), *badge.tally, true, scheme);
        else
            MediaCellPainting::paintMissingBadge(*painter, badge.rect.topLeft(), true);
    }
    painter->restore();

    // The name row: kind symbol, name cut in the middle, the star at the end.
    const QColor secondary = Theme::secondary(scheme);
    const QFont small = MediaCellPainting::caption2();
    const double symbolSize = QFontMetricsF(small).height();
    SymbolIcon::paint(*painter,
                      QRectF(layout.name.left(), layout.name.center().y() - symbolSize / 2, symbolSize, symbolSize),
                      MediaCellTexts::kindSymbol(asset.kind), secondary);
    double nameRight = layout.name.right();
    if (asset.isFavorite) {
        nameRight -= symbolSize;
        SymbolIcon::paint(*painter, QRectF(nameRight, layout.name.center().y() - symbolSize / 2, symbolSize, symbolSize),
                          "star.fill", Theme::marker());
        nameRight -= 4;
    }
    const QRectF nameText(layout.name.left() + symbolSize + 4, layout.name.top(),
                          std::max(0.0, nameRight - layout.name.left() - symbolSize - 4), layout.name.height());
    painter->setFont(Fonts::callout());
    painter->setPen(option.palette.color(QPalette::Text));
    // The cell's tool tip and spoken label both hold the whole name.
    PaintedText::draw(*painter, nameText, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(asset.name),
                      Qt::ElideMiddle, true);

    painter->setFont(small);
    painter->setPen(asset.missing ? Theme::caution() : secondary);
    PaintedText::draw(*painter, layout.subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                      QString::fromStdString(MediaCellTexts::subtitle(asset)));
    paintCornerControls(*painter, layout.locate, layout.menu, option.palette, secondary);
    painter->restore();
}

MediaCellHit MediaTileDelegate::hit(const QRectF& cell, const MediaAsset& asset, QPointF point) const {
    const Layout layout = MediaTileDelegate::layout(cell, asset);
    if (layout.locate.contains(point)) return MediaCellHit::locate;
    if (layout.menu.contains(point)) return MediaCellHit::menu;
    return rounded(layout.tile, 10).contains(point) ? MediaCellHit::main : MediaCellHit::none;
}

QRectF MediaTileDelegate::partRect(const QRectF& cell, const MediaAsset& asset, MediaCellHit part) const {
    const Layout parts = layout(cell, asset);
    return partOf(part, parts.tile, asset.missing ? parts.locate : QRectF(), parts.menu);
}

std::vector<MediaCellBadge> MediaTileDelegate::badges(const QRectF& cell, const MediaAsset& asset,
                                                      const std::vector<MediaCueTally>& tallies) const {
    // The tallies stacked at the well's top-trailing corner, the missing badge at its top-leading.
    const QRectF well = layout(cell, asset).well;
    std::vector<MediaCellBadge> out;
    double top = well.top() + 4;
    for (const MediaCueTally tally : tallies) {
        const QSizeF size = MediaCellPainting::cueBadgeSize(tally);
        out.push_back({QRectF(QPointF(well.right() - 4 - size.width(), top), size), tally});
        top += size.height() + 3;
    }
    if (asset.missing)
        out.push_back({QRectF(well.topLeft() + QPointF(4, 4), MediaCellPainting::missingBadgeSize(true)), std::nullopt});
    return out;
}

QRectF MediaTileDelegate::menuRect(const QRectF& cell) const {
    return layout(cell, MediaAsset{}).menu;
}

// ---- the list's row

int MediaListRowDelegate::rowHeight() {
    const double lines = QFontMetricsF(Fonts::callout()).height() + 2 + QFontMetricsF(Fonts::caption()).height();
    return int(std::ceil(4 + std::max(36.0, lines) + 4));
}

MediaListRowDelegate::Layout MediaListRowDelegate::layout(const QRectF& cell, const MediaAsset& asset) {
    Layout layout;
    layout.row = QRectF(cell.left(), cell.top(), cell.width(), rowHeight());
    const double centerY = layout.row.center().y();
    layout.well = QRectF(layout.row.left() + 12, centerY - 18, 64, 36);
    const auto [locate, menu] = cornerControls(layout.row.right() - 12, centerY, asset.missing, 6);
    layout.locate = locate;
    layout.menu = menu;
    const double textLeft = layout.well.right() + 8;
    const double textRight = (asset.missing ? locate.left() : menu.left()) - 6;
    const double titleHeight = QFontMetricsF(Fonts::callout()).height();
    const double detailsHeight = QFontMetricsF(Fonts::caption()).height();
    const double top = centerY - (titleHeight + 2 + detailsHeight) / 2;
    layout.title = QRectF(textLeft, top, std::max(0.0, textRight - textLeft), titleHeight);
    layout.details = QRectF(textLeft, top + titleHeight + 2, layout.title.width(), detailsHeight);
    return layout;
}

QSize MediaListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The divider's line follows the row.
    return {std::max(option.rect.width(), 200), rowHeight() + 1};
}

void MediaListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const MediaPoolModel* model = poolModel(index);
    if (!model) return;
    const int row = index.row();
    const MediaAsset& asset = model->asset(row);
    const Layout layout = MediaListRowDelegate::layout(QRectF(option.rect), asset);
    const ColorScheme scheme = colorSchemeOf(option.widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (model->isSelected(row)) painter->fillRect(layout.row, withOpacity(option.palette.color(QPalette::Highlight), 0.15));

    wells_.paint(*painter, layout.well, 4, model->thumbnail(row),
                 MediaCellTexts::placeholderSymbol(asset.kind == MediaKind::image, asset.kind == MediaKind::audio), 16);

    // Title line: the name cut in the middle, then the star and the badges after it.
    const TitleLine title = titleLine(layout, asset, model->tallies(row));
    painter->setFont(Fonts::callout());
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter, title.name);
    if (!title.star.isNull()) SymbolIcon::paint(*painter, title.star, "star.fill", Theme::marker());

    // Detail line: the missing badge first, then the details cut at their end.
    QRectF details = layout.details;
    for (const MediaCellBadge& badge : title.badges) {
        if (badge.tally) {
            MediaCellPainting::paintCueBadge(*painter, badge.rect.topLeft(), *badge.tally, false, scheme);
        } else {
            MediaCellPainting::paintMissingBadge(*painter, badge.rect.topLeft(), false);
            details.setLeft(badge.rect.right() + 4);
        }
    }
    painter->setFont(Fonts::caption());
    painter->setPen(Theme::secondary(scheme));
    PaintedText::draw(*painter, details, Qt::AlignLeft | Qt::AlignVCenter,
                      QString::fromStdString(MediaPoolFormat::details(asset)));
    paintCornerControls(*painter, layout.locate, layout.menu, option.palette, Theme::secondary(scheme));

    // The divider, inset to the text column.
    painter->setPen(withOpacity(option.palette.color(QPalette::WindowText), 0.12));
    const double y = option.rect.bottom() + 0.5;
    painter->drawLine(QPointF(option.rect.left() + 84, y), QPointF(option.rect.right(), y));
    painter->restore();
}

MediaListRowDelegate::TitleLine MediaListRowDelegate::titleLine(const Layout& layout, const MediaAsset& asset,
                                                                 const std::vector<MediaCueTally>& tallies) {
    TitleLine line;
    const double symbolSize = QFontMetricsF(MediaCellPainting::caption2()).height();
    double extras = 0;
    if (asset.isFavorite) extras += 4 + symbolSize;
    for (const auto tally : tallies) extras += 4 + MediaCellPainting::cueBadgeSize(tally).width();
    line.name = MediaCellPainting::elidedName(asset.name, Fonts::callout(), layout.title.width() - extras);
    double x = layout.title.left() + QFontMetricsF(Fonts::callout()).horizontalAdvance(line.name);
    if (asset.isFavorite) {
        line.star = QRectF(x + 4, layout.title.center().y() - symbolSize / 2, symbolSize, symbolSize);
        x += 4 + symbolSize;
    }
    for (const auto tally : tallies) {
        const QSizeF size = MediaCellPainting::cueBadgeSize(tally);
        line.badges.push_back({QRectF(QPointF(x + 4, layout.title.center().y() - size.height() / 2), size), tally});
        x += 4 + size.width();
    }
    if (asset.missing) {
        const QSizeF size = MediaCellPainting::missingBadgeSize(false);
        line.badges.push_back(
            {QRectF(QPointF(layout.details.left(), layout.details.center().y() - size.height() / 2), size), std::nullopt});
    }
    return line;
}

std::vector<MediaCellBadge> MediaListRowDelegate::badges(const QRectF& cell, const MediaAsset& asset,
                                                         const std::vector<MediaCueTally>& tallies) const {
    return titleLine(layout(cell, asset), asset, tallies).badges;
}

MediaCellHit MediaListRowDelegate::hit(const QRectF& cell, const MediaAsset& asset, QPointF point) const {
    const Layout layout = MediaListRowDelegate::layout(cell, asset);
    if (layout.locate.contains(point)) return MediaCellHit::locate;
    if (layout.menu.contains(point)) return MediaCellHit::menu;
    // Everything before the trailing controls, blank space included, is the row's button.
    const double end = (asset.missing ? layout.locate.left() : layout.menu.left()) - 3;
    return layout.row.contains(point) && point.x() < end ? MediaCellHit::main : MediaCellHit::none;
}

QRectF MediaListRowDelegate::menuRect(const QRectF& cell) const { return layout(cell, MediaAsset{}).menu; }

QRectF MediaListRowDelegate::partRect(const QRectF& cell, const MediaAsset& asset, MediaCellHit part) const {
    const Layout parts = layout(cell, asset);
    return partOf(part, parts.row, asset.missing ? parts.locate : QRectF(), parts.menu);
}

}  // namespace velmorant
