#include "youtube/YouTubeLiveResolver.h"

#include <array>
#include <cctype>
#include <cmath>
#include <thread>
#include <utility>

#include "base/Cancellation.h"
#include "base/HTTPClient.h"
#include "base/URLComponents.h"
#include "base/Utf8.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

bool isASCIIUpper(char c) { return c >= 'A' && c <= 'Z'; }
char asciiLower(char c) { return isASCIIUpper(c) ? char(c - 'A' + 'a') : c; }

/// Lower case, one trailing "." removed.
std::string normalisedHost(std::string_view host) {
    std::string out = asciiLowercased(host);
    if (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

/// Percent-escapes what a path segment cannot hold; "@" of a channel handle stays.
std::string pathSegmentText(std::string_view segment) {
    std::string out;
    for (const char c : segment) {
        if (c == '@') out.push_back(c);
        else out += URLComponents::percentEncoded(std::string_view(&c, 1));
    }
    return out;
}

/// Whether a JSON text nests arrays and objects deeper than `limit` (strings skipped).
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    size_t copied = 0;
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, copied)) {
        out.append(text.substr(copied, at - copied));
        out.append(to);
        copied = at + from.size();
    }
    out.append(text.substr(copied));
    return out;
}

std::string hostOr(std::string_view url, const char* fallback) {
    const auto parts = URLComponents::parse(url);
    return parts && !parts->host.empty() ? parts->host : std::string(fallback);
}

}  // namespace

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
}

bool containsIgnoringCase(std::string_view text, std::string_view phrase) {
    if (phrase.empty()) return true;
    if (phrase.size() > text.size()) return false;
    for (size_t i = 0; i + phrase.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < phrase.size() && asciiLower(text[i + k]) == asciiLower(phrase[k])) ++k;
        if (k == phrase.size()) return true;
    }
    return false;
}

std::set<std::string> YouTubeServiceConfiguration::hosts() const {
    return {mainHost,      "www." + mainHost,      "m." + mainHost,  "music." + mainHost,
            shortLinkHost, "www." + shortLinkHost, embedHost,        "www." + embedHost};
}

YouTubeLiveResolver::YouTubeLiveResolver(std::shared_ptr<YTDLP> tool, Configuration configuration)
    : tool_(std::move(tool)), config_(std::move(configuration)), hosts_(config_.hosts()) {}

bool YouTubeLiveResolver::hostIsYouTube(std::string_view host) const {
    return !host.empty() && hosts_.count(normalisedHost(host)) > 0;
}

bool YouTubeLiveResolver::isYouTube(std::string_view url) const {
    const auto parts = URLComponents::parse(url);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https")) return false;
    return hostIsYouTube(parts->host);
}

std::string YouTubeLiveResolver::linkWithScheme(std::string_view typed) const {
    if (typed.find("://") != std::string_view::npos) return std::string(typed);
    const auto host = typed.substr(0, typed.find_first_of("/?#"));
    if (hostIsYouTube(host)) return "https://" + std::string(typed);
    return std::string(typed);
}

std::string YouTubeLiveResolver::watchPageLink(std::string_view id) const {
    return config_.watchOrigin + "/watch?v=" + URLComponents::percentEncoded(id);
}

std::optional<std::string> YouTubeLiveResolver::watchURL(std::string_view url) const {
    if (!isYouTube(url)) return std::nullopt;
    const auto parts = *URLComponents::parse(url);
    const auto segments = parts.pathSegments();
    const auto host = normalisedHost(parts.host);
    if ((host == config_.shortLinkHost || host == "www." + config_.shortLinkHost) && !segments.empty())
        return watchPageLink(segments[0]);
    if ((parts.path.starts_with("/live/") || parts.path.starts_with("/embed/")) && segments.size() >= 2)
        return watchPageLink(segments[1]);
    for (const auto& item : parts.queryItems()) {
        if (item.name != "v") continue;
        if (item.value) return watchPageLink(*item.value);
        break;
    }
    if (auto live = channelLiveURL(url)) return live;
    return std::string(url);
}

std::optional<std::string> YouTubeLiveResolver::channelLiveURL(std::string_view url) const {
    if (!isYouTube(url)) return std::nullopt;
    const auto parts = *URLComponents::parse(url);
    for (const auto& item : parts.queryItems())
        if (item.name == "v") return std::nullopt;
    const auto segments = parts.pathSegments();
    if (segments.empty()) return std::nullopt;
    std::vector<std::string> channel;
    if (segments[0].size() > 1 && segments[0].front() == '@') {
        channel = {segments[0]};
    } else if ((segments[0] == "channel" || segments[0] == "c" || segments[0] == "user") && segments.size() >= 2 &&
               !segments[1].empty()) {
        channel = {segments[0], segments[1]};
    } else {
        return std::nullopt;
    }
    std::string out = config_.watchOrigin;
    for (const auto& segment : channel) out += "/" + pathSegmentText(segment);
    return out + "/live";
}

bool YouTubeLiveResolver::isCollectionLink(std::string_view url) const {
    if (!isYouTube(url)) return false;
    return URLComponents::parse(url)->path == "/playlist" || channelLiveURL(url).has_value();
}

nlohmann::json YouTubeLiveResolver::videoInfo(std::string_view url, double timeout, std::stop_token stop) const {
    YTDLP::RunOutput output;
    try {
        output = tool_->run({"-J", "--no-warnings", "--no-playlist", "--flat-playlist", "--socket-timeout", "15"},
                            {std::string(url)}, timeout, {}, stop);
    } catch (const YTDLPError& e) {
        switch (e.kind()) {
        case YTDLPError::Kind::failed: {
            auto mapped = error(e.detail());
            const std::string detail = !mapped.detail().empty() ? mapped.detail() : mapped.errorDescription();
            AppLog::shared().warning(LogCategory::capture, [&] { return "YouTube: " + (detail.empty() ? "error" : detail); });
            throw mapped;
        }
        case YTDLPError::Kind::notInstalled: throw YouTubeResolveError::needsTool();
        case YTDLPError::Kind::timedOut: throw YouTubeResolveError::network();
        default:
            throw YouTubeResolveError::extractionFailed(!e.errorDescription().empty() ? e.errorDescription()
                                                                                       : "yt-dlp failed");
        }
    } catch (const CancellationError&) {
        throw CancellationError();
    }
    return videoInfoFromOutput(
        std::string_view(reinterpret_cast<const char*>(output.stdout.data()), output.stdout.size()));
}

nlohmann::json YouTubeLiveResolver::videoInfoFromOutput(std::string_view text) {
    const auto unreadable = [] { return YouTubeResolveError::extractionFailed("unreadable yt-dlp output"); };
    if (text.size() > jsonLimitBytes || nestsDeeperThan(text, jsonDepthLimit)) throw unreadable();
    auto info = nlohmann::json::parse(text, nullptr, false);
    if (info.is_discarded() || !info.is_object()) throw unreadable();
    if (const auto type = info.find("_type"); type != info.end() && type->is_string() && *type == "playlist")
        throw YouTubeResolveError::notOneVideo();
    return info;
}

YouTubeLiveResolver::LiveStatus YouTubeLiveResolver::liveStatus(const nlohmann::json& info) {
    static constexpr std::array<std::pair<const char*, LiveStatus>, 5> raw{{{"is_live", LiveStatus::is_live},
                                                                            {"is_upcoming", LiveStatus::is_upcoming},
                                                                            {"not_live", LiveStatus::not_live},
                                                                            {"was_live", LiveStatus::was_live},
                                                                            {"post_live", LiveStatus::post_live}}};
    if (!info.is_object()) return LiveStatus::not_live;
    if (const auto s = info.find("live_status"); s != info.end() && s->is_string())
        for (const auto& [name, status] : raw)
            if (s->get_ref<const std::string&>() == name) return status;
    const auto isTrue = [&](const char* key) {
        const auto v = info.find(key);
        return v != info.end() && v->is_boolean() && v->get<bool>();
    };
    if (isTrue("is_live")) return LiveStatus::is_live;
    if (isTrue("is_upcoming")) return LiveStatus::is_upcoming;
    return LiveStatus::not_live;
}

std::optional<Date> YouTubeLiveResolver::releaseDate(const nlohmann::json& info) {
    if (!info.is_object()) return std::nullopt;
    const auto v = info.find("release_timestamp");
    if (v == info.end() || !v->is_number()) return std::nullopt;
    const double seconds = v->get<double>();
    // A Date holds about ±292 years around 1970.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e9) return std::nullopt;
    const double whole = std::floor(seconds);
    return Json::dateFromSeconds(std::chrono::sys_seconds(std::chrono::seconds(int64_t(whole))),
                           std::chrono::nanoseconds(int64_t((seconds - whole) * 1e9)));
}

std::string YouTubeLiveResolver::liveManifest(const nlohmann::json& info) {
    switch (liveStatus(info)) {
    case LiveStatus::not_live:
    case LiveStatus::was_live:
    case LiveStatus::post_live: throw YouTubeResolveError::notLive();
    case LiveStatus::is_upcoming: throw YouTubeResolveError::upcoming(releaseDate(info));
    case LiveStatus::is_live: break;
    }
    const auto text = [](const nlohmann::json& object, const char* key) -> std::optional<std::string> {
        if (!object.is_object()) return std::nullopt;
        const auto v = object.find(key);
        if (v == object.end() || !v->is_string()) return std::nullopt;
        return v->get<std::string>();
    };
    std::vector<const nlohmann::json*> hls;
    if (const auto formats = info.find("formats"); formats != info.end() && formats->is_array())
        for (const auto& format : *formats)
            if (text(format, "protocol").value_or("").starts_with("m3u8")) hls.push_back(&format);
    std::vector<std::pair<std::string, URLComponents>> manifests;
    for (const auto* format : hls)
        if (auto url = text(*format, "manifest_url"))
            if (auto parts = URLComponents::parse(*url)) manifests.emplace_back(*url, *parts);
    if (!manifests.empty()) {
        for (const auto& [url, parts] : manifests)
            if (parts.path.find("/hls_variant/") != std::string::npos) return url;
        return manifests.front().first;
    }
    if (auto url = text(info, "manifest_url"); url && URLComponents::parse(*url)) return *url;
    for (const auto* format : hls)
        if (auto url = text(*format, "url"); url && URLComponents::parse(*url)) return *url;
    throw YouTubeResolveError::extractionFailed("no HLS format in the live stream");
}

YouTubeResolveError YouTubeLiveResolver::error(std::string_view output) {
    std::string line;
    if (auto first = YTDLP::firstErrorLine(output)) {
        line = *first;
    } else if (const auto lines = YTDLP::lines(output); !lines.empty()) {
        // The last line with something in it; a carriage return ends a line as a line feed does.
        line = std::string(lines.back());
    }
    const std::string lower = asciiLowercased(line);
    const auto any = [&](std::initializer_list<std::string_view> phrases) {
        for (const auto phrase : phrases)
            if (lower.find(phrase) != std::string::npos) return true;
        return false;
    };
    if (any({"channel is not currently live"})) return YouTubeResolveError::upcoming(std::nullopt);
    if (any({"not a bot"})) return YouTubeResolveError::botCheck();
    if (any({"private video", "video is private"})) return YouTubeResolveError::privateVideo();
    if (any({"confirm your age", "age-restricted", "age restricted", "inappropriate for some users"}))
        return YouTubeResolveError::ageRestricted();
    if (any({"members", "join this channel"})) return YouTubeResolveError::membersOnly();
    if (any({"will begin", "premieres in", "is upcoming"})) return YouTubeResolveError::upcoming(std::nullopt);
    if (any({"video unavailable", "is not available", "has been removed"})) return YouTubeResolveError::unavailable();
    if (isNetworkFailure(lower)) return YouTubeResolveError::network();
    return YouTubeResolveError::extractionFailed(YTDLP::redactURLs(line));
}

bool YouTubeLiveResolver::isNetworkFailure(std::string_view line) {
    static constexpr std::array<std::string_view, 11> phrases{
        "urlopen error", "transporterror", "timed out", "nodename nor servname", "name or service not known",
        "temporary failure in name resolution", "connection refused", "connection reset", "network is unreachable",
        "no route to host", "internet connection appears to be offline"};
    for (const auto phrase : phrases)
        if (line.find(phrase) != std::string_view::npos) return true;
    // "http error 5" followed by two digits: a server error.
    constexpr std::string_view serverError = "http error 5";
    for (size_t at = line.find(serverError); at != std::string_view::npos; at = line.find(serverError, at + 1)) {
        const size_t d = at + serverError.size();
        if (d + 2 <= line.size() && std::isdigit(static_cast<unsigned char>(line[d])) &&
            std::isdigit(static_cast<unsigned char>(line[d + 1])))
            return true;
    }
    return line.find("unable to download") != std::string_view::npos &&
           line.find("http error 4") == std::string_view::npos;
}

std::optional<std::string> YouTubeLiveResolver::manifestURL(std::string_view page) {
    constexpr std::string_view marker = "\"hlsManifestUrl\":\"";
    const size_t at = page.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    const size_t start = at + marker.size();
    const size_t end = page.find('"', start);
    if (end == std::string_view::npos) return std::nullopt;
    std::string url = replaceAll(replaceAll(page.substr(start, end - start), "\\/", "/"), "\\u0026", "&");
    if (!URLComponents::parse(url)) return std::nullopt;
    return url;
}

std::optional<std::string> YouTubeLiveResolver::scrape(const std::string& page, std::stop_token stop) const {
    HTTPOptions options;
    options.stop = stop;
    options.timeoutSeconds = config_.pageTimeoutSeconds;
    options.stallSeconds = config_.pageTimeoutSeconds;
    options.headers = {"User-Agent: " + config_.userAgent, "Accept-Language: en-US,en;q=0.9",
                       "Cookie: CONSENT=YES+1"};
    HTTPBody answer;
    try {
        answer = HTTPClient::fetch(page, config_.pageLimitBytes, options);
    } catch (const CancellationError&) {
        throw CancellationError();
    } catch (const HTTPError& e) {
        AppLog::shared().warning(LogCategory::capture, [&] {
            return "YouTube: watch page not reached (" + std::to_string(e.curlCode()) + ")";
        });
        throw YouTubeResolveError::network();
    }
    if (answer.status >= 500 && answer.status <= 599) {
        AppLog::shared().warning(LogCategory::capture,
                                 [&] { return "YouTube: watch page returned HTTP " + std::to_string(answer.status); });
        throw YouTubeResolveError::network();
    }
    if (!isValidUTF8(answer.body)) return std::nullopt;
    return manifestURL(answer.body);
}

std::string YouTubeLiveResolver::resolveAsync(std::string_view url, std::stop_token stop) const {
    if (!isYouTube(url)) return std::string(url);
    if (!tool_ || !tool_->locate()) {
        AppLog::shared().notice(LogCategory::capture, [] { return "YouTube: yt-dlp not installed; trying the watch page"; });
        const auto page = watchURL(url);
        if (!page) throw YouTubeResolveError::needsTool();
        const auto playlist = scrape(*page, stop);
        if (!playlist) throw YouTubeResolveError::needsTool();
        AppLog::shared().notice(LogCategory::capture, [&] {
            return "YouTube: live stream manifest from " + hostOr(*playlist, "unknown host") + " (watch page)";
        });
        return *playlist;
    }
    AppLog::shared().notice(LogCategory::capture,
                            [&] { return "YouTube: resolving " + hostOr(url, "link") + " with yt-dlp"; });
    if (URLComponents::parse(url)->path == "/playlist") throw YouTubeResolveError::notOneVideo();
    const std::string asked = channelLiveURL(url).value_or(std::string(url));
    const auto playlist = liveManifest(videoInfo(asked, detailsTimeout, stop));
    AppLog::shared().notice(LogCategory::capture,
                            [&] { return "YouTube: live stream manifest from " + hostOr(playlist, "unknown host"); });
    return playlist;
}

std::shared_ptr<YouTubeLiveResolver::Handle> YouTubeLiveResolver::resolve(std::string url, Completion completion) const {
    auto handle = std::make_shared<Handle>();
    if (!isYouTube(url)) {
        completion(Result{url, nullptr});
        return handle;
    }
    std::stop_source task;
    {
        std::lock_guard guard(handle->lock_);
        handle->running_ = true;
    }
    std::thread([resolver = *this, handle, url = std::move(url), completion = std::move(completion),
                 token = task.get_token()] {
        Result result;
        bool cancellation = false;
        try {
            result.url = resolver.resolveAsync(url, token);
        } catch (const CancellationError&) {
            cancellation = true;
        } catch (...) {
            result.error = std::current_exception();
        }
        if (!cancellation && !handle->cancelled() && !token.stop_requested()) completion(std::move(result));
        handle->finish();
    }).detach();
    handle->attach(std::move(task));
    return handle;
}

void YouTubeLiveResolver::Handle::attach(std::stop_source task) {
    bool wasCancelled;
    {
        std::lock_guard guard(lock_);
        task_ = task;
        wasCancelled = cancelled_;
    }
    if (wasCancelled) task.request_stop();
}

void YouTubeLiveResolver::Handle::cancel() {
    std::optional<std::stop_source> task;
    {
        std::lock_guard guard(lock_);
        cancelled_ = true;
        task = task_;
    }
    if (task) task->request_stop();
}

bool YouTubeLiveResolver::Handle::cancelled() const {
    std::lock_guard guard(lock_);
    return cancelled_;
}

void YouTubeLiveResolver::Handle::wait() {
    std::unique_lock guard(lock_);
    finishedChanged_.wait(guard, [&] { return !running_; });
}

void YouTubeLiveResolver::Handle::finish() {
    std::lock_guard guard(lock_);
    running_ = false;
    finishedChanged_.notify_all();
}

}  // namespace velmorant
