// The playlist changes of the operator's playlist operations, on plain playlists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/PlaylistEdits.h"

namespace velmorant {
namespace {

/// A playlist of `count` items; item i shows asset `assets[i]`.
struct Fixture {
    // Runs parallel to the original items: `assets[i]` belongs to `playlist.items[i]` as long as a
    // test leaves the order of `playlist` alone.
    std::vector<Uuid> assets;
    MediaPlaylist playlist;
    explicit Fixture(int count) {
        for (int i = 0; i < count; ++i) {
            assets.push_back(Uuid::random());
            playlist.append(assets.back());
        }
    }
    /// The item positions by their original index: {2, 0, 1} means the third item is first.
    std::vector<int> order(const MediaPlaylist& changed) const {
        // Looks each item up by id in the untouched `playlist`. The optional is dereferenced
        // unchecked, so `changed` may hold no new items; the holding item test compares by hand
        // for that reason.
        std::vector<int> result;
        for (const PlaylistItem& item : changed.items) result.push_back(*playlist.indexOfItem(item.id));
        return result;
    }
};

TEST(PlaylistEditsTest, MovingItemsKeepsTheirOrderBeforeTheDestinationAndDropsOffsetsOutside) {
    struct Case {
        const char* name;
        std::set<int> from;
        // An insertion point counted in the list before the move. Moving item 0 to 3 puts it in
        // front of the original item 3, so it ends at index 2: {1, 2, 0, 3, 4}.
        int to;
        std::vector<int> expected;
    };
    const std::vector<Case> cases{
        {"one forward", {0}, 3, {1, 2, 0, 3, 4}},
        {"one back", {3}, 1, {0, 3, 1, 2, 4}},
        {"two apart to the end", {0, 2}, 5, {1, 3, 4, 0, 2}},
        {"two apart to the front", {1, 4}, 0, {1, 4, 0, 2, 3}},
        {"onto its own place", {2}, 2, {0, 1, 2, 3, 4}},
        {"destination beyond the end", {1}, 99, {0, 2, 3, 4, 1}},
        {"destination below 0", {3}, -7, {3, 0, 1, 2, 4}},
        {"invalid offsets dropped", {-1, 2, 5, 40}, 0, {2, 0, 1, 3, 4}},
        {"only invalid offsets", {-1, 5}, 0, {0, 1, 2, 3, 4}},
        {"none", {}, 1, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, with the edit made on a copy, so that `f.playlist` remains
        // the reference for the original order.
        Fixture f(5);
        MediaPlaylist changed = f.playlist;
        PlaylistEdits::moveItems(changed, c.from, c.to);
        EXPECT_EQ(f.order(changed), c.expected);
    }
}

TEST(PlaylistEditsTest, MovingOneItemIsClampedToTheListAndAnUnknownItemStays) {
    struct Case {
        const char* name;
        int item;
        // A relative step, unlike the destination of `moveItems`: item 3 moved by -2 ends at index
        // 1, giving {0, 3, 1, 2}.
        long long by;
        std::vector<int> expected;
    };
    // Adding this to an index would overflow, so these cases need the step to be limited without
    // computing the plain sum. The lowest value has its own case because its negation doesn't fit
    // in a long long.
    const long long huge = std::numeric_limits<long long>::max();
    const std::vector<Case> cases{
        {"down one", 1, 1, {0, 2, 1, 3}},
        {"up two", 3, -2, {0, 3, 1, 2}},
        {"far beyond the end", 1, huge, {0, 2, 3, 1}},
        {"far beyond the start", 2, -huge, {2, 0, 1, 3}},
        {"lowest step", 2, std::numeric_limits<long long>::min(), {2, 0, 1, 3}},
        {"first up stays", 0, -1, {0, 1, 2, 3}},
        {"last down stays", 3, 4, {0, 1, 2, 3}},
        {"no step", 2, 0, {0, 1, 2, 3}},
        {"unknown item", -1, 1, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(4);
        MediaPlaylist changed = f.playlist;
        // A negative index stands for an item that isn't in the list, made by passing a fresh
        // random id.
        PlaylistEdits::moveItem(changed, c.item < 0 ? Uuid::random() : f.playlist.items[size_t(c.item)].id, c.by);
        EXPECT_EQ(f.order(changed), c.expected);
    }
}

TEST(PlaylistEditsTest, AnItemDurationIsClearedUnlessFiniteAndPositiveAndAtMostADay) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<double> seconds;
        std::optional<double> stored;
    };
    // A finite length above a day is cut to 86'400 s, whereas an infinite one is cleared like
    // zero, negative values and NaN. No value at all clears it too.
    const std::vector<Case> cases{{12.5, 12.5},   {86'400, 86'400}, {100'000, 86'400}, {0, std::nullopt},
                                  {-3, std::nullopt}, {inf, std::nullopt}, {-inf, std::nullopt},
                                  {std::nan(""), std::nullopt}, {std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds ? std::to_string(*c.seconds) : "none");
        Fixture f(2);
        // The item starts with an override, so a cleared value can be told from one that was never
        // touched.
        f.playlist.items[1].durationOverride = 30;
        MediaPlaylist changed = f.playlist;
        PlaylistEdits::setItemDuration(changed, changed.items[1].id, c.seconds);
        EXPECT_EQ(changed.items[1].durationOverride, c.stored);
        // Compares the whole neighbouring item, to show that the change reached the addressed item
        // alone.
        EXPECT_EQ(changed.items[0], f.playlist.items[0]);
    }
    // An unknown item changes nothing.
    Fixture f(2);
    MediaPlaylist changed = f.playlist;
    PlaylistEdits::setItemDuration(changed, Uuid::random(), 5);
    EXPECT_EQ(changed, f.playlist);
}

TEST(PlaylistEditsTest, NamesAreTrimmedAndOnlyCustomPlaylistsAreRenamed) {
    EXPECT_EQ(PlaylistEdits::cleanPlaylistName("  Walk-in \n"), "Walk-in");
    EXPECT_EQ(PlaylistEdits::cleanPlaylistName("Two  words"), "Two  words");
    // Text of nothing but white space gives no name at all, rather than an empty one. Inner
    // spaces, as in the line above, are kept.
    for (const char* blank : {"", "   ", "\n\t \r"}) EXPECT_EQ(PlaylistEdits::cleanPlaylistName(blank), std::nullopt);

    for (const MediaPlaylist& builtIn : MediaPlaylist::builtIn()) {
        MediaPlaylist changed = builtIn;
        PlaylistEdits::rename(changed, "Mine");
        // Playlists of any other kind must keep the name they had, so the expected value depends
        // on the kind.
        EXPECT_EQ(changed.name, builtIn.kind == PlaylistKind::custom ? "Mine" : builtIn.name);
    }
}

TEST(PlaylistEditsTest, AppendedItemsAreFreshEvenForAssetsAlreadyListed) {
    Fixture f(1);
    // Set on the listed item so that an append which copied it, instead of making a fresh one,
    // would be caught by the loop check below.
    f.playlist.items[0].loop = true;
    MediaPlaylist changed = f.playlist;
    const Uuid other = Uuid::random();
    PlaylistEdits::appendItems(changed, {other, f.assets[0]});
    ASSERT_EQ(changed.items.size(), 3u);
    EXPECT_EQ(changed.items[1].assetID, other);
    EXPECT_EQ(changed.items[2].assetID, f.assets[0]);
    // The same asset may be listed twice; the ids are what keep the two items apart.
    EXPECT_NE(changed.items[2].id, changed.items[0].id);
    for (size_t i = 1; i < 3; ++i) {
        const PlaylistItem& item = changed.items[i];
        // One setting left on is enough to fail, whichever of the four it is.
        EXPECT_FALSE(item.durationOverride || item.loop || item.transition || item.inPoint);
    }
}

TEST(PlaylistEditsTest, TheHoldingItemGoesFirstKeepingTheOthersOrReplacesASingleItem) {
    struct Case {
        const char* name;
        int count;
        /// Which item's asset is chosen; -1 for a new asset.
        int chosen;
        /// Item order afterwards by original index; -1 for a new item.
        std::vector<int> expected;
    };
    // With several items a new asset is inserted in front, while a single item is replaced. An
    // asset already listed reuses its own item instead of adding a second.
    const std::vector<Case> cases{
        {"third of three moves to the front", 3, 2, {2, 0, 1}},
        {"first of three stays", 3, 0, {0, 1, 2}},
        {"new asset goes before three", 3, -1, {-1, 0, 1, 2}},
        {"one item is swapped", 1, -1, {-1}},
        {"one item that is the asset stays", 1, 0, {0}},
        {"empty gets the asset", 0, -1, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.count);
        if (c.count > 0) f.playlist.items.back().loop = true;  // settings travel with the item
        const Uuid asset = c.chosen < 0 ? Uuid::random() : f.assets[size_t(c.chosen)];
        MediaPlaylist changed = f.playlist;
        PlaylistEdits::makeHoldingItem(changed, asset);
        ASSERT_EQ(changed.items.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            if (c.expected[i] < 0) {
                EXPECT_EQ(changed.items[i].assetID, asset);
                // The id must be unknown to the original playlist, which proves that the item is
                // new and not an old one with its asset exchanged.
                EXPECT_FALSE(f.playlist.indexOfItem(changed.items[i].id));
                // In the single-item case the replaced item had `loop` set, so this shows that its
                // settings are not inherited.
                EXPECT_FALSE(changed.items[i].loop);
            } else {
                // Compares whole items, so one that has moved must keep its id and its settings as
                // well as its asset.
                EXPECT_EQ(changed.items[i], f.playlist.items[size_t(c.expected[i])]);
            }
        }
    }
}

}  // namespace
}  // namespace velmorant
