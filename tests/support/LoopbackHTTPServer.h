#pragma once
// A small HTTP/1.1 file server on 127.0.0.1 for tests: fixed answers per path, 404 for the
// rest, one connection at a time. An answer can stall after part of its body, or come slowly, or
// go on after its body with a repeated piece (no length announced) up to a cap. A folder can be
// served as it is at each request (a live stream's files while they are written).
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace velmorant::test {

class LoopbackHTTPServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        /// Sends only this many bytes of the body (announcing all of it), then holds the
        /// connection open until the client goes or the server stops.
        size_t stallAfter = std::string::npos;
        /// Sends the body at about this many bytes a second, in twentieths of a second
        /// (0: as fast as the connection takes it).
        size_t bytesPerSecond = 0;
        /// After the body, sends this piece again and again (the answer then announces no
        /// length and ends with the connection), at `bytesPerSecond` when that is set, until
        /// `repeatUpTo` bytes went in all, or the client goes, or the server stops.
        std::string repeat{};
        size_t repeatUpTo = 0;
    };

    LoopbackHTTPServer();
    ~LoopbackHTTPServer();
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    void route(const std::string& path, Response response);
    /// Answers every path under `prefix` (which ends with "/") with the file of the same name
    /// in `folder`, read at the time of the request; 404 when there is none. Routes come first.
    void serveFolder(const std::string& prefix, const std::filesystem::path& folder);
    /// "http://127.0.0.1:<port>".
    std::string base() const;
    std::string url(std::string_view path) const { return base() + std::string(path); }
    /// How many requests asked for `path`.
    int requests(const std::string& path) const;
    /// The request line and header lines of the last request for `path` (empty when none).
    std::string lastRequestHead(const std::string& path) const;

private:
    void serve();
    void answer(int connection);

    int listener_ = -1;
    int stopFD_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Response> routes_;
    std::map<std::string, std::filesystem::path> folders_;
    std::map<std::string, int> counts_;
    std::map<std::string, std::string> lastHeads_;
    std::thread thread_;
};

}  // namespace velmorant::test
