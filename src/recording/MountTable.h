#pragma once
// The mounted file systems as the kernel lists them in /proc/self/mountinfo, with the few path
// rules that decide which mount holds a folder.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant {

/// The root of `roots` that `path` (standardized) lies strictly below, if any.
std::optional<std::filesystem::path> externalRootOf(const std::filesystem::path& path,
                                                    const std::vector<std::filesystem::path>& roots);

struct MountEntry {
    int64_t mountId = 0;
    int64_t parentId = 0;
    uint32_t major = 0;
    uint32_t minor = 0;
    /// Folder of the file system that is mounted here ("/" unless this is a bind mount).
    std::string root;
    std::filesystem::path mountPoint;
    std::vector<std::string> mountOptions;
    std::string fsType;
    /// Device or other source ("/dev/sdb1", "tmpfs", "server:/export").
    std::string source;
    std::vector<std::string> superOptions;

    dev_t device() const;
    bool isReadOnly() const;
    bool operator==(const MountEntry&) const = default;
};

class MountTable {
public:
    /// Folders under which removable and hand-mounted drives get their mount points: "/media",
    /// "/run/media" and "/mnt". A path below one of them belongs to a drive of its own, never to
    /// the file system that holds the folder.
    static std::vector<std::filesystem::path> defaultExternalRoots();

    /// Entries of mountinfo text; lines that do not parse are skipped, so any input is safe.
    static MountTable parse(std::string_view mountinfo);
    /// This process's mount table; empty when it cannot be read.
    static MountTable current();
    static constexpr const char* mountInfoPath = "/proc/self/mountinfo";

    std::vector<MountEntry> entries;
    std::vector<std::filesystem::path> externalRoots = defaultExternalRoots();

    /// The visible mount whose mount point is the longest prefix of `path` (standardized). Of
    /// mounts stacked on one mount point the topmost is visible.
    const MountEntry* mountContaining(const std::filesystem::path& path) const;
    /// The external root that `path` lies strictly below, if any.
    std::optional<std::filesystem::path> externalRootOf(const std::filesystem::path& path) const {
        return velmorant::externalRootOf(path, externalRoots);
    }
    /// In a chroot the kernel lists only the mounts below the new root, so nothing holds "/"
    /// itself; the folders there still live on a drive, which this lists as the root mount.
    /// `current()` does it with the device of "/".
    void addRootIfMissing(dev_t device);
    /// False for an entry that another mount on the same mount point covers.
    bool isVisible(const MountEntry& entry) const;
};

/// Absolute, lexically normal, without a trailing separator ("/" stays "/").
std::filesystem::path standardizedPath(const std::filesystem::path& path);
/// True when every component of `prefix` starts `path` (both standardized).
bool isPathPrefix(const std::filesystem::path& prefix, const std::filesystem::path& path);

}  // namespace velmorant
