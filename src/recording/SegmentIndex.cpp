#include "recording/SegmentIndex.h"

#include <algorithm>
#include <regex>

#include <fmt/format.h>

#include "base/FFmpeg.h"
#include "base/OwnMovie.h"
#include "base/Json.h"
#include "base/MediaTime.h"
#include "capture/AVSync.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

/// The names the recording engine gives segment files: "segment_%06d.mov". Anything else in a
/// stored URL (".", "..", a folder) must not be opened as a movie.
bool isSegmentFileName(const std::string& name) {
    static const std::regex pattern("segment_[0-9]{6,}\\.mov");
    return std::regex_match(name, pattern);
}

}  // namespace

SegmentIndex SegmentIndex::read(const std::filesystem::path& folder) {
    return segmentIndexFromJson(Json::readFile(folder / fileName));
}

void SegmentIndex::write(const std::filesystem::path& to) const {
    writeJsonAtomically(to / fileName, toJson(*this));
}

int64_t SegmentIndex::nextIndex() const {
    if (segments.empty()) return 1;
    int64_t largest = segments.front().index;
    for (const auto& s : segments) largest = std::max(largest, s.index);
    return largest + 1;
}

void SegmentIndex::upsert(const RecordingSegment& segment) {
    for (auto& s : segments) {
        if (s.id == segment.id) {
            s = segment;
            return;
        }
    }
    auto at = segments.begin();
    while (at != segments.end() && segment.firstFrame >= at->firstFrame) ++at;
    segments.insert(at, segment);
}

const RecordingSegment* SegmentIndex::segment(int64_t containing) const {
    int64_t lo = 0, hi = int64_t(segments.size()) - 1;
    while (lo <= hi) {
        int64_t mid = lo + (hi - lo) / 2;
        const RecordingSegment& s = segments[size_t(mid)];
        if (s.contains(containing)) return &s;
        if (containing >= s.firstFrame) lo = mid + 1;
        else hi = mid - 1;
    }
    return nullptr;
}

bool SegmentIndex::holds(int64_t frame) const {
    const RecordingSegment* s = segment(frame);
    return s && s->state != RecordingSegment::State::failed && s->holds(frame);
}

std::vector<RecordingSegment> SegmentIndex::segmentsOverlapping(int64_t lower, int64_t upper) const {
    std::vector<RecordingSegment> out;
    for (const auto& s : segments)
        if (!s.isEmpty() && s.lastFrame >= lower && s.firstFrame <= upper) out.push_back(s);
    return out;
}

namespace {
bool countsForRange(const RecordingSegment& s) { return !s.isEmpty() && s.state != RecordingSegment::State::failed; }
}  // namespace

std::optional<int64_t> SegmentIndex::oldestFrame() const {
    auto it = std::find_if(segments.begin(), segments.end(), countsForRange);
    if (it == segments.end()) return std::nullopt;
    return it->firstFrame;
}

std::optional<int64_t> SegmentIndex::newestFrame() const {
    auto it = std::find_if(segments.rbegin(), segments.rend(), countsForRange);
    if (it == segments.rend()) return std::nullopt;
    return it->lastFrame;
}

std::vector<RecordingSegment> SegmentIndex::expire(int64_t before, const std::unordered_set<Uuid>& protecting) {
    std::vector<RecordingSegment> removed;
    std::vector<RecordingSegment> kept;
    kept.reserve(segments.size());
    for (auto& s : segments) {
        bool victim = s.state != RecordingSegment::State::writing && s.lastFrame < before && !protecting.contains(s.id);
        (victim ? removed : kept).push_back(std::move(s));
    }
    segments = std::move(kept);
    return removed;
}

void SegmentIndex::reconcileWithDisk(const std::filesystem::path& in, const PictureCounter& pictures) {
    auto& log = AppLog::shared();
    std::vector<RecordingSegment> kept;
    for (auto s : segments) {
        std::string name = s.url.filename().string();
        if (!isSegmentFileName(name)) {
            log.notice(LogCategory::storage, [&] {
                return fmt::format("Segment {} does not name a segment file ({:?}): left out of the recording", s.index,
                                   name);
            });
            continue;
        }
        s.url = in / name;
        std::error_code ec;
        if (std::filesystem::is_symlink(s.url, ec)) {
            // A link may lead anywhere on the machine: only files of the folder are read.
            log.notice(LogCategory::storage, [&] {
                return fmt::format("Segment {} is a link, not a file of the session: left out of the recording",
                                   s.index);
            });
            continue;
        }
        if (!std::filesystem::is_regular_file(s.url, ec)) {
            // Gone: out of the index. Footage the index called finished is worth a line.
            if (s.state == RecordingSegment::State::complete)
                log.notice(LogCategory::storage, [&] {
                    return fmt::format("Segment {} is missing from the drive: left out of the recording", s.index);
                });
            continue;
        }
        if (s.state == RecordingSegment::State::failed) {
            kept.push_back(std::move(s));
            continue;
        }
        const auto size = std::filesystem::file_size(s.url, ec);
        const bool sizeKnown = !ec;
        const bool finished = s.state == RecordingSegment::State::complete;
        // A finished file as long as recorded is trusted; one cut short is counted again, as an
        // unfinished one is, and never claims more than it did.
        if (finished && (!sizeKnown || int64_t(size) >= s.byteSize)) {
            kept.push_back(std::move(s));
            continue;
        }
        // Only pictures inside the segment's range count, and of a finished file never more than
        // it claimed.
        PictureRuns held = (pictures ? pictures(s.url, s.format.frameRate) : std::nullopt).value_or(PictureRuns{});
        const int64_t upTo = finished ? s.lastFrame : INT64_MAX;
        std::erase_if(held, [&](const FrameRange& r) { return r.upperBound < s.firstFrame || r.lowerBound > upTo; });
        if (!held.empty()) {
            held.front().lowerBound = std::max(held.front().lowerBound, s.firstFrame);
            held.back().upperBound = std::min(held.back().upperBound, upTo);
        }
        const std::string shorter = finished ? fmt::format("is shorter on the drive than recorded ({} of {} bytes)",
                                                           size, s.byteSize)
                                             : std::string();
        if (held.empty()) {
            log.notice(LogCategory::storage, [&] {
                return fmt::format("Segment {} {} and cannot be read: left on the drive, out of the recording", s.index,
                                   finished ? shorter : "was never finished");
            });
            continue;
        }
        // The file is the truth now: its range ends at its last picture, and what it lacks is
        // missing, whatever the index said before.
        s.lastFrame = s.firstFrame - 1;
        s.missingFrames.clear();
        for (const auto& run : held) {
            s.noteWritten(run.lowerBound);
            s.lastFrame = run.upperBound;
        }
        if (sizeKnown) s.byteSize = int64_t(size);
        s.state = RecordingSegment::State::complete;
        log.notice(LogCategory::storage, [&] {
            return fmt::format("Segment {} {}: kept, frames {}\u2013{}", s.index,
                               finished ? shorter : "was never marked finished but reads", s.firstFrame, s.lastFrame);
        });
        kept.push_back(std::move(s));
    }
    segments = std::move(kept);
}

std::optional<SegmentIndex::PictureRuns> SegmentIndex::pictures(const std::filesystem::path& in, FrameRate at) {
    // Every picture is read from the demuxed packets: the header's duration of a fragmented
    // file that was never finished is unreliable, and a file with holes covers more time than
    // it holds pictures.
    auto frames = AVSync::load<std::vector<int64_t>>([&]() -> std::optional<std::vector<int64_t>> {
        auto ctx = openOwnMovie(in, false, AVSync::timeout()).context;
        if (!ctx) return std::nullopt;
        int stream = -1;
        for (unsigned i = 0; i < ctx->nb_streams && stream < 0; ++i) {
            const AVStream* s = ctx->streams[i];
            if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
                stream = int(i);
        }
        if (stream < 0 || at.duration <= 0 || at.timescale <= 0) return std::nullopt;
        for (unsigned i = 0; i < ctx->nb_streams; ++i)
            if (int(i) != stream) ctx->streams[i]->discard = AVDISCARD_ALL;
        const AVRational base = ctx->streams[stream]->time_base;
        std::vector<int64_t> found;
        auto pkt = ffmpeg::makePacket();
        while (av_read_frame(ctx.get(), pkt.get()) >= 0) {
            int64_t t = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            // The picture cut short at the end of a truncated file comes back flagged corrupt.
            if (pkt->stream_index == stream && t != AV_NOPTS_VALUE && pkt->size > 0 &&
                !(pkt->flags & AV_PKT_FLAG_CORRUPT))
                found.push_back(divideRoundingHalfAway(__int128(t) * base.num * at.timescale,
                                                       __int128(base.den) * at.duration));
            av_packet_unref(pkt.get());
        }
        if (ffmpeg::deadlinePassed(ctx.get())) return std::nullopt;
        return found;
    });
    if (!frames || frames->empty()) return std::nullopt;
    std::sort(frames->begin(), frames->end());
    PictureRuns runs;
    for (int64_t f : *frames) {
        if (!runs.empty() && f <= runs.back().upperBound + 1) runs.back().upperBound = std::max(runs.back().upperBound, f);
        else runs.push_back(FrameRange{f, f});
    }
    return runs;
}

int64_t SegmentIndex::count(const PictureRuns& runs) {
    int64_t n = 0;
    for (const auto& r : runs) n += r.upperBound - r.lowerBound + 1;
    return n;
}

nlohmann::json toJson(const SegmentIndex& index) {
    nlohmann::json segments = nlohmann::json::array();
    for (const auto& s : index.segments) segments.push_back(nlohmann::json(toJson(s)));
    // nlohmann::json keeps keys sorted at every level: "segments" before "series".
    return nlohmann::json{{"segments", std::move(segments)}, {"series", nlohmann::json(toJson(index.series))}};
}

SegmentIndex segmentIndexFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "index");
    const auto& list = Json::required(json, "segments");
    if (!list.is_array()) throw JsonDecodeError("\"segments\": not an array");
    SegmentIndex index;
    index.series = recordingSeriesFromJson(Json::required(json, "series"));
    index.segments.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        try {
            index.segments.push_back(recordingSegmentFromJson(list[i]));
        } catch (const JsonDecodeError& e) {
            // Named by its place in the list and, when it can be read, its segment number.
            const auto& entry = list[i];
            const bool numbered = entry.is_object() && entry.contains("index") && entry["index"].is_number_integer();
            throw JsonDecodeError(numbered ? fmt::format("\"segments\"[{}] (segment {}): {}", i,
                                                         entry["index"].dump(), e.what())
                                           : fmt::format("\"segments\"[{}]: {}", i, e.what()));
        }
    }
    std::stable_sort(index.segments.begin(), index.segments.end(),
                     [](const RecordingSegment& a, const RecordingSegment& b) { return a.firstFrame < b.firstFrame; });
    return index;
}

}  // namespace velmorant
