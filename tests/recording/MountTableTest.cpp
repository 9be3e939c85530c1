#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <random>

#include "recording/MountTable.h"
#include "recording/MountedVolume.h"
#include "support/TestSupport.h"

using namespace velmorant;
namespace fs = std::filesystem;

namespace {

const char* sampleMountInfo =
    "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n"
    "25 23 0:23 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
    "30 25 0:27 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
    "60 27 8:17 / /media/u/My\\040Disk rw,nosuid,relatime shared:300 master:1 - exfat /dev/sdb1 rw,uid=1000\n"
    "61 27 0:50 / /home/u/remote rw - fuse.sshfs u@host: rw\n"
    "62 27 8:33 /sub /srv/bind ro,relatime - ext4 /dev/sdc1 rw\n"
    "63 27 8:49 / /srv/locked rw - ext4 /dev/sdd1 ro,errors=remount-ro\n"
    "this line is not a mount\n"
    "64 27 x:1 / /srv/bad rw - ext4 /dev/sde1 rw\n"
    "65 27 8:65 / relative rw - ext4 /dev/sdf1 rw\n"
    "66 27 8:81 / /srv/nodash rw ext4 /dev/sdg1 rw\n";

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace

TEST(MountTable, ParsesLinesAndSkipsMalformedOnes) {
    auto table = MountTable::parse(sampleMountInfo);
    ASSERT_EQ(table.entries.size(), 7u);
    const auto& disk = table.entries[3];
    EXPECT_EQ(disk.mountId, 60);
    EXPECT_EQ(disk.parentId, 27);
    EXPECT_EQ(disk.device(), makedev(8, 17));
    EXPECT_EQ(disk.mountPoint, "/media/u/My Disk");  // octal escapes decoded
    EXPECT_EQ(disk.fsType, "exfat");                 // optional fields skipped
    EXPECT_EQ(disk.source, "/dev/sdb1");
    EXPECT_EQ(disk.superOptions, (std::vector<std::string>{"rw", "uid=1000"}));
    EXPECT_FALSE(disk.isReadOnly());
    EXPECT_EQ(table.entries[5].root, "/sub");
    EXPECT_TRUE(table.entries[5].isReadOnly());  // per-mount option
    EXPECT_TRUE(table.entries[6].isReadOnly());  // file-system option
}

TEST(MountTable, AChrootWithoutARootMountStillHasTheRootAsADrive) {
    // Inside a chroot only the mounts below the new root are listed.
    auto table = MountTable::parse("90 80 0:21 / /proc rw,nosuid - proc proc rw\n");
    ASSERT_EQ(table.mountContaining("/srv/recordings"), nullptr);
    table.addRootIfMissing(makedev(8, 2));
    const MountEntry* root = table.mountContaining("/srv/recordings");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->mountPoint, "/");
    EXPECT_EQ(root->device(), makedev(8, 2));
    EXPECT_EQ(table.mountContaining("/proc/self")->fsType, "proc");

    // A table that has its root keeps it as it is.
    auto full = MountTable::parse(sampleMountInfo);
    auto before = full.entries;
    full.addRootIfMissing(makedev(8, 2));
    EXPECT_EQ(full.entries, before);
}

TEST(MountTable, FindsTheVisibleMountWithTheLongestPrefix) {
    auto table = MountTable::parse(sampleMountInfo);
    struct Case {
        const char* path;
        int64_t mountId;
    };
    const Case cases[] = {
        {"/media/u/My Disk/Rec/Session 1", 60},
        {"/media/u/My Disk", 60},
        {"/media/u/My Disk/../Other/x", 27},  // standardized before matching
        {"/media/u/My Diskette", 27},         // whole components only
        {"/dev/shm/x", 30},                   // the mount stacked on top hides the one below
        {"/home/u/remote/", 61},
        {"/", 27},
    };
    for (const auto& c : cases) {
        const MountEntry* m = table.mountContaining(c.path);
        ASSERT_NE(m, nullptr) << c.path;
        EXPECT_EQ(m->mountId, c.mountId) << c.path;
    }
    EXPECT_FALSE(table.isVisible(table.entries[1]));
    EXPECT_EQ(MountTable{}.mountContaining("/x"), nullptr);
}

TEST(MountTable, ExternalRoots) {
    MountTable table;
    EXPECT_EQ(table.externalRootOf("/media/u/Disk/x"), fs::path("/media"));
    EXPECT_EQ(table.externalRootOf("/run/media/u/Disk"), fs::path("/run/media"));
    EXPECT_EQ(table.externalRootOf("/mnt/data"), fs::path("/mnt"));
    EXPECT_EQ(table.externalRootOf("/media"), std::nullopt);
    EXPECT_EQ(table.externalRootOf("/mediathek/x"), std::nullopt);
    EXPECT_EQ(table.externalRootOf("/home/u/Videos"), std::nullopt);
}

TEST(MountTable, ArbitraryBytesNeverCrashTheParser) {
    std::mt19937 rng(7);
    std::string sample = sampleMountInfo;
    for (int round = 0; round < 2000; ++round) {
        std::string text = sample;
        int edits = 1 + int(rng() % 20);
        for (int i = 0; i < edits; ++i) {
            size_t at = rng() % text.size();
            switch (rng() % 3) {
                case 0: text[at] = char(rng()); break;
                case 1: text.erase(at, 1 + rng() % 8); break;
                default: text.insert(at, 1, "\\ -:\n0"[rng() % 6]); break;
            }
            if (text.empty()) text = "x";
        }
        auto table = MountTable::parse(text);
        for (const auto& e : table.entries) {
            EXPECT_TRUE(e.mountPoint.is_absolute());
            table.mountContaining(e.mountPoint);
        }
    }
}

TEST(Volumes, FileSystemKinds) {
    for (auto type : {"proc", "sysfs", "cgroup2", "squashfs", "devtmpfs", "tmpfs", "overlay"})
        EXPECT_TRUE(Volumes::isPseudoFileSystem(type)) << type;
    for (auto type : {"ext4", "btrfs", "xfs", "exfat", "vfat", "ntfs3", "fuseblk"}) {
        EXPECT_FALSE(Volumes::isPseudoFileSystem(type)) << type;
        EXPECT_TRUE(Volumes::isLocalFileSystem(type)) << type;
    }
    for (auto type : {"nfs", "nfs4", "cifs", "smb3", "sshfs", "fuse.sshfs", "fuse.rclone"})
        EXPECT_FALSE(Volumes::isLocalFileSystem(type)) << type;
}

TEST(Volumes, BlockDeviceKindFromSysfs) {
    test::TemporaryFolder tmp;
    auto sys = tmp.path() / "sys";
    auto usbDisk = sys / "devices/pci0000:00/0000:00:14.0/usb2/2-1/host6/block/sdb";
    write(usbDisk / "removable", "0\n");
    write(usbDisk / "sdb1/partition", "1\n");
    auto sataDisk = sys / "devices/pci0000:00/0000:00:1f.2/ata1/host0/block/sda";
    write(sataDisk / "removable", "0\n");
    write(sataDisk / "sda1/partition", "1\n");
    auto cardReader = sys / "devices/platform/reader/block/sdc";
    write(cardReader / "removable", "1\n");
    auto mapped = sys / "devices/virtual/block/dm-0";
    fs::create_directories(mapped / "slaves");
    fs::create_symlink(usbDisk / "sdb1", mapped / "slaves/sdb1");
    fs::create_directories(sys / "dev/block");
    fs::create_symlink(usbDisk / "sdb1", sys / "dev/block/8:17");
    fs::create_symlink(sataDisk / "sda1", sys / "dev/block/8:1");
    fs::create_symlink(cardReader, sys / "dev/block/8:32");
    fs::create_symlink(mapped, sys / "dev/block/253:0");

    struct Case {
        uint32_t major, minor;
        std::optional<std::pair<bool, bool>> removableUsb;
    };
    const Case cases[] = {
        {8, 17, std::pair{false, true}},   // USB partition: disk not flagged removable, but on the USB bus
        {8, 1, std::pair{false, false}},   // internal SATA partition
        {8, 32, std::pair{true, false}},   // whole removable disk
        {253, 0, std::pair{false, true}},  // encrypted volume on the USB partition
        {0, 23, std::nullopt},             // anonymous device (tmpfs)
        {9, 9, std::nullopt},              // unknown to sysfs
    };
    for (const auto& c : cases) {
        auto kind = Volumes::blockDeviceKind(c.major, c.minor, sys);
        ASSERT_EQ(kind.has_value(), c.removableUsb.has_value()) << c.major << ":" << c.minor;
        if (!kind) continue;
        EXPECT_EQ(kind->removable, c.removableUsb->first) << c.major << ":" << c.minor;
        EXPECT_EQ(kind->usb, c.removableUsb->second) << c.major << ":" << c.minor;
    }
}

TEST(Volumes, NameFromLabelElseMountPoint) {
    // A label link must lead to a block device node; borrow one of this machine's.
    std::optional<fs::path> node;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/dev", ec)) {
        struct stat st {};
        if (::stat(e.path().c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
            node = e.path();
            break;
        }
    }
    if (!node) GTEST_SKIP() << "no block device node in /dev";
    struct stat st {};
    ASSERT_EQ(::stat(node->c_str(), &st), 0);

    test::TemporaryFolder tmp;
    auto dev = tmp.path() / "dev";
    fs::create_directories(dev / "disk/by-label");
    fs::create_symlink(*node, dev / "disk/by-label/Show\\x20Media");
    fs::create_symlink(*node, dev / "mapper-node");

    MountEntry e;
    e.major = major(st.st_rdev);
    e.minor = minor(st.st_rdev);
    e.mountPoint = "/media/u/SHOW_MEDIA";
    EXPECT_EQ(Volumes::volumeName(e, dev), "Show Media");

    // File systems that show an anonymous device in the table are found through their source.
    e.major = 0;
    e.source = "/dev/mapper-node";
    EXPECT_EQ(Volumes::volumeName(e, dev), "Show Media");

    e.source = "tmpfs";
    EXPECT_EQ(Volumes::volumeName(e, dev), "SHOW_MEDIA");
    e.mountPoint = "/";
    EXPECT_EQ(Volumes::volumeName(e, dev), "System");
}

TEST(Volumes, MountedListsTheRootFirstAndHidesPseudoFileSystems) {
    auto table = MountTable::current();
    ASSERT_NE(table.mountContaining("/"), nullptr);
    auto volumes = Volumes::mounted(table, "/nonexistent/recordings");
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().url, "/");
    EXPECT_TRUE(volumes.front().isRootFileSystem);
    EXPECT_FALSE(volumes.front().name.empty());
    EXPECT_GT(volumes.front().totalCapacity, 0);
    for (const auto& v : volumes) {
        EXPECT_NE(v.fsType, "proc") << v.url;
        EXPECT_NE(v.fsType, "sysfs") << v.url;
        if (v.url != "/") {
            EXPECT_NE(v.fsType, "tmpfs") << v.url;
        }
    }

    // A tmpfs is listed when the recording folder is on it.
    const MountEntry* shm = table.mountContaining("/dev/shm/recordings");
    if (!shm || shm->fsType != "tmpfs") GTEST_SKIP() << "/dev/shm is not a tmpfs here";
    auto withShm = Volumes::mounted(table, "/dev/shm/recordings");
    auto it = std::find_if(withShm.begin(), withShm.end(), [&](const MountedVolume& v) { return v.url == shm->mountPoint; });
    ASSERT_NE(it, withShm.end());
    EXPECT_EQ(it->name, "shm");
    EXPECT_EQ(it->isInternal, std::nullopt);
}
