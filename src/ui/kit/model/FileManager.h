#pragma once
// The desktop's file manager: showing a file selected in its folder, and opening a file or a
// folder with its default application. Which file manager answers depends on the desktop, so
// showing a file falls back to opening its folder when none does.
#include <functional>

#include <QString>
#include <QStringList>
#include <QtDBus/QDBusConnection>

namespace velmorant::FileManager {

inline constexpr const char* service = "org.freedesktop.FileManager1";
inline constexpr const char* path = "/org/freedesktop/FileManager1";

/// Asks `org.freedesktop.FileManager1.ShowItems` on `bus` to select `file`; without an answer
/// (no such service, an error) opens the file's folder instead. Returns at once; `done` hears,
/// on the main thread, whether the file manager took the request. `openFolder` opens the folder
/// instead (none: `open`).
void reveal(const QString& file, const QDBusConnection& bus = QDBusConnection::sessionBus(),
            std::function<void(bool)> done = {}, std::function<bool(const QString&)> openFolder = {});
/// `reveal` for several files at once, all selected in one request; without an answer opens the
/// first file's folder. Nothing for no files.
void revealAll(const QStringList& files, const QDBusConnection& bus = QDBusConnection::sessionBus(),
               std::function<void(bool)> done = {}, std::function<bool(const QString&)> openFolder = {});
/// Opens a file or folder with its default application; false when nothing could open it.
bool open(const QString& fileOrFolder);

}  // namespace velmorant::FileManager
