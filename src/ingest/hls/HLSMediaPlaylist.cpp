#include "ingest/hls/HLSMediaPlaylist.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ingest/hls/HLSText.h"
#include "ingest/hls/HLSVariants.h"

namespace velmorant {

using hls::startsWith;

std::optional<HLSMediaPlaylist> HLSMediaPlaylist::parse(std::string_view text, std::string_view baseURL) {
    const auto lines = hls::lines(text);
    if (lines.empty() || !startsWith(lines.front(), "#EXTM3U")) return std::nullopt;
    for (const auto line : lines)
        if (startsWith(line, "#EXT-X-STREAM-INF")) return std::nullopt;

    const hls::URLResolver resolve(baseURL);
    HLSMediaPlaylist playlist;
    const auto refused = [](std::string why) {
        HLSMediaPlaylist out;
        out.malformed = std::move(why);
        return std::optional<HLSMediaPlaylist>(std::move(out));
    };
    std::optional<int64_t> nextSequence;
    bool sequencesUsedUp = false;
    double pendingDuration = -1;  // below 0: none pending
    bool pendingDiscontinuity = false;
    std::optional<std::chrono::system_clock::time_point> pendingDate, expectedDate;
    for (const auto line : lines) {
        if (startsWith(line, "#EXT-X-TARGETDURATION:")) {
            const auto value = hls::decimalNumber(line.substr(22));
            playlist.targetDuration = value && std::isfinite(*value) ? std::clamp(*value, 0.5, 60.0) : 6.0;
        } else if (startsWith(line, "#EXT-X-MEDIA-SEQUENCE:")) {
            playlist.mediaSequence = hls::decimalInteger(line.substr(22)).value_or(0);
            if (playlist.mediaSequence < 0) return refused(fmt::format("a media sequence of {}", playlist.mediaSequence));
        } else if (startsWith(line, "#EXTINF:")) {
            if (!nextSequence) nextSequence = playlist.mediaSequence;
            std::string_view value = line.substr(8);
            value = value.substr(0, value.find(','));
            const auto duration = hls::decimalNumber(value);
            if (duration && *duration < 0) return refused(fmt::format("a segment duration of {} seconds", *duration));
            pendingDuration = duration && std::isfinite(*duration) ? std::min(*duration, 3600.0) : 0.0;
        } else if (line == "#EXT-X-DISCONTINUITY") {
            pendingDiscontinuity = true;
        } else if (startsWith(line, "#EXT-X-PROGRAM-DATE-TIME:")) {
            const auto value = line.substr(25);
            pendingDate = hls::internetDateTime(value, true);
            if (!pendingDate) pendingDate = hls::internetDateTime(value, false);
        } else if (line == "#EXT-X-ENDLIST") {
            playlist.ended = true;
        } else if (startsWith(line, "#EXT-X-MAP:")) {
            playlist.usesFragmentedMP4 = true;
        } else if (startsWith(line, "#EXT-X-KEY:")) {
            const auto attributes = HLSVariants::attributes(line.substr(11));
            const auto method = attributes.find("METHOD");
            if (method != attributes.end() && method->second != "NONE") playlist.encrypted = true;
        } else if (line.empty() || line.front() == '#') {
            continue;
        } else {
            if (pendingDuration < 0) continue;
            auto url = resolve(line);
            if (!url) continue;
            if (sequencesUsedUp)
                return refused(fmt::format("a media sequence of {} that leaves no room for its segments",
                                           playlist.mediaSequence));
            Segment segment;
            segment.sequence = *nextSequence;
            segment.url = std::move(*url);
            segment.duration = pendingDuration;
            segment.discontinuity = pendingDiscontinuity;
            segment.date = pendingDate ? pendingDate : expectedDate;
            expectedDate.reset();
            if (segment.date)
                expectedDate = *segment.date + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                   std::chrono::duration<double>(segment.duration));
            if (*nextSequence == INT64_MAX) sequencesUsedUp = true;
            else ++*nextSequence;
            pendingDuration = -1;
            pendingDiscontinuity = false;
            pendingDate.reset();
            playlist.segments.push_back(std::move(segment));
        }
    }
    return playlist;
}

}  // namespace velmorant
