#include <gtest/gtest.h>

#include <fstream>
#include <unordered_set>

#include "recording/RecordingDestination.h"
#include "recording/RecordingDrives.h"
#include "support/TestSupport.h"

using namespace velmorant;
namespace fs = std::filesystem;

namespace {

constexpr int64_t GB = 1'000'000'000;

MountedVolume volume(fs::path url, std::string name, int64_t capacity, int64_t available) {
    MountedVolume v;
    v.url = std::move(url);
    v.name = std::move(name);
    v.fsType = "ext4";
    v.totalCapacity = capacity;
    v.availableCapacity = available;
    return v;
}

MountedVolume rootVolume(std::string name = "") {
    auto v = volume("/", std::move(name), 500 * GB, 100 * GB);
    v.isRootFileSystem = true;
    v.isInternal = true;
    return v;
}

struct FakeSystem {
    std::vector<MountedVolume> volumes;
    std::optional<ProbedVolume> movies = ProbedVolume{"home", 900 * GB, 300 * GB};
    std::vector<fs::path> probed;
    std::unordered_set<std::string> readOnlyFolders;

    RecordingDrivesEnvironment environment() {
        RecordingDrivesEnvironment env;
        env.defaultRecordingRoot = "/home/u/Videos/Ombrel Recordings";
        env.volumes = [this] { return volumes; };
        env.probe = [this](const fs::path& p) {
            probed.push_back(p);
            return movies;
        };
        env.isWritable = [this](const fs::path& p) { return !readOnlyFolders.contains(p.string()); };
        return env;
    }
};

RecordingDrive boot() { return {"/", "System", 10 * GB, 100 * GB, true, false, true}; }
RecordingDrive external(fs::path url, std::string name) { return {std::move(url), std::move(name), GB, 2 * GB, false, true, false}; }

/// A session folder as the recording engine leaves it: its series file marks it as a recording.
void makeSession(const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "series.json") << "{}";
}

void makeFile(const fs::path& file, size_t bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    std::string chunk(bytes, 'x');
    out.write(chunk.data(), std::streamsize(chunk.size()));
}

}  // namespace

TEST(RecordingDrives, AvailableListsBootFirstThenWritableLocalVolumesByName) {
    FakeSystem sys;
    auto usb = volume("/media/u/disk 10", "", 64 * GB, 10 * GB);
    usb.isEjectable = true;
    usb.isInternal = false;
    auto second = volume("/mnt/Disk 9", "Disk 9", 2000 * GB, 1500 * GB);
    second.isInternal = true;
    auto card = volume("/media/u/CARD", "card", 32 * GB, 30 * GB);
    card.isRemovable = true;
    auto remote = volume("/mnt/nas", "nas", 8000 * GB, 10 * GB);
    remote.isLocal = false;
    auto readOnly = volume("/media/u/DVD", "DVD", 8 * GB, 0);
    readOnly.isReadOnly = true;
    auto empty = volume("/media/u/Empty", "Empty", 0, 0);
    auto locked = volume("/media/u/Locked", "Locked", 64 * GB, 64 * GB);
    sys.readOnlyFolders.insert("/media/u/Locked");
    sys.volumes = {usb, second, rootVolume(), card, remote, readOnly, empty, locked};

    auto drives = RecordingDrives::available(sys.environment());
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0], (RecordingDrive{"/", "System", 300 * GB, 500 * GB, true, false, true}));
    EXPECT_EQ(sys.probed, std::vector<fs::path>{"/home/u/Videos"});  // the default root's parent
    EXPECT_EQ(drives[1], (RecordingDrive{"/media/u/CARD", "card", 30 * GB, 32 * GB, false, true, false}));
    EXPECT_EQ(drives[2], (RecordingDrive{"/mnt/Disk 9", "Disk 9", 1500 * GB, 2000 * GB, true, false, false}));
    EXPECT_EQ(drives[3], (RecordingDrive{"/media/u/disk 10", "disk 10", 10 * GB, 64 * GB, false, true, false}));
}

TEST(RecordingDrives, BootDriveFallbacks) {
    FakeSystem sys;
    sys.volumes = {rootVolume("Studio")};
    sys.movies.reset();  // the videos folder cannot be measured: the root's own figures
    auto drives = RecordingDrives::available(sys.environment());
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0], (RecordingDrive{"/", "Studio", 100 * GB, 500 * GB, true, false, true}));

    // No root among the volumes: the boot drive comes from the probe alone, still first.
    FakeSystem noRoot;
    noRoot.volumes = {volume("/media/u/A", "A", GB, GB)};
    drives = RecordingDrives::available(noRoot.environment());
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0], (RecordingDrive{"/", "home", 300 * GB, 900 * GB, true, false, true}));
    EXPECT_EQ(drives[1].name, "A");

    noRoot.movies.reset();
    drives = RecordingDrives::available(noRoot.environment());
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_FALSE(drives[0].isBoot);
}

TEST(RecordingDrives, NamesSortCaseInsensitivelyWithNumbersByValue) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"Disk 2", "Disk 10", -1}, {"disk 10", "Disk 9", 1}, {"Media", "media", 0}, {"A", "b", -1},
        {"Disk 007", "Disk 7", 0}, {"Disk", "Disk 1", -1},   {"x99y", "x100", -1}, {"", "a", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(driveNameCompare(c.a, c.b), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(driveNameCompare(c.b, c.a), -c.order) << c.b << " / " << c.a;
    }
}

TEST(RecordingDrives, DriveContainingAPath) {
    const std::vector<RecordingDrive> drives{boot(), external("/media/u/Media", "Media"),
                                             external("/media/u/Media/Nested", "Nested")};
    struct Case {
        const char* path;
        std::optional<const char*> drive;
    };
    const Case cases[] = {
        {"/media/u/Media/Rec", "Media"},
        {"/media/u/Media", "Media"},
        {"/media/u/Media/Nested/Rec", "Nested"},
        {"/media/u/Other/x", std::nullopt},  // a drive that is not connected is not the boot drive
        {"/media/u/MediaX/x", std::nullopt},
        {"/run/media/u/Stick", std::nullopt},
        {"/home/u/Videos", "System"},
        {"/home/u/../../media/u/Media/Rec", "Media"},
        {"/", "System"},
    };
    for (const auto& c : cases) {
        auto d = RecordingDrives::drive(c.path, drives);
        ASSERT_EQ(d.has_value(), c.drive.has_value()) << c.path;
        if (d) {
            EXPECT_EQ(d->name, *c.drive) << c.path;
        }
    }
    EXPECT_EQ(RecordingDrives::drive("/home/u", {external("/media/u/Media", "Media")}), std::nullopt);
}

TEST(RecordingDrives, IsURLOnADrive) {
    auto media = external("/media/u/Media", "Media");
    for (auto path : {"/home/u/Videos", "/srv/rec", "/"}) {
        EXPECT_TRUE(RecordingDrives::isURL(path, boot())) << path;
        EXPECT_FALSE(RecordingDrives::isURL(path, media)) << path;
    }
    for (auto path : {"/media/u/Media/Rec", "/media/u/Other", "/mnt/x"}) EXPECT_FALSE(RecordingDrives::isURL(path, boot())) << path;
    EXPECT_TRUE(RecordingDrives::isURL("/media/u/Media/Rec", media));
    EXPECT_TRUE(RecordingDrives::isURL("/media/u/Media", media));
    EXPECT_FALSE(RecordingDrives::isURL("/media/u/Other/Rec", media));
}

TEST(RecordingDrives, DrivesHashAndCompareOverEveryField) {
    auto a = external("/media/u/Media", "Media");
    auto b = a;
    EXPECT_EQ(std::hash<RecordingDrive>{}(a), std::hash<RecordingDrive>{}(b));
    b.freeBytes += 1;
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<RecordingDrive>{}(a), std::hash<RecordingDrive>{}(b));
    EXPECT_EQ(a.id(), fs::path("/media/u/Media"));
}

TEST(RecordingDrives, SessionsDeletedByTheNextRecording) {
    test::TemporaryFolder tmp;
    auto root = tmp.path();
    makeSession(root / "Session 2024-01-02 09.00.00");
    makeSession(root / "Session 2024-01-01 10.00.00");
    std::ofstream(root / "Session notes") << "not a folder";
    fs::create_directories(root / "Exports");
    EXPECT_EQ(RecordingDrives::sessionsDeletedByNextRecording(root),
              std::vector<fs::path>{root / "Session 2024-01-01 10.00.00"});

    fs::remove_all(root / "Session 2024-01-01 10.00.00");
    EXPECT_TRUE(RecordingDrives::sessionsDeletedByNextRecording(root).empty());
    EXPECT_TRUE(RecordingDrives::sessionsDeletedByNextRecording(root / "missing").empty());
}

TEST(RecordingDrives, OnlyFoldersTheNextRecordingsPurgeRemovesAreCounted) {
    // The purge leaves a "Session …" folder that holds no recording, and never follows a link:
    // counting either would promise room that the next recording does not win.
    test::TemporaryFolder tmp;
    auto root = tmp.path() / "Recordings";
    makeFile(root / "Session 2024-01-01 08.00.00" / "notes.txt", 40'000);  // no series, no index
    makeSession(root / "Session 2024-01-01 09.00.00");
    makeFile(root / "Session 2024-01-01 10.00.00" / "index.json", 10);  // an index marks it too
    makeSession(tmp.path() / "Elsewhere");
    fs::create_directory_symlink(tmp.path() / "Elsewhere", root / "Session 2024-01-01 09.30.00");
    makeSession(root / "Session 2024-01-01 11.00.00");  // the newest: kept

    EXPECT_EQ(RecordingDrives::sessionsDeletedByNextRecording(root),
              (std::vector<fs::path>{root / "Session 2024-01-01 09.00.00", root / "Session 2024-01-01 10.00.00"}));
    TestHostClock clock;
    EXPECT_EQ(RecordingDrives::reclaimableBytes(root, clock).sessions, 2);
}

TEST(RecordingDrives, FolderSizeCountsAllocatedBytesOfRegularFiles) {
    test::TemporaryFolder tmp;
    auto folder = tmp.path() / "Session";
    makeFile(folder / "segment_000001.mov", 100'000);
    makeFile(folder / "Inputs" / "Input 1" / ".hidden", 5'000);
    fs::create_symlink(folder / "segment_000001.mov", folder / "link.mov");
    auto size = RecordingDrives::folderSize(folder);
    // Allocated sizes are whole blocks: at least the bytes, at most a block more per file.
    EXPECT_GE(size, 105'000);
    EXPECT_LE(size, 105'000 + 2 * 65'536);
    EXPECT_EQ(RecordingDrives::folderSize(tmp.path() / "missing"), 0);
    EXPECT_EQ(RecordingDrives::folderSize(folder / "segment_000001.mov"), 0);
}

TEST(RecordingDrives, ReclaimableBytesAreCachedForThirtySeconds) {
    test::TemporaryFolder tmp;
    auto root = tmp.path() / "Recordings";
    for (const char* name : {"Session 2024-01-01 10.00.00", "Session 2024-01-01 11.00.00", "Session 2024-01-01 12.00.00"})
        makeSession(root / name);
    makeFile(root / "Session 2024-01-01 10.00.00" / "segment_000001.mov", 50'000);
    makeFile(root / "Session 2024-01-01 11.00.00" / "segment_000001.mov", 70'000);
    makeFile(root / "Session 2024-01-01 12.00.00" / "segment_000001.mov", 90'000);  // the newest: kept
    TestHostClock clock;

    auto first = RecordingDrives::reclaimableBytes(root, clock);
    EXPECT_EQ(first.sessions, 2);
    EXPECT_EQ(first.bytes, RecordingDrives::folderSize(root / "Session 2024-01-01 10.00.00") +
                               RecordingDrives::folderSize(root / "Session 2024-01-01 11.00.00"));

    fs::remove_all(root / "Session 2024-01-01 10.00.00");
    clock.advance(29'999'000'000);
    EXPECT_EQ(RecordingDrives::reclaimableBytes(tmp.path() / "Recordings/", clock), first);  // same key

    clock.advance(1'000'000);
    auto later = RecordingDrives::reclaimableBytes(root, clock);
    EXPECT_EQ(later.sessions, 1);
    EXPECT_LT(later.bytes, first.bytes);

    // Forgotten, the figure is measured again at once.
    makeSession(root / "Session 2024-01-01 13.00.00");
    makeFile(root / "Session 2024-01-01 13.00.00" / "segment_000001.mov", 10'000);
    clock.advance(1'000'000);
    EXPECT_EQ(RecordingDrives::reclaimableBytes(root, clock), later);
    RecordingDrives::forgetReclaimable();
    EXPECT_EQ(RecordingDrives::reclaimableBytes(root, clock).sessions, 2);
}

TEST(RecordingDestination, LoadsTheDrivesOfThisMachineInTheBackground) {
    auto drives = RecordingDestination::loadDrives().get();
    // The home folder can always be measured, so the boot drive is there, first.
    ASSERT_FALSE(drives.empty());
    EXPECT_TRUE(drives.front().isBoot);
    EXPECT_EQ(drives.front().url, fs::path("/"));
    EXPECT_GT(drives.front().capacityBytes, 0);
    for (size_t i = 1; i < drives.size(); ++i) EXPECT_FALSE(drives[i].isBoot);
}
