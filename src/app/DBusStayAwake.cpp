#include "app/DBusStayAwake.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusInterface>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusUnixFileDescriptor>

#include <optional>

#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

// A bus that does not answer must not hold the main thread for D-Bus's default 25 s.
constexpr int callTimeoutMilliseconds = 1000;

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

class DBusHold final : public StayAwake::Hold {
public:
    DBusHold(QDBusUnixFileDescriptor sleepBlock, std::optional<uint> screenSaverCookie)
        : sleepBlock_(std::move(sleepBlock)), screenSaverCookie_(screenSaverCookie) {}

    // The login manager lifts its block when the last copy of the descriptor is closed, which
    // the descriptor's destructor does.
    ~DBusHold() override {
        if (!screenSaverCookie_) return;
        QDBusInterface screenSaver(screenSaverService, screenSaverPath, screenSaverService, QDBusConnection::sessionBus());
        if (!screenSaver.isValid()) return;
        screenSaver.setTimeout(callTimeoutMilliseconds);
        screenSaver.call(QStringLiteral("UnInhibit"), *screenSaverCookie_);
    }

private:
    QDBusUnixFileDescriptor sleepBlock_;
    std::optional<uint> screenSaverCookie_;
};

void logOnce(bool& logged, const std::string& message) {
    if (logged) return;
    logged = true;
    AppLog::shared().notice(LogCategory::app, [&] { return message; });
}

}  // namespace

std::unique_ptr<StayAwake::Hold> DBusStayAwake::begin(const std::string& reason) {
    const QString who = QString::fromUtf8(applicationName);
    const QString why = QString::fromStdString(reason);

    QDBusUnixFileDescriptor sleepBlock;
    const QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected()) {
        logOnce(loggedMissingSleepBlock_, "Cannot keep this computer from sleeping: no system bus");
    } else {
        QDBusInterface login(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                             QStringLiteral("org.freedesktop.login1.Manager"), system);
        login.setTimeout(callTimeoutMilliseconds);
        const QDBusReply<QDBusUnixFileDescriptor> reply =
            login.call(QStringLiteral("Inhibit"), QStringLiteral("sleep:idle"), who, why, QStringLiteral("block"));
        if (reply.isValid() && reply.value().isValid())
            sleepBlock = reply.value();
        else
            logOnce(loggedMissingSleepBlock_,
                    "Cannot keep this computer from sleeping: " + reply.error().message().toStdString());
    }

    std::optional<uint> cookie;
    const QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        logOnce(loggedMissingScreenSaver_, "Cannot keep the displays awake: no desktop session bus");
    } else {
        QDBusInterface screenSaver(screenSaverService, screenSaverPath, screenSaverService, session);
        screenSaver.setTimeout(callTimeoutMilliseconds);
        const QDBusReply<uint> reply = screenSaver.call(QStringLiteral("Inhibit"), who, why);
        if (reply.isValid())
            cookie = reply.value();
        else
            logOnce(loggedMissingScreenSaver_, "Cannot keep the displays awake: " + reply.error().message().toStdString());
    }
    return std::make_unique<DBusHold>(std::move(sleepBlock), cookie);
}

}  // namespace velmorant
