// The system Trash takes a session folder with its info, and says why when it cannot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QTemporaryDir>

#include "ScopedTrashHome.h"
#include "ui/recordings/model/Trasher.h"

namespace velmorant {
namespace {

TEST(RecordingsTrash, TheSystemTrashKeepsTheFolderAndItsInfo) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    test::ScopedTrashHome trashHome(home.path().toStdString());
    const std::filesystem::path root = home.path().toStdString() + "/Recordings";
    const std::filesystem::path folder = root / "Session 2026-12-18 10-00-00";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "segment-0001.mov") << "frames";

    auto trasher = Trasher::system();
    EXPECT_EQ(trasher->moveToTrash(folder), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(folder));
    const std::filesystem::path trash = home.path().toStdString() + "/Trash";
    EXPECT_TRUE(std::filesystem::exists(trash / "files" / folder.filename() / "segment-0001.mov"));
    EXPECT_TRUE(std::filesystem::exists(trash / "info" / (folder.filename().string() + ".trashinfo")));

    // A folder that is gone already: an error text, and nothing else happens.
    const auto gone = trasher->moveToTrash(folder);
    ASSERT_TRUE(gone.has_value());
    EXPECT_FALSE(gone->empty());
}

}  // namespace
}  // namespace velmorant
