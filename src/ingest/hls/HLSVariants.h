#pragma once
// Multivariant playlists of HTTP Live Streaming: the variants, their audio renditions, the
// ladder a network input chooses from and the segment that measures the link.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant {

/// One entry of a multivariant playlist.
struct HLSVariant {
    /// Absolute URL of the variant's media playlist.
    std::string url;
    /// Bits per second; 0 when missing or not an integer.
    int64_t bandwidth = 0;
    /// Pixels; both 0 when missing or malformed.
    int64_t width = 0;
    int64_t height = 0;
    /// Frames per second; 0 when missing, not a number, not positive or not finite; at most 1000.
    double frameRate = 0;
    /// The CODECS value as written, without its quotes.
    std::optional<std::string> codecs;
    /// The variant's audio group has at least one rendition with a playlist of its own.
    bool separateAudio = false;
    /// Absolute URL of the media playlist of the rendition chosen for the audio group.
    std::optional<std::string> audioURL;

    /// "2499 kbit/s" without a height, "1080p60" with a frame rate, else "720p".
    std::string label() const;

    bool operator==(const HLSVariant&) const = default;
};

class HLSVariants {
public:
    HLSVariants() = delete;

    /// The variants of a multivariant playlist fetched from `baseURL`, in playlist order;
    /// empty when the text is no playlist or names no variant (a media playlist).
    /// A variant with an absurd value (a BANDWIDTH that is negative or past 64 bits, a RESOLUTION
    /// side above 16384, a negative FRAME-RATE) makes the whole playlist malformed: no
    /// variants, and why in `malformed` when given.
    static std::vector<HLSVariant> parse(std::string_view text, std::string_view baseURL,
                                         std::optional<std::string>* malformed = nullptr);

    /// An attribute list as a map from name to value: quoted values lose their quotes and keep
    /// their commas, a name given twice keeps its last value, names are trimmed, values not.
    static std::map<std::string, std::string> attributes(std::string_view text);

    /// The variants without CODECS and those whose CODECS pass `isPlayable` (called once per
    /// such variant), best first (height, then rounded frame rate, then bandwidth), one per
    /// height and rounded frame rate: the one with the highest bandwidth.
    static std::vector<HLSVariant> ladder(const std::vector<HLSVariant>& variants,
                                          const std::function<bool(const std::string& codecs)>& isPlayable);

    /// The segment whose download measures the link: the third from the end, the first of one
    /// or two, nothing without segments or when its URI is no URL.
    static std::optional<std::string> measuringSegment(std::string_view mediaPlaylist, std::string_view baseURL);
};

}  // namespace velmorant
