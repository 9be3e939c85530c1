/*
 * Pins down how playlists and their entries are read from and written to JSON, and how a playlist
 * works out what can play and for how long. Reading is deliberately uneven: an unknown kind name,
 * a malformed playlist transition or a malformed end action falls back to a default, while a wrong
 * type in the other fields tested, or one unreadable entry, throws JsonDecodeError for the whole
 * playlist. Round trips go through toJson and back, and compare whole values. The fixture tests
 * share one map of assets and one list of four entries, and the expected indices and sums follow
 * from the order in which SetUp appends them.
 */
#include <gtest/gtest.h>

#include "base/Json.h"
#include "media/MediaPlaylist.h"

namespace velmorant {
namespace {

using nlohmann::json;

TEST(MediaPlaylist, EmptyObjectReadsAsANewCustomPlaylist) {
    auto p = mediaPlaylistFromJson(json::object());
    EXPECT_EQ(p.kind, PlaylistKind::custom);
    EXPECT_EQ(p.name, "Playlist");
    EXPECT_FALSE(p.id.isNil());
    // Without a stored id each read makes a fresh one, so the same JSON read twice gives two
    // different playlists.
    EXPECT_NE(p.id, mediaPlaylistFromJson(json::object()).id);
    EXPECT_TRUE(p.items.empty());
    EXPECT_FALSE(p.loopAll);
    EXPECT_TRUE(p.autoAdvance);
    EXPECT_EQ(p.transition, TransitionStyle::cut());
    EXPECT_EQ(p.endAction, PlaylistEndAction::holdLastFrame);
    // A playlist made without stated values is the same apart from its id.
    MediaPlaylist made;
    made.id = p.id;
    EXPECT_EQ(made, p);
}

TEST(MediaPlaylist, HoldingIsStoredAsCustomWithARole) {
    MediaPlaylist p;
    p.kind = PlaylistKind::holding;
    // The entry, the fade and the end action all differ from an empty playlist's, so losing any of
    // them on the way through JSON breaks the equality below.
    p.append(Uuid::random(), 4.0);
    p.transition = TransitionStyle::fade(1.5);
    p.endAction = PlaylistEndAction::backToDelay;
    auto j = toJson(p);
    // The holding kind is never written by its own name: it is stored as "custom", and the extra
    // role is what lets the reader turn it back into holding.
    EXPECT_EQ(j["kind"], "custom");
    EXPECT_EQ(j["role"], "holding");
    EXPECT_EQ(mediaPlaylistFromJson(json::parse(j.dump())), p);
    MediaPlaylist custom;
    EXPECT_FALSE(toJson(custom).contains("role"));
}

// A stated kind such as preShow or postShow wins over both the holding id and the role. A kind of
// custom or none gives way to the holding id, and an unknown kind gives way to a role of "holding"
// or else reads as custom. A role that is not a string is ignored.
TEST(MediaPlaylist, KindRules) {
    const std::string holdingID = "10000000-0000-0000-0000-000000000003";
    struct Case {
        json j;
        PlaylistKind kind;
    };
    const Case cases[] = {
        {{{"id", holdingID}, {"kind", "custom"}}, PlaylistKind::holding},
        {{{"id", holdingID}}, PlaylistKind::holding},
        {{{"id", holdingID}, {"kind", "preShow"}}, PlaylistKind::preShow},
        {{{"kind", "somethingNew"}}, PlaylistKind::custom},
        {{{"kind", "somethingNew"}, {"role", "holding"}}, PlaylistKind::holding},
        {{{"kind", "postShow"}, {"role", "holding"}}, PlaylistKind::postShow},
        {{{"kind", "custom"}, {"role", 5}}, PlaylistKind::custom},
        {{{"kind", "holding"}}, PlaylistKind::holding},
    };
    for (const auto& c : cases) EXPECT_EQ(mediaPlaylistFromJson(c.j).kind, c.kind) << c.j.dump();
    // A kind of the wrong type is an error, although an unknown name is not and a numeric role is
    // ignored.
    EXPECT_THROW(mediaPlaylistFromJson(json{{"kind", 3}}), JsonDecodeError);
}

TEST(MediaPlaylist, MalformedTransitionAndEndActionFallBack) {
    // The rows cover a transition that names two styles at once, one given as a plain string, and
    // a fade without its seconds. They are paired with an end action that is unknown, a number or
    // null.
    const json bad[] = {
        {{"transition", {{"cut", json::object()}, {"fade", {{"seconds", 1}}}}}, {"endAction", "explode"}},
        {{"transition", "dissolve"}, {"endAction", 7}},
        {{"transition", {{"fade", json::object()}}}, {"endAction", nullptr}},
    };
    for (const auto& j : bad) {
        auto p = mediaPlaylistFromJson(j);
        EXPECT_EQ(p.transition, TransitionStyle::cut()) << j.dump();
        EXPECT_EQ(p.endAction, PlaylistEndAction::holdLastFrame) << j.dump();
    }
    // A known end action is kept, which shows that the defaults above come from the bad values and
    // not from the field being ignored.
    EXPECT_EQ(mediaPlaylistFromJson(json{{"endAction", "backToDelay"}}).endAction, PlaylistEndAction::backToDelay);
}

TEST(MediaPlaylist, AnEntryThatDoesNotReadFailsThePlaylist) {
    const auto asset = Uuid::random().toString();
    // An entry needs nothing but a readable assetID, so this is the baseline for the failing rows
    // below.
    EXPECT_NO_THROW(mediaPlaylistFromJson(json{{"items", {{{"assetID", asset}}}}}));
    // The first row has one good entry and one without an asset, and the good one does not save
    // the playlist. In the second, an unknown transition inside an entry throws, whereas the same
    // mistake on the playlist itself falls back to a cut. The number 1 is not accepted for a
    // boolean.
    const json bad[] = {
        {{"items", {{{"assetID", asset}}, {{"loop", true}}}}},
        {{"items", {{{"assetID", asset}, {"transition", {{"wipe", json::object()}}}}}}},
        {{"items", {{{"assetID", "nope"}}}}},
        {{"items", "none"}},
        {{"loopAll", "yes"}},
        {{"autoAdvance", 1}},
        {{"name", 5}},
        {{"id", "x"}},
    };
    for (const auto& j : bad) EXPECT_THROW(mediaPlaylistFromJson(j), JsonDecodeError) << j.dump();
}

TEST(PlaylistItem, OptionalFieldsRoundTripAndAreLeftOutWhenAbsent) {
    PlaylistItem item;
    item.assetID = Uuid::random();
    auto j = toJson(item);
    // Absent optional values leave no key at all, not even a null.
    for (const char* key : {"durationOverride", "transition", "inPoint"}) EXPECT_FALSE(j.contains(key)) << key;
    item.durationOverride = 3.5;
    item.loop = true;
    item.transition = TransitionStyle::dissolve(0.25);
    item.inPoint = 1.25;
    EXPECT_EQ(playlistItemFromJson(json::parse(toJson(item).dump())), item);
}

// Four entries in a fixed order: present (5 s), missing (7 s), one whose asset is not in the map
// at all, and present (3 s). Only indices 0 and 3 can play.
struct PlaylistFixture : ::testing::Test {
    std::map<Uuid, MediaAsset> assets;
    MediaPlaylist playlist;
    Uuid present1 = Uuid::random(), missing = Uuid::random(), absent = Uuid::random(), present2 = Uuid::random();

    void SetUp() override {
        // The first element spells out std::tuple so that the list's type can be deduced; the
        // braced ones convert to it.
        for (auto [id, isMissing, seconds] : {std::tuple{present1, false, 5.0}, {missing, true, 7.0}, {present2, false, 3.0}}) {
            MediaAsset a;
            a.id = id;
            a.missing = isMissing;
            a.duration = seconds;
            assets[id] = a;
        }
        for (auto id : {present1, missing, absent, present2}) playlist.append(id);
    }
};

TEST_F(PlaylistFixture, PlayableEntries) {
    EXPECT_EQ(playlist.playableIndices(assets), (std::vector<int>{0, 3}));
    EXPECT_EQ(playlist.firstPlayableIndex(0, assets), 0);
    // The search starts at the given index and passes over both the missing and the unknown asset,
    // from 1 to 3.
    EXPECT_EQ(playlist.firstPlayableIndex(1, assets), 3);
    // Index 4 is one past the last entry: the search ends there unless loopAll lets it wrap round
    // to 0.
    EXPECT_EQ(playlist.firstPlayableIndex(4, assets), std::nullopt);
    playlist.loopAll = true;
    EXPECT_EQ(playlist.firstPlayableIndex(4, assets), 0);
    // loopAll is still on here, so this also proves that a wrapping search gives up when nothing
    // can play.
    assets.clear();
    EXPECT_EQ(playlist.firstPlayableIndex(0, assets), std::nullopt);
}

TEST_F(PlaylistFixture, TotalDuration) {
    // 5 + 7 (missing still counts its duration) + 0 (unknown) + 3.
    EXPECT_DOUBLE_EQ(playlist.totalDuration(assets), 15.0);
    playlist.items[0].inPoint = 9.0;  // beyond the asset's 5 s: counts 0
    // The last entry now counts 3 - 1 = 2, so the sum is 0 + 7 + 0 + 2 = 9; the first entry stops
    // at 0 and does not subtract 4.
    playlist.items[3].inPoint = 1.0;
    EXPECT_DOUBLE_EQ(playlist.totalDuration(assets), 9.0);
    playlist.items[0].durationOverride = 2.5;  // exactly the override, whatever the in point
    EXPECT_DOUBLE_EQ(playlist.totalDuration(assets), 11.5);
    // A duration that is not a number counts as 0 and does not spoil the sum: 2.5 + 7 + 0 + 0 =
    // 9.5.
    assets[present2].duration = std::nan("");
    EXPECT_DOUBLE_EQ(playlist.totalDuration(assets), 9.5);
}

TEST_F(PlaylistFixture, RemoveTakesEntryIDsOnly) {
    // This is an asset's id, not an entry's, so it matches nothing and all four entries stay.
    playlist.remove({present1});
    EXPECT_EQ(playlist.items.size(), 4u);
    // Taken before the removal, because the indices shift: entry 1 moves to 0 and entry 3 moves to
    // 1.
    const auto keep = playlist.items[3].id;
    playlist.remove({playlist.items[0].id, playlist.items[2].id});
    ASSERT_EQ(playlist.items.size(), 2u);
    EXPECT_EQ(playlist.items[0].assetID, missing);
    EXPECT_EQ(playlist.items[1].id, keep);
}

TEST(MediaPlaylist, BuiltIns) {
    const auto& all = MediaPlaylist::builtIn();
    ASSERT_EQ(all.size(), 3u);
    struct Expect {
        const char* id;
        const char* name;
        PlaylistKind kind;
        bool loopAll;
        TransitionStyle transition;
    };
    // The order of the list is part of the check and is not the order of the ids, which end in 1,
    // 3, 2.
    const Expect expected[] = {
        {"10000000-0000-0000-0000-000000000001", "Pre-Show", PlaylistKind::preShow, true, TransitionStyle::cut()},
        {"10000000-0000-0000-0000-000000000003", "Holding", PlaylistKind::holding, true, TransitionStyle::dissolve(0.5)},
        {"10000000-0000-0000-0000-000000000002", "Post-Show", PlaylistKind::postShow, false, TransitionStyle::cut()},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i].id.toString(), expected[i].id);
        EXPECT_EQ(all[i].name, expected[i].name);
        EXPECT_EQ(all[i].kind, expected[i].kind);
        EXPECT_EQ(all[i].loopAll, expected[i].loopAll);
        EXPECT_TRUE(all[i].autoAdvance);
        EXPECT_EQ(all[i].transition, expected[i].transition);
        EXPECT_EQ(all[i].endAction, PlaylistEndAction::holdLastFrame);
        EXPECT_TRUE(all[i].items.empty());
        // For Holding this passes through the stored "custom" kind and its role.
        EXPECT_EQ(mediaPlaylistFromJson(toJson(all[i])), all[i]);
    }
    EXPECT_EQ(MediaPlaylist::holding(), all[1]);
}

}  // namespace
}  // namespace velmorant
