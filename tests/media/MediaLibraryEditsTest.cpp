/*
 * Checks edits to the media library's document: what each one changes and whether it causes a
 * save. Edits go through the open library, which announces the resulting document; the fixture
 * gathers these announcements and `saves` counts and clears them. Later tests rename, delete and
 * restore real files to see how the library follows them. Because the count covers everything
 * since the last call, `saves` is also called after setup to discard what the preparation
 * announced.
 */
#include <gtest/gtest.h>

#include "support/LibraryScratch.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using test::LibraryScratch;
using Document = MediaLibrary::Document;

class MediaLibraryEditsTest : public LibraryScratch {
protected:
    // Puts a bare record into the document without importing, so no file exists at its path. The
    // returned copy has the same id as the stored one, and the change counts as a save until
    // `saves` is called.
    MediaAsset stored(const std::string& name, std::optional<Uuid> folder = std::nullopt) {
        MediaAsset asset;
        asset.name = name;
        asset.url = media() / (name + ".mov");
        asset.folderID = folder;
        library_->mutate([&](Document& d) { d.assets.push_back(asset); });
        return asset;
    }
    /// Saves announced since the last call.
    size_t saves() {
        // Announcements may still be pending after an edit, so they are let through before
        // counting.
        settle();
        const auto count = announced_.size();
        announced_.clear();
        return count;
    }
};

TEST_F(MediaLibraryEditsTest, EditsSaveAlwaysOrOnlyWhenTheyChangeSomething) {
    auto& library = open();
    // A name of blanks is replaced by a default, as is the empty playlist name below.
    const auto folder = library.addFolder("  ");
    EXPECT_EQ(folder.name, "Folder");
    const auto playlist = library.addPlaylist("");
    EXPECT_EQ(playlist.name, "Playlist");
    EXPECT_EQ(playlist.kind, PlaylistKind::custom);
    EXPECT_TRUE(playlist.autoAdvance);
    EXPECT_FALSE(playlist.loopAll);
    const auto a = stored("a", folder.id);
    const auto b = stored("b", folder.id);
    saves();

    // One edit with the number of saves it must cause and a condition on the document afterwards.
    // A condition that returns true leaves the checking to the edit and the save count.
    struct Case {
        std::string name;
        std::function<void()> edit;
        size_t saves;
        std::function<bool(const Document&)> holds;
    };
    const auto holding = MediaPlaylist::holding().id;
    // The id must be in the document, since the search result is used unchecked; no case here
    // removes `a` or `b`.
    auto assetOf = [](const Document& d, const Uuid& id) {
        return *std::find_if(d.assets.begin(), d.assets.end(), [&](const auto& x) { return x.id == id; });
    };
    // Gives an empty string for an unknown id, which the last case uses to show that the folder is
    // gone.
    auto folderNamed = [](const Document& d, const Uuid& id) {
        auto it = std::find_if(d.folders.begin(), d.folders.end(), [&](const auto& x) { return x.id == id; });
        return it == d.folders.end() ? std::string() : it->name;
    };
    // The cases share one library and rely on their order. Removing the holding playlist leaves
    // four, which is why the custom one is at index 3 and the later update makes five. Some edits
    // save even when nothing changes: moving to an unknown folder keeps the old folder, and
    // updating an unknown asset adds nothing, yet each counts 1. Renames and `modifyPlaylist` save
    // only on a real change, after blanks around a name are trimmed. By the last case only `b` is
    // still in the folder, and it must end up in none.
    const std::vector<Case> cases{
        {"remove a built-in folder", [&] { library.removeFolder(MediaFolder::clips().id); }, 1,
         [](const Document& d) { return d.folders.size() == 6; }},
        {"rename to blanks", [&] { library.renameFolder(folder.id, " \n "); }, 0,
         [&](const Document& d) { return folderNamed(d, folder.id) == "Folder"; }},
        {"rename to its own name", [&] { library.renameFolder(folder.id, "  Folder "); }, 0,
         [&](const Document& d) { return folderNamed(d, folder.id) == "Folder"; }},
        {"rename", [&] { library.renameFolder(folder.id, " Spots "); }, 1,
         [&](const Document& d) { return folderNamed(d, folder.id) == "Spots"; }},
        {"move to an unknown folder", [&] { library.move({a.id}, Uuid::random()); }, 1,
         [&](const Document& d) { return assetOf(d, a.id).folderID == folder.id; }},
        {"move to no folder", [&] { library.move({a.id, Uuid::random()}, std::nullopt); }, 1,
         [&](const Document& d) { return !assetOf(d, a.id).folderID && assetOf(d, b.id).folderID == folder.id; }},
        {"move to a built-in folder", [&] { library.move({a.id}, MediaFolder::sponsors().id); }, 1,
         [&](const Document& d) { return assetOf(d, a.id).folderID == MediaFolder::sponsors().id; }},
        {"remove the holding playlist", [&] { library.removePlaylist(holding); }, 1,
         [&](const Document& d) { return d.playlists.size() == 4; }},
        {"modify to the same value",
         [&] { EXPECT_FALSE(library.modifyPlaylist(playlist.id, [](MediaPlaylist& p) { p.autoAdvance = true; })); }, 0,
         [](const Document&) { return true; }},
        {"modify an unknown playlist",
         [&] { EXPECT_FALSE(library.modifyPlaylist(Uuid::random(), [](MediaPlaylist& p) { p.loopAll = true; })); }, 0,
         [](const Document&) { return true; }},
        {"modify", [&] { EXPECT_TRUE(library.modifyPlaylist(playlist.id, [](MediaPlaylist& p) { p.loopAll = true; })); }, 1,
         [&](const Document& d) { return d.playlists[3].loopAll; }},
        {"update a new playlist", [&] { MediaPlaylist p; p.name = "Late"; library.update(p); }, 1,
         [](const Document& d) { return d.playlists.size() == 5 && d.playlists.back().name == "Late"; }},
        {"update an unknown asset", [&] { library.update(MediaAsset{}); }, 1,
         [](const Document& d) { return d.assets.size() == 2; }},
        {"favourite", [&] { library.setFavorite(b.id, true); }, 1,
         [&](const Document& d) { return assetOf(d, b.id).isFavorite; }},
        {"mark used", [&] { library.markUsed(b.id); }, 1,
         [&](const Document& d) { return assetOf(d, b.id).lastUsed.has_value(); }},
        {"remove a folder", [&] { library.removeFolder(folder.id); }, 1,
         [&](const Document& d) { return folderNamed(d, folder.id).empty() && !assetOf(d, b.id).folderID; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        EXPECT_EQ(saves(), c.saves);
        EXPECT_TRUE(c.holds(library.document()));
    }
}

TEST_F(MediaLibraryEditsTest, RemovingAnAssetTakesItOutOfEveryPlaylist) {
    auto& library = open();
    const auto a = stored("a");
    const auto b = stored("b");
    // `a` goes in twice, on either side of `b`, so removing only the first match would leave two
    // items instead of one.
    library.modifyPlaylist(MediaPlaylist::holding().id, [&](MediaPlaylist& p) {
        p.append(a.id);
        p.append(b.id);
        p.append(a.id);
    });
    const auto mine = library.addPlaylist("Mine");
    library.modifyPlaylist(mine.id, [&](MediaPlaylist& p) { p.append(a.id); });
    library.remove({a.id});
    const auto document = library.document();
    ASSERT_EQ(document.assets.size(), 1u);
    const auto holding = *library.playlist(PlaylistKind::holding);
    ASSERT_EQ(holding.items.size(), 1u);
    EXPECT_EQ(holding.items[0].assetID, b.id);
    // The playlist has lost its only item but must itself remain.
    ASSERT_TRUE(library.playlist(mine.id));
    EXPECT_TRUE(library.playlist(mine.id)->items.empty());
    EXPECT_EQ(library.assetsByID().count(b.id), 1u);
}

TEST_F(MediaLibraryEditsTest, AvailabilityFollowsTheFile) {
    auto& library = open();
    const auto report = importNow({place("movie2997.mov", media() / "one/clip.mov"), place("still.png", media() / "still.png")});
    ASSERT_EQ(report.added.size(), 2u);
    const auto clip = report.added[0];
    // Discards the import's announcements, so that the counts below belong to the availability
    // checks alone.
    saves();

    // Renamed in its folder: found through its bookmark, the new path stored once.
    fs::rename(media() / "one/clip.mov", media() / "one/renamed.mov");
    EXPECT_TRUE(library.checkAvailable(clip));
    EXPECT_EQ(asset(clip).url, media() / "one/renamed.mov");
    EXPECT_EQ(saves(), 1u);
    // The stored path is now right, so a second check finds the file without changing the
    // document.
    EXPECT_TRUE(library.checkAvailable(clip));
    EXPECT_EQ(saves(), 0u);

    fs::remove(media() / "one/renamed.mov");
    EXPECT_FALSE(library.checkAvailable(clip));
    EXPECT_TRUE(asset(clip).missing);
    EXPECT_EQ(saves(), 1u);
    // Already marked missing, so the answer is the same but there is nothing new to save.
    EXPECT_FALSE(library.checkAvailable(clip));
    EXPECT_EQ(saves(), 0u);
    // An id the library does not know counts as unavailable.
    EXPECT_FALSE(library.checkAvailable(Uuid::random()));
}

TEST_F(MediaLibraryEditsTest, ARefreshAnnouncesThenHandsBackTheChangedIds) {
    auto& library = open();
    const auto report = importNow({place("movie5994.mp4", media() / "clip.mp4"), place("still.png", media() / "still.png")});
    ASSERT_EQ(report.added.size(), 2u);
    saves();

    std::vector<std::string> order;
    // Writes to the same list as the completion callbacks, so `order` shows which came first.
    auto listening = library.connectChange([&](const Document&) { order.push_back("change"); });
    // Empty until the callback runs, so a callback with no ids can be told from one that never
    // came.
    std::optional<std::vector<Uuid>> changed;
    test::LogCapture quiet;
    library.refreshMissing([&](std::vector<Uuid> ids) {
        order.push_back("done");
        changed = ids;
    });
    settle();
    // With both files in place the callback still runs, but there is no announcement and no log
    // message.
    EXPECT_EQ(changed, std::vector<Uuid>{});
    EXPECT_EQ(order, std::vector<std::string>{"done"});
    EXPECT_TRUE(quiet.messages().empty());

    fs::remove(media() / "clip.mp4");
    fs::remove(media() / "still.png");
    order.clear();
    test::LogCapture log;
    library.refreshMissing([&](std::vector<Uuid> ids) {
        order.push_back("done");
        changed = ids;
    });
    settle();
    EXPECT_EQ(changed, report.added);
    // The document is announced before the ids are handed back, so a caller acting on them finds
    // listeners already informed.
    EXPECT_EQ(order, (std::vector<std::string>{"change", "done"}));
    EXPECT_TRUE(log.contains("Media: 2 item(s) changed availability"));
    EXPECT_TRUE(asset(report.added[0]).missing);

    // The file comes back.
    place("still.png", media() / "still.png");
    // The callback may be left out. The refresh also works in the other direction, clearing the
    // mark once the file exists again at its path.
    library.refreshMissing();
    settle();
    EXPECT_FALSE(asset(report.added[1]).missing);
}

}  // namespace
}  // namespace velmorant
