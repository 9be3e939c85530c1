#include "recording/MountedVolume.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <limits>
#include <set>
#include <string_view>

namespace velmorant::Volumes {

namespace {

constexpr std::array<std::string_view, 30> pseudoTypes{
    "proc",     "sysfs",      "cgroup",      "cgroup2",   "devtmpfs", "devpts",    "mqueue",   "debugfs",
    "tracefs",  "securityfs", "pstore",      "bpf",       "configfs", "fusectl",   "hugetlbfs", "autofs",
    "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",      "squashfs", "ramfs",     "tmpfs",    "overlay",
    "selinuxfs", "nfsd",      "devfs",       "cpuset",    "rootfs",   "functionfs"};

int64_t clampedProduct(uint64_t a, uint64_t b) {
    unsigned __int128 p = (unsigned __int128)a * b;
    constexpr auto max = uint64_t(std::numeric_limits<int64_t>::max());
    return p > max ? int64_t(max) : int64_t(p);
}

// udev escapes bytes of a label that are unsafe in file names as "\xNN".
std::string decodeLabel(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && std::isxdigit((unsigned char)text[i + 2]) &&
            std::isxdigit((unsigned char)text[i + 3])) {
            out.push_back(char(std::stoi(text.substr(i + 2, 2), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::optional<dev_t> deviceNumberOf(const std::filesystem::path& node) {
    struct stat st {};
    if (::stat(node.c_str(), &st) != 0 || !(S_ISBLK(st.st_mode))) return std::nullopt;
    return st.st_rdev;
}

bool readsOne(const std::filesystem::path& file) {
    std::ifstream in(file);
    char c = 0;
    return in.get(c) && c == '1';
}

void inspectBlockDevice(const std::filesystem::path& dir, BlockDeviceKind& kind, int depth) {
    std::error_code ec;
    auto real = std::filesystem::canonical(dir, ec);
    if (ec) return;
    for (const auto& part : real) {
        if (part.string().rfind("usb", 0) == 0) kind.usb = true;
    }
    // A partition's "removable" flag lives on its disk, one folder up.
    auto disk = std::filesystem::exists(real / "partition", ec) ? real.parent_path() : real;
    if (readsOne(disk / "removable")) kind.removable = true;
    // Mapped devices (encrypted or LVM volumes) take their kind from the devices beneath them.
    if (depth < 4) {
        for (const auto& slave : std::filesystem::directory_iterator(real / "slaves", ec))
            inspectBlockDevice(slave.path(), kind, depth + 1);
    }
}

}  // namespace

bool isPseudoFileSystem(const std::string& fsType) {
    return std::find(pseudoTypes.begin(), pseudoTypes.end(), fsType) != pseudoTypes.end();
}

bool isLocalFileSystem(const std::string& fsType) {
    static const std::set<std::string, std::less<>> remote{"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs",
                                                           "9p", "afs", "ceph", "glusterfs"};
    return !remote.contains(fsType) && fsType.rfind("fuse.", 0) != 0;
}

std::string volumeName(const MountEntry& entry, const std::filesystem::path& devRoot) {
    std::set<dev_t> devices;
    if (entry.major != 0) devices.insert(entry.device());
    // btrfs and some other file systems show an anonymous device in the table; the source node
    // names the real one.
    if (entry.source.rfind("/dev/", 0) == 0) {
        auto source = devRoot / std::filesystem::path(entry.source).lexically_relative("/dev");
        if (auto d = deviceNumberOf(source)) devices.insert(*d);
    }
    if (!devices.empty()) {
        std::error_code ec;
        for (const auto& link : std::filesystem::directory_iterator(devRoot / "disk" / "by-label", ec)) {
            auto d = deviceNumberOf(link.path());
            if (d && devices.contains(*d)) return decodeLabel(link.path().filename().string());
        }
    }
    if (entry.mountPoint == "/") return "System";
    return entry.mountPoint.filename().string();
}

std::optional<BlockDeviceKind> blockDeviceKind(uint32_t major, uint32_t minor, const std::filesystem::path& sysRoot) {
    if (major == 0) return std::nullopt;  // anonymous devices: tmpfs, overlay, network file systems
    auto dir = sysRoot / "dev" / "block" / (std::to_string(major) + ":" + std::to_string(minor));
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) return std::nullopt;
    BlockDeviceKind kind;
    inspectBlockDevice(dir, kind, 0);
    return kind;
}

std::optional<VolumeSpace> spaceOf(const std::filesystem::path& path) {
    struct statvfs vfs {};
    if (::statvfs(path.c_str(), &vfs) != 0) return std::nullopt;
    uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    return VolumeSpace{clampedProduct(vfs.f_blocks, unit), clampedProduct(vfs.f_bavail, unit)};
}

bool isWritable(const std::filesystem::path& path) { return ::access(path.c_str(), W_OK) == 0; }

std::vector<MountedVolume> mounted(const MountTable& table, const std::filesystem::path& recordingFolder) {
    const MountEntry* recordingMount = table.mountContaining(recordingFolder);
    std::vector<const MountEntry*> candidates;
    for (const auto& e : table.entries) {
        if (!table.isVisible(e)) continue;
        bool isRoot = e.mountPoint == "/";
        if (!isRoot && isPseudoFileSystem(e.fsType) && !(e.fsType == "tmpfs" && &e == recordingMount)) continue;
        candidates.push_back(&e);
    }
    // The root first, so that bind mounts of its device never stand in for it.
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const MountEntry* e) { return e->mountPoint == "/"; });

    std::vector<MountedVolume> out;
    std::set<dev_t> listed;
    for (const MountEntry* e : candidates) {
        bool isRoot = e->mountPoint == "/";
        std::error_code ec;
        if (!std::filesystem::is_directory(e->mountPoint, ec)) continue;  // bind-mounted files
        if (!isRoot && listed.contains(e->device())) continue;
        auto s = spaceOf(e->mountPoint);
        if (!s) continue;
        listed.insert(e->device());
        MountedVolume v;
        v.url = e->mountPoint;
        v.name = volumeName(*e);
        v.fsType = e->fsType;
        v.isLocal = isLocalFileSystem(e->fsType);
        v.isReadOnly = e->isReadOnly();
        v.isRootFileSystem = isRoot;
        if (auto kind = blockDeviceKind(e->major, e->minor)) {
            v.isInternal = !kind->removable && !kind->usb;
            v.isRemovable = kind->removable;
            v.isEjectable = kind->usb;
        }
        v.totalCapacity = s->capacity;
        v.availableCapacity = s->available;
        out.push_back(std::move(v));
    }
    return out;
}

}  // namespace velmorant::Volumes
