#pragma once
// The shown assets as a Qt list model for the browser's one list view: the pool's assets in
// display order, which of them are selected, their tallies, and their thumbnails. Thumbnails come
// from the media library's cache: a lookup that misses asks the cache to decode (off this
// thread) and the rows of that file change when the picture is there; a row keeps its picture
// once it has one, and rows still without one ask again when the library says it rebuilt the
// thumbnail files. Main thread only.
#include <filesystem>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QAbstractListModel>
#include <QImage>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "media/MediaAsset.h"
#include "media/ThumbnailImageCache.h"
#include "ui/mediaviews/model/MediaTallies.h"

namespace velmorant {

class MediaPoolModel : public QAbstractListModel {
    Q_OBJECT
public:
    /// Every thumbnail is asked for at this longest side, so all views share the cache's entries.
    static constexpr int thumbnailPixelSize = 320;
    enum Role { SelectedRole = Qt::UserRole + 1, IDRole };

    explicit MediaPoolModel(ThumbnailImageCache& cache = ThumbnailImageCache::shared(), QObject* parent = nullptr);
    ~MediaPoolModel() override;

    /// A reset when the assets differ from those shown.
    void setAssets(std::vector<MediaAsset> assets);
    const std::vector<MediaAsset>& assets() const { return assets_; }
    const MediaAsset& asset(int row) const { return assets_[size_t(row)]; }
    /// The row of the first asset with this id, or −1.
    int rowOf(const Uuid& id) const;

    void setSelection(const std::set<Uuid>& selection);
    bool isSelected(int row) const { return selection_.contains(assets_[size_t(row)].id); }
    void setTallyInputs(const MediaTallyInputs& inputs);
    std::vector<MediaCueTally> tallies(int row) const;

    /// The row's picture, or null for its placeholder. A miss asks the cache once (the decode
    /// runs elsewhere); never decodes here.
    QImage thumbnail(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    /// Name (display), spoken label (accessible text), tallies and hint (accessible
    /// description), help (tool tip), selection and id.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Relay;
    void arrived(const std::filesystem::path& file, QImage picture);
    void restored();
    void rowsOfFileChanged(const std::filesystem::path& file);

    ThumbnailImageCache& cache_;
    std::vector<MediaAsset> assets_;
    std::set<Uuid> selection_;
    MediaTallyInputs tallyInputs_;
    /// Pictures by thumbnail file; files asked for and not answered yet; files that gave none.
    mutable std::unordered_map<std::string, QImage> pictures_;
    mutable std::unordered_set<std::string> asked_;
    mutable std::unordered_set<std::string> failed_;
    /// Files asked for before the files were last rebuilt: a failure from them is stale.
    std::unordered_set<std::string> askedBeforeRestore_;
    std::shared_ptr<Relay> relay_;
    Connection restoredConnection_;
};

}  // namespace velmorant
