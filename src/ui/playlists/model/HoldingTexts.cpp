/*
 * Works out what the holding slide's views display, as values computed from the assets, sizes and
 * flags passed in. An asset's missing flag steers much of it: it adds the badge and the advice to
 * the thumbnail, keeps the asset out of the picker and decides whether the picker has anything to
 * offer. Kinds fall into two groups, images and everything else, and the second is worded as
 * video.
 */
#include "ui/playlists/model/HoldingTexts.h"

#include <algorithm>
#include <numeric>

#include "format/UIFormat.h"
#include "ui/mediaviews/model/MediaPool.h"
#include "ui/mediaviews/model/MediaPoolFormat.h"

namespace velmorant::HoldingTexts {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

QString kindWord(const MediaAsset& asset) {
    return asset.kind == MediaKind::image ? QStringLiteral("slide") : QStringLiteral("video");
}

}  // namespace

ThumbnailLook thumbnail(const std::optional<MediaAsset>& asset, QSize size) {
    ThumbnailLook look;
    if (!asset) {
        // The two heights are separate steps: an empty thumbnail 36 high shows its text but has
        // the symbol in the smaller font, and below 34 the text goes too.
        look.symbolInBodyFont = size.height() >= 40;
        look.showsPlaceholderText = size.height() >= 34;
        look.accessibleName = QStringLiteral("No holding slide");
        look.help = QStringLiteral("No holding slide. Viewers see the first recorded frame while the delay builds.");
        return look;
    }
    // ThumbnailLook's defaults describe the empty look, so each of them has to be switched off
    // once there is an asset.
    look.placeholder = false;
    look.symbolInBodyFont = false;
    look.showsPlaceholderText = false;
    look.badge = asset->missing;
    look.badgeWord = asset->missing && size.width() >= 60;
    // Shared by both texts, so a missing slide named Logo is announced as "Holding slide: Logo,
    // missing" and its help starts "Holding slide: Logo."
    const QString named = QStringLiteral("Holding ") + kindWord(*asset) + QStringLiteral(": ") + text(asset->name);
    look.accessibleName = named + (asset->missing ? QStringLiteral(", missing") : QString());
    look.help = named + QStringLiteral(".");
    if (asset->missing) look.help += QStringLiteral(" Missing: use Locate\u2026 in Media.");
    return look;
}

QString menuLabel(const QString& title) {
    QString label = title;
    // Works on a copy and removes every ellipsis, wherever it stands, so that menuHelp can follow
    // the label with a full stop.
    return label.remove(QChar(0x2026));
}

QString menuHelp(const QString& title) {
    return menuLabel(title) + QStringLiteral(". Choose what viewers see while the delay builds.");
}

bool canChooseFromMedia(const std::vector<MediaAsset>& assets) {
    // False for an empty library and for one whose assets are all missing, the same cases in which
    // pickerAssets has nothing to list without a search.
    return std::any_of(assets.begin(), assets.end(), [](const MediaAsset& asset) { return !asset.missing; });
}

std::vector<MediaAsset> pickerAssets(const std::vector<MediaAsset>& library, const QString& search) {
    // Positions in the library are sorted instead of assets, because the name keys are looked up
    // by library position.
    std::vector<size_t> kept;
    for (size_t i = 0; i < library.size(); ++i) {
        if (library[i].missing) continue;
        // The search is used as typed: a single space keeps only names that hold one.
        if (!search.isEmpty() && !text(library[i].name).contains(search, Qt::CaseInsensitive)) continue;
        kept.push_back(i);
    }
    // The media pool's collation keys: the same file-manager order as the Media pane.
    const MediaPoolNameKeys keys(library);
    // The positions start in ascending order, so a stable sort leaves equal names in library
    // order.
    std::stable_sort(kept.begin(), kept.end(), [&](size_t a, size_t b) {
        const bool imageA = library[a].kind == MediaKind::image, imageB = library[b].kind == MediaKind::image;
        // When exactly one of the two is an image, that one goes first; names are compared only
        // within a group.
        if (imageA != imageB) return imageA;
        return keys.key(a).compare(keys.key(b)) < 0;
    });
    std::vector<MediaAsset> listed;
    listed.reserve(kept.size());
    for (size_t i : kept) listed.push_back(library[i]);
    return listed;
}

QString pickerDetail(const MediaAsset& asset) {
    if (asset.kind == MediaKind::image) return QStringLiteral("Image");
    return QStringLiteral("Video \u00b7 ") + text(MediaPoolFormat::clock(asset.duration));
}

EmptyText pickerEmpty(const QString& search) {
    // Tests the text as typed, so a search of one space counts as a search and gets "No Results".
    if (search.isEmpty())
        return {QStringLiteral("No Media"), QStringLiteral("Use From a File\u2026 to add an image or video.")};
    return {QStringLiteral("No Results"),
            QStringLiteral("Nothing in Media matches \u201c") + search + QStringLiteral("\u201d.")};
}

// The place in the playlist takes precedence over looping: a video with count 3 and loops set
// reads "first of 3" without "loops". A single image reads just "Slide", whatever loops says.
QString detail(const MediaAsset& asset, int count, bool loops) {
    QStringList parts;
    const bool image = asset.kind == MediaKind::image;
    parts << (image ? QStringLiteral("Slide") : QStringLiteral("Video \u00b7 ") + text(UIFormat::delay(asset.duration)));
    if (count > 1)
        parts << QStringLiteral("first of %1 in the Holding playlist").arg(count);
    else if (!image && loops)
        parts << QStringLiteral("loops");
    return parts.join(QStringLiteral(" \u00b7 "));
}

// The caller decides nothingPlayable; it selects the consequence for viewers, while the advice on
// finding the file is the same in both cases.
QString missingWarning(const std::string& name, bool nothingPlayable) {
    return text(name) +
           (nothingPlayable ? QStringLiteral(" is missing, so Delay stays on Program while it builds. ")
                            : QStringLiteral(" is missing; the next item in the Holding playlist plays instead. ")) +
           QStringLiteral("Its file was moved, renamed or is on a drive that isn't connected. Use Locate\u2026 in Media "
                          "to find it.");
}

}  // namespace velmorant::HoldingTexts
