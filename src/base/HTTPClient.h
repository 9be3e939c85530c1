#pragma once
// The one HTTP(S) client of the application, on libcurl: TLS verification on, few redirects
// (never from HTTPS down to HTTP), time-outs for connecting and for a stalled body, progress
// and cancellation. Calls block the calling thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>
#include <functional>

#include "base/OperatorError.h"

namespace velmorant {

/// A transfer that did not complete: no connection, TLS refused, too many redirects, a stall,
/// a local write error. Carries libcurl's text for the failure.
class HTTPError : public OperatorError {
public:
    HTTPError(int curlCode, const std::string& message) : OperatorError(message), curlCode_(curlCode) {}
    int curlCode() const { return curlCode_; }

private:
    int curlCode_;
};

struct HTTPOptions {
    /// Bytes received so far and the expected total (0 when the server did not say), called
    /// on the calling thread while the body arrives.
    std::function<void(int64_t received, int64_t expected)> progress;
    /// A stop request ends the transfer with `CancellationError` within about a second.
    std::stop_token stop;
    long connectTimeoutSeconds = 30;
    /// A transfer that receives nothing for this long is abandoned (checked about once a second).
    double stallSeconds = 60;
    long maxRedirects = 5;
    /// The whole transfer is abandoned after this many seconds (0: no limit).
    double timeoutSeconds = 0;
    /// Extra request header lines, "Name: value"; a "User-Agent" line replaces the default one.
    std::vector<std::string> headers;
};

struct HTTPResponse {
    /// The final HTTP status (after redirects).
    long status = 0;
};

/// What a streamed transfer hands to its caller, on the calling thread. Either may answer
/// false to end the transfer there; that is no error.
struct HTTPStreamHandlers {
    /// The final status, once: before the first chunk of the body, or at the end when the
    /// answer had no body.
    std::function<bool(long status)> response;
    /// Each chunk of the body as it arrives; nothing is kept by the client.
    std::function<bool(std::string_view chunk)> chunk;
};

/// An answer read into memory.
struct HTTPBody {
    long status = 0;
    std::string body;
};

class HTTPClient {
public:
    /// Fetches `url` (http or https only) into the new file `destination`, created exclusively
    /// with mode 0600. Answers the final status whatever it is; the body is in the file. On a
    /// failed transfer or a stop request the file is removed and `HTTPError` or
    /// `CancellationError` is thrown. An existing `destination` is never touched
    /// (`HTTPError` with the system's text).
    static HTTPResponse download(const std::string& url, const std::filesystem::path& destination,
                                 const HTTPOptions& options = {});

    /// Fetches `url` (http or https only) and hands the status and each chunk of the body to
    /// `handlers` as they arrive. Throws `HTTPError` for a failed transfer and
    /// `CancellationError` on a stop request (which ends even a silent transfer at once).
    static HTTPResponse stream(const std::string& url, const HTTPStreamHandlers& handlers,
                               const HTTPOptions& options = {});

    /// Fetches `url` into memory. A body longer than `maxBytes` ends the transfer with
    /// `HTTPError` ("The answer is larger than N bytes."), so no answer takes more memory.
    static HTTPBody fetch(const std::string& url, size_t maxBytes, const HTTPOptions& options = {});
    /// The text of an answer past `maxBytes`, as `fetch` reports it; other readers of network
    /// answers that hold to a limit say it alike.
    static std::string tooLargeText(size_t maxBytes);

    /// `reference` resolved against the absolute URL `base` as RFC 3986 prescribes (an
    /// absolute reference resolves to itself). Nothing when either is no valid URL or the
    /// result is not an http or https URL.
    static std::optional<std::string> resolve(std::string_view base, std::string_view reference);

    /// The host of an absolute URL as libcurl's parser reads it (lower case as written, IPv6
    /// literals without brackets), or nothing when the text is not such a URL or has no host.
    static std::optional<std::string> host(std::string_view url);
};

}  // namespace velmorant
