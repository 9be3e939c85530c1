#include "base/HTTPClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "base/Cancellation.h"

namespace velmorant {

namespace {

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    int fd = -1;
    bool writeFailed = false;
    const HTTPOptions* options = nullptr;
    bool stopped = false;
    bool stalled = false;
    curl_off_t lastReceived = -1;
    std::chrono::steady_clock::time_point lastChange = std::chrono::steady_clock::now();
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t total = size * count;
    size_t done = 0;
    while (done < total) {
        const ssize_t n = ::write(transfer->fd, data + done, total - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            transfer->writeFailed = true;
            return 0;
        }
        done += size_t(n);
    }
    return total;
}

int transferInfo(void* user, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->options->stop.stop_requested()) {
        transfer->stopped = true;
        return 1;  // aborts the transfer
    }
    // libcurl calls this at least once a second, also while nothing arrives.
    const auto now = std::chrono::steady_clock::now();
    if (received != transfer->lastReceived) {
        transfer->lastReceived = received;
        transfer->lastChange = now;
    } else if (now - transfer->lastChange > std::chrono::duration<double>(transfer->options->stallSeconds)) {
        transfer->stalled = true;
        return 1;
    }
    if (transfer->options->progress && received > 0) transfer->options->progress(int64_t(received), int64_t(expected));
    return 0;
}

bool startsWithHTTPS(std::string_view url) {
    if (url.size() < 8) return false;
    std::string scheme(url.substr(0, 8));
    for (auto& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "https://";
}

}  // namespace

HTTPResponse HTTPClient::download(const std::string& url, const std::filesystem::path& destination,
                                  const HTTPOptions& options) {
    initialiseOnce();
    if (options.stop.stop_requested()) throw CancellationError();
    const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw HTTPError(CURLE_WRITE_ERROR, std::strerror(errno));

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    Transfer transfer{fd, false, &options, false};
    char errorText[CURL_ERROR_SIZE] = {0};
    CURLcode code = CURLE_FAILED_INIT;
    long status = 0;
    if (curl) {
        CURL* h = curl.get();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect may leave plain HTTP for HTTPS, never the other way.
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, startsWithHTTPS(url) ? "https" : "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, options.maxRedirects);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_USERAGENT, "Velmorant");
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &transferInfo);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        code = curl_easy_perform(h);
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    }
    const bool closed = ::close(fd) == 0;
    if (code == CURLE_OK && closed) return HTTPResponse{status};

    std::error_code ignored;
    std::filesystem::remove(destination, ignored);
    if (transfer.stopped) throw CancellationError();
    if (transfer.stalled)
        throw HTTPError(CURLE_OPERATION_TIMEDOUT,
                        fmt::format("Operation timed out: nothing received for {:g} seconds", options.stallSeconds));
    std::string text = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
    if (code == CURLE_OK) text = "could not write the downloaded file";
    throw HTTPError(int(code), text);
}

std::optional<std::string> HTTPClient::host(std::string_view url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle) return std::nullopt;
    const std::string text(url);
    // Only absolute URLs with a scheme.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
        CURLUE_OK)
        return std::nullopt;
    char* host = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host) return std::nullopt;
    std::string out(host);
    curl_free(host);
    if (out.size() >= 2 && out.front() == '[' && out.back() == ']') out = out.substr(1, out.size() - 2);
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace velmorant
