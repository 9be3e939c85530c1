#include "clips/ClipLibrary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "base/FileError.h"
#include "base/Json.h"
#include "clips/ClipExporter.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

using std::filesystem::path;

std::string trimmed(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool isMovie(const path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".mov";
}

/// The file's birth time where the file system keeps one, else its modification time.
std::optional<Date> creationDate(const path& p) {
    struct statx st {};
    if (::statx(AT_FDCWD, p.c_str(), 0, STATX_BTIME | STATX_MTIME, &st) != 0) return std::nullopt;
    const auto& t = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(t.tv_sec) +
                                                            std::chrono::nanoseconds(t.tv_nsec)));
}

VideoColorspace colorspaceFor(int height) {
    if (height < 720) return VideoColorspace::rec601;
    if (height < 1081) return VideoColorspace::rec709;
    return VideoColorspace::rec2020;
}

/// Copies `from` into a new temporary file beside `to` and renames it over `to`.
void copyReplacing(const path& from, const path& to) {
    std::string pattern = (to.parent_path() / ("." + to.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) throwFileError("cannot copy to", to, errno);
    const path temporary = pattern;
    ::close(fd);
    try {
        std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(temporary, std::filesystem::status(from).permissions() |
                                                    std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write);
        int sync = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        if (sync < 0 || ::fsync(sync) != 0) {
            int err = errno;
            if (sync >= 0) ::close(sync);
            throwFileError("cannot copy to", to, err);
        }
        ::close(sync);
        std::filesystem::rename(temporary, to);
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        throw;
    }
}

}  // namespace

ClipLibrary::ClipLibrary(path directory, std::shared_ptr<Trash> trash)
    : directory_(std::move(directory)), trash_(std::move(trash)) {}

path ClipLibrary::directory() const {
    std::lock_guard g(lock_);
    return directory_;
}

void ClipLibrary::setDirectory(path directory) {
    std::lock_guard g(lock_);
    directory_ = std::move(directory);
}

void ClipLibrary::writeSidecar(const ReplayClip& clip) {
    writeJsonAtomically(ClipFiles::sidecarURL(clip.url), toJson(clip));
}

std::optional<ClipMovieInfo> ClipLibrary::probe(const path& movie) {
    struct stat st {};
    if (::stat(movie.c_str(), &st) != 0) return std::nullopt;
    FileKey key{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
                int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    {
        std::lock_guard g(probesLock_);
        if (auto it = probes_.find(key); it != probes_.end()) return it->second;
    }
    auto info = ClipMovieInfo::probe(movie);
    std::lock_guard g(probesLock_);
    probes_[key] = info;
    return info;
}

std::optional<ReplayClip> ClipLibrary::clipFromFile(const path& movie) {
    auto info = probe(movie);
    if (!info) return std::nullopt;
    const FrameRate rate = FrameRate::fromFps(info->nominalFrameRate > 0 ? info->nominalFrameRate : 30);
    const int64_t frames = info->duration.isNumeric() ? rate.frames(info->duration.seconds()) : 0;
    const Date created = creationDate(movie).value_or(std::chrono::system_clock::now());

    ReplayClip clip;
    clip.id = Uuid::random();
    clip.name = movie.stem().string();
    clip.url = movie;
    clip.frameRate = rate;
    clip.format.width = info->width;
    clip.format.height = info->height;
    clip.format.frameRate = rate;
    clip.format.scanMode = ScanMode::progressive;
    clip.format.pixelFormat = CapturePixelFormat::yuv422_8bit;
    clip.format.colorspace = colorspaceFor(info->height);
    clip.inFrame = 0;
    clip.outFrame = std::max<int64_t>(frames - 1, 0);
    clip.startDate = created;
    clip.createdAt = created;
    clip.sourceName = "—";
    clip.inputName = "—";
    std::error_code ec;
    auto size = std::filesystem::file_size(movie, ec);
    clip.byteSize = ec ? 0 : int64_t(size);
    return clip;
}

std::vector<ReplayClip> ClipLibrary::load() {
    const path folder = directory();
    std::vector<path> movies;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return {};
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (isMovie(it->path())) movies.push_back(it->path());
    }

    std::vector<ReplayClip> clips;
    for (const path& movie : movies) {
        std::optional<ReplayClip> clip;
        try {
            clip = replayClipFromJson(Json::readFile(ClipFiles::sidecarURL(movie)));
        } catch (const std::exception&) {
            clip.reset();  // unreadable or not a clip: described from the movie
        }
        if (clip) {
            clip->url = movie;
            std::error_code missing;
            if (clip->thumbnailURL && !std::filesystem::exists(*clip->thumbnailURL, missing)) clip->thumbnailURL.reset();
            std::error_code sizeError;
            auto size = std::filesystem::file_size(movie, sizeError);
            if (!sizeError) clip->byteSize = int64_t(size);
        } else {
            clip = clipFromFile(movie);
        }
        if (clip) clips.push_back(std::move(*clip));
    }
    std::stable_sort(clips.begin(), clips.end(),
                     [](const ReplayClip& a, const ReplayClip& b) { return a.createdAt > b.createdAt; });

    // Forget the probes of files that are gone or changed.
    std::set<FileKey> seen;
    for (const path& movie : movies) {
        struct stat st {};
        if (::stat(movie.c_str(), &st) == 0)
            seen.insert(FileKey{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
                                int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec});
    }
    std::lock_guard g(probesLock_);
    std::erase_if(probes_, [&](const auto& entry) { return !seen.contains(entry.first); });
    return clips;
}

ReplayClip ClipLibrary::rename(const ReplayClip& clip, const std::string& name) {
    const std::string newName = trimmed(name);
    if (newName.empty()) return clip;

    path movie;
    for (int attempt = 0;; ++attempt) {
        movie = ClipExporter::uniqueURL(clip.url.parent_path(), newName, "mov");
        if (moveWithoutReplacing(clip.url, movie)) break;
        if (attempt >= 100) throwFileError("cannot rename", clip.url, EEXIST);
    }
    ReplayClip result = clip;
    result.name = newName;
    result.url = movie;
    std::optional<path> movedThumbnail;
    if (clip.thumbnailURL) {
        path thumbnail = clip.thumbnailURL->parent_path() / (movie.stem().string() + ".jpg");
        try {
            if (moveWithoutReplacing(*clip.thumbnailURL, thumbnail)) movedThumbnail = thumbnail;
        } catch (const std::exception&) {
        }
        if (movedThumbnail) result.thumbnailURL = movedThumbnail;
    }
    try {
        writeSidecar(result);
    } catch (...) {
        // Put the files back where the old sidecar (still in place) describes them.
        try {
            if (movedThumbnail) moveWithoutReplacing(*movedThumbnail, *clip.thumbnailURL);
            moveWithoutReplacing(movie, clip.url);
        } catch (const std::exception&) {
        }
        throw;
    }
    std::error_code ec;
    std::filesystem::remove(ClipFiles::sidecarURL(clip.url), ec);
    AppLog::shared().notice(LogCategory::export_, [&] { return fmt::format("Clip renamed: {} → {}", clip.name, newName); });
    return result;
}

void ClipLibrary::remove(const ReplayClip& clip) {
    trash_->trashItem(clip.url);
    const path sidecar = ClipFiles::sidecarURL(clip.url);
    std::error_code ec;
    if (std::filesystem::exists(sidecar, ec)) {
        try {
            trash_->trashItem(sidecar);
        } catch (const std::exception&) {
        }
    }
    if (clip.thumbnailURL) std::filesystem::remove(*clip.thumbnailURL, ec);
    AppLog::shared().notice(LogCategory::export_, [&] { return "Clip moved to Trash: " + clip.name; });
}

path ClipLibrary::exportCopy(const ReplayClip& clip, const path& destination) {
    try {
        std::error_code ec;
        const path target = std::filesystem::absolute(destination).lexically_normal();
        if (target == std::filesystem::absolute(clip.url).lexically_normal() ||
            std::filesystem::equivalent(target, clip.url, ec))
            throw ClipLibraryError("The copy would replace the clip's own movie.");
        copyReplacing(clip.url, target);
        AppLog::shared().notice(LogCategory::export_, [&] { return "Clip copied to " + target.string(); });
        return target;
    } catch (const std::filesystem::filesystem_error& e) {
        AppLog::shared().error(LogCategory::export_, [&] { return "Copy failed: " + e.code().message(); });
        throw;
    } catch (const std::exception& e) {
        AppLog::shared().error(LogCategory::export_, [&] { return std::string("Copy failed: ") + e.what(); });
        throw;
    }
}

}  // namespace velmorant
