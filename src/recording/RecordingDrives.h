#pragma once
// The mounted volumes that can hold recordings, the drive of a folder, and the room that the next
// recording wins back by deleting older session folders. Every call but `drive` and `isURL`
// queries the file system and may block: callers run them off the main thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/HostTime.h"
#include "recording/MountedVolume.h"
#include "recording/StorageMonitor.h"

namespace velmorant {

struct RecordingDrive {
    /// The mount point ("/" for the boot drive), standardized; also the identity.
    std::filesystem::path url;
    std::string name;
    int64_t freeBytes = 0;
    /// 0 when unknown.
    int64_t capacityBytes = 0;
    bool isInternal = false;
    /// Removable or ejectable.
    bool isRemovable = false;
    bool isBoot = false;

    const std::filesystem::path& id() const { return url; }
    bool operator==(const RecordingDrive&) const = default;
};

struct ReclaimableSpace {
    int64_t bytes = 0;
    int sessions = 0;
    bool operator==(const ReclaimableSpace&) const = default;
};

/// What the drive list reads from the system; tests replace parts of it.
struct RecordingDrivesEnvironment {
    /// The volumes that are not hidden, with their values.
    std::function<std::vector<MountedVolume>()> volumes;
    StorageMonitorOptions::Probe probe;
    std::function<bool(const std::filesystem::path&)> isWritable;
    /// The default recording folder; the boot drive is measured at its parent.
    std::filesystem::path defaultRecordingRoot;

    /// The running system, with the default recording folder in the user's videos folder.
    static RecordingDrivesEnvironment system();
};

class RecordingDrives {
public:
    static constexpr int64_t reclaimableCacheNanos = 30'000'000'000;

    /// The drives that can hold recordings, boot drive first, the others by name.
    static std::vector<RecordingDrive> available();
    static std::vector<RecordingDrive> available(const RecordingDrivesEnvironment& environment);
    /// The listed drive that holds `containing`: the one whose mount point is the longest prefix of
    /// the standardized path; a path below a drive mount folder ("/media", "/run/media", "/mnt")
    /// that no listed drive holds has none; any other path is on the boot drive. Looks only at
    /// the list.
    static std::optional<RecordingDrive> drive(const std::filesystem::path& containing,
                                               const std::vector<RecordingDrive>& in);
    static bool isURL(const std::filesystem::path& url, const RecordingDrive& on);
    /// Allocated bytes of all regular files below `folder`; unreadable items count 0.
    static int64_t folderSize(const std::filesystem::path& folder);
    /// Session folders under `root` that the next recording deletes: those that hold a recording,
    /// all but the newest (the engine's purge, `SessionFolders::purgeVictims`), oldest first.
    static std::vector<std::filesystem::path> sessionsDeletedByNextRecording(const std::filesystem::path& root);
    /// Size and count of those folders, cached for 30 seconds per root.
    static ReclaimableSpace reclaimableBytes(const std::filesystem::path& root, HostClock& clock = HostClock::system());
    /// Empties that cache: a recording that starts or stops changes which folders the next one
    /// deletes, so the next call measures again. Any thread.
    static void forgetReclaimable();

    /// "Ombrel Recordings" in the user's videos folder.
    static std::filesystem::path defaultRecordingRoot();
};

/// Case-insensitive order of drive names in which runs of digits compare by value ("Disk 2"
/// before "disk 10"). Named apart from the interface's collator-based comparison, which the same
/// program links.
int driveNameCompare(std::string_view a, std::string_view b);

}  // namespace velmorant

template <>
struct std::hash<velmorant::RecordingDrive> {
    size_t operator()(const velmorant::RecordingDrive& drive) const noexcept;
};
