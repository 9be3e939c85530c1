#pragma once
// A session folder reopened from disk (finished, or interrupted by a crash) and served as a
// `FrameSource` like the live recording: its series, its segment index repaired against the
// segment files really on the drive, its markers and edit list, and whether it holds the
// Program movie. It has no memory rings and never changes or deletes anything.
//
// Opening counts the pictures of every segment left unfinished (a full demux each): use
// `open` to do it on a background queue, never on the interface thread. An opened archive is
// immutable and may be read from any thread.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/MainExecutor.h"
#include "base/OperatorError.h"
#include "base/SerialQueue.h"
#include "capture/RecordingSeries.h"
#include "recording/FrameSource.h"
#include "recording/SegmentIndex.h"

namespace velmorant {

/// Why a folder cannot be opened as an archive. A "series.json" that exists but does not
/// decode is not one of these: its JsonDecodeError is thrown as it stands.
class ArchiveError : public OperatorError {
public:
    enum class Kind { noSeries, noIndex, empty };

    explicit ArchiveError(Kind kind);
    Kind kind() const { return kind_; }
    /// The operator-facing text of each kind.
    static const char* description(Kind kind);

private:
    Kind kind_;
};

/// Whether a stored list's records all read as their owners' records ("markers.json" as
/// replay markers, "edits.json" as edit decisions). The archive keeps the lists whole without
/// knowing their records; a list its owner cannot read is no list, as the owner then reads it,
/// and counts none. Unset: every array of objects counts.
struct ArchiveListChecks {
    std::function<bool(const nlohmann::json& list)> markers;
    std::function<bool(const nlohmann::json& list)> edits;
};

class ArchivedRecording final : public FrameSource {
public:
    using ArchiveError = velmorant::ArchiveError;
    /// Exactly one of the two is set.
    using OpenCompletion = std::function<void(std::shared_ptr<ArchivedRecording> archive, std::exception_ptr error)>;

    static constexpr const char* seriesFileName = "series.json";
    static constexpr const char* markersFileName = "markers.json";
    static constexpr const char* editsFileName = "edits.json";
    static constexpr const char* programMovieFileName = "Program.mov";

    /// Opens `directory` synchronously. Throws ArchiveError, or the JsonDecodeError of a
    /// malformed "series.json". `pictures` counts the frames of unfinished segments.
    explicit ArchivedRecording(std::filesystem::path directory,
                               const SegmentIndex::PictureCounter& pictures = &SegmentIndex::pictures,
                               const ArchiveListChecks& lists = {});

    /// Opens `directory` on `queue` and hands the archive, or the error that stopped it, to
    /// `completion` on `main`. Both must outlive the work.
    static void open(std::filesystem::path directory, SerialQueue& queue, MainExecutor& main,
                     OpenCompletion completion, ArchiveListChecks lists = {});

    /// The session folder (absolute).
    const std::filesystem::path& directory() const { return directory_; }
    /// The folder's last path component.
    std::string name() const;
    const RecordingSeries& series() const { return series_; }
    /// The reconciled index; present in every opened archive.
    const SegmentIndex& segmentIndex() const { return *index_; }
    /// The marker and edit lists as stored, kept whole without reading their records (JSON
    /// arrays; empty when the file is missing or malformed, or its owner cannot read it).
    const nlohmann::json& markers() const { return markers_; }
    const nlohmann::json& edits() const { return edits_; }
    int64_t markerCount() const { return int64_t(markers_.size()); }
    int64_t editCount() const { return int64_t(edits_.size()); }
    /// The folder's "Program.mov" when that file exists.
    const std::optional<std::filesystem::path>& programMovieURL() const { return programMovieURL_; }

    // FrameSource: no rings, nothing expires.
    std::shared_ptr<const SegmentIndex> index() const override { return index_; }
    std::optional<FrameRange> ringRange() const override { return std::nullopt; }
    std::optional<EncodedSample> ringSample(int64_t) const override { return std::nullopt; }
    std::vector<TimedAudioPacket> audioPackets(const MediaTime&, const MediaTime&) const override { return {}; }
    /// Length of the first non-empty segment at the series' frame rate, at least 1 s; 4 s
    /// when there is none.
    double segmentSeconds() const override;
    /// The same rule over a segment list at a frame rate.
    static double segmentSeconds(const std::vector<RecordingSegment>& segments, FrameRate at);
    void protect(const std::unordered_set<Uuid>&) override {}
    void unprotect(const std::unordered_set<Uuid>&) override {}

private:
    std::filesystem::path directory_;
    RecordingSeries series_;
    std::shared_ptr<const SegmentIndex> index_;  // never null once opened
    nlohmann::json markers_ = nlohmann::json::array();
    nlohmann::json edits_ = nlohmann::json::array();
    std::optional<std::filesystem::path> programMovieURL_;
};

}  // namespace velmorant
