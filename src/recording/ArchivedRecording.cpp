/*
 * Turns a session folder into a read-only archive. The constructor reads the series first, then
 * the index, reconciles the index with the folder, and only then loads the lists and looks for the
 * movie. A failure in the series or the index, or an index without frames, is logged and thrown,
 * while a bad list just becomes empty. `open` runs the same constructor on a queue and posts the
 * outcome to the main executor.
 */
#include "recording/ArchivedRecording.h"

#include <algorithm>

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

// A session folder comes from outside (copied, hand-edited, damaged): its files are read only
// when they lie in it (no links) and are of a sensible size.
constexpr uint64_t maxSeriesBytes = 1 << 20;
constexpr uint64_t maxIndexBytes = 256ull << 20;
constexpr uint64_t maxListBytes = 64ull << 20;

/// The text of a file of the folder; a link in its place is refused as unreadable.
std::string ownText(const fs::path& path, uint64_t maxBytes) {
    std::error_code ec;
    // With an error code, is_symlink answers false for a missing path instead of throwing, so a
    // missing file goes on to readText.
    if (fs::is_symlink(path, ec))
        throw JsonDecodeError(path.filename().string() + " cannot be read: it is a link, not a file of the session");
    return Json::readText(path, maxBytes);
}

/// A stored list kept whole: a JSON array of records that `readable` (when set) accepts.
/// Anything else, or no file, is no list.
nlohmann::json opaqueList(const fs::path& path, const std::function<bool(const nlohmann::json&)>& readable) {
    std::string bytes;
    try {
        bytes = ownText(path, maxListBytes);
    } catch (const JsonDecodeError&) {
        return nlohmann::json::array();
    }
    // With exceptions off, malformed text parses to a discarded value, which is not an array and
    // so ends as an empty list below.
    auto list = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (!list.is_array()) return nlohmann::json::array();
    // One record that is not an object drops the whole list: [{}, 3] counts 0, not 1.
    for (const auto& record : list)
        if (!record.is_object()) return nlohmann::json::array();
    if (readable && !list.empty() && !readable(list)) return nlohmann::json::array();
    return list;
}

/// The folder as an absolute path without a trailing separator, so its last component is its name.
fs::path normalisedFolder(fs::path directory) {
    std::error_code ec;
    auto absolute = fs::absolute(directory, ec);
    fs::path folder = (ec ? directory : absolute).lexically_normal();
    // "/media/show/" has an empty filename after normalising, so its parent "/media/show" is taken
    // and the name becomes "show". The root has no such parent and stays as it is.
    if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path()) folder = folder.parent_path();
    return folder;
}

}  // namespace

ArchivedRecording::ArchivedRecording(fs::path directory, const SegmentIndex::PictureCounter& pictures,
                                     const ArchiveListChecks& lists)
    : directory_(normalisedFolder(std::move(directory))) {
    // The operator is shown the error's own text; the log keeps what exactly went wrong.
    auto refuse = [&](const std::exception& error, const std::optional<std::string>& reason = std::nullopt) {
        // name() already works here because directory_ is set in the initialiser list, before
        // anything can be refused.
        AppLog::shared().warning(LogCategory::replay, [&] {
            return fmt::format("Cannot open archive {}: {}{}", name(), error.what(),
                               reason ? " (" + *reason + ")" : std::string());
        });
    };

    std::string seriesBytes;
    try {
        seriesBytes = ownText(directory_ / seriesFileName, maxSeriesBytes);
    } catch (const JsonDecodeError& unreadable) {
        ArchiveError error(ArchiveError::Kind::noSeries);
        refuse(error, unreadable.what());
        throw error;
    }
    try {
        series_ = recordingSeriesFromJson(nlohmann::json::parse(seriesBytes));
    } catch (const nlohmann::json::exception& e) {
        // Broken JSON stays a JsonDecodeError rather than becoming noSeries, which is kept for a
        // file that could not be read.
        JsonDecodeError error(fmt::format("{} is not valid JSON: {}", seriesFileName, e.what()));
        refuse(error);
        throw error;
    } catch (const JsonDecodeError& error) {
        refuse(error);
        throw;
    }

    SegmentIndex index;
    try {
        const std::string text = ownText(directory_ / SegmentIndex::fileName, maxIndexBytes);
        nlohmann::json json;
        try {
            json = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            // Thrown inside the outer try, so the caller gets noIndex and this text goes only to
            // the log.
            throw JsonDecodeError(fmt::format("{} is not valid JSON: {}", SegmentIndex::fileName, e.what()));
        }
        index = segmentIndexFromJson(json);
    } catch (const std::exception& unreadable) {
        ArchiveError error(ArchiveError::Kind::noIndex);
        refuse(error, unreadable.what());
        throw error;
    }

    // Must come before the bounds are read: reconciling may change which segments the index holds,
    // and so its oldest and newest frames.
    index.reconcileWithDisk(directory_, pictures);
    auto oldest = index.oldestFrame();
    auto newest = index.newestFrame();
    // Past this check the range holds at least one frame; a single frame, 7 to 7, passes.
    if (!oldest || !newest || *newest < *oldest) {
        ArchiveError error(ArchiveError::Kind::empty);
        refuse(error);
        throw error;
    }
    // The index becomes const here, after its last change. Readers share ownership through
    // index(), so one they hold can outlive the archive.
    index_ = std::make_shared<const SegmentIndex>(std::move(index));

    markers_ = opaqueList(directory_ / markersFileName, lists.markers);
    edits_ = opaqueList(directory_ / editsFileName, lists.edits);
    std::error_code ec;
    // symlink_status does not follow links, so a link with the movie's name leaves the URL unset,
    // as does a missing file.
    if (fs::is_regular_file(fs::symlink_status(directory_ / programMovieFileName, ec))) programMovieURL_ = directory_ / programMovieFileName;

    AppLog::shared().notice(LogCategory::replay, [&] {
        return fmt::format("Opened archive {}: {} segments, {} markers, {} edits", name(), index_->segments.size(),
                           markerCount(), editCount());
    });
}

void ArchivedRecording::open(fs::path directory, SerialQueue& queue, MainExecutor& main, OpenCompletion completion,
                             ArchiveListChecks lists) {
    // `main` is captured by reference and used only when the work runs, whereas the folder,
    // completion and checks are moved in and owned by the task.
    queue.async([directory = std::move(directory), &main, completion = std::move(completion),
                 lists = std::move(lists)]() mutable {
        std::shared_ptr<ArchivedRecording> archive;
        std::exception_ptr error;
        try {
            archive = std::make_shared<ArchivedRecording>(directory, &SegmentIndex::pictures, lists);
        } catch (...) {
            // Catching everything keeps the exception inside the task and carries it to the other
            // thread. The archive pointer is still null then, so completion sees just one of the
            // two set.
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
        // Both frame ends count: 0 to 99 at duration 1, timescale 25 is 100 frames, or 4 s. Frames
        // 0 to 9 give 0.4 s, raised to 1.
        return std::max(frames * double(at.duration) / double(at.timescale), 1.0);
    }
    return 4.0;
}

}  // namespace velmorant
