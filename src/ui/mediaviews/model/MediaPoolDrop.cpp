/*
 * Writes the text of a media drag and reads a drop back as local files or asset ids. `dragData`
 * wraps what `payload` writes, and the text reader splits it again, so the separator used there
 * must stay one of the breaks `breakLength` knows. As one local file empties the id reader's
 * answer, at most one of the two readers returns anything for a drop.
 */
#include "ui/mediaviews/model/MediaPoolDrop.h"

#include <QMimeData>
#include <QUrl>

namespace velmorant::MediaPoolDrop {

std::string payload(const Uuid& dragged, const std::set<Uuid>& selection, const std::vector<MediaAsset>& order) {
    // The dragged id is not looked up in `order` here. On the path below, selected ids that
    // `order` lacks are left out, so the text can end up empty.
    if (selection.size() < 2 || !selection.contains(dragged)) return dragged.toString();
    std::string text;
    for (const MediaAsset& asset : order) {
        if (!selection.contains(asset.id)) continue;
        if (!text.empty()) text += '\n';
        text += asset.id.toString();
    }
    return text;
}

std::unique_ptr<QMimeData> dragData(const Uuid& dragged, const std::set<Uuid>& selection,
                                    const std::vector<MediaAsset>& order) {
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(payload(dragged, selection, order)));
    return data;
}

std::vector<std::filesystem::path> fileURLs(const QMimeData& data) {
    std::vector<std::filesystem::path> files;
    if (!data.hasUrls()) return files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
    return files;
}

std::vector<Uuid> assetIDs(const QMimeData& data) {
    if (data.hasUrls())
        for (const QUrl& url : data.urls())
            if (url.isLocalFile()) return {};
    if (!data.hasText()) return {};
    return assetIDs(data.text().toStdString());
}

namespace {

// The length of the line break starting at `at` (UTF-8), or 0.
size_t breakLength(std::string_view text, size_t at) {
    // Plain char may be signed; a byte such as 0xE2 would then be negative and match none of the
    // tests below.
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '\n' || c == '\v' || c == '\f') return 1;
    if (c == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85) return 2;
    if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[at + 2]) == 0xA8 || static_cast<unsigned char>(text[at + 2]) == 0xA9))
        return 3;
    return 0;
}

}  // namespace

std::vector<Uuid> assetIDs(std::string_view text) {
    std::vector<Uuid> ids;
    size_t start = 0;
    auto piece = [&](size_t end) {
        // Uuid::parse takes the canonical 36-character form only, so braces, blanks and NULs fail.
        if (end - start == 36)
            if (auto id = Uuid::parse(text.substr(start, 36))) ids.push_back(*id);
    };
    // Two ids joined by a line feed make 73 bytes: the break at 36 closes bytes 0 to 35, `start`
    // becomes 37, and the call after the loop takes the second id, which no break follows.
    for (size_t i = 0; i < text.size();) {
        if (const size_t n = breakLength(text, i)) {
            piece(i);
            i += n;
            start = i;
        } else {
            ++i;
        }
    }
    piece(text.size());
    return ids;
}

}  // namespace velmorant::MediaPoolDrop
