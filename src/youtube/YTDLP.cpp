/*
 * Finds a yt-dlp executable that works, runs it as a child process and turns what it writes into a
 * result or an error. A run starts with the search, which stamps the candidate files, compares the
 * stamps with the cached key and probes versions only when they differ. The cached search result
 * is shared between threads under a mutex, which is released while a probe runs. The text helpers
 * at the end keep no state; the error type uses them to build its message.
 */
#include "youtube/YTDLP.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "base/HTTPClient.h"
#include "base/Utf8.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

/// $XDG_DATA_HOME when absolute, else ~/.local/share.
std::filesystem::path dataHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data && std::filesystem::path(data).is_absolute()) return data;
    return ChildProcess::homeFolder() / ".local" / "share";
}

bool isExecutableFile(const std::filesystem::path& path) {
    struct stat st {};
    // A folder usually has the execute bit as well, so the regular-file test is what keeps one
    // named yt-dlp out. stat follows links, so a link to a tool counts.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && isSpaceOrTab(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpaceOrTab(text.back())) text.remove_suffix(1);
    return text;
}

/// Length of the line break at `text[at]`, or 0.
size_t lineBreakLength(std::string_view text, size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == 0x0B || c == 0x0C) return 1;
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\xC2\x85")) return 2;                                  // next line
    if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) return 3;  // line, paragraph separator
    return 0;
}

/// Unicode white space (the regular-expression class \s) starting at `text[at]`: its length, or 0.
size_t whiteSpaceLength(std::string_view text, size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    const size_t n = validUTF8SequenceLength(text, at);
    if (n < 2) return 0;
    const std::string_view s = text.substr(at, n);
    if (s == "\xC2\x85" || s == "\xC2\xA0" || s == "\xE1\x9A\x80" || s == "\xE2\x80\xA8" || s == "\xE2\x80\xA9" ||
        s == "\xE2\x80\xAF" || s == "\xE2\x81\x9F" || s == "\xE3\x80\x80")
        return n;
    // U+2000 … U+200A
    if (n == 3 && s[0] == '\xE2' && s[1] == '\x80' && static_cast<unsigned char>(s[2]) >= 0x80 &&
        static_cast<unsigned char>(s[2]) <= 0x8A)
        return n;
    return 0;
}

// Quotes and angle brackets end a link as well as white space, so that a quoted link does not
// swallow its closing mark.
bool endsLink(std::string_view text, size_t at) {
    const char c = text[at];
    return c == '"' || c == '\'' || c == '<' || c == '>' || whiteSpaceLength(text, at) > 0;
}

}  // namespace

YTDLP::Configuration YTDLP::Configuration::standard(bool isDevelopmentCopy, std::string releaseHost) {
    Configuration c;
    c.appManagedURL = dataHome() / (isDevelopmentCopy ? "velmorant-dev" : "velmorant") / "bin" / "yt-dlp";
    const auto home = ChildProcess::homeFolder();
    // Order is priority: the application's copy comes first, so it wins over a system package
    // whenever it passes its probe.
    c.candidates = {c.appManagedURL, "/usr/local/bin/yt-dlp", "/usr/bin/yt-dlp", home / ".local" / "bin" / "yt-dlp"};
    // These folders must also stand in searchPath(), since the tool looks for the runtime there
    // and is not told the path found here.
    c.jsRuntimeCandidates = {"/usr/local/bin/deno", "/usr/bin/deno", home / ".deno" / "bin" / "deno"};
    while (!releaseHost.empty() && releaseHost.back() == '/') releaseHost.pop_back();
    c.releaseHost = std::move(releaseHost);
    return c;
}

YTDLP::YTDLP(Configuration configuration) : config_(std::move(configuration)) {}

std::string YTDLP::searchPath() { return "/usr/local/bin:/usr/bin:/bin:" + (ChildProcess::homeFolder() / ".deno" / "bin").string(); }

std::string YTDLP::fileStamp(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "-";
    // Replacing a copy by a rename gives a new inode, and rewriting it in place a new modification
    // time, so either one changes the stamp.
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) +
           "." + std::to_string(st.st_mtim.tv_nsec);
}

// Builds a key such as "/a=12:900:50.7|/b=-", where /b does not exist. A file that appears,
// vanishes or changes at any candidate alters the key, even one ranked below the tool in use.
std::optional<YTDLPInfo> YTDLP::locate() {
    std::string key;
    for (const auto& candidate : config_.candidates) {
        if (!key.empty()) key += "|";
        key += candidate.string() + "=" + fileStamp(candidate);
    }
    {
        std::lock_guard g(cacheLock_);
        if (cached_ && cached_->first == key) return cached_->second;
    }
    std::optional<YTDLPInfo> found;
    for (const auto& candidate : config_.candidates) {
        if (!isExecutableFile(candidate)) continue;
        if (auto v = version(candidate, probeTimeout)) {
            found = YTDLPInfo{candidate, *v, source(candidate)};
            break;
        }
    }
    {
        std::lock_guard g(cacheLock_);
        // A search that found nothing is cached too, so a broken tool is not probed again until a
        // stamp changes or clearCache() is called. The key dates from before the probes, so a file
        // replaced meanwhile gives a mismatch and a new search next time.
        cached_.emplace(key, found);
    }
    if (found) AppLog::shared().info(LogCategory::capture, [&] { return "YouTube Support: " + found->displayName(); });
    return found;
}

void YTDLP::clearCache() {
    std::lock_guard g(cacheLock_);
    cached_.reset();
}

// Unlike locate(), this neither runs a candidate nor caches the answer; being an executable file
// is enough.
std::optional<std::filesystem::path> YTDLP::locateJSRuntime() const {
    for (const auto& candidate : config_.jsRuntimeCandidates)
        if (isExecutableFile(candidate)) return candidate;
    return std::nullopt;
}

std::optional<std::string> YTDLP::version(const std::filesystem::path& executable, double timeout) const {
    ChildProcess::Output output;
    // A probe that cannot start or times out counts as no version instead of an error, so locate()
    // moves on to the next candidate.
    try {
        output = ChildProcess::runSync(executable, {"--ignore-config", "--version"}, timeout, config_.processOptions);
    } catch (const std::exception& e) {
        AppLog::shared().warning(LogCategory::capture, [&] {
            return "YouTube Support: " + executable.filename().string() + " at " + executable.parent_path().string() +
                   " did not run: " + e.what();
        });
        return std::nullopt;
    }
    const std::string text = decodeUTF8(output.stdout);
    std::string_view v(text);
    auto isEdge = [](char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
    while (!v.empty() && isEdge(v.front())) v.remove_prefix(1);
    while (!v.empty() && isEdge(v.back())) v.remove_suffix(1);
    size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so "é" is one
    // character although it takes two bytes.
    for (char c : v)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    if (!v.empty() && characters <= 63 && v.find_first_of("\r\n") == std::string_view::npos) return std::string(v);
    AppLog::shared().warning(LogCategory::capture, [&] {
        const size_t n = std::min<size_t>(200, output.stderr.size());
        return "YouTube Support: " + executable.filename().string() + " gave no version (exit " +
               std::to_string(output.exitCode) + "): " + decodeUTF8(std::span(output.stderr.data(), n));
    });
    return std::nullopt;
}

YTDLPInfo::Source YTDLP::source(const std::filesystem::path& executable) const {
    // Normalising is purely textual: "/usr/bin/../local/bin/yt-dlp" becomes
    // "/usr/local/bin/yt-dlp" and is other, not systemPackage. Links are not resolved, so a link
    // under /usr/bin is judged by where it stands.
    const auto path = executable.lexically_normal();
    if (path == config_.appManagedURL.lexically_normal()) return YTDLPInfo::Source::appManaged;
    if (path.string().starts_with("/usr/bin/")) return YTDLPInfo::Source::systemPackage;
    return YTDLPInfo::Source::other;
}

std::vector<std::string> YTDLP::arguments(const std::vector<std::string>& arguments,
                                          const std::vector<std::string>& urls) {
    std::vector<std::string> out{"--ignore-config"};
    out.insert(out.end(), arguments.begin(), arguments.end());
    if (!urls.empty()) {
        out.emplace_back("--");
        out.insert(out.end(), urls.begin(), urls.end());
    }
    return out;
}

YTDLP::RunOutput YTDLP::run(const std::vector<std::string>& args, const std::vector<std::string>& urls,
                            double timeout, ChildProcess::LineHandler onStdoutLine, std::stop_token stop) {
    auto info = locate();
    if (!info) throw YTDLPError::notInstalled();
    auto output = ChildProcess::run(info->url, arguments(args, urls), timeout, std::move(onStdoutLine), stop,
                                    config_.processOptions);
    std::string errors = decodeUTF8(output.stderr);
    // The collected standard output is dropped on a non-zero exit, but lines already given to the
    // handler are not taken back.
    if (output.exitCode != 0) throw YTDLPError::failed(output.exitCode, std::move(errors));
    return RunOutput{std::move(output.stdout), std::move(errors)};
}

// The result holds views into `text`, so the text must outlive it.
std::vector<std::string_view> YTDLP::lines(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = lineBreakLength(text, i);
        if (n == 0) {
            ++i;
            continue;
        }
        // In "a\n\nb" the second break is found at 2 with start already 2, so nothing is added
        // there and the result is "a" and "b".
        if (i > start) out.push_back(text.substr(start, i - start));
        i += n;
        start = i;
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

std::optional<std::string> YTDLP::firstErrorLine(std::string_view text) {
    for (auto line : lines(text)) {
        line = trimSpaces(line);
        if (line.starts_with("ERROR:")) return std::string(trimSpaces(line.substr(6)));
    }
    return std::nullopt;
}

std::string YTDLP::redactURLs(std::string_view text) {
    std::string out;
    size_t copied = 0;
    for (size_t i = 0; i < text.size();) {
        size_t scheme = 0;
        if (text.substr(i).starts_with("https://")) scheme = 8;
        else if (text.substr(i).starts_with("http://")) scheme = 7;
        size_t end = i + scheme;
        if (scheme) {
            while (end < text.size() && !endsLink(text, end)) ++end;
        }
        if (!scheme || end == i + scheme) {
            ++i;
            continue;
        }
        out.append(text.substr(copied, i - copied));
        const auto host = HTTPClient::host(text.substr(i, end - i));
        out += "<" + (host ? *host : std::string("link")) + ">";
        copied = i = end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace velmorant
