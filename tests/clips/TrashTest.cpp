/*
 * Runs FreedesktopTrash against real folders in a temporary directory: a trashed file has to land
 * under "files" with its record under "info", and the pair has to stay matched when names collide
 * or the move fails. Three tests hand the trash folder to the constructor. The last one reads the
 * default place from the environment, so it changes XDG_DATA_HOME for the whole process and puts
 * it back at the end.
 */
#include <cstdlib>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "clips/Trash.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::readText;
using test::writeText;

namespace fs = std::filesystem;

TEST(FreedesktopTrash, MovesTheFileAndRecordsItsEscapedPlace) {
    test::TemporaryFolder folder;
    const fs::path trash = folder.path() / "data" / "Trash";
    FreedesktopTrash bin(trash);
    const fs::path item = folder.path() / "Clips" / "Goal 100%.mov";
    writeText(item, "movie");

    auto placed = bin.trashItem(item);
    EXPECT_EQ(placed, trash / "files" / "Goal 100%.mov");
    EXPECT_FALSE(fs::exists(item));
    EXPECT_EQ(readText(placed), "movie");
    const std::string info = readText(trash / "info" / "Goal 100%.mov.trashinfo");
    // The space becomes %20 and the percent sign %25. The folder part is expected unescaped, so
    // the temporary path may hold nothing that needs escaping.
    const std::string escaped = (folder.path() / "Clips").string() + "/Goal%20100%25.mov";
    EXPECT_TRUE(std::regex_match(info, std::regex("\\[Trash Info\\]\nPath=" + std::regex_replace(escaped, std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&") +
                                                  "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
        << info;
    EXPECT_EQ(fs::status(trash).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(FreedesktopTrash, NeverReplacesWhatTheTrashHolds) {
    test::TemporaryFolder folder;
    const fs::path trash = folder.path() / "Trash";
    FreedesktopTrash bin(trash);
    writeText(folder.path() / "a" / "Clip.mov", "first");
    writeText(folder.path() / "b" / "Clip.mov", "second");
    // A file left in "files" without its info, and an info without its file.
    writeText(trash / "files" / "Clip 2.mov", "stray");
    writeText(trash / "info" / "Clip 3.mov.trashinfo", "[Trash Info]\n");

    EXPECT_EQ(bin.trashItem(folder.path() / "a" / "Clip.mov"), trash / "files" / "Clip.mov");
    // "Clip.mov" is held by the first clip, 2 by the stray file and 3 by the stray info, so the
    // first number free in both folders is 4.
    EXPECT_EQ(bin.trashItem(folder.path() / "b" / "Clip.mov"), trash / "files" / "Clip 4.mov");
    EXPECT_EQ(readText(trash / "files" / "Clip.mov"), "first");
    EXPECT_EQ(readText(trash / "files" / "Clip 2.mov"), "stray");
    EXPECT_EQ(readText(trash / "files" / "Clip 4.mov"), "second");
    EXPECT_EQ(readText(trash / "info" / "Clip 3.mov.trashinfo"), "[Trash Info]\n");
    EXPECT_FALSE(fs::exists(trash / "info" / "Clip 2.mov.trashinfo"));  // the reservation was given up
    EXPECT_TRUE(fs::exists(trash / "info" / "Clip 4.mov.trashinfo"));
}

TEST(FreedesktopTrash, AMissingFileFailsAndLeavesNoInfo) {
    test::TemporaryFolder folder;
    const fs::path trash = folder.path() / "Trash";
    FreedesktopTrash bin(trash);
    EXPECT_THROW(bin.trashItem(folder.path() / "missing.mov"), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(trash / "info" / "missing.mov.trashinfo"));
}

TEST(FreedesktopTrash, TheHomeTrashFollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied at once because setenv may invalidate the pointer from getenv; afterwards `saved`
    // only tells unset from empty.
    std::string keep = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(FreedesktopTrash::homeTrashFolder(), fs::path("/data/home/Trash"));
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative value counts as unset, so the path falls back to HOME, which has to be set here.
    EXPECT_EQ(FreedesktopTrash::homeTrashFolder(), fs::path(std::getenv("HOME")) / ".local/share/Trash");
    if (saved) setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace velmorant
