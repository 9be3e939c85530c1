// Keeping the desktop awake over a private D-Bus daemon: the login manager's sleep block is held
// as its file descriptor and the screen saver's cookie is given back, both stand-ins answering
// on the bus; a bus without them, or no bus at all, is said once in the log and never fails.
#include "app/DBusStayAwake.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusUnixFileDescriptor>
#include <QtDBus/QDBusVirtualObject>

#include <algorithm>
#include <mutex>

#include "support/PrivateDBus.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::PrivateBus;

/// The login manager and the screen saver as far as staying awake goes. Answers on a thread of
/// its own, as the caller waits for the answers.
class FakeDesktop final : public QDBusVirtualObject {
public:
    // The read end is what gets handed out as the sleep block; the write end stays here to tell
    // whether any reader is left. If the pipe fails, both stay at -1 and the destructor skips
    // them.
    FakeDesktop() {
        int ends[2];
        if (::pipe(ends) == 0) {
            blockRead_ = ends[0];
            blockWrite_ = ends[1];
        }
    }
    ~FakeDesktop() override {
        if (blockRead_ >= 0) ::close(blockRead_);
        if (blockWrite_ >= 0) ::close(blockWrite_);
    }

    QString introspect(const QString&) const override { return {}; }
    // One handler serves both object paths and tells them apart by interface. Each call is noted
    // as interface, member and arguments joined by bars, such as
    // org.freedesktop.ScreenSaver|UnInhibit|42.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QStringList call{message.interface(), message.member()};
        for (const QVariant& argument : message.arguments()) call << argument.toString();
        QDBusMessage reply = message.createReply();
        if (message.member() == QStringLiteral("Inhibit") &&
            message.interface() == QStringLiteral("org.freedesktop.login1.Manager")) {
            // QDBusUnixFileDescriptor duplicates the descriptor it is given, so the reply stays
            // valid after our own end is closed.
            reply << QVariant::fromValue(QDBusUnixFileDescriptor(blockRead_));
            // Only the caller's copy keeps the block from now on.
            ::close(blockRead_);
            // Marks the end as given away, so that the destructor does not close the same number a
            // second time.
            blockRead_ = -1;
        } else if (message.member() == QStringLiteral("Inhibit")) {
            // The cookie is an arbitrary number that the test expects to see again in the
            // UnInhibit call.
            reply << uint(42);
        }
        {
            // Noted before the reply is sent, so a caller that has its answer can already find the
            // call in the list. The lock is needed because the test reads the list from another
            // thread.
            std::lock_guard guard(lock_);
            calls_.push_back(call.join(QStringLiteral("|")).toStdString());
        }
        connection.send(reply);
        // True tells QtDBus that the message was dealt with. Calls other than Inhibit, such as
        // UnInhibit, get an empty reply.
        return true;
    }

    std::vector<std::string> calls() const {
        std::lock_guard guard(lock_);
        return calls_;
    }
    /// Someone still holds the reading end of the sleep block.
    bool blockHeld() const {
        // Polling the write end of a pipe reports POLLERR once no read end is open, and plain
        // POLLOUT while one is. Nothing is ever written, so the pipe cannot fill up, and the zero
        // timeout makes this a snapshot.
        pollfd watched{blockWrite_, POLLOUT, 0};
        return ::poll(&watched, 1, 0) == 1 && !(watched.revents & POLLERR);
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> calls_;
    int blockRead_ = -1, blockWrite_ = -1;
};

bool daemonMissing() { return QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty(); }

// A macro, because FAIL and GTEST_SKIP return from the function they stand in, which has to be the
// test itself. With CI set a missing daemon fails the test; elsewhere it skips it.
#define REQUIRE_DBUS_DAEMON()                                            \
    if (daemonMissing()) {                                               \
        if (std::getenv("CI")) FAIL() << "dbus-daemon is missing";      \
        GTEST_SKIP() << "dbus-daemon is missing";                        \
    }

// Compares only the start of each message, as the rest may carry the bus's own error text.
int countStarting(const std::vector<std::string>& messages, std::string_view start) {
    return int(std::count_if(messages.begin(), messages.end(),
                             [&](const std::string& message) { return message.starts_with(start); }));
}

TEST(DBusStayAwake, HoldsTheSleepBlockAndGivesTheScreenSaverCookieBack) {
    REQUIRE_DBUS_DAEMON();
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection service = bus.connect(QStringLiteral("stay-awake-desktop"));
    ASSERT_TRUE(service.isConnected());
    FakeDesktop desktop;
    QThread answering;
    // Without the move the calls would be due on this thread, which is itself waiting inside begin
    // for their answers.
    desktop.moveToThread(&answering);
    answering.start();
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &desktop));
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &desktop));
    // Opens the client's connection under a name. DBusStayAwake is then given only that name,
    // twice, so both services are looked for on this one private bus.
    ASSERT_TRUE(bus.connect(QStringLiteral("stay-awake-client")).isConnected());

    DBusStayAwake stayAwake("stay-awake-client", "stay-awake-client");
    std::unique_ptr<StayAwake::Hold> hold = stayAwake.begin("Recording");
    ASSERT_TRUE(hold);
    const std::vector<std::string> asked = {
        "org.freedesktop.login1.Manager|Inhibit|sleep:idle|Velmorant Vazaro|Recording|block",
        "org.freedesktop.ScreenSaver|Inhibit|Velmorant Vazaro|Recording",
    };
    EXPECT_EQ(desktop.calls(), asked);
    EXPECT_TRUE(desktop.blockHeld());

    // Only the screen saver gets a call on release. The sleep block ends by closing its
    // descriptor, so the list grows by one entry while blockHeld turns false.
    hold.reset();
    std::vector<std::string> all = asked;
    all.push_back("org.freedesktop.ScreenSaver|UnInhibit|42");
    EXPECT_EQ(desktop.calls(), all);
    EXPECT_FALSE(desktop.blockHeld());

    // Both paths are unregistered before the thread stops, so no call can reach the desktop
    // afterwards. The thread has to be finished before its QThread is destroyed, which would
    // otherwise abort the program.
    service.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    service.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    answering.quit();
    answering.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("stay-awake-desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stay-awake-client"));
}

TEST(DBusStayAwake, ABusWithoutTheDesktopOrNoBusIsSaidOnceAndTheShowGoesOn) {
    REQUIRE_DBUS_DAEMON();
    PrivateBus bus;
    ASSERT_TRUE(bus.connect(QStringLiteral("stay-awake-bare")).isConnected());
    struct Case {
        const char* name;
        std::string connection;
        const char* sleepText;
        const char* displayText;
    };
    // The first case has a live bus with no services on it; the second names a connection that was
    // never opened. Only the second expects a fixed reason after the colon.
    for (const Case& c : {Case{"bus without the services", "stay-awake-bare", "Cannot keep this computer from sleeping: ",
                               "Cannot keep the displays awake: "},
                          Case{"no bus", "stay-awake-nowhere", "Cannot keep this computer from sleeping: no system bus",
                               "Cannot keep the displays awake: no desktop session bus"}}) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        DBusStayAwake stayAwake(c.connection, c.connection);
        // Each begin must still return a hold although nothing could be blocked. Three calls on
        // the same object leave one message of each kind, which shows that the repeats are kept
        // quiet.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(stayAwake.begin("Streaming"));
        const auto messages = log.messages();
        EXPECT_EQ(countStarting(messages, c.sleepText), 1);
        EXPECT_EQ(countStarting(messages, c.displayText), 1);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("stay-awake-bare"));
}

}  // namespace
}  // namespace velmorant
