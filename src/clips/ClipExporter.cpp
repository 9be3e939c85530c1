#include "clips/ClipExporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <system_error>

#include <fmt/format.h>

#include "base/EngineOwnership.h"
#include "capture/TimeFormatter.h"
#include "clips/ClipLibrary.h"
#include "clips/ClipMovieWriter.h"
#include "clips/SegmentSampleCursor.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

ClipExportError fileSystemError(const std::filesystem::filesystem_error& e) {
    std::string text = e.code().message();
    if (!e.path1().empty()) text += ": " + e.path1().string();
    return ClipExportError::fileSystem(text);
}

/// Creates an empty file at a free movie path, exclusively: a movie that appeared after its
/// name was chosen is never replaced.
std::filesystem::path reserveMovie(const std::filesystem::path& folder, const std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path url = ClipExporter::uniqueURL(folder, name, "mov");
        int fd = ::open(url.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return url;
        }
        if (errno != EEXIST)
            throw ClipExportError::fileSystem(std::generic_category().message(errno) + ": " + url.string());
    }
    throw ClipExportError::fileSystem(std::generic_category().message(EEXIST) + ": " + folder.string());
}

/// Removes a reserved movie unless it was completed.
struct MovieFile {
    std::filesystem::path url;
    bool keep = false;
    ~MovieFile() {
        std::error_code ec;
        if (!keep && !url.empty()) std::filesystem::remove(url, ec);
    }
};

std::string segmentList(const std::vector<RecordingSegment>& segments) {
    std::string text = "[";
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i) text += ", ";
        text += fmt::format("\"{}[{}-{}]\"", segments[i].index, segments[i].firstFrame, segments[i].lastFrame);
    }
    return text + "]";
}

}  // namespace

std::shared_ptr<ClipExporter> ClipExporter::create(std::shared_ptr<FrameSource> source,
                                                   std::filesystem::path clipDirectory, HostClock& clock) {
    auto* exporter = new ClipExporter(std::move(source), std::move(clipDirectory), clock);
    return shareEngine(exporter, exporter->queue_);
}

ClipExporter::ClipExporter(std::shared_ptr<FrameSource> source, std::filesystem::path clipDirectory,
                           HostClock& clock)
    : source_(std::move(source)), clock_(clock), clipDirectory_(std::move(clipDirectory)) {}

ClipExporter::~ClipExporter() { shutdown(); }

void ClipExporter::shutdown() {
    {
        std::lock_guard g(lock_);
        shutDown_ = true;
    }
    if (queue_.isCurrent()) return;
    queue_.drain();
    progress_.disconnectAll();
}

std::filesystem::path ClipExporter::clipDirectory() const {
    std::lock_guard g(lock_);
    return clipDirectory_;
}

void ClipExporter::setClipDirectory(std::filesystem::path directory) {
    std::lock_guard g(lock_);
    clipDirectory_ = std::move(directory);
}

Connection ClipExporter::connectProgress(std::function<void(const ClipExportProgress&)> listener) {
    return progress_.connect(std::move(listener));
}

void ClipExporter::exportClip(ClipExportRequest request, RecordingSeries series,
                              std::function<void(const ClipExportResult&)> completion) {
    {
        std::lock_guard g(lock_);
        if (shutDown_) return;
    }
    // The queue is drained by shutdown() before the exporter goes, so `this` outlives the work.
    queue_.async([this, request = std::move(request), series = std::move(series),
                  completion = std::move(completion)] {
        ClipExportResult result = run(request, series);
        if (auto* error = std::get_if<ClipExportError>(&result)) {
            AppLog::shared().error(LogCategory::export_, [&] {
                return fmt::format("Clip export '{}' failed: {}", request.name, error->message());
            });
        }
        if (completion) completion(result);
    });
}

std::filesystem::path ClipExporter::uniqueURL(const std::filesystem::path& folder, const std::string& name,
                                              const std::string& ext) {
    std::string cleaned;
    cleaned.reserve(name.size());
    for (char c : name) {
        if (c == '/' || c == '\0') cleaned += '-';
        else if (c == ':') cleaned += '.';
        else cleaned += c;
    }
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!cleaned.empty() && blank(cleaned.back())) cleaned.pop_back();
    size_t lead = 0;
    while (lead < cleaned.size() && blank(cleaned[lead])) ++lead;
    cleaned.erase(0, lead);
    if (cleaned.empty()) cleaned = "Clip";

    std::filesystem::path candidate = folder / (cleaned + "." + ext);
    std::error_code ec;
    for (int64_t counter = 2; std::filesystem::symlink_status(candidate, ec).type() != std::filesystem::file_type::not_found;
         ++counter)
        candidate = folder / fmt::format("{} {}.{}", cleaned, counter, ext);
    return candidate;
}

void ClipExporter::report(const Uuid& requestID, double fraction, const char* phase) {
    progress_.emit(ClipExportProgress{requestID, fraction, phase});
}

void ClipExporter::sleepPollInterval() {
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock l(m);
    const int64_t until = clock_.now() + pollIntervalNanos;
    while (clock_.now() < until) clock_.waitUntil(l, cv, until);
}

ClipExportResult ClipExporter::run(const ClipExportRequest& request, const RecordingSeries& series) {
    std::unordered_set<Uuid> protectedIDs;
    try {
        ReplayClip clip = copy(request, series, protectedIDs);
        if (!protectedIDs.empty()) source_->unprotect(protectedIDs);
        return clip;
    } catch (const ClipExportError& e) {
        if (!protectedIDs.empty()) source_->unprotect(protectedIDs);
        return e;
    } catch (const std::filesystem::filesystem_error& e) {
        if (!protectedIDs.empty()) source_->unprotect(protectedIDs);
        return fileSystemError(e);
    } catch (const std::exception& e) {
        if (!protectedIDs.empty()) source_->unprotect(protectedIDs);
        return ClipExportError::writerFailed(e.what());
    }
}

ReplayClip ClipExporter::copy(const ClipExportRequest& request, const RecordingSeries& series,
                              std::unordered_set<Uuid>& protectedIDs) {
    const FrameRate rate = series.format.frameRate;
    const int64_t d = rate.duration, t = rate.timescale;
    AppLog::shared().notice(LogCategory::export_, [&] {
        double seconds = double(d) / double(t) * double(request.outFrame - request.inFrame + 1);
        return fmt::format("Export '{}': frames {}...{} ({})", request.name, request.inFrame, request.outFrame,
                           TimeFormatter::hmsTenths(seconds));
    });
    if (request.outFrame < request.inFrame) throw ClipExportError::invalidRange();
    const std::filesystem::path directory = clipDirectory();  // once, for the whole export

    // Wait until every segment holding the range is complete, keeping them from expiring.
    const int64_t deadline = clock_.now() + HostTime::fromSeconds(2 * source_->segmentSeconds() + 5);
    std::vector<RecordingSegment> segments;
    for (;;) {
        auto index = source_->index();
        if (!index || index->series.id != series.id) throw ClipExportError::noSegments();
        segments.clear();
        for (auto& s : index->segmentsOverlapping(request.inFrame, request.outFrame))
            if (s.state != RecordingSegment::State::failed) segments.push_back(std::move(s));
        if (segments.empty()) throw ClipExportError::noSegments();
        std::unordered_set<Uuid> fresh;
        for (const auto& s : segments)
            if (!protectedIDs.contains(s.id)) fresh.insert(s.id);
        if (!fresh.empty()) {
            source_->protect(fresh);
            protectedIDs.insert(fresh.begin(), fresh.end());
        }
        if (std::all_of(segments.begin(), segments.end(),
                        [](const auto& s) { return s.state == RecordingSegment::State::complete; }))
            break;
        report(request.id, 0, "waiting for segment");
        if (clock_.now() > deadline) throw ClipExportError::segmentsNotReady();
        sleepPollInterval();
    }
    AppLog::shared().debug(LogCategory::export_, [&] { return "segments ready: " + segmentList(segments); });

    // Clamp to what the buffer still holds.
    const int64_t in = std::max(request.inFrame, segments.front().firstFrame);
    const int64_t out = std::min(request.outFrame, segments.back().lastFrame);
    if (out < in) throw ClipExportError::noSegments();
    const int64_t frames = out - in + 1;

    SegmentSampleCursor video(SegmentSampleCursor::Kind::video, segments, in, out, rate);
    std::vector<RecordingSegment> audioSegments;
    for (const auto& s : segments)
        if (s.audio && s.audio->channelCount > 0) audioSegments.push_back(s);
    std::optional<SegmentSampleCursor> audio;
    if (!audioSegments.empty()) audio.emplace(SegmentSampleCursor::Kind::audio, audioSegments, in, out, rate);

    auto v = video.next();
    if (!v || !v->parameters) throw ClipExportError::noSegments();
    auto a = audio ? audio->next() : std::nullopt;

    std::filesystem::create_directories(directory);
    MovieFile movie{reserveMovie(directory, request.name)};
    std::optional<ClipMovieWriter> writer;
    writer.emplace(movie.url, rate, in, frames, *v->parameters, a ? a->parameters.get() : nullptr);
    if (!writer->hasAudio()) a.reset();

    int64_t count = 0;
    while (v || a) {
        if (v && (!a || compare(v->pts, a->pts) <= 0)) {
            if (writer->appendVideo(std::move(*v))) {
                ++count;
                if (count % progressInterval == 0)
                    report(request.id, std::min(double(count) / double(frames), 0.9), "copying");
            }
            v = video.next();
        } else {
            writer->appendAudio(std::move(*a));
            a = audio->next();
        }
    }
    if (count == 0) throw ClipExportError::noSegments();
    // A part of the range that could not be read is a hole in the clip: never saved silently.
    if (video.missingFrames() > 0)
        throw ClipExportError::writerFailed(fmt::format("{} frames missing", video.missingFrames()));

    AppLog::shared().debug(LogCategory::export_, [&] { return fmt::format("finishing: {} frames written", count); });
    writer->finish();
    writer.reset();
    movie.keep = true;  // complete: kept whatever happens from here on

    AppLog::shared().debug(LogCategory::export_, [] { return std::string("finished writing; making thumbnail"); });
    report(request.id, 0.95, "thumbnail");
    std::error_code ec;
    auto size = std::filesystem::file_size(movie.url, ec);
    const int64_t byteSize = ec ? 0 : int64_t(size);

    ReplayClip clip;
    clip.id = request.id;
    clip.name = request.name;
    clip.url = movie.url;
    clip.thumbnailURL = makeThumbnail(movie.url, directory);
    clip.frameRate = rate;
    clip.format = series.format;
    clip.inFrame = in;
    clip.outFrame = out;
    clip.startDate = series.date(in);
    clip.createdAt = std::chrono::system_clock::now();
    clip.sourceName = series.deviceName;
    clip.inputName = series.inputName;
    clip.markerLabel = request.markerLabel;
    clip.notes = request.notes;
    clip.byteSize = byteSize;
    ClipLibrary::writeSidecar(clip);

    report(request.id, 1, "done");
    AppLog::shared().notice(LogCategory::export_, [&] {
        return fmt::format("Clip saved: {} ({} frames, {})", movie.url.filename().string(), count,
                           TimeFormatter::bytes(byteSize));
    });
    return clip;
}

}  // namespace velmorant
