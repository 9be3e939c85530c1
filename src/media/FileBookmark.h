#pragma once
// The bookmark of a library asset: our own record of the file (absolute path, device, inode,
// size and modification time), made at import and at relink, by which a file that was renamed
// or moved on its volume is found again. Bytes that are not such a record are ignored.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace velmorant {

struct FileBookmark {
    std::filesystem::path path;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modificationNanos = 0;

    bool operator==(const FileBookmark&) const = default;

    /// The record of the file now at `file`; absent when it cannot be examined.
    static std::optional<FileBookmark> make(const std::filesystem::path& file);
    /// The record's bytes, as stored (Base64) in the library file.
    std::vector<uint8_t> encode() const;
    /// Absent for bytes that are not one of our records.
    static std::optional<FileBookmark> decode(const std::vector<uint8_t>& bytes);

    /// Where the recorded file is now: the recorded path when the file there has the recorded
    /// device and inode; else a file with the same device, inode, size and modification time in
    /// the old folder, its parent or the parent's direct subfolders (each folder listed once,
    /// at most `maxEntries` entries looked at in all); else absent.
    std::optional<std::filesystem::path> resolve(size_t maxEntries = 4000) const;
};

}  // namespace velmorant
