/*
 * Checks how launches that share a folder and a name settle which of them runs: the first holds a
 * lock file and listens on a socket, a later one hands over its files and ends. A killed run and
 * one that does not answer are built by hand from flock and plain Unix sockets. Where both sides
 * must be live, LaterLaunch claims on its own thread while the test's thread runs the event loop,
 * from which the running instance answers.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include <QCoreApplication>
#include <QThread>

#include "app/SingleInstance.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using Launch = SingleInstance::Launch;

/// A later launch, on a thread of its own while the test's main thread runs the first one's
/// event loop; its result once it has ended.
class LaterLaunch {
public:
    LaterLaunch(std::filesystem::path folder, std::string name, std::vector<std::filesystem::path> files,
                std::chrono::milliseconds timeout) {
        // The arguments are captured by value because the thread outlives the constructor call. It
        // also writes through this, so the object must stay where it is until the thread has
        // ended.
        thread_.reset(QThread::create([this, folder, name, files, timeout] {
            // The claim is local to the thread: an instance gained here is gone again when the
            // function returns, and only the fact that there was one is kept.
            SingleInstance::Claim claim = SingleInstance::claim(folder, name, files, timeout);
            launch_ = claim.launch;
            problem_ = claim.problem;
            becameFirst_ = claim.instance != nullptr;
            // Set last, after the results it announces have been written.
            done_ = true;
        }));
        thread_->start();
    }
    // Waits even when a failed assertion leaves the test before result was called, as the thread
    // still writes to the members.
    ~LaterLaunch() { thread_->wait(); }

    /// Runs the main thread's events until the launch has ended.
    Launch result() {
        // Events are processed inside the condition; otherwise the first instance could not answer
        // and the later launch would wait out its timeout. The 20 s limit lies above the 10 s the
        // tests give a claim.
        EXPECT_TRUE(test::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return done_.load();
            },
            20'000));
        // The plain members are read only after the thread has ended, so they need no lock.
        thread_->wait();
        return launch_;
    }
    const std::string& problem() const { return problem_; }
    bool becameFirst() const { return becameFirst_; }

private:
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> done_{false};
    Launch launch_ = Launch::first;
    std::string problem_;
    bool becameFirst_ = false;
};

/// A socket file bound at `path` whose process is gone: nobody listens on it.
void leaveStaleSocket(const std::filesystem::path& path) {
    // The socket is bound but never listened on. Closing it leaves its file in place, and a
    // connection to that file is refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and one byte less than its size is copied, so the path always
    // ends in a null.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(path));
}

TEST(SingleInstance, TheNameIsPerUserAndPerSettingsSuite) {
    const std::string name = SingleInstance::name(1000, "/home/a/.config/velmorant/com.torvanel.Velmorant.json");
    EXPECT_EQ(name.rfind("velmorant-", 0), 0u);
    // A fixed sixteen characters follow the prefix, however long the settings path is.
    EXPECT_EQ(name.size(), std::string("velmorant-").size() + 16);
    // The extra ./ must not matter, or one settings file reached by two spellings would get two
    // running instances.
    EXPECT_EQ(name, SingleInstance::name(1000, "/home/a/.config/velmorant/./com.torvanel.Velmorant.json"));
    EXPECT_NE(name, SingleInstance::name(1001, "/home/a/.config/velmorant/com.torvanel.Velmorant.json"));
    EXPECT_NE(name, SingleInstance::name(1000, "/home/b/.config/velmorant/com.torvanel.Velmorant.json"));
    EXPECT_NE(name, SingleInstance::name(1000, "/home/a/.config/velmorant/com.torvanel.Velmorant.dev.json"));
}

TEST(SingleInstance, ALaterLaunchHandsItsFilesToTheRunningOneAndEnds) {
    test::TemporaryFolder folder;
    SingleInstance::Claim first = SingleInstance::claim(folder.path(), "app", {});
    ASSERT_EQ(first.launch, Launch::first);
    ASSERT_NE(first.instance, nullptr);
    EXPECT_TRUE(first.instance->listening());
    EXPECT_TRUE(first.problem.empty()) << first.problem;
    std::vector<std::vector<std::filesystem::path>> requests;
    // The requests arrive while result processes events on this same thread, so a plain vector
    // will do.
    Connection asked = first.instance->connect([&](const auto& files) { requests.push_back(files); });

    // The space in the second name checks that a path arrives whole and is not split in two.
    const std::vector<std::filesystem::path> files{"/shows/Friday.velmorantproject", "/m/clip one.mov"};
    LaterLaunch later(folder.path(), "app", files, 10s);
    EXPECT_EQ(later.result(), Launch::handedOver) << later.problem();
    EXPECT_FALSE(later.becameFirst());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], files);

    // Another suite's launch is a first launch of its own beside it.
    SingleInstance::Claim other = SingleInstance::claim(folder.path(), "other", {});
    EXPECT_EQ(other.launch, Launch::first);
}

TEST(SingleInstance, WhatAKilledRunLeftBehindDoesNotBlockTheNextLaunch) {
    test::TemporaryFolder folder;
    {
        // A run that was killed: its lock file is there, unlocked, and its socket file answers nobody.
        const int fd = ::open((folder.path() / "app.lock").c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // Closing the descriptor drops the lock but keeps the file, just as the kernel does when a
        // process is killed.
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        ::close(fd);
        leaveStaleSocket(folder.path() / "app.socket");
    }
    SingleInstance::Claim next = SingleInstance::claim(folder.path(), "app", {}, 1s);
    ASSERT_EQ(next.launch, Launch::first);
    ASSERT_NE(next.instance, nullptr);
    // Binding to a path that already exists fails, so listening here shows that the stale socket
    // file was cleared away first.
    EXPECT_TRUE(next.instance->listening()) << next.problem;
    int requests = 0;
    Connection asked = next.instance->connect([&](const auto&) { ++requests; });
    LaterLaunch later(folder.path(), "app", {}, 10s);
    EXPECT_EQ(later.result(), Launch::handedOver) << later.problem();
    // A launch without files still counts as a request.
    EXPECT_EQ(requests, 1);

    // Once it has ended, nothing of it is left to block the one after.
    next.instance.reset();
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "app.socket"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "app.lock"));
    EXPECT_EQ(SingleInstance::claim(folder.path(), "app", {}, 1s).launch, Launch::first);
}

TEST(SingleInstance, ARunningOneThatDoesNotAnswerIsReportedAndNoSecondOneStarts) {
    // Both rows hold the lock. Without a socket there is nothing to connect to; with one, the
    // kernel completes the connection from the backlog, but nobody accepts or reads it.
    struct Row {
        const char* what;
        bool listens;
    };
    for (const Row row : {Row{"no socket", false}, Row{"a socket nobody reads", true}}) {
        test::TemporaryFolder folder;
        const int lock = ::open((folder.path() / "app.lock").c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(lock, 0);
        // A flock lock belongs to the open file, not to the process, so it also stops the claim
        // below, which opens the lock file for itself.
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        int listener = -1;
        if (row.listens) {
            listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, (folder.path() / "app.socket").c_str(), sizeof address.sun_path - 1);
            ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            ASSERT_EQ(::listen(listener, 4), 0);
        }
        // The timeout of 300 ms has to come back in the message as 0.3 s, beside the path of the
        // lock file.
        SingleInstance::Claim claim = SingleInstance::claim(folder.path(), "app", {}, 300ms);
        EXPECT_EQ(claim.launch, Launch::unreachable) << row.what;
        EXPECT_EQ(claim.instance, nullptr) << row.what;
        EXPECT_NE(claim.problem.find("did not answer within 0.3 s"), std::string::npos) << claim.problem;
        EXPECT_NE(claim.problem.find((folder.path() / "app.lock").string()), std::string::npos) << claim.problem;
        if (listener >= 0) ::close(listener);
        ::close(lock);
    }
}

TEST(SingleInstance, ALaunchDuringTheQuitStartsOnceTheRunningOneHasEnded) {
    test::TemporaryFolder folder;
    SingleInstance::Claim first = SingleInstance::claim(folder.path(), "app", {});
    ASSERT_NE(first.instance, nullptr);
    int requests = 0;
    Connection asked = first.instance->connect([&](const auto&) { ++requests; });
    // From here the instance takes no more requests but still exists, so a later launch can
    // neither hand over nor become first yet.
    first.instance->stopAnswering();

    LaterLaunch later(folder.path(), "app", {}, 10s);
    // The quit takes a while; the later launch keeps waiting meanwhile.
    const auto until = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < until) QCoreApplication::processEvents();
    // Ending the instance is what lets the waiting launch become first. The pause of 300 ms is
    // well inside its 10 s timeout.
    first.instance.reset();
    EXPECT_EQ(later.result(), Launch::first) << later.problem();
    EXPECT_TRUE(later.becameFirst());
    // Nothing may have been handed to the instance that was quitting, as the request would have
    // been lost with it.
    EXPECT_EQ(requests, 0);
}

}  // namespace
}  // namespace velmorant
