#include "app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <QByteArray>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace velmorant {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* answerLine = "ok\n";
// A request is one line of JSON; anything longer is no launch of ours.
constexpr qint64 requestLimit = 1 << 20;

/// Takes the lock file without waiting: its descriptor, -1 while another process holds it.
/// Throws std::system_error when the file cannot be opened or locked at all.
int tryLock(const std::filesystem::path& file) {
    for (;;) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) throw std::system_error(errno, std::generic_category(), file.string());
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) return -1;
            throw std::system_error(error, std::generic_category(), file.string());
        }
        // The instance that ends removes its lock file while it still holds it: a lock taken on
        // a file that is no longer the one at the path is no lock at all.
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
}

std::chrono::milliseconds remaining(Clock::time_point deadline) {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

/// Sends the request over a connected socket and waits for the answer line.
bool handOver(QLocalSocket& socket, const std::vector<std::filesystem::path>& files, Clock::time_point deadline) {
    nlohmann::json paths = nlohmann::json::array();
    for (const auto& file : files) paths.push_back(file.string());
    const std::string request = nlohmann::json{{"files", std::move(paths)}}.dump() + "\n";
    socket.write(request.data(), static_cast<qint64>(request.size()));
    socket.flush();
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!socket.waitForReadyRead(static_cast<int>(remaining(deadline).count()))) return false;
        reply += socket.readAll();
    }
    return reply.startsWith(answerLine);
}

}  // namespace

std::string SingleInstance::name(uid_t user, const std::filesystem::path& settingsFile) {
    const std::string key =
        std::to_string(user) + "\n" + std::filesystem::absolute(settingsFile).lexically_normal().string();
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256);
    return "velmorant-" + digest.toHex().left(16).toStdString();
}

std::filesystem::path SingleInstance::runtimeFolder() {
    // Qt makes the folder when it is missing and keeps it the user's own (mode 0700).
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
}

SingleInstance::Claim SingleInstance::claim(const std::filesystem::path& folder, const std::string& name,
                                            const std::vector<std::filesystem::path>& files,
                                            std::chrono::milliseconds timeout) {
    Claim claim;
    if (folder.empty()) {
        claim.problem = "no runtime folder";
        return claim;
    }
    const std::filesystem::path lockFile = folder / (name + ".lock");
    const std::filesystem::path socketPath = folder / (name + ".socket");
    const Clock::time_point deadline = Clock::now() + timeout;
    // Until the deadline: the lock comes free (the running one has ended), or the running one
    // answers; it may also still be between taking its lock and listening.
    for (;;) {
        int fd = -1;
        try {
            fd = tryLock(lockFile);
        } catch (const std::system_error& error) {
            claim.problem = error.what();
            return claim;
        }
        if (fd >= 0) {
            claim.instance.reset(new SingleInstance(fd, lockFile, socketPath));
            claim.instance->listen();
            if (!claim.instance->listening())
                claim.problem = "cannot listen on " + socketPath.string() + ": " +
                                claim.instance->server_->errorString().toStdString();
            return claim;
        }
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(socketPath.string()));
        const auto connectWait = std::min(remaining(deadline), std::chrono::milliseconds(500));
        if (socket.waitForConnected(static_cast<int>(connectWait.count()))) {
            if (handOver(socket, files, deadline)) {
                claim.launch = Launch::handedOver;
                return claim;
            }
            socket.abort();
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::min(remaining(deadline), std::chrono::milliseconds(100)));
    }
    claim.launch = Launch::unreachable;
    claim.problem = fmt::format(
        "It runs for this user with these settings ({}) but did not answer within {:g} s, so this launch ends. "
        "Quit it, or end its process, then launch again.",
        lockFile.string(), static_cast<double>(timeout.count()) / 1000.0);
    return claim;
}

SingleInstance::SingleInstance(int lockFd, std::filesystem::path lockPath, std::filesystem::path socketPath)
    : lockFd_(lockFd),
      lockPath_(std::move(lockPath)),
      socketPath_(std::move(socketPath)),
      server_(std::make_unique<QLocalServer>()) {}

SingleInstance::~SingleInstance() {
    requested_.disconnectAll();
    // The socket file goes before the lock, so a launch that takes the lock finds no socket of
    // ours; the lock file goes while it is still held (a killed run leaves it, unlocked).
    server_->close();
    ::unlink(lockPath_.c_str());
    ::close(lockFd_);
}

void SingleInstance::listen() {
    // Holding the lock, a socket file left here is a killed run's: nobody answers on it.
    QLocalServer::removeServer(QString::fromStdString(socketPath_.string()));
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(QString::fromStdString(socketPath_.string()))) return;
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { answer(); });
}

bool SingleInstance::listening() const { return server_->isListening(); }

void SingleInstance::stopAnswering() { server_->close(); }

void SingleInstance::answer() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (socket->bytesAvailable() > requestLimit) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            if (!socket->canReadLine()) return;
            const QByteArray line = socket->readLine(requestLimit);
            const nlohmann::json request = nlohmann::json::parse(line.toStdString(), nullptr, false);
            if (!request.is_object()) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            std::vector<std::filesystem::path> files;
            if (request.contains("files") && request["files"].is_array())
                for (const auto& file : request["files"])
                    if (file.is_string()) files.emplace_back(file.get<std::string>());
            requested_.emit(files);
            socket->write(answerLine);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

}  // namespace velmorant
