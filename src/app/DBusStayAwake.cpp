/*
 * Asks the login manager to block sleep and the desktop's screen saver to stay off, and packs
 * whatever was granted into one hold. The two requests are independent: failure of one is logged
 * and the other is still made. Destroying the hold gives both back, so the caller keeps the
 * desktop awake for as long as it owns the object.
 */
#include "app/DBusStayAwake.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusUnixFileDescriptor>

#include <optional>

#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

// A bus that does not answer must not hold the main thread for D-Bus's default 25 s.
constexpr int callTimeoutMilliseconds = 1000;

// Serves as both the service name and the interface name in the calls below.
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// A given name refers to a Qt connection registered earlier under it; an unknown name yields one
// that is not connected, which begin checks for.
QDBusConnection connection(const std::optional<std::string>& name, QDBusConnection (*standard)()) {
    return name ? QDBusConnection(QString::fromStdString(*name)) : standard();
}

class DBusHold final : public StayAwake::Hold {
public:
    DBusHold(QDBusUnixFileDescriptor sleepBlock, QDBusConnection session, std::optional<uint> screenSaverCookie)
        : sleepBlock_(std::move(sleepBlock)), session_(std::move(session)), screenSaverCookie_(screenSaverCookie) {}

    // The login manager lifts its block when the last copy of the descriptor is closed, which
    // the descriptor's destructor does.
    ~DBusHold() override {
        // Without a cookie there is nothing to take back on the session bus; the descriptor member
        // is still destroyed after this return.
        if (!screenSaverCookie_) return;
        QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                           QStringLiteral("UnInhibit"));
        call << *screenSaverCookie_;
        // The result is ignored, and the wait is bounded, so releasing a hold can take up to one
        // second on a silent bus.
        session_.call(call, QDBus::Block, callTimeoutMilliseconds);
    }

private:
    QDBusUnixFileDescriptor sleepBlock_;
    QDBusConnection session_;
    std::optional<uint> screenSaverCookie_;
};

// The flag belongs to the DBusStayAwake object, one for each of the two services, so later
// failures of the same service stay quiet even when their cause differs.
void logOnce(bool& logged, const std::string& message) {
    if (logged) return;
    logged = true;
    AppLog::shared().notice(LogCategory::app, [&] { return message; });
}

}  // namespace

// The returned hold is never null, even when both requests failed; it then has nothing to release.
// Each of the two calls may block the caller for up to one second.
std::unique_ptr<StayAwake::Hold> DBusStayAwake::begin(const std::string& reason) {
    const QString who = QString::fromUtf8(applicationName);
    const QString why = QString::fromStdString(reason);

    QDBusUnixFileDescriptor sleepBlock;
    const QDBusConnection system = connection(systemConnection_, &QDBusConnection::systemBus);
    if (!system.isConnected()) {
        logOnce(loggedMissingSleepBlock_, "Cannot keep this computer from sleeping: no system bus");
    } else {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                           QStringLiteral("/org/freedesktop/login1"),
                                                           QStringLiteral("org.freedesktop.login1.Manager"),
                                                           QStringLiteral("Inhibit"));
        // The login manager expects what, who, why and mode in this order. "block" prevents sleep
        // until release, where "delay" would only postpone it briefly.
        call << QStringLiteral("sleep:idle") << who << why << QStringLiteral("block");
        const QDBusReply<QDBusUnixFileDescriptor> reply = system.call(call, QDBus::Block, callTimeoutMilliseconds);
        // A valid reply can still carry an unusable descriptor, so both are checked before it is
        // kept.
        if (reply.isValid() && reply.value().isValid())
            sleepBlock = reply.value();
        else
            logOnce(loggedMissingSleepBlock_,
                    "Cannot keep this computer from sleeping: " + reply.error().message().toStdString());
    }

    // Optional because presence, not value, decides whether the destructor calls UnInhibit; a
    // cookie of 0 is released like any other.
    std::optional<uint> cookie;
    const QDBusConnection session = connection(sessionConnection_, &QDBusConnection::sessionBus);
    if (!session.isConnected()) {
        logOnce(loggedMissingScreenSaver_, "Cannot keep the displays awake: no desktop session bus");
    } else {
        QDBusMessage call =
            QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService, QStringLiteral("Inhibit"));
        call << who << why;
        const QDBusReply<uint> reply = session.call(call, QDBus::Block, callTimeoutMilliseconds);
        if (reply.isValid())
            cookie = reply.value();
        else
            logOnce(loggedMissingScreenSaver_, "Cannot keep the displays awake: " + reply.error().message().toStdString());
    }
    return std::make_unique<DBusHold>(std::move(sleepBlock), session, cookie);
}

}  // namespace velmorant
