/*
 * Serves assets to Qt views as rows and fills in their pictures as the cache answers. `thumbnail`
 * returns a kept picture or asks the cache; the answer goes through `Relay` into the event queue
 * and reaches `arrived`, which stores it and announces the rows. A file is in at most one of
 * `pictures_`, `asked_` and `failed_`, which keeps it to one request at a time. These are keyed by
 * file, so rows that share a file share its picture.
 */
#include "ui/mediaviews/model/MediaPoolModel.h"

#include <mutex>

#include "ui/mediaviews/model/MediaCellTexts.h"
#include "ui/mediaviews/model/MediaPoolFormat.h"
#include "ui/kit/model/PlainToolTip.h"

namespace velmorant {

namespace {

/// The cache's picture as a painter-ready image; null for none.
QImage imageOf(const ThumbnailImageCache::Image& picture) {
    // Only a non-empty BGRA picture passes, because the view below reads the bytes as 32-bit ARGB,
    // which lies in memory as B, G, R, A on a little-endian machine.
    if (!picture || picture->format() != PixelFormat::bgra || picture->width() < 1 || picture->height() < 1) return {};
    // This image borrows the cache's bytes and must not leave the function; the converted one owns
    // its own.
    const QImage view(picture->data(), picture->width(), picture->height(), qsizetype(picture->stride()),
                      QImage::Format_ARGB32);
    // Premultiplied once, so every paint draws it without a conversion; the copy also lets the
    // cache drop its buffer.
    return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

/// Carries decoded pictures from the cache's threads to the model, as long as the model lives.
struct MediaPoolModel::Relay {
    // Held while a call is posted and while the destructor clears `model`, so the model can't go
    // away between the test and the post.
    std::mutex mutex;
    MediaPoolModel* model = nullptr;

    void deliver(std::filesystem::path file, QImage picture) {
        std::lock_guard lock(mutex);
        if (!model) return;
        // A posted call to a destroyed object is dropped with it.
        QMetaObject::invokeMethod(
            model, [model = model, file = std::move(file), picture = std::move(picture)] { model->arrived(file, picture); },
            Qt::QueuedConnection);
    }
};

MediaPoolModel::MediaPoolModel(ThumbnailImageCache& cache, QObject* parent)
    : QAbstractListModel(parent), cache_(cache), relay_(std::make_shared<Relay>()) {
    relay_->model = this;
    restoredConnection_ = cache_.connectThumbnailsRestored([this] { restored(); });
}

MediaPoolModel::~MediaPoolModel() {
    restoredConnection_.disconnect();
    // Waits for a `deliver` that is just posting. A later answer finds a null model or no relay at
    // all.
    std::lock_guard lock(relay_->mutex);
    relay_->model = nullptr;
}

void MediaPoolModel::setAssets(std::vector<MediaAsset> assets) {
    if (assets == assets_) return;
    beginResetModel();
    // Pictures and request marks stay through the reset, since they belong to files and not to
    // rows.
    assets_ = std::move(assets);
    endResetModel();
}

int MediaPoolModel::rowOf(const Uuid& id) const {
    for (size_t row = 0; row < assets_.size(); ++row)
        if (assets_[row].id == id) return int(row);
    return -1;
}

void MediaPoolModel::setSelection(const std::set<Uuid>& selection) {
    if (selection == selection_) return;
    const std::set<Uuid> before = std::exchange(selection_, selection);
    for (size_t row = 0; row < assets_.size(); ++row) {
        const Uuid& id = assets_[row].id;
        // Only rows whose state flipped are announced: going from {A, B} to {B, C} signals the
        // rows of A and C.
        if (before.contains(id) != selection_.contains(id))
            Q_EMIT dataChanged(index(int(row)), index(int(row)), {SelectedRole});
    }
}

void MediaPoolModel::setTallyInputs(const MediaTallyInputs& inputs) {
    tallyInputs_ = inputs;
    // Without rows the last index would be row −1.
    if (!assets_.empty())
        Q_EMIT dataChanged(index(0), index(int(assets_.size()) - 1), {Qt::AccessibleDescriptionRole});
}

std::vector<MediaCueTally> MediaPoolModel::tallies(int row) const {
    return mediaTallies(tallyInputs_, assets_[size_t(row)].id, std::nullopt, std::nullopt);
}

QImage MediaPoolModel::thumbnail(int row) const {
    const auto& url = assets_[size_t(row)].thumbnailURL;
    if (!url) return {};
    const std::string key = url->string();
    if (const auto found = pictures_.find(key); found != pictures_.end()) return found->second;
    if (asked_.contains(key) || failed_.contains(key)) return {};
    if (QImage picture = imageOf(cache_.cachedImage(*url, thumbnailPixelSize)); !picture.isNull()) {
        pictures_.emplace(key, picture);
        return picture;
    }
    // Marked before the request goes out. Even an answer given inside this call is only queued by
    // `deliver`, so `arrived` can't run before the function returns.
    asked_.insert(key);
    std::weak_ptr<Relay> relay = relay_;
    // The conversion runs on the thread that calls back, before the relay's lock is taken.
    cache_.image(*url, thumbnailPixelSize, [relay, file = *url](ThumbnailImageCache::Image picture) {
        if (auto alive = relay.lock()) alive->deliver(file, imageOf(picture));
    });
    return {};
}

void MediaPoolModel::arrived(const std::filesystem::path& file, QImage picture) {
    const std::string key = file.string();
    asked_.erase(key);
    // Tells only how to treat a failure; a picture from an old request is kept like any other.
    const bool stale = askedBeforeRestore_.erase(key) > 0;
    if (picture.isNull()) {
        if (stale) {
            // Read before the files were rebuilt: asked again, as the rebuild asked of every file.
            for (size_t row = 0; row < assets_.size(); ++row)
                if (assets_[row].thumbnailURL == file) {
                    // One row is enough for all rows of the file. The key has just left `asked_`
                    // and is not in `failed_`, so the request isn't held back.
                    thumbnail(int(row));
                    break;
                }
            return;
        }
        // Unreadable or absent: the placeholder stays, silently, until the files are rebuilt.
        failed_.insert(key);
        return;
    }
    pictures_[key] = std::move(picture);
    rowsOfFileChanged(file);
}

void MediaPoolModel::restored() {
    failed_.clear();
    // Marked before the loop, so the requests the loop sends don't count as old. Those still under
    // way stay in `asked_`, and the loop can't send them twice.
    askedBeforeRestore_.insert(asked_.begin(), asked_.end());
    std::set<std::string> seen;
    for (size_t row = 0; row < assets_.size(); ++row) {
        const auto& url = assets_[row].thumbnailURL;
        if (!url || pictures_.contains(url->string()) || !seen.insert(url->string()).second) continue;
        thumbnail(int(row));
    }
}

void MediaPoolModel::rowsOfFileChanged(const std::filesystem::path& file) {
    for (size_t row = 0; row < assets_.size(); ++row)
        if (assets_[row].thumbnailURL == file) Q_EMIT dataChanged(index(int(row)), index(int(row)), {Qt::DecorationRole});
}

// A valid parent is a row of this flat list, and rows have no children.
int MediaPoolModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(assets_.size()); }

QVariant MediaPoolModel::data(const QModelIndex& index, int role) const {
    // `tallies` indexes without a check of its own and relies on this one.
    if (!index.isValid() || index.row() >= int(assets_.size())) return {};
    const MediaAsset& asset = assets_[size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole: return QString::fromStdString(asset.name);
        case Qt::AccessibleTextRole: return QString::fromStdString(MediaPoolFormat::spoken(asset));
        case Qt::AccessibleDescriptionRole:
            return QString::fromStdString(MediaCellTexts::accessibleDescription(tallies(index.row())));
        case Qt::ToolTipRole: return plainToolTip(QString::fromStdString(MediaCellTexts::help(asset)));
        case SelectedRole: return selection_.contains(asset.id);
        case IDRole: return QString::fromStdString(asset.id.toString());
        default: return {};
    }
}

}  // namespace velmorant
