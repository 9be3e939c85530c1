// Showing the project file in the file manager over a private D-Bus daemon: a file manager on
// the bus is asked, without one the folder opens, and a file or folder gone since is handled.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QtDBus/QDBusConnection>

#include "Eventually.h"
#include "support/PrivateDBus.h"
#include "ui/frame/model/ProjectMenu.h"
#include "ui/kit/model/FileManager.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;

using test::eventually;

using test::FakeFileManager;

TEST(ProjectMenu, ShowInFileManagerAsksTheFileManagerElseOpensTheFolder) {
    test::PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started";
    QDBusConnection fileManagerSide = bus.connect(QStringLiteral("file-manager"));
    QDBusConnection windowSide = bus.connect(QStringLiteral("window"));
    ASSERT_TRUE(fileManagerSide.isConnected() && windowSide.isConnected());
    QTemporaryDir folder;
    const fs::path file = fs::path(folder.path().toStdString()) / "Friday Match.velmorantproject";
    std::ofstream(file) << "{}";
    QStringList opened;
    const auto opener = [&](const QString& path) {
        opened << path;
        return true;
    };

    // No file manager on the bus: the folder opens.
    ProjectMenu::reveal(file, windowSide, opener);
    ASSERT_TRUE(eventually([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{folder.path()});

    FakeFileManager fileManager;
    ASSERT_TRUE(fileManagerSide.registerService(QString::fromLatin1(FileManager::service)));
    ASSERT_TRUE(fileManagerSide.registerVirtualObject(QString::fromLatin1(FileManager::path), &fileManager));
    opened.clear();
    ProjectMenu::reveal(file, windowSide, opener);
    ASSERT_TRUE(eventually([&] { return !fileManager.shown.isEmpty(); }));
    EXPECT_EQ(fileManager.shown, QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString()});
    EXPECT_TRUE(opened.isEmpty());

    // The file deleted since it was saved: its folder; the folder gone too: nothing at all.
    fs::remove(file);
    fileManager.shown.clear();
    ProjectMenu::reveal(file, windowSide, opener);
    EXPECT_EQ(opened, QStringList{folder.path()});
    opened.clear();
    ProjectMenu::reveal(fs::path(folder.path().toStdString()) / "gone" / "Show.velmorantproject", windowSide, opener);
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(fileManager.shown.isEmpty());

    fileManagerSide.unregisterObject(QString::fromLatin1(FileManager::path));
    fileManagerSide.unregisterService(QString::fromLatin1(FileManager::service));
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    QDBusConnection::disconnectFromBus(QStringLiteral("window"));
}

}  // namespace
}  // namespace velmorant
