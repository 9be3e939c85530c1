#include "base/HTTPClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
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

/// One transfer's state, shared with libcurl's callbacks.
struct Transfer {
    CURL* handle = nullptr;
    const HTTPOptions* options = nullptr;
    const HTTPStreamHandlers* handlers = nullptr;
    bool responded = false;
    bool endedByHandler = false;
    bool stopped = false;
    bool stalled = false;
    curl_off_t lastReceived = -1;
    std::chrono::steady_clock::time_point lastChange = std::chrono::steady_clock::now();

    long status() const {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
    bool respond() {
        if (responded) return true;
        responded = true;
        return !handlers->response || handlers->response(status());
    }
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t total = size * count;
    if (!transfer->respond() || (transfer->handlers->chunk && !transfer->handlers->chunk({data, total}))) {
        transfer->endedByHandler = true;
        return 0;  // aborts the transfer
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

/// Runs the configured easy handle in a multi handle, so that a stop request from another
/// thread wakes the wait at once instead of at libcurl's next progress call.
CURLcode perform(Transfer& transfer) {
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
    if (!multi || curl_multi_add_handle(multi.get(), transfer.handle) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_FAILED_INIT;
    {
        std::stop_callback wake(transfer.options->stop, [&] { curl_multi_wakeup(multi.get()); });
        int running = 1;
        while (true) {
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
            if (running == 0) {
                int left = 0;
                while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
                    if (message->msg == CURLMSG_DONE) result = message->data.result;
                break;
            }
            if (transfer.options->stop.stop_requested()) {
                transfer.stopped = true;
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            if (curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK) break;
        }
    }
    curl_multi_remove_handle(multi.get(), transfer.handle);
    return result;
}

/// Performs one transfer of `url` into `handlers`; throws as `HTTPClient::stream` says.
HTTPResponse run(const std::string& url, const HTTPStreamHandlers& handlers, const HTTPOptions& options,
                 const std::function<void()>& onFailure) {
    initialiseOnce();
    if (options.stop.stop_requested()) throw CancellationError();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    Transfer transfer{curl.get(), &options, &handlers};
    char errorText[CURL_ERROR_SIZE] = {0};
    CURLcode code = CURLE_FAILED_INIT;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(nullptr, &curl_slist_free_all);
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
        if (options.timeoutSeconds > 0)
            curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(std::ceil(options.timeoutSeconds * 1000)));
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_USERAGENT, "Velmorant");
        for (const auto& line : options.headers) {
            if (curl_slist* head = curl_slist_append(headerList.get(), line.c_str())) {
                (void)headerList.release();
                headerList.reset(head);
            }
        }
        if (headerList) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &transferInfo);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        code = perform(transfer);
    }
    if (code == CURLE_OK || (transfer.endedByHandler && !transfer.stopped)) {
        if (code == CURLE_OK) transfer.respond();
        return HTTPResponse{transfer.status()};
    }
    if (onFailure) onFailure();
    if (transfer.stopped) throw CancellationError();
    if (transfer.stalled)
        throw HTTPError(CURLE_OPERATION_TIMEDOUT,
                        fmt::format("Operation timed out: nothing received for {:g} seconds", options.stallSeconds));
    throw HTTPError(int(code), errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code)));
}

}  // namespace

HTTPResponse HTTPClient::download(const std::string& url, const std::filesystem::path& destination,
                                  const HTTPOptions& options) {
    if (options.stop.stop_requested()) throw CancellationError();
    const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw HTTPError(CURLE_WRITE_ERROR, std::strerror(errno));
    bool writeFailed = false;
    HTTPStreamHandlers handlers;
    handlers.chunk = [&](std::string_view chunk) {
        size_t done = 0;
        while (done < chunk.size()) {
            const ssize_t n = ::write(fd, chunk.data() + done, chunk.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                writeFailed = true;
                return false;
            }
            done += size_t(n);
        }
        return true;
    };
    bool closed = false;
    const auto removeFile = [&] {
        if (!closed) ::close(fd);
        closed = true;
        std::error_code ignored;
        std::filesystem::remove(destination, ignored);
    };
    const HTTPResponse response = run(url, handlers, options, removeFile);
    const bool closedCleanly = ::close(fd) == 0;
    closed = true;
    if (!writeFailed && closedCleanly) return response;
    removeFile();
    throw HTTPError(CURLE_WRITE_ERROR, "could not write the downloaded file");
}

HTTPResponse HTTPClient::stream(const std::string& url, const HTTPStreamHandlers& handlers,
                                const HTTPOptions& options) {
    return run(url, handlers, options, nullptr);
}

HTTPBody HTTPClient::fetch(const std::string& url, size_t maxBytes, const HTTPOptions& options) {
    HTTPBody out;
    bool tooLarge = false;
    HTTPStreamHandlers handlers;
    handlers.chunk = [&](std::string_view chunk) {
        if (chunk.size() > maxBytes - out.body.size()) {
            tooLarge = true;
            return false;
        }
        out.body.append(chunk);
        return true;
    };
    out.status = stream(url, handlers, options).status;
    if (tooLarge) throw HTTPError(CURLE_FILESIZE_EXCEEDED, tooLargeText(maxBytes));
    return out;
}

std::string HTTPClient::tooLargeText(size_t maxBytes) {
    return fmt::format("The answer is larger than {} bytes.", maxBytes);
}

std::optional<std::string> HTTPClient::resolve(std::string_view base, std::string_view reference) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle) return std::nullopt;
    // Spaces and control characters make no URL (libcurl would quietly percent-encode them).
    const auto invalid = [](std::string_view text) {
        return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
    };
    if (invalid(base) || invalid(reference)) return std::nullopt;
    const std::string baseText(base), referenceText(reference);
    if (curl_url_set(handle.get(), CURLUPART_URL, baseText.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    if (!referenceText.empty() && referenceText.front() == '#') {
        // A fragment alone keeps the base's path and query (libcurl before 8.x drops them).
        if (curl_url_set(handle.get(), CURLUPART_FRAGMENT, referenceText.c_str() + 1, 0) != CURLUE_OK)
            return std::nullopt;
    } else if (!referenceText.empty() &&
               curl_url_set(handle.get(), CURLUPART_URL, referenceText.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    char* scheme = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) return std::nullopt;
    const std::string schemeText(scheme);
    curl_free(scheme);
    if (schemeText != "http" && schemeText != "https") return std::nullopt;
    char* url = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_URL, &url, 0) != CURLUE_OK || !url) return std::nullopt;
    std::string out(url);
    curl_free(url);
    return out;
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
