#pragma once
// A dbus-daemon of the test's own, on a socket in a temporary folder, for tests of what speaks
// to desktop services over D-Bus. Header only: the shared test support does not link Qt, and
// only tests that link QtDBus include this.
#include <QProcess>
#include <QString>
#include <QtDBus/QDBusConnection>

namespace velmorant::test {

class PrivateBus {
public:
    PrivateBus() {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments({QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"), QStringLiteral("--nofork"),
                              QStringLiteral("--print-address=1")});
        daemon_.start();
        if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    /// Empty when the daemon could not be started.
    const QString& address() const { return address_; }
    /// A connection of its own to the bus, under `name`.
    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(address_, name); }

private:
    QProcess daemon_;
    QString address_;
};

}  // namespace velmorant::test
