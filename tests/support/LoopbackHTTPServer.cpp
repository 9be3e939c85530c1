#include "support/LoopbackHTTPServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velmorant::test {

namespace {

bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

/// Sends `bytes` while the client takes them; false when it went or `stopFD` fired.
bool sendUnlessStopped(int fd, int stopFD, std::string_view bytes) {
    while (!bytes.empty()) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {stopFD, POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0 || fds[1].revents || (fds[0].revents & (POLLERR | POLLHUP))) return false;
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

std::string reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        default: return "Status";
    }
}

}  // namespace

LoopbackHTTPServer::LoopbackHTTPServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("loopback HTTP server: cannot listen");
    port_ = ntohs(address.sin_port);
    stopFD_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { serve(); });
}

LoopbackHTTPServer::~LoopbackHTTPServer() {
    const uint64_t one = 1;
    (void)!::write(stopFD_, &one, sizeof one);
    thread_.join();
    ::close(listener_);
    ::close(stopFD_);
}

void LoopbackHTTPServer::route(const std::string& path, Response response) {
    std::lock_guard g(mutex_);
    routes_[path] = std::move(response);
}

void LoopbackHTTPServer::serveFolder(const std::string& prefix, const std::filesystem::path& folder) {
    std::lock_guard g(mutex_);
    folders_[prefix] = folder;
}

std::string LoopbackHTTPServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string LoopbackHTTPServer::lastRequestHead(const std::string& path) const {
    std::lock_guard g(mutex_);
    auto it = lastHeads_.find(path);
    return it == lastHeads_.end() ? std::string() : it->second;
}

int LoopbackHTTPServer::requests(const std::string& path) const {
    std::lock_guard g(mutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
}

void LoopbackHTTPServer::serve() {
    while (true) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stopFD_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        answer(connection);
        ::close(connection);
    }
}

void LoopbackHTTPServer::answer(int connection) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd fds[2] = {{connection, POLLIN, 0}, {stopFD_, POLLIN, 0}};
        if (::poll(fds, 2, 5000) <= 0 || fds[1].revents) return;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, size_t(n));
    }
    const size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
    Response response;
    response.status = 404;
    response.body = "not found";
    {
        std::lock_guard g(mutex_);
        ++counts_[path];
        lastHeads_[path] = request.substr(0, request.find("\r\n\r\n"));
        if (auto it = routes_.find(path); it != routes_.end()) {
            response = it->second;
        } else {
            for (const auto& [prefix, folder] : folders_) {
                if (path.rfind(prefix, 0) != 0 || path.find("..") != std::string::npos) continue;
                std::ifstream file(folder / path.substr(prefix.size()), std::ios::binary);
                if (!file) break;
                std::ostringstream bytes;
                bytes << file.rdbuf();
                response.status = 200;
                response.body = bytes.str();
                break;
            }
        }
    }
    const bool endless = !response.repeat.empty();
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n" +
                       (endless ? std::string() : "Content-Length: " + std::to_string(response.body.size()) + "\r\n") +
                       "Connection: close\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    const std::string_view body =
        std::string_view(response.body).substr(0, std::min(response.stallAfter, response.body.size()));
    if (!sendAll(connection, head)) return;
    if (response.bytesPerSecond == 0) {
        if (!sendAll(connection, body)) return;
    } else {
        const size_t chunk = std::max<size_t>(response.bytesPerSecond / 20, 1);
        for (size_t at = 0; at < body.size(); at += chunk) {
            if (!sendAll(connection, body.substr(at, chunk))) return;
            pollfd stop{stopFD_, POLLIN, 0};
            if (::poll(&stop, 1, 50) > 0) return;
        }
    }
    for (size_t sent = body.size(); endless && sent < response.repeatUpTo; sent += response.repeat.size()) {
        if (!sendUnlessStopped(connection, stopFD_, response.repeat)) return;
        if (response.bytesPerSecond == 0) continue;
        pollfd stop{stopFD_, POLLIN, 0};
        if (::poll(&stop, 1, int(response.repeat.size() * 1000 / response.bytesPerSecond)) > 0) return;
    }
    if (response.stallAfter >= response.body.size()) return;
    // Stalled: wait for the client to give up, or for the end of the server.
    pollfd fds[2] = {{connection, POLLIN, 0}, {stopFD_, POLLIN, 0}};
    while (::poll(fds, 2, -1) > 0) {
        if (fds[1].revents) return;
        if (::recv(connection, buffer, sizeof buffer, 0) <= 0) return;
    }
}

}  // namespace velmorant::test
