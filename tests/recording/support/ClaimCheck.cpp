#include "recording/support/ClaimCheck.h"

#include <fmt/format.h>

namespace velmorant::test {

ClaimReport checkClaims(const SegmentIndex& index,
                        const std::function<std::map<int64_t, int>(const std::filesystem::path&)>& decode,
                        const std::function<int(int64_t frame)>& expected) {
    ClaimReport report;
    for (const auto& segment : index.segments) {
        if (segment.isEmpty() || segment.state == RecordingSegment::State::failed) continue;
        const FrameRate rate = segment.format.frameRate;
        const auto pictures = decode(segment.url);
        for (int64_t f = segment.firstFrame; f <= segment.lastFrame; ++f) {
            // Segment files keep the frame rate's time scale: frame f lies at f × duration.
            const auto found = pictures.find(f * rate.duration);
            if (!segment.holds(f)) {
                ++report.missing;
                if (found != pictures.end())
                    report.problems.push_back(
                        fmt::format("segment {}: frame {} is listed missing but the file holds it", segment.index, f));
                continue;
            }
            ++report.claimed;
            if (found == pictures.end())
                report.problems.push_back(
                    fmt::format("segment {}: frame {} is claimed but the file does not hold it", segment.index, f));
            else if (found->second != expected(f))
                report.problems.push_back(fmt::format("segment {}: frame {} decodes as picture {}, not {}",
                                                      segment.index, f, found->second, expected(f)));
        }
    }
    return report;
}

}  // namespace velmorant::test
