#pragma once
// A yt-dlp executable that was found and answered its version probe.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmorant {

struct YTDLPInfo {
    /// Who looks after the copy: the application's own ("appManaged"), the system's package
    /// manager under /usr/bin ("systemPackage"), or anyone else ("other").
    enum class Source { appManaged, systemPackage, other };

    std::filesystem::path url;
    /// As the tool prints it: one line of 1 to 63 characters.
    std::string version;
    Source source = Source::other;

    /// "yt-dlp " + version + " · " + the source's label.
    std::string displayName() const;

    bool operator==(const YTDLPInfo&) const = default;
};

/// "appManaged", "systemPackage", "other".
std::string_view toString(YTDLPInfo::Source source);
std::optional<YTDLPInfo::Source> ytdlpSourceFromString(std::string_view text);
/// "Installed by Velmorant Vazaro", "System package", "Other".
std::string_view label(YTDLPInfo::Source source);

}  // namespace velmorant
