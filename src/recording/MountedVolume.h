#pragma once
// What the system can tell about a mounted volume: its name, kind and space, read from the mount
// table, statvfs, the /dev/disk/by-label links and the block devices in sysfs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "recording/MountTable.h"

namespace velmorant {

struct MountedVolume {
    std::filesystem::path url;
    /// The file system label, else the mount point's last component ("System" for the root).
    std::string name;
    std::string fsType;
    bool isLocal = true;
    bool isReadOnly = false;
    /// Absent when the volume is not on a block device this machine describes.
    std::optional<bool> isInternal;
    bool isRemovable = false;
    bool isEjectable = false;
    bool isRootFileSystem = false;
    int64_t totalCapacity = 0;
    int64_t availableCapacity = 0;

    bool operator==(const MountedVolume&) const = default;
};

/// How a block device is attached, read from sysfs.
struct BlockDeviceKind {
    bool removable = false;
    bool usb = false;
};

/// Space of the file system holding `path` (capacity, available to unprivileged users).
struct VolumeSpace {
    int64_t capacity = 0;
    int64_t available = 0;
};

namespace Volumes {
/// Pseudo file systems that never hold recordings (proc, sysfs, cgroup, squashfs, …).
bool isPseudoFileSystem(const std::string& fsType);
/// False for network and user-space file systems (nfs, cifs, smb3, sshfs, fuse.*).
bool isLocalFileSystem(const std::string& fsType);
/// Label from /dev/disk/by-label for the entry's device, else the mount point's last component;
/// an unlabelled root is "System".
std::string volumeName(const MountEntry& entry, const std::filesystem::path& devRoot = "/dev");
/// Absent when sysfs has no block device `major`:`minor` (tmpfs, overlay, network).
std::optional<BlockDeviceKind> blockDeviceKind(uint32_t major, uint32_t minor,
                                               const std::filesystem::path& sysRoot = "/sys");
std::optional<VolumeSpace> spaceOf(const std::filesystem::path& path);
/// access(W_OK): the folder may be written by this process.
bool isWritable(const std::filesystem::path& path);
/// The visible mounts that can be volumes, with their values: pseudo file systems, mount points
/// that are not folders, further mounts of a device already listed and volumes whose space cannot
/// be read are left out. The root is always listed; a tmpfs only when it holds `recordingFolder`.
std::vector<MountedVolume> mounted(const MountTable& table, const std::filesystem::path& recordingFolder);
}  // namespace Volumes

}  // namespace velmorant
