#pragma once
// The media drag text (one asset id per line, upper-case 8-4-4-4-12, joined by line feeds) and
// the two readers of a drop: the local files it carries and the asset ids of its text. Qt hands
// a drop over as one QMimeData; both readers read it synchronously in one pass and never touch
// the file system.
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Uuid.h"
#include "media/MediaAsset.h"

class QMimeData;

namespace velmorant::MediaPoolDrop {

/// The text a drag starting on `dragged` carries: the selected assets of `order` in that order
/// when `dragged` is part of a selection of two or more, else `dragged` alone.
std::string payload(const Uuid& dragged, const std::set<Uuid>& selection, const std::vector<MediaAsset>& order);

/// The mime data of a drag starting on `dragged`: `payload` as plain text and nothing else.
std::unique_ptr<QMimeData> dragData(const Uuid& dragged, const std::set<Uuid>& selection,
                                    const std::vector<MediaAsset>& order);

/// The local files of the drop's URL list, in order, duplicates and folders kept; other URLs
/// (web links) are skipped.
std::vector<std::filesystem::path> fileURLs(const QMimeData& data);

/// The asset ids of the drop's text; none when the drop carries local files (file managers put
/// the paths into the text too, and a file is never read as ids).
std::vector<Uuid> assetIDs(const QMimeData& data);

/// Splits at LF, VT, FF, CR, CR LF, U+0085, U+2028 and U+2029, drops empty pieces and keeps the
/// pieces that are exactly a UUID (either case; no braces, no blanks around it), in order, not
/// de-duplicated.
std::vector<Uuid> assetIDs(std::string_view text);

}  // namespace velmorant::MediaPoolDrop
