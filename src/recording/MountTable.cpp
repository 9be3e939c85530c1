/*
 * Turns mountinfo text into mount entries and answers questions about paths from them: which mount
 * holds a path, and which external root it lies under. Text is cut into lines and then fields; a
 * line that does not parse is dropped and the rest are kept. The live table also gets a root entry
 * when the text yields none. Mount points and queried paths pass through the same standardizing
 * step before they are compared, and that step works on the text alone, so symbolic links are not
 * followed.
 */
#include "recording/MountTable.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace velmorant {

namespace {

// The views point into the text behind `line` and must not outlive it. Runs of spaces give no
// empty fields.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::vector<std::string> splitOptions(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        // Empty items are skipped: "rw,,noatime" gives "rw" and "noatime".
        if (comma > start) out.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

// The kernel writes space, tab, newline and backslash in paths as three-digit octal escapes.
std::string unescapeOctal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
        if (text[i] == '\\' && i + 3 < text.size() && isOctal(text[i + 1]) && isOctal(text[i + 2]) &&
            isOctal(text[i + 3])) {
            int v = (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
            // `\040` is 0*64 + 4*8 + 0 = 32, a space. Values that are zero or do not fit a byte,
            // such as `\400` = 256, stay as written. Decoded bytes are not scanned again, so
            // `\134040` ends as the text `\040`, not as a space.
            if (v > 0 && v < 256) {
                out.push_back(char(v));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// The whole text must be the number: "98x" and an empty text both fail.
template <class T>
bool parseNumber(std::string_view text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

std::optional<MountEntry> parseLine(std::string_view line) {
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
    auto f = splitFields(line);
    // Six fixed fields, the dash, the type and the source make nine; the super options may be
    // absent.
    if (f.size() < 9) return std::nullopt;
    MountEntry e;
    if (!parseNumber(f[0], e.mountId) || !parseNumber(f[1], e.parentId)) return std::nullopt;
    auto colon = f[2].find(':');
    if (colon == std::string_view::npos || !parseNumber(f[2].substr(0, colon), e.major) ||
        !parseNumber(f[2].substr(colon + 1), e.minor))
        return std::nullopt;
    e.root = unescapeOctal(f[3]);
    std::string mountPoint = unescapeOctal(f[4]);
    if (mountPoint.empty() || mountPoint.front() != '/') return std::nullopt;
    e.mountPoint = standardizedPath(mountPoint);
    e.mountOptions = splitOptions(f[5]);
    // Optional fields ("shared:1", "master:2") end at a lone "-".
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    // In the example the dash is field 7 of 11, so type and source are fields 8 and 9. With no
    // dash the index runs to the end and the line is rejected here.
    if (dash + 2 >= f.size()) return std::nullopt;
    e.fsType = unescapeOctal(f[dash + 1]);
    e.source = unescapeOctal(f[dash + 2]);
    if (dash + 3 < f.size()) e.superOptions = splitOptions(f[dash + 3]);
    return e;
}

}  // namespace

dev_t MountEntry::device() const { return makedev(major, minor); }

// Either list is enough. Only the whole word counts, so "errors=remount-ro" does not match.
bool MountEntry::isReadOnly() const {
    auto ro = [](const std::vector<std::string>& options) {
        return std::find(options.begin(), options.end(), "ro") != options.end();
    };
    return ro(mountOptions) || ro(superOptions);
}

MountTable MountTable::parse(std::string_view mountinfo) {
    MountTable table;
    size_t start = 0;
    while (start < mountinfo.size()) {
        size_t end = mountinfo.find('\n', start);
        if (end == std::string_view::npos) end = mountinfo.size();
        if (auto entry = parseLine(mountinfo.substr(start, end - start))) table.entries.push_back(std::move(*entry));
        start = end + 1;
    }
    return table;
}

MountTable MountTable::current() {
    std::ifstream in(mountInfoPath, std::ios::binary);
    // An unreadable table stays empty, without even the added root, so `mountContaining` then
    // returns null.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    // The entries own copies of their strings, so the temporary text may go once this returns.
    MountTable table = parse(text.str());
    struct stat rootStat {};
    if (::stat("/", &rootStat) == 0) table.addRootIfMissing(rootStat.st_dev);
    return table;
}

void MountTable::addRootIfMissing(dev_t device) {
    if (mountContaining("/")) return;
    MountEntry e;
    e.mountId = -1;
    e.parentId = -1;
    e.major = ::major(device);
    e.minor = ::minor(device);
    e.root = "/";
    e.mountPoint = "/";
    // Inserting may move the entries, which invalidates pointers from `mountContaining`.
    entries.insert(entries.begin(), std::move(e));
}

bool MountTable::isVisible(const MountEntry& entry) const {
    return std::none_of(entries.begin(), entries.end(), [&](const MountEntry& other) {
        // A mount is hidden when a child sits on the same mount point. The id check keeps an entry
        // that is its own parent from hiding itself.
        return other.parentId == entry.mountId && other.mountId != entry.mountId &&
               other.mountPoint == entry.mountPoint;
    });
}

const MountEntry* MountTable::mountContaining(const std::filesystem::path& path) const {
    auto target = standardizedPath(path);
    const MountEntry* best = nullptr;
    size_t bestDepth = 0;
    for (const auto& e : entries) {
        if (!isPathPrefix(e.mountPoint, target) || !isVisible(e)) continue;
        size_t depth = size_t(std::distance(e.mountPoint.begin(), e.mountPoint.end()));
        // The deepest mount point wins: for /mnt/a/b, "/mnt/a" (3 components) beats "/" (1). On a
        // tie the later entry wins.
        if (!best || depth >= bestDepth) {
            best = &e;
            bestDepth = depth;
        }
    }
    return best;
}

std::vector<std::filesystem::path> MountTable::defaultExternalRoots() { return {"/media", "/run/media", "/mnt"}; }

std::optional<std::filesystem::path> externalRootOf(const std::filesystem::path& path,
                                                    const std::vector<std::filesystem::path>& roots) {
    auto target = standardizedPath(path);
    for (const auto& root : roots) {
        auto r = standardizedPath(root);
        // A root is not external to itself: "/media/usb" gives "/media", while "/media" gives
        // nothing. The first matching root is returned.
        if (r != target && isPathPrefix(r, target)) return r;
    }
    return std::nullopt;
}

std::filesystem::path standardizedPath(const std::filesystem::path& path) {
    std::filesystem::path p = path;
    if (p.is_relative()) {
        std::error_code ec;
        auto absolute = std::filesystem::absolute(p, ec);
        if (!ec) p = absolute;
    }
    p = p.lexically_normal();
    // A trailing slash would add an empty last component and break the comparisons.
    auto text = p.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text.empty() ? std::filesystem::path("/") : std::filesystem::path(text);
}

// Compares whole components, so "/mnt/a" is no prefix of "/mnt/ab". Equal paths count as prefixes.
bool isPathPrefix(const std::filesystem::path& prefix, const std::filesystem::path& path) {
    auto p = prefix.begin(), q = path.begin();
    for (; p != prefix.end(); ++p, ++q) {
        if (q == path.end() || *p != *q) return false;
    }
    return true;
}

}  // namespace velmorant
