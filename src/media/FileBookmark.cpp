/*
 * Identifies a file by device, inode, size and modification time, stores that record as bytes, and
 * uses it to find the file after a move. `make` and `decode` produce a record, `encode` writes it,
 * and `resolve` tries the old path before handing nearby folders to `Search`, which reads
 * directories within a shared budget.
 */
#include "media/FileBookmark.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string_view>

namespace velmorant {
namespace {

constexpr std::string_view magic = "VZBMARK1";
// Eight bytes of magic and four 8-byte numbers: 40 bytes before the path.
constexpr size_t fixedSize = magic.size() + 4 * sizeof(uint64_t);

int64_t nanosOf(const struct stat& st) {
    return int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Writes the lowest byte first whatever the host's byte order; `get` reverses it.
void put(std::vector<uint8_t>& out, uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

uint64_t get(const uint8_t* in) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= uint64_t(in[i]) << (8 * i);
    return value;
}

// The budget and the set of listed folders carry over between `list` calls, so one object serves
// one whole search. It keeps a reference to the record, which must outlive it.
class Search {
public:
    Search(const FileBookmark& record, size_t budget) : record_(record), budget_(budget) {}

    /// Lists `folder` once; the matching file, or absent. Subfolders are collected when asked.
    std::optional<std::filesystem::path> list(const std::filesystem::path& folder,
                                              std::vector<std::filesystem::path>* subfolders = nullptr) {
        // The old folder turns up again among its parent's subfolders; this skips the second
        // listing.
        if (!listed_.insert(folder).second) return std::nullopt;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return std::nullopt;
        std::optional<std::filesystem::path> found;
        while (budget_ > 0) {
            const dirent* entry = ::readdir(dir);
            if (!entry) break;
            // Counts "." and ".." too. If the old folder uses 3,990 of 4,000, ten entries remain
            // for all other folders.
            --budget_;
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            const bool maybeFolder = entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN;
            // The inode from the directory entry spares an `lstat` on unrelated files. Some file
            // systems report no entry type, so unknown ones are examined as possible folders.
            if (entry->d_ino != record_.inode && !(subfolders && maybeFolder)) continue;
            const auto path = folder / name;
            struct stat st {};
            // `lstat` does not follow symbolic links, so links are neither returned nor searched.
            if (::lstat(path.c_str(), &st) != 0) continue;
            if (subfolders && S_ISDIR(st.st_mode)) {
                subfolders->push_back(path);
                continue;
            }
            // Inode numbers are reused after deletion, so size and modification time must match as
            // well.
            if (S_ISREG(st.st_mode) && st.st_dev == record_.device && st.st_ino == record_.inode &&
                st.st_size == record_.size && nanosOf(st) == record_.modificationNanos) {
                found = path;
                break;
            }
        }
        ::closedir(dir);
        return found;
    }

private:
    const FileBookmark& record_;
    size_t budget_;
    std::set<std::filesystem::path> listed_;
};

}  // namespace

std::optional<FileBookmark> FileBookmark::make(const std::filesystem::path& file) {
    struct stat st {};
    std::error_code error;
    auto absolute = std::filesystem::absolute(file, error);
    // `stat` follows a symbolic link: the numbers describe its target while the path remains the
    // link's own.
    if (error || ::stat(absolute.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileBookmark{absolute.lexically_normal(), uint64_t(st.st_dev), uint64_t(st.st_ino),
                        int64_t(st.st_size), nanosOf(st)};
}

std::vector<uint8_t> FileBookmark::encode() const {
    std::vector<uint8_t> out(magic.begin(), magic.end());
    put(out, device);
    put(out, inode);
    put(out, uint64_t(size));
    put(out, uint64_t(modificationNanos));
    const auto& text = path.native();
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

std::optional<FileBookmark> FileBookmark::decode(const std::vector<uint8_t>& bytes) {
    // The size is tested before the magic is compared, and `<=` demands at least one byte of path.
    if (bytes.size() <= fixedSize || std::memcmp(bytes.data(), magic.data(), magic.size()) != 0) return std::nullopt;
    const uint8_t* p = bytes.data() + magic.size();
    FileBookmark record;
    record.device = get(p);
    record.inode = get(p + 8);
    record.size = int64_t(get(p + 16));
    record.modificationNanos = int64_t(get(p + 24));
    record.path = std::string(bytes.begin() + fixedSize, bytes.end());
    // An embedded NUL would cut the path short in the C calls that `resolve` makes.
    if (!record.path.is_absolute() || record.path.native().find('\0') != std::string::npos) return std::nullopt;
    return record;
}

std::optional<std::filesystem::path> FileBookmark::resolve(size_t maxEntries) const {
    struct stat st {};
    // Size and time are not compared here, so a file edited in place still resolves.
    if (::stat(path.c_str(), &st) == 0 && uint64_t(st.st_dev) == device && uint64_t(st.st_ino) == inode) return path;
    Search search(*this, maxEntries);
    const auto folder = path.parent_path();
    if (auto found = search.list(folder)) return found;
    const auto parent = folder.parent_path();
    // The root is its own parent, so there is nowhere further to look.
    if (parent == folder) return std::nullopt;
    std::vector<std::filesystem::path> siblings;
    if (auto found = search.list(parent, &siblings)) return found;
    for (const auto& sibling : siblings)
        if (auto found = search.list(sibling)) return found;
    return std::nullopt;
}

}  // namespace velmorant
