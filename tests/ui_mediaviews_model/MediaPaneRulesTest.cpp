// The Media pane's pure rules: header and empty texts, the menus' entries, the folder bar's form
// and counts, the selection texts, the More menu and the drawer's playlist height.
#include <gtest/gtest.h>

#include "ui/mediaviews/model/MediaPaneRules.h"

namespace velmorant {
namespace {

using namespace MediaPaneRules;

// The url follows from the name. Defaults describe a present asset that is no favorite and lies in
// no folder.
MediaAsset asset(std::string name, bool missing = false, bool favorite = false, std::optional<Uuid> folder = {}) {
    MediaAsset a;
    a.name = std::move(name);
    a.url = "/media/" + a.name + ".mov";
    a.missing = missing;
    a.isFavorite = favorite;
    a.folderID = folder;
    return a;
}

// The first assets are the missing ones: library(12, 2) marks a0 and a1.
std::vector<MediaAsset> library(int count, int missing = 0) {
    std::vector<MediaAsset> assets;
    for (int i = 0; i < count; ++i) assets.push_back(asset("a" + std::to_string(i), i < missing));
    return assets;
}

// Missing assets are part of the total, so 12 items with 2 missing means 10 present. The second
// part appears only when something is missing.
TEST(MediaPaneRules, HeaderStatusCountsTheWholeLibrary) {
    EXPECT_EQ(headerStatus({}), "0 items");
    EXPECT_EQ(headerStatus(library(1)), "1 item");
    EXPECT_EQ(headerStatus(library(12, 2)), "12 items \u00B7 2 missing");
    EXPECT_EQ(headerStatus(library(1, 1)), "1 item \u00B7 1 missing");
}

// A search decides the title and detail before the source does. Any text that is not empty counts
// as a search here, even a single space, and it is quoted as typed. The add button depends on the
// source alone, so All Media keeps it during a search.
TEST(MediaPaneRules, EmptyTextsFollowSearchThenSource) {
    const Uuid folder = Uuid::random();
    const std::string noMedia =
        "Drop videos, images or folders here, or click Add Media. MP4, MOV, ProRes, H.264, H.265, PNG, JPEG and HEIF "
        "work.";
    struct Case {
        MediaPoolSource source;
        std::string search, title, detail;
        bool addButton;
    };
    const Case cases[] = {
        {MediaPoolSource::all(), "", "No Media", noMedia, true},
        {MediaPoolSource::folder(folder), "", "Empty Folder", noMedia, true},
        {MediaPoolSource::favorites(), "", "No Favorites", "Choose More \u203A Add to Favorites to keep media here.", false},
        {MediaPoolSource::recent(), "", "Nothing Used Yet", "Media you put on Program shows here.", false},
        {MediaPoolSource::missing(), "", "Nothing Missing", "Every file in Media is where it should be.", false},
        {MediaPoolSource::favorites(), "x", "No Results", "Nothing in Favorites matches \u201Cx\u201D.", false},
        {MediaPoolSource::all(), " ", "No Results", "Nothing in All Media matches \u201C \u201D.", true},
    };
    for (const Case& c : cases) {
        // The source's title is resolved against the folder list first, because the search text
        // names the source it looked in.
        const auto texts = emptyTexts(c.source, c.search, c.source.title({MediaFolder{folder, "F"}}));
        EXPECT_EQ(texts.title, c.title) << c.title;
        EXPECT_EQ(texts.detail, c.detail) << c.title;
        EXPECT_EQ(showsAddButton(c.source), c.addButton) << c.title;
    }
}

// Folds the check mark into the title as a trailing star, so one list comparison covers order,
// wording and checks.
std::vector<std::string> titles(const std::vector<SourceEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) result.push_back(entry.title + (entry.checked ? " *" : ""));
    return result;
}

// Missing is listed when an asset is missing or when it is the current source. The second
// condition keeps the checked item in the menu after the last missing file is found, as Missing
// (0). Folders follow the fixed entries.
TEST(MediaPaneRules, SourceMenuShowsMissingOnlyWhenItMatters) {
    const MediaFolder show{Uuid::random(), "Show"};
    EXPECT_EQ(titles(sourceEntries(library(3), {}, MediaPoolSource::all())),
              (std::vector<std::string>{"All Media *", "Favorites", "Recently Used"}))
        << "no missing asset, no Missing item, no folder items";
    EXPECT_EQ(titles(sourceEntries(library(3), {}, MediaPoolSource::missing())),
              (std::vector<std::string>{"All Media", "Favorites", "Recently Used", "Missing (0) *"}));
    EXPECT_EQ(titles(sourceEntries(library(3, 2), {show}, MediaPoolSource::folder(show.id))),
              (std::vector<std::string>{"All Media", "Favorites", "Recently Used", "Missing (2)", "Show *"}));
    // This id is in no folder list. The source still has a title, the plain word Folder, but no
    // menu entry matches it.
    const MediaPoolSource gone = MediaPoolSource::folder(Uuid::random());
    EXPECT_EQ(titles(sourceEntries(library(3), {show}, gone)),
              (std::vector<std::string>{"All Media", "Favorites", "Recently Used", "Show"}))
        << "a folder that is gone checks nothing";
    EXPECT_EQ(gone.title({show}), "Folder");
    // Folders are listed even when the library has no assets, and their entries carry the folder
    // they stand for.
    EXPECT_TRUE(sourceEntries({}, {show}, gone).back().folder);
}

TEST(MediaPaneRules, SortAndLayoutTexts) {
    EXPECT_EQ(sortTitle("dateAdded"), "Date Added");
    EXPECT_EQ(sortTitle("size"), "Name") << "an unknown stored text reads as Name";
    // An unknown stored text is displayed as Name but checks no entry, not even Name: the check
    // compares the stored text itself.
    for (MediaPoolSort sort : allMediaPoolSorts) EXPECT_FALSE(sortChecked("size", sort));
    EXPECT_TRUE(sortChecked("lastUsed", MediaPoolSort::lastUsed));
    EXPECT_EQ(layoutHelp(MediaPoolLayout::grid), "Grid. Shows the pool as a grid of thumbnails.");
    EXPECT_EQ(addMediaHelp(std::nullopt), "Add Media (Ctrl+Shift+I). Adds videos, images or whole folders.");
    // The folder's name is inserted as it stands, without escaping.
    EXPECT_EQ(addMediaHelp(MediaFolder{Uuid::random(), "<b>A&B</b>"}),
              "Add Media (Ctrl+Shift+I). Adds videos, images or whole folders to <b>A&B</b>.");
}

// Chips belong to All Media without a search, and a single space already counts as a search. An
// existing folder shows its header even during a search. The other sources show no bar.
TEST(MediaPaneRules, FolderBarForm) {
    const MediaFolder folder{Uuid::random(), "F"};
    struct Case {
        MediaPoolSource source;
        std::string search;
        // The folder found for the source. It is empty when the source points to a folder that is
        // gone, and then the bar disappears instead of showing a header without a name.
        std::optional<MediaFolder> current;
        FolderBarForm form;
    };
    const Case cases[] = {
        {MediaPoolSource::all(), "", std::nullopt, FolderBarForm::chips},
        {MediaPoolSource::all(), " ", std::nullopt, FolderBarForm::none},
        {MediaPoolSource::folder(folder.id), "x", folder, FolderBarForm::header},
        {MediaPoolSource::favorites(), "", std::nullopt, FolderBarForm::none},
        {MediaPoolSource::recent(), "", std::nullopt, FolderBarForm::none},
        {MediaPoolSource::missing(), "", std::nullopt, FolderBarForm::none},
        {MediaPoolSource::folder(folder.id), "", std::nullopt, FolderBarForm::none},
    };
    for (const Case& c : cases) EXPECT_EQ(folderBarForm(c.source, c.search, c.current), c.form) << c.search;
}

TEST(MediaPaneRules, FolderCountsAndDeleteTexts) {
    const Uuid a = Uuid::random(), b = Uuid::random();
    // The counts are built from the assets alone, so a folder without assets has no entry in the
    // map. Look a folder up with a fallback of 0 rather than with at().
    const auto counts = folderCounts({asset("1", false, false, a), asset("2", false, false, a), asset("3"),
                                      asset("4", false, false, b)});
    EXPECT_EQ(counts.at(a), 2);
    EXPECT_EQ(counts.at(b), 1);
    EXPECT_EQ(counts.size(), 2u) << "assets without a folder count for no chip";

    EXPECT_EQ(deleteFolderTitle("F"), "Delete the folder \u201CF\u201D?");
    // Zero, one and several items each have their own sentence, since both noun and verb change
    // with the number.
    EXPECT_EQ(deleteFolderMessage(0), "The folder is empty.");
    EXPECT_EQ(deleteFolderMessage(1), "Its item moves to All Media. Files stay on disk.");
    EXPECT_EQ(deleteFolderMessage(5), "Its 5 items move to All Media. Files stay on disk.");
}

// Without a selection both texts give the total. With one, the visible text names both numbers,
// while the accessible name leaves out the total.
TEST(MediaPaneRules, SelectionCountAndRemoveHelp) {
    EXPECT_EQ(selectionCountText(0, 12), "12 items");
    EXPECT_EQ(selectionCountText(3, 12), "3 of 12 selected");
    EXPECT_EQ(selectionCountAccessibleName(3, 12), "3 selected");
    EXPECT_EQ(selectionCountAccessibleName(0, 1), "1 item");
    EXPECT_EQ(selectionCountText(0, 0), "0 items");
    EXPECT_EQ(removeHelp(std::nullopt),
              "Remove from Media (Backspace). Takes the selection out of Media and its playlists; the files stay on "
              "disk.");
    // A reason against removal replaces the description but keeps the title and shortcut in front.
    EXPECT_EQ(removeHelp("X is on Program. Take another source to Program first."),
              "Remove from Media (Backspace). X is on Program. Take another source to Program first.");
}

// A leading bar marks an entry with a separator above it, so the grouping is compared along with
// the titles.
std::vector<std::string> moreTitles(const std::vector<MediaAsset>& assets) {
    std::vector<std::string> result;
    for (const auto& entry : moreEntries(assets)) result.push_back((entry.separatorBefore ? "| " : "") + entry.title);
    return result;
}

// The middle group, from Show in Preview to Locate, works on one asset and is left out for
// several. Locate also needs that asset to be missing: seven entries for a missing one, six for a
// present one.
TEST(MediaPaneRules, MoreMenuOffersTheSingleAssetGroupForOneAssetOnly) {
    EXPECT_EQ(moreTitles({asset("a", true)}),
              (std::vector<std::string>{"Add to Favorites", "Show in File Manager", "| Show in Preview", "Take to Program",
                                        "Use as Holding Slide", "Locate\u2026", "| Remove from Media\u2026"}));
    EXPECT_EQ(moreTitles({asset("a", true), asset("b", true)}),
              (std::vector<std::string>{"Add to Favorites", "Show in File Manager", "| Remove from Media\u2026"}))
        << "two missing assets: no Locate…";
    EXPECT_EQ(moreTitles({asset("a")}).size(), 6u) << "Locate… only for a missing asset";
    // An empty selection offers Add. An all-of test is true for an empty list, so the favorite
    // check has to handle that case separately.
    EXPECT_EQ(moreTitles({}).front(), "Add to Favorites");
    EXPECT_EQ(moreTitles({asset("a", false, true), asset("b", false, true)}).front(), "Remove from Favorites");
    // Remove from Favorites needs every asset to be a favorite; with c not being one, the entry
    // adds instead.
    EXPECT_EQ(moreTitles({asset("a", false, true), asset("b", false, true), asset("c")}).front(), "Add to Favorites");
    EXPECT_TRUE(moreEntries({asset("a")}).back().destructive);
}

// The height follows the selected playlist's items, or the Pre-Show's when the selection is empty
// or unknown. One item gives 154 and three give 230, 38 more for each. An empty playlist and no
// playlist at all both take 171.
TEST(MediaPaneRules, PlaylistHeight) {
    const auto playlist = [](PlaylistKind kind, int items) {
        MediaPlaylist p;
        p.kind = kind;
        for (int i = 0; i < items; ++i) p.items.push_back(PlaylistItem{});
        return p;
    };
    const MediaPlaylist three = playlist(PlaylistKind::preShow, 3);
    const MediaPlaylist ten = playlist(PlaylistKind::preShow, 10);
    const MediaPlaylist longOne = playlist(PlaylistKind::custom, 40);
    const MediaPlaylist empty = playlist(PlaylistKind::custom, 0);
    const MediaPlaylist one = playlist(PlaylistKind::custom, 1);
    EXPECT_EQ(playlistHeight({three}, std::nullopt, 0), 230);
    // With an available height of 0 the cap is a fixed 300, not a share of the height.
    EXPECT_EQ(playlistHeight({ten}, std::nullopt, 0), 300);
    // Forty items are cut to 0.42 of the available height, here 420 of 1000.
    EXPECT_EQ(playlistHeight({three, longOne}, longOne.id, 1000), 420);
    EXPECT_EQ(playlistHeight({three, longOne}, longOne.id, 400), 200) << "0.42 × 400 is only 168";
    EXPECT_EQ(playlistHeight({}, std::nullopt, 1000), 171);
    EXPECT_EQ(playlistHeight({three, empty}, empty.id, 1000), 171);
    // The minimum of 200 applies to the cap and not to the result, so a short list may still be
    // lower, as 154 is here.
    EXPECT_EQ(playlistHeight({three, one}, one.id, 1000), 154);
    EXPECT_EQ(playlistHeight({three, longOne}, Uuid::random(), 1000), 230) << "a deleted selection follows the Pre-Show";
}

}  // namespace
}  // namespace velmorant
