/*
 * Turns a found tool and its source into text: identifiers that can be read back, and labels for
 * display.
 */
#include "youtube/YTDLPInfo.h"

namespace velmorant {

std::string YTDLPInfo::displayName() const {
    return "yt-dlp " + version + " \xC2\xB7 " + std::string(label(source));
}

std::string_view toString(YTDLPInfo::Source source) {
    switch (source) {
        case YTDLPInfo::Source::appManaged: return "appManaged";
        case YTDLPInfo::Source::systemPackage: return "systemPackage";
        case YTDLPInfo::Source::other: return "other";
    }
    return "other";
}

std::optional<YTDLPInfo::Source> ytdlpSourceFromString(std::string_view text) {
    // Compares against toString(), so the two directions cannot drift apart, but a new source must
    // be added to this list to be read back. Case matters: "Other" gives nothing.
    for (auto source : {YTDLPInfo::Source::appManaged, YTDLPInfo::Source::systemPackage, YTDLPInfo::Source::other})
        if (toString(source) == text) return source;
    return std::nullopt;
}

std::string_view label(YTDLPInfo::Source source) {
    switch (source) {
        case YTDLPInfo::Source::appManaged: return "Installed by Velmorant Vazaro";
        case YTDLPInfo::Source::systemPackage: return "System package";
        case YTDLPInfo::Source::other: return "Other";
    }
    return "Other";
}

}  // namespace velmorant
