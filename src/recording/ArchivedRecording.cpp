#include "recording/ArchivedRecording.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fmt/format.h>

#include "base/Json.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace fs = std::filesystem;

const char* ArchiveError::description(Kind kind) {
    switch (kind) {
    case Kind::noSeries: return "The folder has no series.json; it is not a Velmorant Vazaro session.";
    case Kind::noIndex: return "The session has no index.json, so its segments cannot be located.";
    case Kind::empty: return "The session holds no complete segments.";
    }
    return "";
}

ArchiveError::ArchiveError(Kind kind) : OperatorError(description(kind)), kind_(kind) {}

namespace {

/// The whole file, or absent when it is not a regular file or cannot be read.
std::optional<std::string> readBytes(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

/// A stored list kept whole: a JSON array of records. Anything else, or no file, is no list.
nlohmann::json opaqueList(const fs::path& path) {
    auto bytes = readBytes(path);
    if (!bytes) return nlohmann::json::array();
    auto list = nlohmann::json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
    if (!list.is_array()) return nlohmann::json::array();
    for (const auto& record : list)
        if (!record.is_object()) return nlohmann::json::array();
    return list;
}

/// The folder as an absolute path without a trailing separator, so its last component is its name.
fs::path normalisedFolder(fs::path directory) {
    std::error_code ec;
    auto absolute = fs::absolute(directory, ec);
    fs::path folder = (ec ? directory : absolute).lexically_normal();
    if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path()) folder = folder.parent_path();
    return folder;
}

}  // namespace

ArchivedRecording::ArchivedRecording(fs::path directory, const SegmentIndex::PictureCounter& pictures)
    : directory_(normalisedFolder(std::move(directory))) {
    auto seriesBytes = readBytes(directory_ / seriesFileName);
    if (!seriesBytes) throw ArchiveError(ArchiveError::Kind::noSeries);
    try {
        series_ = recordingSeriesFromJson(nlohmann::json::parse(*seriesBytes));
    } catch (const nlohmann::json::exception& e) {
        throw JsonDecodeError(fmt::format("{} is not valid JSON: {}", seriesFileName, e.what()));
    }

    auto indexBytes = readBytes(directory_ / SegmentIndex::fileName);
    if (!indexBytes) throw ArchiveError(ArchiveError::Kind::noIndex);
    SegmentIndex index;
    try {
        index = segmentIndexFromJson(nlohmann::json::parse(*indexBytes));
    } catch (const std::exception&) {
        throw ArchiveError(ArchiveError::Kind::noIndex);
    }

    index.reconcileWithDisk(directory_, pictures);
    auto oldest = index.oldestFrame();
    auto newest = index.newestFrame();
    if (!oldest || !newest || *newest < *oldest) throw ArchiveError(ArchiveError::Kind::empty);
    index_ = std::make_shared<const SegmentIndex>(std::move(index));

    markers_ = opaqueList(directory_ / markersFileName);
    edits_ = opaqueList(directory_ / editsFileName);
    std::error_code ec;
    if (fs::is_regular_file(directory_ / programMovieFileName, ec)) programMovieURL_ = directory_ / programMovieFileName;

    AppLog::shared().notice(LogCategory::replay, [&] {
        return fmt::format("Opened archive {}: {} segments, {} markers, {} edits", name(), index_->segments.size(),
                           markerCount(), editCount());
    });
}

void ArchivedRecording::open(fs::path directory, SerialQueue& queue, MainExecutor& main, OpenCompletion completion) {
    queue.async([directory = std::move(directory), &main, completion = std::move(completion)]() mutable {
        std::shared_ptr<ArchivedRecording> archive;
        std::exception_ptr error;
        try {
            archive = std::make_shared<ArchivedRecording>(directory);
        } catch (...) {
            error = std::current_exception();
        }
        main.post([archive = std::move(archive), error, completion = std::move(completion)] { completion(archive, error); });
    });
}

std::string ArchivedRecording::name() const { return directory_.filename().string(); }

double ArchivedRecording::segmentSeconds() const { return segmentSeconds(index_->segments, series_.format.frameRate); }

double ArchivedRecording::segmentSeconds(const std::vector<RecordingSegment>& segments, FrameRate at) {
    for (const auto& segment : segments) {
        if (segment.isEmpty()) continue;
        // In double: the frame numbers come from a file and their difference may not fit.
        double frames = double(segment.lastFrame) - double(segment.firstFrame) + 1;
        return std::max(frames * double(at.duration) / double(at.timescale), 1.0);
    }
    return 4.0;
}

}  // namespace velmorant
