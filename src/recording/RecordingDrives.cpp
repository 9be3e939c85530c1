#include "recording/RecordingDrives.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "recording/SessionFolders.h"

namespace velmorant {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

int64_t nonNegative(int64_t v) { return v > 0 ? v : 0; }

struct CacheEntry {
    int64_t measuredAt = 0;
    ReclaimableSpace space;
};

std::mutex cacheLock;
std::unordered_map<std::string, CacheEntry>& reclaimableCache() {
    static std::unordered_map<std::string, CacheEntry> cache;
    return cache;
}

}  // namespace

int driveNameCompare(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t ie = i, je = j;
            while (ie < a.size() && isDigit(a[ie])) ++ie;
            while (je < b.size() && isDigit(b[je])) ++je;
            auto x = a.substr(i, ie - i), y = b.substr(j, je - j);
            x.remove_prefix(std::min(x.find_first_not_of('0'), x.size()));
            y.remove_prefix(std::min(y.find_first_not_of('0'), y.size()));
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            if (int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        unsigned char ca = (unsigned char)lower(a[i]), cb = (unsigned char)lower(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

RecordingDrivesEnvironment RecordingDrivesEnvironment::system() {
    RecordingDrivesEnvironment env;
    env.defaultRecordingRoot = RecordingDrives::defaultRecordingRoot();
    env.volumes = [root = env.defaultRecordingRoot] { return Volumes::mounted(MountTable::current(), root); };
    env.probe = [](const std::filesystem::path& url) { return StorageMonitor::probe(url); };
    env.isWritable = Volumes::isWritable;
    return env;
}

std::filesystem::path RecordingDrives::defaultRecordingRoot() {
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        passwd pw{}, *found = nullptr;
        char buffer[4096];
        if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found) home = found->pw_dir;
    }
    if (home.empty()) home = "/";
    return standardizedPath(std::filesystem::path(home) / "Videos" / "Ombrel Recordings");
}

std::vector<RecordingDrive> RecordingDrives::available() { return available(RecordingDrivesEnvironment::system()); }

std::vector<RecordingDrive> RecordingDrives::available(const RecordingDrivesEnvironment& env) {
    // The boot drive's free space is that of the user's videos folder, which may lie on a volume
    // of its own (a separate /home).
    auto probeRoot = standardizedPath(env.defaultRecordingRoot).parent_path();
    std::optional<std::optional<ProbedVolume>> probed;
    auto probeBoot = [&]() -> const std::optional<ProbedVolume>& {
        if (!probed) probed = env.probe(probeRoot);
        return *probed;
    };

    std::optional<RecordingDrive> boot;
    std::vector<RecordingDrive> others;
    for (const auto& v : env.volumes()) {
        if (v.isRootFileSystem || v.url == "/") {
            const auto& p = probeBoot();
            boot = RecordingDrive{"/", v.name.empty() ? "System" : v.name, p ? p->free : nonNegative(v.availableCapacity),
                                  nonNegative(v.totalCapacity), true, false, true};
            continue;
        }
        if (!v.isLocal || v.isReadOnly || v.totalCapacity <= 0 || !env.isWritable(v.url)) continue;
        auto url = standardizedPath(v.url);
        others.push_back(RecordingDrive{url, v.name.empty() ? url.filename().string() : v.name,
                                        nonNegative(v.availableCapacity), v.totalCapacity, v.isInternal.value_or(false),
                                        v.isRemovable || v.isEjectable, false});
    }
    if (!boot) {
        if (const auto& p = probeBoot()) boot = RecordingDrive{"/", p->name, p->free, p->capacity, true, false, true};
    }
    std::stable_sort(others.begin(), others.end(), [](const RecordingDrive& a, const RecordingDrive& b) {
        return driveNameCompare(a.name, b.name) < 0;
    });
    std::vector<RecordingDrive> out;
    if (boot) out.push_back(*boot);
    out.insert(out.end(), others.begin(), others.end());
    return out;
}

std::optional<RecordingDrive> RecordingDrives::drive(const std::filesystem::path& containing,
                                                     const std::vector<RecordingDrive>& in) {
    auto path = standardizedPath(containing);
    const RecordingDrive* best = nullptr;
    long bestDepth = 0;
    for (const auto& d : in) {
        if (d.isBoot) continue;
        auto mountPoint = standardizedPath(d.url);
        if (!isPathPrefix(mountPoint, path)) continue;
        long depth = std::distance(mountPoint.begin(), mountPoint.end());
        if (depth > bestDepth) {
            best = &d;
            bestDepth = depth;
        }
    }
    if (best) return *best;
    // A drive folder without a listed drive: that drive is not connected. The path is not on the
    // boot drive even though the empty folder may still be there.
    if (externalRootOf(path, MountTable::defaultExternalRoots())) return std::nullopt;
    for (const auto& d : in)
        if (d.isBoot) return d;
    return std::nullopt;
}

bool RecordingDrives::isURL(const std::filesystem::path& url, const RecordingDrive& on) {
    auto d = drive(url, {on});
    return d && *d == on;
}

int64_t RecordingDrives::folderSize(const std::filesystem::path& folder) {
    // A folder that cannot be read is skipped with its contents; its siblings still count.
    int64_t total = 0;
    std::vector<std::filesystem::path> pending{folder};
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    while (!pending.empty()) {
        auto dir = std::move(pending.back());
        pending.pop_back();
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, options, ec), end; !ec && it != end; it.increment(ec)) {
            struct stat st {};
            if (::lstat(it->path().c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) pending.push_back(it->path());
            else if (S_ISREG(st.st_mode)) total += int64_t(st.st_blocks) * 512;
        }
    }
    return total;
}

std::vector<std::filesystem::path> RecordingDrives::sessionsDeletedByNextRecording(const std::filesystem::path& root) {
    // Exactly what the recording engine's purge at the next series start removes (no show
    // running, nothing protected): a folder it would leave is no room won.
    return SessionFolders::purgeVictims(root, {}, SessionFolders::keepingAtSeriesStart);
}

ReclaimableSpace RecordingDrives::reclaimableBytes(const std::filesystem::path& root, HostClock& clock) {
    auto key = standardizedPath(root).string();
    {
        std::lock_guard g(cacheLock);
        auto& cache = reclaimableCache();
        if (auto it = cache.find(key); it != cache.end() && clock.now() - it->second.measuredAt < reclaimableCacheNanos)
            return it->second.space;
    }
    // Measured without the lock: two callers that miss at once both measure, the later store wins.
    ReclaimableSpace space;
    for (const auto& folder : sessionsDeletedByNextRecording(root)) {
        space.bytes += folderSize(folder);
        space.sessions += 1;
    }
    std::lock_guard g(cacheLock);
    reclaimableCache()[key] = CacheEntry{clock.now(), space};
    return space;
}

void RecordingDrives::forgetReclaimable() {
    std::lock_guard g(cacheLock);
    reclaimableCache().clear();
}

}  // namespace velmorant

size_t std::hash<velmorant::RecordingDrive>::operator()(const velmorant::RecordingDrive& d) const noexcept {
    size_t h = 0;
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>{}(d.url.string()));
    mix(std::hash<std::string>{}(d.name));
    mix(std::hash<int64_t>{}(d.freeBytes));
    mix(std::hash<int64_t>{}(d.capacityBytes));
    mix(std::hash<bool>{}(d.isInternal));
    mix(std::hash<bool>{}(d.isRemovable));
    mix(std::hash<bool>{}(d.isBoot));
    return h;
}
