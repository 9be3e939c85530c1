#pragma once
// The clip folder as the operator sees it: every movie in it as a `ReplayClip`, from its JSON
// sidecar when there is a readable one and from the movie itself otherwise; and renaming,
// trashing and copying a clip's files. Keeps no list of its own.
//
// `load()` runs on a background queue; the owner may replace the folder meanwhile (it is read
// once per load, under a lock). The other operations work on the clip they are given.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/OperatorError.h"
#include "clips/ClipMovieInfo.h"
#include "clips/ReplayClip.h"
#include "clips/Trash.h"

namespace velmorant {

/// A clip file operation refused before anything was touched.
class ClipLibraryError : public OperatorError {
public:
    using OperatorError::OperatorError;
};

class ClipLibrary {
public:
    explicit ClipLibrary(std::filesystem::path directory,
                         std::shared_ptr<Trash> trash = std::make_shared<FreedesktopTrash>());

    std::filesystem::path directory() const;
    void setDirectory(std::filesystem::path directory);

    /// Every movie of the folder (extension "mov" in any case), newest `createdAt` first (ties
    /// keep the listing's order). A folder that cannot be listed gives an empty list; movies
    /// without a readable video track are left out. Never fails and never changes a file.
    std::vector<ReplayClip> load();

    /// Moves the clip's movie (and thumbnail) to a free name made from `name` (trimmed of
    /// spaces and tabs) and writes its sidecar there; a blank name changes nothing. The old
    /// sidecar goes only once the new one is written; when it cannot be written, the movie and
    /// thumbnail move back and the error is thrown (std::filesystem::filesystem_error).
    ReplayClip rename(const ReplayClip& clip, const std::string& name);
    /// Moves the movie and the sidecar to the Trash and deletes the thumbnail. Throws when the
    /// movie cannot be moved (nothing else is touched then).
    void remove(const ReplayClip& clip);
    /// Copies the movie (only the movie) to `destination`, replacing a file there only once
    /// the copy is complete. Refuses (ClipLibraryError) a destination that is the movie itself;
    /// throws std::filesystem::filesystem_error when the copy fails (the destination is then
    /// as it was).
    std::filesystem::path exportCopy(const ReplayClip& clip, const std::filesystem::path& destination);

    /// Writes the clip's sidecar beside its movie, replacing the old one atomically. Throws
    /// std::filesystem::filesystem_error; logs nothing.
    static void writeSidecar(const ReplayClip& clip);
    /// The clip of a movie without (readable) sidecar; absent without a readable video track.
    std::optional<ReplayClip> clipFromFile(const std::filesystem::path& movie);

private:
    /// The probe of a movie, remembered by its file identity (device, inode, size, change time).
    std::optional<ClipMovieInfo> probe(const std::filesystem::path& movie);

    mutable std::mutex lock_;
    std::filesystem::path directory_;  // under lock_
    std::shared_ptr<Trash> trash_;

    struct FileKey {
        uint64_t device = 0, inode = 0;
        int64_t size = 0, changed = 0;
        auto operator<=>(const FileKey&) const = default;
    };
    std::mutex probesLock_;
    std::map<FileKey, std::optional<ClipMovieInfo>> probes_;  // under probesLock_
};

}  // namespace velmorant
