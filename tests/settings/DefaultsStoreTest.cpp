/*
 * Checks that a settings store backed by a JSON file keeps its values across reopening and writes
 * changes to disk as they are made. Most tests open a store on a path in a temporary folder, write
 * through it, and then read the file separately, so memory and disk can be compared. Holds delay
 * the writing of one key until the last hold is released. A file that cannot be parsed is moved
 * aside before the first write, and where that move fails the store works from memory and leaves
 * the file alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "base/Json.h"
#include "settings/DefaultsStore.h"
#include "settings/DefaultsSuites.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using nlohmann::json;

// Reads in binary, so a file can be compared byte for byte with what was there before. A path that
// cannot be opened gives an empty string.
std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The unnamed stream is closed at the end of the statement, so the text is in the file before the
// caller opens a store on it.
void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

/// The files next to `path` that it was moved aside to.
std::vector<std::filesystem::path> movedAside(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        if (entry.path().filename().string().starts_with(path.filename().string() + ".unreadable-"))
            found.push_back(entry.path());
    return found;
}

TEST(JsonFileDefaultsStore, KeepsEveryKindOfValueAcrossReopening) {
    test::TemporaryFolder folder;
    const auto path = folder.path() / "suite.json";
    {
        // This store is gone before the next one opens the same path, so the values checked below
        // must have come from the file.
        JsonFileDefaultsStore store(path);
        store.set("flag", true);
        store.set("count", 42);
        store.set("seconds", 2.5);
        store.set("text", "yes");
        store.set("structured", json{{"busA", {{"gainDB", -3.5}, {"muted", false}}}, {"list", {1, 2}}});
        // JSON has no spelling for NaN or infinity, so the store keeps them as the texts "nan" and
        // "inf", at the top level and inside an array alike.
        store.set("notANumber", std::numeric_limits<double>::quiet_NaN());
        store.set("inside", json::array({std::numeric_limits<double>::infinity()}));
    }
    JsonFileDefaultsStore reopened(path);
    EXPECT_TRUE(reopened.object("flag")->is_boolean());
    EXPECT_EQ(*reopened.object("flag"), json(true));
    // The kind is checked apart from the value because nlohmann's comparison treats 42 and 42.0 as
    // equal, so a change from integer to float would go unnoticed.
    EXPECT_TRUE(reopened.object("count")->is_number_integer());
    EXPECT_EQ(*reopened.object("count"), json(42));
    EXPECT_TRUE(reopened.object("seconds")->is_number_float());
    EXPECT_EQ(*reopened.object("seconds"), json(2.5));
    EXPECT_EQ(*reopened.object("text"), json("yes"));
    EXPECT_EQ(reopened.object("structured")->at("busA").at("gainDB"), json(-3.5));
    EXPECT_EQ(*reopened.object("notANumber"), json("nan"));
    EXPECT_EQ(*reopened.object("inside"), json::array({"inf"}));
    EXPECT_FALSE(reopened.object("absent"));
}

TEST(JsonFileDefaultsStore, WritesEachChangeThroughAtOnce) {
    test::TemporaryFolder folder;
    // The folder "nested" does not exist yet, so the store has to create it for its file.
    const auto path = folder.path() / "nested" / "suite.json";
    JsonFileDefaultsStore store(path);
    store.set("showProject.appRunning", true);
    // Still open, as in a process that is about to crash: the flag is already on disk.
    EXPECT_EQ(Json::readFile(path).at("showProject.appRunning"), json(true));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));

    store.remove("showProject.appRunning");
    EXPECT_FALSE(Json::readFile(path).contains("showProject.appRunning"));
    store.set("a", 1);
    store.set("b", json());  // null removes
    store.clear();
    // A cleared suite leaves a file holding an empty object; the file itself is not deleted.
    EXPECT_EQ(Json::readFile(path), json::object());
    EXPECT_TRUE(store.keys().empty());
}

TEST(JsonFileDefaultsStore, HeldKeyReachesTheFileWhenItsLastHoldEnds) {
    test::TemporaryFolder folder;
    const auto path = folder.path() / "suite.json";
    JsonFileDefaultsStore store(path);
    store.set("deck.stage.height", 300);
    // Holds on a key are counted: these two need two releases before the key is written again.
    store.holdWrites("deck.stage.height");
    store.holdWrites("deck.stage.height");
    for (int height : {310, 320, 330}) store.set("deck.stage.height", height);
    // Readers see the newest value; the file keeps the one from before the hold.
    EXPECT_EQ(*store.object("deck.stage.height"), json(330));
    EXPECT_EQ(Json::readFile(path).at("deck.stage.height"), json(300));

    // The crash flag is not held: it is on disk at once (with the held value beside it).
    store.set("showProject.appRunning", true);
    // A write to another key saves the whole suite, so the held 330 goes to disk with it. The 340
    // set next stays in memory, and the file still shows 330.
    EXPECT_EQ(Json::readFile(path).at("showProject.appRunning"), json(true));
    store.set("deck.stage.height", 340);
    EXPECT_EQ(Json::readFile(path).at("deck.stage.height"), json(330));

    store.releaseWrites("deck.stage.height");
    EXPECT_EQ(Json::readFile(path).at("deck.stage.height"), json(330)) << "one hold is left";
    // The last release writes the newest value, 340, without a further set.
    store.releaseWrites("deck.stage.height");
    EXPECT_EQ(Json::readFile(path).at("deck.stage.height"), json(340));
    store.releaseWrites("deck.stage.height");  // not held any more: nothing happens

    store.set("deck.stage.height", 350);
    EXPECT_EQ(Json::readFile(path).at("deck.stage.height"), json(350)) << "writes through again";
}

TEST(JsonFileDefaultsStore, UnreadableFileIsKeptAsideAndTheSuiteStartsEmpty) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    };
    // The cases cover text cut off in the middle, valid JSON whose top level is an array, and a
    // path that is not a file at all.
    const std::vector<Case> cases{
        {"truncated", [](const auto& p) { writeText(p, "{\"codec\": \"proRes422\", \"overl"); }},
        {"not an object", [](const auto& p) { writeText(p, "[1, 2, 3]"); }},
        {"a folder in its place", [](const auto& p) { std::filesystem::create_directory(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        const auto path = folder.path() / "suite.json";
        c.make(path);
        // Kind and contents are noted before the store is opened, since opening it moves whatever
        // lies at the path.
        const bool isFolder = std::filesystem::is_directory(path);
        const std::string original = isFolder ? "" : contentsOf(path);
        test::LogCapture log;

        JsonFileDefaultsStore store(path);
        EXPECT_TRUE(store.keys().empty());
        auto aside = movedAside(path);
        // Stops the test here unless there is exactly one match, because aside[0] is used from
        // here on.
        ASSERT_EQ(aside.size(), 1u);
        if (!isFolder) {
            EXPECT_EQ(contentsOf(aside[0]), original);
        }
        // One error entry has to name both the original path and the new one, so that a user can
        // find the old settings.
        bool reported = false;
        for (const auto& entry : log.entries())
            reported |= entry.level == LogLevel::error && entry.message.find(path.string()) != std::string::npos &&
                        entry.message.find(aside[0].string()) != std::string::npos;
        EXPECT_TRUE(reported);

        store.set("codec", "h264Intra");
        EXPECT_EQ(Json::readFile(path).at("codec"), json("h264Intra"));
        EXPECT_TRUE(std::filesystem::exists(aside[0]));
    }
}

TEST(JsonFileDefaultsStore, FileThatCannotBeMovedAsideIsNeverOverwritten) {
    if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the superuser";
    test::TemporaryFolder folder;
    const auto locked = folder.path() / "locked";
    std::filesystem::create_directory(locked);
    const auto path = locked / "suite.json";
    writeText(path, "{broken");
    // Without write permission on the folder, its entries can be neither renamed nor replaced,
    // while the file can still be read.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    JsonFileDefaultsStore store(path);
    // The store still answers from memory after this, so the new codec is readable although the
    // broken text on disk stays as it was.
    EXPECT_FALSE(store.writesThrough());
    store.set("codec", "h264Intra");
    EXPECT_EQ(*store.object("codec"), json("h264Intra"));
    EXPECT_EQ(contentsOf(path), "{broken");
    // Gives back write permission so that the folder's contents can be deleted again.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST(DefaultsSuites, OneStorePerSuiteFileUnderTheConfigFolder) {
    const auto folder = DefaultsSuites::folder();
    // The test needs XDG_CONFIG_HOME in its environment, as getenv returns null for a variable
    // that is not set.
    EXPECT_EQ(folder, std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "velmorant");
    EXPECT_EQ(DefaultsSuites::file("com.torvanel.Velmorant"), folder / "com.torvanel.Velmorant.json");

    // The first handle is still held when the second is opened, and both must be the same store.
    // Two stores on one file would each keep their own values and could overwrite each other's
    // changes.
    auto first = DefaultsSuites::open("suite-sharing-check");
    auto second = DefaultsSuites::open("suite-sharing-check");
    EXPECT_EQ(first, second);
    first->set("deck.workspace", "replay");
    EXPECT_EQ(*second->object("deck.workspace"), json("replay"));
}

}  // namespace
}  // namespace velmorant
