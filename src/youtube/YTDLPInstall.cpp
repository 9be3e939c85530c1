// Installing and updating the application's own copy of yt-dlp.
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/HTTPClient.h"
#include "base/Utf8.h"
#include "base/Uuid.h"
#include "diagnostics/AppLog.h"
#include "youtube/YTDLP.h"
#include "youtube/LeftoverSweep.h"

namespace velmorant {

namespace {

/// A whole file mapped read-only; empty when it cannot be read or holds nothing.
class MappedFile {
public:
    // Only a regular file with at least one byte gets mapped, because mmap refuses a length of
    // zero. On any failure the members keep their null and zero defaults, so bytes() is an empty
    // span and callers test just that. The descriptor can be closed straight away: a mapping
    // outlives it.
    explicit MappedFile(const std::filesystem::path& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                data_ = static_cast<const uint8_t*>(p);
                size_ = size_t(st.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
    }
    // A copy would unmap the same pages a second time when it is destroyed.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    // The span points into the mapping and must not be used after this object is gone.
    std::span<const uint8_t> bytes() const { return {data_, size_}; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

/// Removes the listed files when it goes, whatever happened.
struct RemoveOnExit {
    // Callers may add a path once its file exists, or clear the list to keep what is there.
    std::vector<std::filesystem::path> paths;
    ~RemoveOnExit() {
        for (const auto& p : paths) {
            // The overload with an error code does not throw. A throw from this destructor, which
            // also runs while an exception unwinds, would end the process.
            std::error_code ignored;
            std::filesystem::remove(p, ignored);
        }
    }
};

// Accepts lower case only; expectedChecksum folds the letters before it asks.
bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// write() may take fewer bytes than offered, so the loop continues from what was accepted. An
// interrupted call is repeated, and a result of zero counts as failure because retrying it could
// loop forever.
bool writeAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// A file that cannot be opened reads as empty text, which later shows up as a checksum list
// without the wanted entry.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return decodeUTF8(s.str());
}

}  // namespace

// Answers an empty string when the digest fails. That can never equal a 64-digit expected sum, so
// installVerified treats a failed digest as a mismatch.
std::string YTDLP::sha256Hex(std::span<const uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xAF gives 10 and then 15, written as "af".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Nothing is answered for a missing, unreadable or empty file alike, since the mapping is empty in
// each of these cases.
std::optional<std::string> YTDLP::sha256OfFile(const std::filesystem::path& path) {
    MappedFile file(path);
    if (file.bytes().empty()) return std::nullopt;
    return sha256Hex(file.bytes());
}

// Takes the first field of a line as the sum and the last as the file name. Runs of spaces yield
// no empty pieces, because a piece is kept only when it has a length. The first well-formed line
// with the exact name wins.
std::optional<std::string> YTDLP::expectedChecksum(std::string_view list, std::string_view name) {
    for (auto line : lines(list)) {
        std::vector<std::string_view> pieces;
        size_t start = 0;
        while (start <= line.size()) {
            size_t end = line.find(' ', start);
            if (end == std::string_view::npos) end = line.size();
            if (end > start) pieces.push_back(line.substr(start, end - start));
            start = end + 1;
        }
        if (pieces.size() < 2) continue;
        std::string_view file = pieces.back();
        // Checksum tools put "*" before the name of a file read in binary mode; it is not part of
        // the name.
        if (file.starts_with("*")) file.remove_prefix(1);
        std::string sum(pieces.front());
        // The cast matters: tolower is undefined for negative char values, which bytes above 127
        // can be.
        for (auto& c : sum) c = char(std::tolower(static_cast<unsigned char>(c)));
        // SHA-256 has 32 bytes, hence 64 hex digits. A line with a malformed sum is passed over,
        // and a later line for the same name can still match.
        if (file == name && sum.size() == 64 && std::all_of(sum.begin(), sum.end(), isHexDigit)) return sum;
    }
    return std::nullopt;
}

// The asset name is also the key installAppManaged looks up in the checksum list, so the two have
// to stay the same.
std::string YTDLP::releaseBinaryURL() const {
    return config_.releaseHost + "/yt-dlp/yt-dlp/releases/latest/download/" + releaseAssetName;
}

std::string YTDLP::releaseChecksumsURL() const {
    return config_.releaseHost + "/yt-dlp/yt-dlp/releases/latest/download/SHA2-256SUMS";
}

std::filesystem::path YTDLP::download(const std::string& url, const std::function<void(double)>& progress,
                                      std::stop_token stop) const {
    const auto folder = config_.temporaryFolder.empty() ? ChildProcess::temporaryFolder() : config_.temporaryFolder;
    // A random name keeps two downloads running at once from writing to the same file.
    const auto file = folder / (std::string(downloadPrefix) + Uuid::random().toString());
    HTTPOptions options;
    options.stop = stop;
    options.stallSeconds = config_.downloadStallSeconds;
    if (progress)
        options.progress = [&progress](int64_t received, int64_t expected) {
            // Without a known total there is no fraction to report, and the test also prevents a
            // division by zero.
            if (expected > 0) progress(double(received) / double(expected));
        };
    const auto response = HTTPClient::download(url, file, options);
    // Whatever an unsuccessful answer left on disk is removed before the throw. On success the
    // file belongs to the caller, who must delete it.
    if (response.status < 200 || response.status > 299) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        throw YTDLPError::installFailed("the download failed (" + std::to_string(response.status) + ")");
    }
    return file;
}

// Fetches the checksum list and the binary, then leaves checking and placing them to
// installVerified. Exceptions pass through to the caller, and final progress is reported only
// after a completed install.
YTDLPInfo YTDLP::installAppManaged(const std::function<void(double)>& progress, std::stop_token stop) {
    AppLog::shared().notice(LogCategory::capture, [&] {
        return "YouTube Support: downloading yt-dlp from " + HTTPClient::host(releaseBinaryURL()).value_or("");
    });
    auto report = [&](double f) {
        if (progress) progress(f);
    };
    report(0);
    sweepInstallLeftovers();
    // Declared before the first download, so the checksum list is removed even when fetching the
    // binary throws.
    RemoveOnExit downloads;
    // The order counts: the list is read back as paths[0] and the binary as paths[1].
    downloads.paths.push_back(download(releaseChecksumsURL(), {}, stop));
    // The binary fills 0.05 to 0.90 of the progress, so half of it reports 0.475. The rest is left
    // for the check and the trial run.
    downloads.paths.push_back(download(releaseBinaryURL(), [&](double f) { report(0.05 + 0.85 * f); }, stop));
    const std::string checksums = readText(downloads.paths[0]);
    auto info = installVerified(downloads.paths[1], checksums, config_.appManagedURL, releaseAssetName);
    report(1);
    return info;
}

// Nothing touches the destination file until the checksum has matched and a staged copy has run. A
// failure before the rename therefore leaves an earlier tool in place.
YTDLPInfo YTDLP::installVerified(const std::filesystem::path& binary, std::string_view checksums,
                                 const std::filesystem::path& destination, std::string_view name) {
    const auto expected = expectedChecksum(checksums, name);
    if (!expected) throw YTDLPError::installFailed("the checksum list has no " + std::string(name) + " entry");
    // This one mapping is both hashed and later written to the staged file, so the download is not
    // opened twice.
    MappedFile file(binary);
    if (file.bytes().empty()) throw YTDLPError::installFailed("the download is empty");
    if (sha256Hex(file.bytes()) != *expected) {
        AppLog::shared().error(LogCategory::capture, [] { return "YouTube Support: checksum mismatch; not installed"; });
        throw YTDLPError::checksumMismatch();
    }

    const auto folder = destination.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw YTDLPError::installFailed(ec.message());

    // Staged beside the destination because rename() works only within one file system.
    const auto staged = folder / (std::string(installPrefix) + Uuid::random().toString());
    // O_EXCL refuses a name that already exists. The mode stays private to the user until the
    // content is complete.
    const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    if (fd < 0) throw YTDLPError::installFailed(std::strerror(errno));
    // Created only after open succeeded, so it never deletes a file this call did not make.
    RemoveOnExit removeStaged{{staged}};
    // fsync comes before the rename so that a crash cannot leave the final name on unwritten data.
    // fchmod sets 0755 exactly, whereas the mode given to open is narrowed by the umask.
    const bool written = writeAll(fd, file.bytes()) && ::fsync(fd) == 0 && ::fchmod(fd, 0755) == 0;
    // close stands first in the condition so that it runs even after a failed write. It must also
    // precede the trial run, as Linux refuses to execute a file still open for writing.
    if (::close(fd) != 0 || !written) throw YTDLPError::installFailed("could not write the file");

    // Only a copy that passed the checksum runs, and only from its staged name.
    const auto tested = version(staged, installProbeTimeout);
    if (!tested) throw YTDLPError::installFailed("the downloaded tool did not run");
    // The rename replaces an earlier tool in one step; a process starting it finds either the old
    // file or the new one.
    if (::rename(staged.c_str(), destination.c_str()) != 0) throw YTDLPError::installFailed(std::strerror(errno));
    removeStaged.paths.clear();
    // Keep the rename across a crash.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }

    // Done after the rename, so that the next lookup does not answer from what was known about the
    // previous tool.
    clearCache();
    AppLog::shared().notice(LogCategory::capture, [&] { return "YouTube Support: installed yt-dlp " + *tested; });
    return YTDLPInfo{destination, *tested, source(destination)};
}

// Looks only in the folder of the managed tool and only at names with the staging prefix, so the
// installed tool itself is not a candidate.
size_t YTDLP::sweepInstallLeftovers() const {
    LeftoverSweep sweep{[](const std::string& name) { return name.starts_with(installPrefix); },
                        std::chrono::seconds(leftoverAgeSeconds), true};
    return sweep.run(config_.appManagedURL.parent_path(), std::chrono::system_clock::now());
}

// Lets the tool update itself through its own "-U". A copy from any other source is refused before
// anything runs.
void YTDLP::updateAppManaged(std::stop_token stop) {
    const auto info = locate();
    if (!info) throw YTDLPError::notInstalled();
    if (info->source != YTDLPInfo::Source::appManaged) throw YTDLPError::notAppManaged(info->source);
    ChildProcess::Output output;
    try {
        output = ChildProcess::run(info->url, {"--ignore-config", "-U"}, updateTimeout, {}, stop, config_.processOptions);
    } catch (...) {
        // The tool may have replaced itself before it was stopped.
        clearCache();
        throw;
    }
    // Cleared before the exit code is looked at, since a run that reports failure may have changed
    // the file too.
    clearCache();
    if (output.exitCode != 0) throw YTDLPError::failed(output.exitCode, decodeUTF8(output.stderr));
    AppLog::shared().notice(LogCategory::capture, [] { return "YouTube Support: yt-dlp updated"; });
}

}  // namespace velmorant
