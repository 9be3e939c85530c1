#pragma once
// One YouTube video link into one MP4 file, without re-encoding: details through yt-dlp, the
// video and audio streams downloaded with paced retries after refusals, joined by a remux, and
// saved under a free name made from the title. Nothing temporary is left behind.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/Json.h"
#include "youtube/YTDLP.h"
#include "youtube/YouTubeImportFailure.h"
#include "youtube/YouTubeLiveResolver.h"

namespace velmorant {

struct YouTubeImporterOptions {
    /// Where work folders are made; empty: the system's temporary folder.
    std::filesystem::path temporaryFolder;
    /// The pauses between refused attempts; empty: a real wait.
    std::function<void(double seconds, std::stop_token stop)> sleeper;
    YouTubeServiceConfiguration service;
};

class YouTubeImporter {
public:
    using Failure = YouTubeImportFailure;
    /// A fraction from 0 to 1 and a short text; called from any thread.
    using Progress = std::function<void(double fraction, const std::string& text)>;
    /// Waits `seconds`; throws `CancellationError` at once when `stop` is requested.
    using Sleeper = std::function<void(double seconds, std::stop_token stop)>;

    struct Range {
        double lower = 0, upper = 1;
    };

    using Options = YouTubeImporterOptions;

    /// Pauses before each new attempt after a refusal (HTTP 403), in seconds.
    static constexpr std::array<int, 3> refusalPauses{2, 4, 8};
    static constexpr double downloadTimeout = 10800;
    static constexpr const char* workFolderPrefix = "velmorant-youtube-";
    static constexpr const char* stagingPrefix = ".velmorant-import-";
    static constexpr int64_t leftoverAgeSeconds = 43200;
    static constexpr size_t nameCharacterLimit = 120;
    static constexpr size_t nameByteBudget = 200;

    YouTubeImporter(std::shared_ptr<YTDLP> tool, Options options = {});

    /// Imports the video into `into` (made with its parents when missing) and answers the saved
    /// file. Throws `Failure`, `CancellationError`, or what a step passes through.
    std::filesystem::path importVideo(const std::string& url, const std::filesystem::path& into,
                                      const Progress& progress, std::stop_token stop = {});

    /// One stream by one tool run, tried again after refusals as `refusalPauses` says.
    void download(const std::string& url, const std::string& format, const std::filesystem::path& to, Range range,
                  const std::string& phase, const Progress& progress, std::stop_token stop = {});

    /// The percent of a "[download]" line of the tool, clamped to 0 … 100; nothing for any other
    /// line or one whose number does not read or is not finite.
    static std::optional<double> percent(std::string_view line);

    /// Joins the first video stream of `video` and the first audio stream of `audio` into the MP4
    /// `to` by copying packets: each from its own start placed at 0, both cut to the shorter,
    /// display matrix and codec tags kept, the index before the data. Throws `Failure`
    /// (`mergeFailed`) or `CancellationError`; a partly written `to` is removed.
    static void merge(const std::filesystem::path& video, const std::filesystem::path& audio,
                      const std::filesystem::path& to, std::stop_token stop = {});

    /// A file name (without extension) made from the title, never empty, never a path.
    static std::string sanitizedTitle(std::string_view title, std::string_view id);
    /// Creates the first free "base.ext", "base 2.ext" … "base 999.ext" in `folder`, empty.
    /// Throws `Failure` `cannotWrite`.
    static std::filesystem::path reserveUniqueFile(const std::filesystem::path& folder, const std::string& base,
                                                   const std::string& ext);
    /// Removes leftovers older than 12 h: work folders and tool folders in `temporary`, staging
    /// files in `downloads`, and, when given, the tool installer's ".yt-dlp-" files in `toolFolder`.
    /// Answers how many entries went; never throws.
    static size_t removeStaleFiles(const std::filesystem::path& temporary, const std::filesystem::path& downloads,
                                   Date now, const std::filesystem::path& toolFolder = {});

private:
    void downloadOnce(const std::string& url, const std::string& format, const std::filesystem::path& to, Range range,
                      const std::string& phase, const Progress& progress, std::stop_token stop);
    std::filesystem::path temporaryFolder() const;

    std::shared_ptr<YTDLP> tool_;
    Options options_;
    YouTubeLiveResolver resolver_;
};

}  // namespace velmorant
