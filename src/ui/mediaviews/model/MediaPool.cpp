/*
 * Decides which assets the pool shows and in what order, and maps sort and layout choices to
 * stored text and back. A query first filters by source and search, then sorts the indexes of the
 * survivors, and copies assets only at the end. Names are compared through collation keys, which
 * come either from a MediaPoolNameKeys built beforehand or from the query itself. Both use
 * nameCollator, so the order is the same either way.
 */
#include "ui/mediaviews/model/MediaPool.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QCollator>
#include <QLocale>
#include <QString>

namespace velmorant {

bool MediaPoolSource::admits(const MediaAsset& asset) const {
    switch (kind) {
        // The has_value test matters because two empty optionals compare equal: without it, a
        // folder source lacking an id would admit every asset that is in no folder.
        case Kind::folder: return asset.folderID.has_value() && asset.folderID == folderID;
        case Kind::all: return true;
        case Kind::favorites: return asset.isFavorite;
        case Kind::recent: return asset.lastUsed.has_value();
        case Kind::missing: return asset.missing;
    }
    return false;
}

std::string MediaPoolSource::title(const std::vector<MediaFolder>& folders) const {
    switch (kind) {
        case Kind::folder:
            for (const MediaFolder& folder : folders)
                if (folder.id == folderID) return folder.name;
            return "Folder";
        case Kind::all: return "All Media";
        case Kind::favorites: return "Favorites";
        case Kind::recent: return "Recently Used";
        case Kind::missing: return "Missing";
    }
    return "All Media";
}

std::string_view MediaPoolSource::symbol() const {
    switch (kind) {
        case Kind::folder: return "folder";
        case Kind::all: return "photo.on.rectangle";
        case Kind::favorites: return "star";
        case Kind::recent: return "clock";
        case Kind::missing: return "exclamationmark.triangle";
    }
    return "photo.on.rectangle";
}

std::string_view rawValue(MediaPoolSort sort) {
    switch (sort) {
        case MediaPoolSort::name: return "name";
        case MediaPoolSort::dateAdded: return "dateAdded";
        case MediaPoolSort::duration: return "duration";
        case MediaPoolSort::lastUsed: return "lastUsed";
    }
    return "name";
}

std::string_view title(MediaPoolSort sort) {
    switch (sort) {
        case MediaPoolSort::name: return "Name";
        case MediaPoolSort::dateAdded: return "Date Added";
        case MediaPoolSort::duration: return "Duration";
        case MediaPoolSort::lastUsed: return "Last Used";
    }
    return "Name";
}

MediaPoolSort mediaPoolSortFromRaw(std::string_view raw) {
    // Goes through rawValue instead of a second table, so reading and writing can't drift apart. A
    // new sort must also be added to allMediaPoolSorts, or its stored text reads back as name.
    for (MediaPoolSort sort : allMediaPoolSorts)
        if (rawValue(sort) == raw) return sort;
    return MediaPoolSort::name;
}

std::string_view rawValue(MediaPoolLayout layout) { return layout == MediaPoolLayout::list ? "list" : "grid"; }
std::string_view title(MediaPoolLayout layout) { return layout == MediaPoolLayout::list ? "List" : "Grid"; }
std::string_view symbol(MediaPoolLayout layout) {
    return layout == MediaPoolLayout::list ? "list.bullet" : "square.grid.2x2";
}
MediaPoolLayout mediaPoolLayoutFromRaw(std::string_view raw) {
    return raw == "list" ? MediaPoolLayout::list : MediaPoolLayout::grid;
}

namespace {
// The one place where the name order is set up. Keys are comparable only when made with the same
// locale and options, so prebuilt and on-demand keys must both come from here.
QCollator nameCollator() {
    QCollator collator{QLocale()};
    // Digit runs compare as numbers, so "Clip 2" comes before "Clip 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}
}  // namespace

MediaPoolNameKeys::MediaPoolNameKeys(const std::vector<MediaAsset>& assets) {
    const QCollator collator = nameCollator();
    keys_.reserve(assets.size());
    // One key per asset in list order, so key(i) belongs to assets[i]; the query relies on this.
    for (const MediaAsset& asset : assets) keys_.push_back(collator.sortKey(QString::fromStdString(asset.name)));
}

MediaPoolNameKeys::~MediaPoolNameKeys() = default;
size_t MediaPoolNameKeys::size() const { return keys_.size(); }
const QCollatorSortKey& MediaPoolNameKeys::key(size_t index) const { return keys_[index]; }

namespace MediaPoolQuery {

namespace {
// A duration that is not a number sorts as the shortest, so the order stays a strict weak one.
double durationKey(double seconds) { return std::isnan(seconds) ? -HUGE_VAL : seconds; }
}  // namespace

std::vector<MediaAsset> assets(const std::vector<MediaAsset>& assets, const MediaPoolSource& source,
                               std::string_view search, MediaPoolSort sort, const MediaPoolNameKeys* given) {
    // Only the lengths are compared. A list of the same length with renamed or reordered assets
    // isn't noticed here, so the caller has to rebuild the keys whenever the list changes.
    if (given && given->size() != assets.size()) given = nullptr;  // made from another list
    const QString needle = QString::fromUtf8(search.data(), qsizetype(search.size())).trimmed();

    // The survivors by index. Names are converted and given a collation key at most once each,
    // and only when a filter or a comparison needs them: comparators then compare bytes.
    const QCollator collator = nameCollator();
    // Both caches are indexed by position in `assets` and never resized, so the references handed
    // out by nameOf and keyOf stay valid while a comparison holds two of them.
    std::vector<std::optional<QString>> names(assets.size());
    // Stays empty when keys were given, so keyOf must return the given key before it touches this
    // vector. The optional is needed because a QCollatorSortKey has no default constructor.
    std::vector<std::optional<QCollatorSortKey>> keys(given ? 0 : assets.size());
    auto nameOf = [&](size_t i) -> const QString& {
        if (!names[i]) names[i] = QString::fromStdString(assets[i].name);
        return *names[i];
    };
    auto keyOf = [&](size_t i) -> const QCollatorSortKey& {
        if (given) return given->key(i);
        if (!keys[i]) keys[i].emplace(collator.sortKey(nameOf(i)));
        return *keys[i];
    };

    std::vector<size_t> kept;
    kept.reserve(assets.size());
    for (size_t i = 0; i < assets.size(); ++i) {
        if (!source.admits(assets[i])) continue;
        // The empty test comes first so that a query without a search converts no names here.
        if (!needle.isEmpty() && !nameOf(i).contains(needle, Qt::CaseInsensitive)) continue;
        kept.push_back(i);
    }

    auto nameBefore = [&](size_t a, size_t b) { return keyOf(a).compare(keyOf(b)) < 0; };

    // Dates, durations and last use run from high to low, so the newest or longest comes first,
    // while names run upwards. Ties on the chosen field fall back to the name.
    auto before = [&](size_t a, size_t b) -> bool {
        const MediaAsset& x = assets[a];
        const MediaAsset& y = assets[b];
        switch (sort) {
            case MediaPoolSort::name: return nameBefore(a, b);
            case MediaPoolSort::dateAdded:
                if (x.dateAdded == y.dateAdded) return nameBefore(a, b);
                return x.dateAdded > y.dateAdded;
            case MediaPoolSort::duration:
                // Comparing through durationKey lets two NaN durations tie and go on to the name.
                // With raw values, NaN would count as equal to both 30 and 10, although those two
                // differ, and std::stable_sort needs a consistent order.
                if (durationKey(x.duration) != durationKey(y.duration))
                    return durationKey(x.duration) > durationKey(y.duration);
                return nameBefore(a, b);
            case MediaPoolSort::lastUsed:
                if (x.lastUsed && y.lastUsed) {
                    if (*x.lastUsed == *y.lastUsed) return nameBefore(a, b);
                    return *x.lastUsed > *y.lastUsed;
                }
                // When just one of the two was ever used, that one comes first, so never-used
                // assets gather at the end, sorted by name.
                if (x.lastUsed.has_value() != y.lastUsed.has_value()) return x.lastUsed.has_value();
                return nameBefore(a, b);
        }
        return false;
    };
    // `kept` starts in library order, so assets that tie on everything, such as two with the same
    // name under the name sort, stay in that order. Moving indexes avoids moving whole assets
    // during the sort.
    std::stable_sort(kept.begin(), kept.end(), before);

    std::vector<MediaAsset> result;
    result.reserve(kept.size());
    for (size_t i : kept) result.push_back(assets[i]);
    return result;
}

}  // namespace MediaPoolQuery

}  // namespace velmorant
