#pragma once
// The one place that knows where yt-dlp is, which version it is, whether the application
// installed it, and how it is run, installed and updated.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "youtube/ChildProcess.h"
#include "youtube/YTDLPError.h"
#include "youtube/YTDLPInfo.h"

namespace velmorant {

class YTDLP {
public:
    struct Configuration {
        /// The application's own copy (whether it exists or not).
        std::filesystem::path appManagedURL;
        /// Searched in order; the application's own PATH is not searched.
        std::vector<std::filesystem::path> candidates;
        std::vector<std::filesystem::path> jsRuntimeCandidates;
        /// Scheme and host (and port) of the tool's release downloads, without a trailing "/".
        std::string releaseHost = defaultReleaseHost;
        /// Where downloads are kept while an install runs; empty: the user's temporary folder.
        std::filesystem::path temporaryFolder;
        /// A download body that delivers nothing for this long is abandoned.
        double downloadStallSeconds = 60;
        ChildProcess::Options processOptions;

        /// The places of this computer: the application's copy under the data folder
        /// ($XDG_DATA_HOME/velmorant, "velmorant-dev" for a development copy) + "/bin/yt-dlp",
        /// then /usr/local/bin, /usr/bin (the system package) and ~/.local/bin.
        static Configuration standard(bool isDevelopmentCopy, std::string releaseHost = defaultReleaseHost);
    };

    static constexpr const char* defaultReleaseHost = "https://github.com";
    /// The standalone x86-64 Linux build of the release.
    static constexpr const char* releaseAssetName = "yt-dlp_linux";
    static constexpr const char* downloadPrefix = "velmorant-ytdlp-dl-";
    static constexpr const char* installPrefix = ".yt-dlp-";
    static constexpr double probeTimeout = 20;
    static constexpr double installProbeTimeout = 60;
    static constexpr double updateTimeout = 300;
    /// Install leftovers beside the application's copy older than this are swept.
    static constexpr int64_t leftoverAgeSeconds = 12 * 3600;

    explicit YTDLP(Configuration configuration);
    const Configuration& configuration() const { return config_; }

    // ---- Locating and running. All block while a probe or run goes on: never call them on
    // the main thread.

    /// The tool to use: the first candidate that is an executable file and answers its version
    /// probe. Cached with the candidates' file stamps: nothing runs while no candidate changed.
    std::optional<YTDLPInfo> locate();
    /// A JavaScript runtime (deno) that the tool finds through the children's PATH, or nothing.
    std::optional<std::filesystem::path> locateJSRuntime() const;
    /// Probes one executable with "--ignore-config --version": the trimmed output when it is one
    /// line of 1 to 63 characters (the exit status is not looked at), else nothing (logged).
    std::optional<std::string> version(const std::filesystem::path& executable, double timeout) const;
    YTDLPInfo::Source source(const std::filesystem::path& executable) const;
    /// Forgets the last search, so that the next `locate()` probes again.
    void clearCache();

    struct RunOutput {
        std::vector<uint8_t> stdout;
        std::string stderr;
    };
    /// Runs the located tool with `arguments(arguments, urls)`. Throws `YTDLPError::notInstalled`,
    /// `failed` (non-zero exit), `spawnFailed`, `timedOut`, or `CancellationError`.
    RunOutput run(const std::vector<std::string>& arguments, const std::vector<std::string>& urls, double timeout,
                  ChildProcess::LineHandler onStdoutLine = {}, std::stop_token stop = {});

    // ---- Installing and updating the application's own copy.

    std::string releaseBinaryURL() const;
    std::string releaseChecksumsURL() const;
    /// Downloads the release's checksum list and binary, checks and installs the binary at
    /// `appManagedURL`. `progress` gets 0, then 0.05 … 0.90 during the download, then 1 (any
    /// thread). Throws `YTDLPError` (`installFailed`, `checksumMismatch`, `spawnFailed`),
    /// `HTTPError` or `CancellationError`. The existing copy is untouched on failure and the
    /// downloads are gone.
    YTDLPInfo installAppManaged(const std::function<void(double)>& progress, std::stop_token stop = {});
    /// Runs the application's copy with "-U". Throws `notInstalled`, `notAppManaged` (without
    /// running anything), `failed`, `spawnFailed`, `timedOut` or `CancellationError`.
    void updateAppManaged(std::stop_token stop = {});
    /// Checks `binary` against the list, writes it beside `destination`, makes it executable,
    /// test-runs it and only then renames it over `destination`.
    YTDLPInfo installVerified(const std::filesystem::path& binary, std::string_view checksums,
                              const std::filesystem::path& destination, std::string_view name);
    /// Removes ".yt-dlp-*" files older than 12 h beside the application's copy (left by a crash
    /// during an install). Answers how many went.
    size_t sweepInstallLeftovers() const;

    // ---- Pure helpers.

    /// "--ignore-config", the arguments, then "--" and the links when there are any, so that
    /// no link can be read as an option.
    static std::vector<std::string> arguments(const std::vector<std::string>& arguments,
                                              const std::vector<std::string>& urls);
    /// "inode:size:seconds.nanoseconds" of the file (links followed), or "-".
    static std::string fileStamp(const std::filesystem::path& path);
    /// What follows "ERROR:" on the first line that begins with it (after spaces and tabs).
    static std::optional<std::string> firstErrorLine(std::string_view text);
    /// Every "http://…" or "https://…" run becomes "<host>", or "<link>" when it has no host.
    static std::string redactURLs(std::string_view text);
    /// The lower-case SHA-256 that the checksum list gives for `name`, or nothing.
    static std::optional<std::string> expectedChecksum(std::string_view list, std::string_view name);
    /// The lines of a text, split at every line-ending character, empty ones dropped.
    static std::vector<std::string_view> lines(std::string_view text);
    /// "/usr/local/bin:/usr/bin:/bin:" + ~/.deno/bin: the PATH of every child.
    static std::string searchPath();
    /// 64 lower-case hexadecimal digits.
    static std::string sha256Hex(std::span<const uint8_t> bytes);
    /// The SHA-256 of a whole file (memory-mapped), or nothing when it cannot be read or is empty.
    static std::optional<std::string> sha256OfFile(const std::filesystem::path& path);

private:
    std::filesystem::path download(const std::string& url, const std::function<void(double)>& progress,
                                   std::stop_token stop) const;

    Configuration config_;
    std::mutex cacheLock_;
    std::optional<std::pair<std::string, std::optional<YTDLPInfo>>> cached_;
};

}  // namespace velmorant
