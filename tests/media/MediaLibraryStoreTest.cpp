/*
 * Tests how MediaLibrary loads its JSON file, repairs it or sets it aside, saves changes and
 * announces them. Most cases write a file into a scratch folder, open the library, let pending
 * work finish and compare the document in memory with the file read back. Order matters: the file
 * is read only after waitForPendingSaves() or settle(), and main_ is drained before announcements
 * are counted. Trash detection, name cleaning and bookmark lookup are static calls and need no
 * open library. The last test delivers announcements on a queue of its own and runs the shared
 * contract for disconnecting listeners.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/Base64.h"
#include "media/FileBookmark.h"
#include "support/ConnectionContract.h"
#include "support/LibraryScratch.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using test::LibraryScratch;

// Keeps the order of the list, so one comparison shows both which kinds are present and where each
// one stands.
std::vector<PlaylistKind> kinds(const std::vector<MediaPlaylist>& playlists) {
    std::vector<PlaylistKind> out;
    for (const auto& p : playlists) out.push_back(p.kind);
    return out;
}

nlohmann::json playlistJson(const MediaPlaylist& playlist) { return toJson(playlist); }

class MediaLibraryStoreTest : public LibraryScratch {};

TEST_F(MediaLibraryStoreTest, WithoutAFileStartsWithTheBuiltInsAndWritesOnlyAtTheFirstChange) {
    auto& library = open();
    // The checks below are for things that must not happen; without settling first, a late save or
    // announcement could slip past them.
    settle();
    auto document = library.document();
    EXPECT_TRUE(document.assets.empty());
    EXPECT_EQ(document.folders, MediaFolder::builtIn());
    EXPECT_EQ(document.playlists, MediaPlaylist::builtIn());
    EXPECT_FALSE(fs::exists(libraryFile()));
    EXPECT_TRUE(announced_.empty());

    library.addFolder("Sponsors 2");
    library.waitForPendingSaves();
    ASSERT_TRUE(fs::exists(libraryFile()));
    auto stored = MediaLibrary::Document::fromJson(nlohmann::json::parse(readText(libraryFile())));
    // Compares whole documents: the first save writes the built-in folders and playlists too, not
    // just the folder that was added.
    EXPECT_EQ(stored, library.document());
}

TEST_F(MediaLibraryStoreTest, AFileWithOnlyAssetsGetsTheBuiltInsWithoutASave) {
    MediaAsset clip;
    clip.name = "clip";
    clip.url = media() / "clip.mov";
    // Folders and playlists are left out here, not empty. An absent member gets the built-ins,
    // whereas an empty folders array stays empty, as MissingBuiltInPlaylistsAreRestoredInPlace
    // shows.
    const auto text = nlohmann::json{{"assets", {toJson(clip)}}}.dump();
    writeText(libraryFile(), text);
    auto& library = open();
    settle();
    auto document = library.document();
    ASSERT_EQ(document.assets.size(), 1u);
    // This test creates no clip.mov, so the asset is kept but flagged as missing.
    EXPECT_TRUE(document.assets[0].missing);
    EXPECT_EQ(document.folders, MediaFolder::builtIn());
    EXPECT_EQ(document.playlists, MediaPlaylist::builtIn());
    // The text was dumped without indentation and a save writes it indented, so even a save of
    // equal content would show up here. The flag and the built-ins exist in memory only.
    EXPECT_EQ(readText(libraryFile()), text);
}

TEST_F(MediaLibraryStoreTest, AnUndecodableFileIsSetAsideAndTheLibraryStartsEmpty) {
    MediaAsset fractional;
    fractional.name = "clip";
    fractional.url = media() / "clip.mov";
    auto fractionalJson = toJson(fractional);
    // The other fields come from toJson, so the fraction is the one thing that can make this case
    // undecodable.
    fractionalJson["dateAdded"] = "2024-05-01T10:00:00.5Z";
    const std::vector<std::string> cases{
        "{\"assets\": [",                                        // cut short
        nlohmann::json{{"assets", {fractionalJson}}}.dump(),     // a date with a fraction
        "{\"assets\": 5}",                                       // a member of the wrong type
        "[1, 2]",                                                // not an object
    };
    const auto side = dataFolder() / "media-library.json.unreadable";
    const auto second = dataFolder() / "media-library.json.unreadable-2";
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        // Taking the first side name forces the library on to the next one, ending in -2; an
        // earlier copy must not be replaced.
        writeText(side, "older side file");
        writeText(libraryFile(), text);
        // Capturing starts before open(), because the error is logged while the file is being
        // loaded.
        test::LogCapture log;
        auto& library = open();
        settle();
        EXPECT_FALSE(fs::exists(libraryFile()));
        EXPECT_EQ(readText(side), "older side file") << "the copy set aside before is kept";
        EXPECT_EQ(readText(second), text);
        // Nothing is rescued from a file that decodes only in part: the result equals a default
        // Document.
        EXPECT_EQ(library.document(), MediaLibrary::Document{});
        bool logged = false;
        // The text between the brackets gives the reason and differs from case to case, so only
        // the start and the end of the message are pinned.
        for (const auto& entry : log.entries())
            logged |= entry.level == LogLevel::error && entry.message.starts_with("Media library could not be read (") &&
                      entry.message.ends_with("); kept as media-library.json.unreadable-2, starting empty");
        EXPECT_TRUE(logged);
        // The next case expects the same -2 name, so it has to be free again.
        fs::remove(second);
    }
}

TEST_F(MediaLibraryStoreTest, AFileThatExistsButCannotBeReadIsNeverWrittenOver) {
    // A folder in the file's place fails to read the way an I/O error does.
    fs::create_directories(libraryFile());
    // This marker shows later that the folder itself was moved aside with its content, not emptied
    // or replaced.
    writeText(libraryFile() / "inside", "kept");
    test::LogCapture log;
    auto& library = open();
    // A change calls for a save, which is the moment when the unreadable entry could be
    // overwritten.
    library.addFolder("New");
    settle();
    const auto side = dataFolder() / "media-library.json.unreadable";
    EXPECT_EQ(readText(side / "inside"), "kept");
    // The new save took the name that the folder had given up, so the change is stored and the old
    // content is kept beside it.
    EXPECT_TRUE(fs::is_regular_file(libraryFile()));
    bool logged = false;
    for (const auto& message : log.messages()) logged |= message.starts_with("Media library could not be read (");
    EXPECT_TRUE(logged);
}

// A built-in playlist is recognised by its kind, not its id, and goes back to its place in the
// order pre-show, holding, post-show. Custom playlists keep their order around it.
TEST_F(MediaLibraryStoreTest, MissingBuiltInPlaylistsAreRestoredInPlace) {
    auto custom = MediaPlaylist{};
    custom.name = "Mine";
    auto impostor = MediaPlaylist{};
    // Only the id is borrowed. The kind stays at its default, which the expected list below counts
    // as custom, so the pre-show playlist is still missing.
    impostor.id = MediaPlaylist::preShow().id;
    impostor.name = "Takes the pre-show id";
    struct Case {
        std::string name;
        std::vector<MediaPlaylist> stored;
        std::vector<PlaylistKind> expected;
    };
    const std::vector<Case> cases{
        {"empty", {}, {PlaylistKind::preShow, PlaylistKind::holding, PlaylistKind::postShow}},
        {"no holding",
         {MediaPlaylist::preShow(), MediaPlaylist::postShow(), custom},
         {PlaylistKind::preShow, PlaylistKind::holding, PlaylistKind::postShow, PlaylistKind::custom}},
        {"custom with a built-in id",
         {impostor, MediaPlaylist::holding(), MediaPlaylist::postShow()},
         {PlaylistKind::preShow, PlaylistKind::custom, PlaylistKind::holding, PlaylistKind::postShow}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto playlists = nlohmann::json::array();
        for (const auto& p : c.stored) playlists.push_back(playlistJson(p));
        // An empty folders array is a valid choice and is kept, while an empty playlists array
        // still gets its three built-ins.
        writeText(libraryFile(), nlohmann::json{{"playlists", playlists}, {"folders", nlohmann::json::array()}}.dump());
        test::LogCapture log;
        auto& library = open();
        library.waitForPendingSaves();
        const auto document = library.document();
        EXPECT_EQ(kinds(document.playlists), c.expected);
        EXPECT_TRUE(document.folders.empty());
        const auto messages = log.messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), "Media library: added the built-in Holding playlist"), 1);
        // The test makes no change of its own, so the repair alone must have caused a save.
        auto stored = MediaLibrary::Document::fromJson(nlohmann::json::parse(readText(libraryFile())));
        EXPECT_EQ(stored.playlists, document.playlists);
        if (c.name == "custom with a built-in id") {
            // The custom playlist keeps its id and moves to index 1; the pre-show playlist
            // restored in front of it must carry a different id, so that the two stay distinct.
            EXPECT_EQ(document.playlists[1].id, impostor.id);
            EXPECT_NE(document.playlists[0].id, impostor.id);
        }
    }
}

TEST_F(MediaLibraryStoreTest, TheFileIsPrettySortedAndWholeSecondDated) {
    auto& library = open();
    MediaAsset clip;
    clip.name = "clip";
    clip.url = media() / "a/clip.mov";
    clip.dateAdded = WholeSecondDate(*Json::parseDate("2024-05-01T10:00:00Z"));
    library.mutate([&](MediaLibrary::Document& d) { d.assets.push_back(clip); });
    library.waitForPendingSaves();
    const auto text = readText(libraryFile());
    EXPECT_TRUE(text.starts_with("{\n  \"assets\": [\n    {\n"));
    EXPECT_NE(text.find("\"dateAdded\": \"2024-05-01T10:00:00Z\""), std::string::npos);
    const auto json = nlohmann::json::parse(text);
    // Exactly the three members checked next, so a new top-level member must be added here as
    // well.
    EXPECT_EQ(json.size(), 3u);
    for (const char* key : {"assets", "folders", "playlists"}) EXPECT_TRUE(json.contains(key)) << key;
    // Keys in ascending order inside an asset.
    EXPECT_LT(text.find("\"byteSize\""), text.find("\"dateAdded\""));
    EXPECT_LT(text.find("\"url\""), text.find("\"width\""));
    // Every slash inside a string is escaped; reading gives the path back.
    EXPECT_NE(text.find("\"url\": \"file:\\/\\/\\/"), std::string::npos) << text;
    // The text begins with a brace, so no slash is at position 0 and at - 1 stays in range. On
    // failure the message shows up to 40 characters, starting 20 before the slash.
    for (size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 1))
        ASSERT_EQ(text[at - 1], '\\') << text.substr(at > 20 ? at - 20 : 0, 40);
    EXPECT_EQ(MediaLibrary::Document::fromJson(json).assets.at(0).url, clip.url);
}

TEST_F(MediaLibraryStoreTest, ANameThatIsNotUtf8NeverFailsASave) {
    auto& library = open();
    MediaAsset clip;
    // The byte 0xFF occurs nowhere in valid UTF-8, so a strict JSON writer would refuse this name.
    clip.name = "bad \xff name";
    clip.url = media() / "bad \xff name.mov";
    library.mutate([&](MediaLibrary::Document& d) { d.assets.push_back(clip); });
    library.waitForPendingSaves();
    auto stored = MediaLibrary::Document::fromJson(nlohmann::json::parse(readText(libraryFile())));
    ASSERT_EQ(stored.assets.size(), 1u);
    // The one bad byte becomes U+FFFD, which is three bytes in UTF-8. The name is only a label, so
    // this loss is accepted.
    EXPECT_EQ(stored.assets[0].name, "bad \xEF\xBF\xBD name");
    // The path must come back byte for byte, since a replaced byte would name another file.
    EXPECT_EQ(stored.assets[0].url, clip.url);
}

TEST_F(MediaLibraryStoreTest, ChangesFromTwoThreadsAreSavedAndAnnouncedInCommitOrder) {
    auto& library = open();
    std::thread a([&] {
        for (int i = 0; i < 8; ++i) library.addFolder("A" + std::to_string(i));
    });
    std::thread b([&] {
        for (int i = 0; i < 8; ++i) library.addPlaylist("B" + std::to_string(i));
    });
    a.join();
    b.join();
    library.waitForPendingSaves();
    auto stored = MediaLibrary::Document::fromJson(nlohmann::json::parse(readText(libraryFile())));
    EXPECT_EQ(stored, library.document());
    // Eight additions from each thread on top of the built-ins: 5 + 8 folders and 3 + 8 playlists.
    // A lost update would lower one of the sums.
    EXPECT_EQ(stored.folders.size(), 13u);
    EXPECT_EQ(stored.playlists.size(), 11u);
    // Announcements wait on main_ until it is drained; one is expected for each of the 16 changes,
    // with none merged.
    main_.drain();
    ASSERT_EQ(announced_.size(), 16u);
    // Each announced document must hold exactly one entry more than the one before. A swapped,
    // repeated or skipped snapshot breaks the chain.
    for (size_t i = 1; i < announced_.size(); ++i)
        EXPECT_EQ(announced_[i].folders.size() + announced_[i].playlists.size(),
                  announced_[i - 1].folders.size() + announced_[i - 1].playlists.size() + 1);
}

TEST_F(MediaLibraryStoreTest, TrashAndNameRules) {
    const auto trash = scratch_.path() / "home/.local/share/Trash/files/clip.mov";
    // Folder names are matched with their case, and the suffix after .Trash- counts when it is a
    // number: .Trash-1000 is trash, .Trash-me is not. A plain Trash folder counts below
    // .local/share but not directly in a home folder.
    const std::vector<std::pair<fs::path, bool>> cases{
        {"/Volumes/x/.Trashes/501/clip.mov", true},
        {"/home/me/.Trash/clip.mov", true},
        {"/media/disk/.Trash-1000/files/clip.mov", true},
        {"/home/me/.trash/clip.mov", false},
        {"/home/me/Trash/clip.mov", false},
        {"/media/disk/.Trash-me/clip.mov", false},
        {trash, true},
    };
    for (const auto& [path, inTrash] : cases) EXPECT_EQ(MediaLibrary::isInTrash(path), inTrash) << path;
    // A name of nothing but white space gives the fallback; otherwise only the ends are trimmed
    // and inner spaces stay.
    EXPECT_EQ(MediaLibrary::cleanName("  \n  ", "Folder"), "Folder");
    EXPECT_EQ(MediaLibrary::cleanName("  word ", "Folder"), "word");
    EXPECT_EQ(MediaLibrary::cleanName("\tTwo words\n", "Folder"), "Two words");
}

TEST_F(MediaLibraryStoreTest, LocateFollowsTheBookmarkAndFallsBackToTheStoredPath) {
    const auto original = place("still.png", media() / "shows/one/still.png");
    MediaAsset asset;
    asset.url = original;
    asset.bookmark = MediaLibrary::makeBookmark(original);
    ASSERT_TRUE(asset.bookmark);
    // The second member of Location tells whether the file is missing.
    EXPECT_EQ(MediaLibrary::locate(asset), (MediaLibrary::Location{original, false}));

    // Renamed in its folder, then moved to a sibling folder: found by identity.
    const auto renamed = media() / "shows/one/renamed.png";
    // A rename within one file system keeps the inode, so the bookmark still matches although the
    // stored path is dead.
    fs::rename(original, renamed);
    EXPECT_EQ(MediaLibrary::locate(asset), (MediaLibrary::Location{renamed, false}));
    const auto moved = media() / "shows/two/renamed.png";
    fs::create_directories(moved.parent_path());
    fs::rename(renamed, moved);
    EXPECT_EQ(MediaLibrary::locate(asset), (MediaLibrary::Location{moved, false}));

    // Into the trash: the stored path is tested instead, and it is gone.
    const auto trashed = scratch_.path() / "home/.local/share/Trash/files/renamed.png";
    fs::create_directories(trashed.parent_path());
    fs::rename(moved, trashed);
    auto inTrash = asset;
    // Built by hand so that path and identity both match the file in the trash; only the trash
    // rule can then reject it. make() yields a value here because the file was just moved to that
    // path.
    inTrash.bookmark = FileBookmark{trashed, FileBookmark::make(trashed)->device, FileBookmark::make(trashed)->inode,
                                    FileBookmark::make(trashed)->size, FileBookmark::make(trashed)->modificationNanos}
                           .encode();
    EXPECT_EQ(MediaLibrary::locate(inTrash), (MediaLibrary::Location{original, true}));

    // Bytes that are not our record are ignored; the stored path decides.
    MediaAsset foreign;
    foreign.url = place("still.png", media() / "plain.png");
    foreign.bookmark = std::vector<uint8_t>{'b', 'o', 'o', 'k'};
    EXPECT_EQ(MediaLibrary::locate(foreign), (MediaLibrary::Location{foreign.url, false}));
    // No bookmark at all must behave like one that cannot be read.
    foreign.bookmark.reset();
    EXPECT_EQ(MediaLibrary::locate(foreign), (MediaLibrary::Location{foreign.url, false}));
}

}  // namespace
}  // namespace velmorant

namespace velmorant {
namespace {

/// A main thread of its own, so that announcements run beside the test's thread.
class QueueExecutor final : public MainExecutor {
public:
    // Returns without waiting; the serial queue runs the posted work one item at a time, in the
    // order of posting.
    void post(std::function<void()> work) override { queue.async(std::move(work)); }
    SerialQueue queue{"test.main"};
};

TEST(MediaLibraryChangesTest, AnnouncementsKeepTheConnectionContract) {
    test::TemporaryFolder folder;
    // Declared before the library and so destroyed after it, because the library posts its
    // announcements here.
    QueueExecutor main;
    auto library = std::make_shared<MediaLibrary>(folder.path(), std::make_shared<ThumbnailService>(folder.path() / "t"),
                                                  main);
    // Gives the contract its four parts in order: a label, how to connect, how to cause one call,
    // and how to wait until calls have been delivered.
    const test::ListenerSource source{
        "change",
        [&](std::function<void()> call) { return library->connectChange([call](const auto&) { call(); }); },
        [&] { library->addFolder("x"); },
        [&] { main.queue.drain(); },
    };
    test::expectSelfDisconnectEndsCalls(source);
    test::expectDisconnectWaitsForTheRunningCall(source);
    // Shut down first, then drain, so that work already posted still runs while the objects it
    // uses exist.
    library->shutdown();
    main.queue.drain();
}

}  // namespace
}  // namespace velmorant
