#pragma once
// A media playlist of HTTP Live Streaming (the segment list of one rendition).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant {

struct HLSMediaPlaylist {
    struct Segment {
        /// The media sequence number.
        int64_t sequence = 0;
        /// Absolute URL of the segment.
        std::string url;
        /// Seconds, within 0 ... 3600.
        double duration = 0;
        /// A discontinuity tag stands between the previous segment and this one.
        bool discontinuity = false;
        /// The wall-clock time at which the segment starts.
        std::optional<std::chrono::system_clock::time_point> date;

        bool operator==(const Segment&) const = default;
    };

    /// Seconds, within 0.5 ... 60; 6 when the playlist gives none.
    double targetDuration = 6;
    /// The value of the last media-sequence tag; 0 when there is none.
    int64_t mediaSequence = 0;
    std::vector<Segment> segments;
    /// The playlist carries the end tag: no segment will be added.
    bool ended = false;
    /// The playlist names an initialisation section (fragmented MP4 segments).
    bool usesFragmentedMP4 = false;
    /// At least one key tag names a method other than "NONE".
    bool encrypted = false;
    /// Set when a value is absurd (a negative duration, a sequence number that leaves no room
    /// for the segments): why, for the operator. Such a playlist is refused: it has no segments.
    std::optional<std::string> malformed;

    bool operator==(const HLSMediaPlaylist&) const = default;

    /// The playlist in `text`, fetched from `baseURL`; nothing when the text is no media
    /// playlist (no "#EXTM3U" first line, or a multivariant playlist). Values that cannot be
    /// read take their defaults; absurd ones mark the playlist `malformed`.
    static std::optional<HLSMediaPlaylist> parse(std::string_view text, std::string_view baseURL);
};

}  // namespace velmorant
