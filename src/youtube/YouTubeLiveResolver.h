#pragma once
// Links to the YouTube service: recognising and completing them, mapping them to the watch page
// or a channel's live page, reading a video's details through yt-dlp (with the tool's failures
// turned into YouTubeResolveError) and resolving a live stream to its HLS master playlist, by
// the tool or, without one, by reading the watch page.
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "youtube/YTDLP.h"
#include "youtube/YouTubeResolveError.h"

namespace velmorant {

/// The service's hosts, its watch page and the request the page is read with: settings, since
/// the service changes them over time (and tests point the page at a loopback server).
struct YouTubeServiceConfiguration {
    std::string mainHost = "youtube.com";
    std::string shortLinkHost = "youtu.be";
    std::string embedHost = "youtube-nocookie.com";
    /// The host that serves the HLS manifests of live streams.
    std::string manifestHost = "manifest.googlevideo.com";
    /// Scheme and host of the watch page and channel live links, without a trailing "/".
    std::string watchOrigin = "https://www.youtube.com";
    std::string userAgent =
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
        "Version/17.0 Safari/605.1.15";
    double pageTimeoutSeconds = 15;
    /// The largest watch page read.
    size_t pageLimitBytes = 8u << 20;

    /// The eight host names: main bare, www., m., music.; short-link bare, www.; embed bare, www.
    std::set<std::string> hosts() const;
};

class YouTubeLiveResolver {
public:
    using Configuration = YouTubeServiceConfiguration;

    enum class LiveStatus { is_live, is_upcoming, not_live, was_live, post_live };

    /// Through which a caller stops a running resolution.
    class Handle {
    public:
        /// Keeps the resolving task's stop source; stops it at once when `cancel()` came first.
        void attach(std::stop_source task);
        void cancel();
        bool cancelled() const;
        /// Blocks until the resolving task has ended (at once when there is none).
        void wait();

    private:
        friend class YouTubeLiveResolver;
        void finish();

        mutable std::mutex lock_;
        std::condition_variable finishedChanged_;
        std::optional<std::stop_source> task_;
        bool cancelled_ = false;
        bool running_ = false;
    };

    /// Success: the URL to play; failure: the error (`YouTubeResolveError` or another).
    struct Result {
        std::optional<std::string> url;
        std::exception_ptr error;
    };
    using Completion = std::function<void(Result)>;

    /// Largest tool answer read as JSON, and the deepest nesting accepted in it.
    static constexpr size_t jsonLimitBytes = 32u << 20;
    static constexpr int jsonDepthLimit = 128;
    static constexpr double detailsTimeout = 60;

    explicit YouTubeLiveResolver(std::shared_ptr<YTDLP> tool, Configuration configuration = {});
    const Configuration& configuration() const { return config_; }

    bool isYouTube(std::string_view url) const;
    std::string linkWithScheme(std::string_view typed) const;
    std::optional<std::string> watchURL(std::string_view url) const;
    std::optional<std::string> channelLiveURL(std::string_view url) const;
    bool isCollectionLink(std::string_view url) const;

    /// The tool's "-J" description of the link. Throws `YouTubeResolveError`,
    /// `CancellationError`, or `extractionFailed` for output that is no readable object.
    nlohmann::json videoInfo(std::string_view url, double timeout, std::stop_token stop = {}) const;
    /// The description in the tool's "-J" output, as `videoInfo` reads it. Throws
    /// `YouTubeResolveError` (`extractionFailed` for text that is no readable object).
    static nlohmann::json videoInfoFromOutput(std::string_view text);
    static LiveStatus liveStatus(const nlohmann::json& info);
    /// The HLS master playlist of a live stream's details; throws `YouTubeResolveError`.
    static std::string liveManifest(const nlohmann::json& info);
    /// The start date of "release_timestamp" when it is a number a date can hold.
    static std::optional<Date> releaseDate(const nlohmann::json& info);
    static YouTubeResolveError error(std::string_view toolErrorOutput);
    /// `lowerLine`: a lower-case line of the tool's output.
    static bool isNetworkFailure(std::string_view lowerLine);
    static std::optional<std::string> manifestURL(std::string_view page);

    /// Blocks until the link is resolved: non-service links come back unchanged. Throws.
    std::string resolveAsync(std::string_view url, std::stop_token stop = {}) const;
    /// Resolves on a thread of its own; `completion` runs at most once, on that thread (on the
    /// caller's thread, before returning, for a link that is not the service's).
    std::shared_ptr<Handle> resolve(std::string url, Completion completion) const;

    /// The watch page link of a video id (the id percent-encoded as a query value).
    std::string watchPageLink(std::string_view id) const;

private:
    std::optional<std::string> scrape(const std::string& page, std::stop_token stop) const;
    bool hostIsYouTube(std::string_view host) const;

    std::shared_ptr<YTDLP> tool_;
    Configuration config_;
    std::set<std::string> hosts_;
};

/// Whether `text` contains `phrase` when ASCII letters are compared without case (the same in
/// every locale).
bool containsIgnoringCase(std::string_view text, std::string_view phrase);
std::string asciiLowercased(std::string_view text);

}  // namespace velmorant
