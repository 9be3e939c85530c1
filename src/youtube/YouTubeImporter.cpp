/*
 * Turns one YouTube link into one MP4 in a chosen folder. importVideo checks the link, reads the
 * details through the resolver, downloads into a private work folder, puts the result in a staging
 * file beside the target and renames it over a reserved name. download repeats downloadOnce after
 * refusals: these arrive as YTDLPError, while other tool errors have already become Failure. The
 * formatUnavailable detail is the signal by which importVideo picks another format or a clearer
 * message.
 */
#include "youtube/YouTubeImporter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>

#include "base/Cancellation.h"
#include "base/URLComponents.h"
#include "base/Uuid.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

// yt-dlp tries the alternatives between slashes from left to right: H.264 first, then the two HEVC
// tags, each in MP4 and at most 1080 lines high.
constexpr const char* videoFormat =
    "bv*[ext=mp4][vcodec^=avc1][height<=1080]/bv*[ext=mp4][vcodec^=hvc1][height<=1080]/"
    "bv*[ext=mp4][vcodec^=hev1][height<=1080]";
// Picks a file that already holds both picture and sound, so no merge is needed.
constexpr const char* singleFileFormat = "best[ext=mp4]";
constexpr const char* audioFormat = "ba[ext=m4a]";
// An internal marker compared for equality, not text for the operator; importVideo replaces it
// with a proper failure.
constexpr const char* formatUnavailable = "format unavailable";

void waitFor(double seconds, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any changed;
    std::unique_lock lock(mutex);
    // The predicate is always false, so a spurious wake-up does not shorten the pause; only the
    // time running out or a stop request ends it.
    changed.wait_for(lock, stop, std::chrono::duration<double>(seconds), [] { return false; });
    if (stop.stop_requested()) throw CancellationError();
}

void throwIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) throw CancellationError();
}

/// The tool reads "-o" as an output template: a "%" of the path must stay a "%".
std::string outputTemplate(const std::filesystem::path& path) {
    std::string out;
    // A folder such as "/a/50%/" is passed as "/a/50%%/", which the tool turns back into one "%".
    for (const char c : path.string()) {
        out.push_back(c);
        if (c == '%') out.push_back('%');
    }
    return out;
}

bool isFormatUnavailable(const YouTubeImportFailure& failure) {
    return failure.kind() == YouTubeImportFailure::Kind::downloadFailed && failure.detail() == formatUnavailable;
}

// The refusal is recognised by the HTTP status in the tool's error text, and only for a run that
// failed, not for a timeout or a missing tool.
bool isRefusal(const YTDLPError& error) {
    return error.kind() == YTDLPError::Kind::failed && error.detail().find("HTTP Error 403") != std::string::npos;
}

/// Removes a folder and everything in it when it goes out of scope; failures are ignored.
struct FolderRemoval {
    std::filesystem::path folder;
    ~FolderRemoval() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

std::string textOf(const nlohmann::json& info, const char* key, const char* fallback) {
    const auto v = info.find(key);
    // A missing key and a value of another type, such as null, both give the fallback instead of
    // throwing.
    return v != info.end() && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

}  // namespace

YouTubeImporter::YouTubeImporter(std::shared_ptr<YTDLP> tool, Options options)
    : tool_(std::move(tool)), options_(std::move(options)), resolver_(tool_, options_.service) {}

std::filesystem::path YouTubeImporter::temporaryFolder() const {
    if (!options_.temporaryFolder.empty()) return options_.temporaryFolder;
    std::error_code ec;
    auto folder = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : folder;
}

// "[download]  42.5% of 10MiB" gives 42.5. A line like "[download] Destination: 50% off.mp4" gives
// nothing, because the text before the sign is not purely a number.
std::optional<double> YouTubeImporter::percent(std::string_view line) {
    constexpr std::string_view prefix = "[download]";
    if (!line.starts_with(prefix)) return std::nullopt;
    const size_t sign = line.find('%');
    if (sign == std::string_view::npos || sign < prefix.size()) return std::nullopt;
    auto number = line.substr(prefix.size(), sign - prefix.size());
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    while (!number.empty() && isBlank(number.front())) number.remove_prefix(1);
    while (!number.empty() && isBlank(number.back())) number.remove_suffix(1);
    if (number.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
    return std::clamp(value, 0.0, 100.0);
}

void YouTubeImporter::downloadOnce(const std::string& url, const std::string& format, const std::filesystem::path& to,
                                   Range range, const std::string& phase, const Progress& progress,
                                   std::stop_token stop) {
    // "--newline" puts each progress update on its own line, which percent depends on. "--no-part"
    // has the tool write straight to the given path, the one checked after the run.
    const std::vector<std::string> arguments{"-f",     format,       "--newline",          "--no-playlist",
                                             "--no-warnings", "--no-part", "--no-mtime", "--socket-timeout",
                                             "15",     "-o",         outputTemplate(to)};
    const auto onLine = [range, phase, progress](const std::string& line) {
        const auto p = percent(line);
        if (!p || !progress) return;
        // Maps the tool's percent into this stream's share: 50 percent within 0.02 to 0.8 reports
        // 0.41. The text is rounded down, so 99.9 shows as 99%.
        progress(range.lower + (range.upper - range.lower) * *p / 100,
                 phase + "… " + std::to_string(int64_t(std::floor(*p))) + "%");
    };
    try {
        tool_->run(arguments, {url}, downloadTimeout, onLine, stop);
    } catch (const YTDLPError& e) {
        // Passed on unchanged, since download recognises a refusal only as a YTDLPError.
        if (isRefusal(e)) throw;
        switch (e.kind()) {
        case YTDLPError::Kind::failed: {
            // Asked before the general mapping, because importVideo needs to tell this case from
            // other failures.
            if (containsIgnoringCase(e.detail(), "requested format is not available"))
                throw Failure::downloadFailed(formatUnavailable);
            auto mapped = YouTubeLiveResolver::error(e.detail());
            if (mapped.kind() == YouTubeResolveError::Kind::extractionFailed)
                throw Failure::downloadFailed(mapped.detail().empty() ? "yt-dlp failed" : mapped.detail());
            throw Failure::resolve(std::move(mapped));
        }
        case YTDLPError::Kind::notInstalled: throw Failure::resolve(YouTubeResolveError::needsTool());
        case YTDLPError::Kind::timedOut: throw Failure::downloadFailed("it took too long");
        default: throw Failure::downloadFailed(e.errorDescription().empty() ? "yt-dlp failed" : e.errorDescription());
        }
    }
    std::error_code ec;
    // A run without an error is not enough; the later steps need the file itself.
    if (!std::filesystem::exists(to, ec)) throw Failure::downloadFailed("yt-dlp wrote no file");
}

void YouTubeImporter::download(const std::string& url, const std::string& format, const std::filesystem::path& to,
                               Range range, const std::string& phase, const Progress& progress,
                               std::stop_token stop) {
    size_t refusals = 0;
    while (true) {
        try {
            downloadOnce(url, format, to, range, phase, progress, stop);
            return;
        } catch (const YTDLPError& e) {
            if (!isRefusal(e)) throw;
            // Three pauses allow four attempts. The fourth refusal finds refusals at 3 and gives
            // up without waiting.
            if (refusals >= refusalPauses.size()) {
                AppLog::shared().error(LogCategory::capture, [&] {
                    return "YouTube import: refused " + std::to_string(refusals + 1) + " times (HTTP 403)";
                });
                throw Failure::refused();
            }
            const int pause = refusalPauses[refusals];
            ++refusals;
            AppLog::shared().warning(LogCategory::capture, [&] {
                return "YouTube import: refused (HTTP 403); trying again in " + std::to_string(pause) + " s (" +
                       std::to_string(refusals + 1) + " of " + std::to_string(refusalPauses.size() + 1) + ")";
            });
            if (progress) progress(range.lower, phase + "… YouTube refused it, trying again");
            std::error_code ignored;
            // A partial file from the refused attempt goes first, so the next run starts afresh
            // and does not take it for a finished download.
            std::filesystem::remove(to, ignored);
            if (options_.sleeper) options_.sleeper(pause, stop);
            else waitFor(pause, stop);
            // A sleeper supplied through the options may return normally on a stop request, so the
            // request is checked again before the next attempt.
            throwIfStopped(stop);
        }
    }
}

std::filesystem::path YouTubeImporter::importVideo(const std::string& url, const std::filesystem::path& into,
                                                   const Progress& progress, std::stop_token stop) {
    const auto report = [&](double fraction, const std::string& text) {
        if (progress) progress(fraction, text);
    };
    // The link checks come before any progress report or tool run, so an unsuitable link fails at
    // once.
    if (!resolver_.isYouTube(url))
        throw Failure::notYouTube(options_.service.mainHost, options_.service.shortLinkHost);
    if (resolver_.isCollectionLink(url)) throw Failure::resolve(YouTubeResolveError::notOneVideo());

    report(0.0, "Reading video details…");
    nlohmann::json info;
    try {
        info = resolver_.videoInfo(url, YouTubeLiveResolver::detailsTimeout, stop);
    } catch (const YouTubeResolveError& e) {
        throw Failure::resolve(e);
    }
    // Only upcoming and running streams are turned away; any other status goes on to the download.
    switch (YouTubeLiveResolver::liveStatus(info)) {
    case YouTubeLiveResolver::LiveStatus::is_upcoming:
        throw Failure::resolve(YouTubeResolveError::upcoming(YouTubeLiveResolver::releaseDate(info)));
    case YouTubeLiveResolver::LiveStatus::is_live: throw Failure::liveStream();
    default: break;
    }
    const std::string name = sanitizedTitle(textOf(info, "title", ""), textOf(info, "id", "video"));
    AppLog::shared().notice(LogCategory::ui, [&] {
        const auto parts = URLComponents::parse(url);
        return "YouTube import: " + name + " from " + (parts && !parts->host.empty() ? parts->host : "youtube");
    });

    report(0.02, "Downloading video…");
    const auto work = temporaryFolder() / (std::string(workFolderPrefix) + Uuid::random().toString());
    // mkdir fails when the name exists, so the folder is known to be new, and its mode closes it
    // to other users. The removal guard follows only after success and thus never deletes a folder
    // made by someone else.
    if (::mkdir(work.c_str(), 0700) != 0) throw Failure::cannotWrite("no temporary folder");
    const FolderRemoval removeWork{work};

    const auto video = work / "video.mp4", audio = work / "audio.m4a", single = work / "progressive.mp4";
    bool singleFile = false;
    try {
        download(url, videoFormat, video, {0.02, 0.8}, "Downloading video", progress, stop);
    } catch (const Failure& failure) {
        // Only a missing format leads to the single-file attempt; refusals, timeouts and other
        // failures end the import here.
        if (!isFormatUnavailable(failure)) throw;
        try {
            download(url, singleFileFormat, single, {0.02, 0.95}, "Downloading video", progress, stop);
        } catch (const Failure& again) {
            if (isFormatUnavailable(again)) throw Failure::noCompatibleVideo();
            throw;
        }
        singleFile = true;
    }
    // A single file already has its sound. Otherwise the audio fills 0.8 to 0.95, following on
    // from the video's 0.02 to 0.8.
    if (!singleFile) {
        try {
            download(url, audioFormat, audio, {0.8, 0.95}, "Downloading audio", progress, stop);
        } catch (const Failure& failure) {
            if (isFormatUnavailable(failure)) throw Failure::audioNeedsReencode();
            throw;
        }
    }
    throwIfStopped(stop);
    report(0.95, "Combining video and audio…");

    std::error_code ec;
    std::filesystem::create_directories(into, ec);
    if (ec) throw Failure::cannotWrite(ec.message());
    // From here on an empty file stands under the final name, which is why the failure path below
    // deletes it as well as the staging file.
    const auto final = reserveUniqueFile(into, name, "mp4");
    // Staged in the target folder so that the rename stays within one file system and a
    // half-written video never bears the final name.
    const auto staging = into / (std::string(stagingPrefix) + Uuid::random().toString() + ".mp4");
    const auto removeBoth = [&] {
        ::unlink(staging.c_str());
        ::unlink(final.c_str());
    };
    try {
        if (singleFile) {
            // Copied, not renamed: the work folder may lie on another file system, and it is
            // deleted with its contents on return.
            std::filesystem::copy_file(single, staging, ec);
            if (ec) throw Failure::cannotWrite(ec.message());
        } else {
            merge(video, audio, staging, stop);
        }
        // The last point at which a stop still cancels the import; after the rename the video is
        // kept.
        throwIfStopped(stop);
        if (::rename(staging.c_str(), final.c_str()) != 0) throw Failure::cannotWrite(std::strerror(errno));
    } catch (...) {
        // Catches everything, cancellation included, so neither the placeholder nor a partial
        // staging file is left. Unlinking one that does not exist does no harm.
        removeBoth();
        throw;
    }
    report(1.0, "Done");
    AppLog::shared().notice(LogCategory::ui,
                            [&] { return "YouTube import: saved " + final.filename().string(); });
    return final;
}

}  // namespace velmorant
