/*
 * Shows files in the desktop's file manager over D-Bus, and opens the first file's folder when the
 * bus is not connected or the call fails. reveal wraps its file in a list and leaves the work to
 * revealAll. Without a connection, done is called before revealAll returns; otherwise it is called
 * later, from the event loop, when the reply or an error arrives.
 */
#include "ui/kit/model/FileManager.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>

namespace velmorant::FileManager {

void reveal(const QString& file, const QDBusConnection& bus, std::function<void(bool)> done,
            std::function<bool(const QString&)> openFolder) {
    revealAll(QStringList{file}, bus, std::move(done), std::move(openFolder));
}

void revealAll(const QStringList& files, const QDBusConnection& bus, std::function<void(bool)> done,
               std::function<bool(const QString&)> openFolder) {
    // An empty list ends here without calling done, so a caller must not wait for it.
    if (files.isEmpty()) return;
    const QString folder = QFileInfo(files.first()).absolutePath();
    // Captures copies, because the reply arrives after this function's parameters are gone.
    auto fallBack = [folder, done, openFolder] {
        if (openFolder) openFolder(folder);
        else open(folder);
        if (done) done(false);
    };
    if (!bus.isConnected()) {
        fallBack();
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                          QString::fromLatin1(service), QStringLiteral("ShowItems"));
    QStringList uris;
    for (const QString& file : files) uris << QUrl::fromLocalFile(file).toString();
    message << uris << QString();
    // Asynchronous: a file manager that is slow to start must not hold up the interface.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), QCoreApplication::instance());
    // The watcher is deleted later because this runs inside its own signal. Its parent, the
    // application object, deletes it if no reply has come by the time that object is destroyed.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, fallBack, done](QDBusPendingCallWatcher*) {
                         watcher->deleteLater();
                         if (watcher->isError()) fallBack();
                         else if (done) done(true);
                     });
}

bool open(const QString& fileOrFolder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(fileOrFolder)); }

}  // namespace velmorant::FileManager
