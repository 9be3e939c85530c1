#pragma once
// The release notes the Updates page lists, and the feed of releases the updater reads: both a
// JSON object {"releases": [{"version", "date", "notes": [text]}]}, other keys ignored.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant {

struct ReleaseNote {
    std::string version;
    std::string date;
    std::vector<std::string> notes;
    bool operator==(const ReleaseNote&) const = default;

    /// The releases of `text` in file order; none when it is not such an object (not JSON, a
    /// required key missing or of another type, in any release).
    static std::optional<std::vector<ReleaseNote>> parseFile(std::string_view text);
    /// The notes compiled into the application (":/ReleaseNotes.json"), read once per process
    /// on first use; empty when the resource is missing or malformed.
    static const std::vector<ReleaseNote>& bundledOnce();
};

/// Compares dotted version texts by their numeric parts ("1.10" is above "1.9"; a missing part
/// counts as 0, so "1.2" equals "1.2.0"); negative, zero or positive.
int compareVersions(std::string_view a, std::string_view b);

/// The newest release above `installed`, when any (releases are not assumed to be in order).
std::optional<ReleaseNote> newestReleaseAbove(const std::vector<ReleaseNote>& releases, std::string_view installed);

}  // namespace velmorant
