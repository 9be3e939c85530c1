#pragma once
// The index of one session folder ("index.json"): its series and its segments in ascending
// `firstFrame` order. Answers which segment holds a frame, takes new and updated segments,
// gives up expired ones and repairs itself against the folder after an interruption.
//
// A plain value: copies are independent. `reconcileWithDisk` and `pictures` read files and
// block the calling thread; run them where a folder is opened, never under a lock.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/FrameRange.h"
#include "base/Uuid.h"
#include "capture/FrameRate.h"
#include "capture/RecordingSeries.h"
#include "recording/RecordingSegment.h"

namespace velmorant {

struct SegmentIndex {
    /// The series frame numbers of the whole pictures a segment file holds: ascending,
    /// disjoint runs.
    using PictureRuns = std::vector<FrameRange>;
    /// Reads which pictures a segment file holds at a frame rate; absent when it cannot be read.
    using PictureCounter = std::function<std::optional<PictureRuns>(const std::filesystem::path&, FrameRate)>;

    static constexpr const char* fileName = "index.json";

    RecordingSeries series;
    std::vector<RecordingSegment> segments;

    SegmentIndex() = default;
    explicit SegmentIndex(RecordingSeries series, std::vector<RecordingSegment> segments = {})
        : series(std::move(series)), segments(std::move(segments)) {}

    /// Reads "index.json" of `folder`; throws JsonDecodeError when it is unreadable or any
    /// entry is malformed.
    static SegmentIndex read(const std::filesystem::path& folder);
    /// Writes "index.json" into `folder` through "index.json.tmp" (fsync, then rename); throws
    /// and leaves the previous file as it was on failure.
    void write(const std::filesystem::path& to) const;

    /// One more than the largest segment number; 1 when there are none. Numbers are never reused.
    int64_t nextIndex() const;
    /// Replaces the segment with the same id in place, or inserts it after every segment whose
    /// `firstFrame` is not greater than its own.
    void upsert(const RecordingSegment& segment);
    /// The segment whose range takes in `containing`, whatever its state (also when the frame
    /// is one of its missing frames); null when none. Points into this index.
    const RecordingSegment* segment(int64_t containing) const;
    /// Whether a segment that is not failed holds this very picture.
    bool holds(int64_t frame) const;
    /// Non-empty segments meeting `lower`…`upper`, in index order.
    std::vector<RecordingSegment> segmentsOverlapping(int64_t lower, int64_t upper) const;
    /// First frame of the first non-empty segment that has not failed; absent when none.
    std::optional<int64_t> oldestFrame() const;
    /// Last frame of the last non-empty segment that has not failed; absent when none.
    std::optional<int64_t> newestFrame() const;
    /// Removes and returns, in index order, every complete or failed segment that ends before
    /// frame `before` and is not protected. Deleting their files is the caller's business.
    std::vector<RecordingSegment> expire(int64_t before, const std::unordered_set<Uuid>& protecting);

    /// Rebuilds the segment list against the files of `in` (the folder as it now lies): each
    /// segment is re-rooted into `in`; missing files are dropped (a complete one with a notice);
    /// a segment still marked writing becomes complete with the pictures its file reads back
    /// (its range ends at the last of them, and every frame number in it that the file does not
    /// hold is listed missing), or is dropped (file left in place) when none read back. A
    /// complete segment whose file is shorter than its recorded size is read the same way
    /// (never claiming more than it did) and logged. Entries whose file name is not a segment
    /// file name ("segment_" + at least six digits + ".mov") are dropped with a notice.
    void reconcileWithDisk(const std::filesystem::path& in, const PictureCounter& pictures = &SegmentIndex::pictures);

    /// The pictures of the first video track of a movie at `at`, by frame number (each
    /// demuxed picture's time times the frame rate, rounded half away from zero); a picture
    /// that a cut-off file ends in does not count. Absent without a video track or a readable
    /// picture.
    static std::optional<PictureRuns> pictures(const std::filesystem::path& in, FrameRate at);
    /// How many pictures `runs` name.
    static int64_t count(const PictureRuns& runs);

    bool operator==(const SegmentIndex&) const = default;
};

/// {"segments": [...], "series": {...}} with keys sorted at every level.
nlohmann::json toJson(const SegmentIndex& index);
/// Strict: fails as a whole (JsonDecodeError naming the entry) on any malformed entry, among
/// them frame numbers that are negative, reversed or beyond any recording. Segments are kept in
/// ascending `firstFrame` order (stable), as the frame queries require.
SegmentIndex segmentIndexFromJson(const nlohmann::json& json);

}  // namespace velmorant
