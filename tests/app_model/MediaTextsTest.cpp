// The operator texts of the media and holding actions: what follows the media on Program, the
// relink question and notes, and why an asset may not be removed.
#include <gtest/gtest.h>

#include "app/HoldingMedia.h"
#include "app/MediaActions.h"

namespace velmorant {
namespace {

// Each row starts from one playing state and changes only what its name says. An expected nullopt
// means no text at all, which is the answer when Program shows something else, when no asset is
// loaded, or when the media has ended.
TEST(MediaTextsTest, WhatFollowsTheMediaOnProgram) {
    // The unchanged baseline is the first of five items, with no auto-advance, no loop and no next
    // item set. The last row passes an empty change and so pins the fallback text, "Then: hold
    // last frame".
    auto playing = [](auto change) {
        HoldingMedia::ThenInputs in;
        in.programSource = ProgramSource::media;
        in.media.player.assetID = Uuid::random();
        in.media.player.itemIndex = 0;
        in.media.itemCount = 5;
        in.media.autoAdvances = false;
        change(in);
        return in;
    };
    struct Case {
        const char* name;
        HoldingMedia::ThenInputs in;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases{
        {"Program shows live", playing([](auto& in) { in.programSource = ProgramSource::live; }), std::nullopt},
        {"no asset", playing([](auto& in) { in.media.player.assetID.reset(); }), std::nullopt},
        {"ended", playing([](auto& in) { in.media.player.ended = true; }), std::nullopt},
        {"delay cued while building", playing([](auto& in) {
             // Looping is switched on as well, to show that a cued delay wins over an item that
             // would play again. Both delay flags are needed: with delayCued alone, the next row
             // falls back to holding the last frame.
             in.delayBuilding = true;
             in.delayCued = true;
             in.media.itemLoops = true;
         }),
         "Then: Delay, when it is ready"},
        {"cued but not building", playing([](auto& in) { in.delayCued = true; }), "Then: hold last frame"},
        {"item loops", playing([](auto& in) { in.media.itemLoops = true; }), "Then: plays again"},
        {"single auto-advancing item", playing([](auto& in) {
             // Index 0 of 1 is also the last item, yet the text is "plays again" and not "back to
             // item 1", so the single-item case has to be decided before the wrap to the start.
             in.media.autoAdvances = true;
             in.media.itemCount = 1;
         }),
         "Then: plays again"},
        {"auto-advance, unknown index", playing([](auto& in) {
             // Without an index nobody can tell whether this is the last item, so the text stays
             // with the general "next item".
             in.media.autoAdvances = true;
             in.media.player.itemIndex.reset();
         }),
         "Then: next item"},
        {"auto-advance at item 3 of 5", playing([](auto& in) {
             // The index counts from 0: index 2 is item 3, and 2 + 1 is below 5, so another item
             // follows.
             in.media.autoAdvances = true;
             in.media.player.itemIndex = 2;
         }),
         "Then: next item"},
        // The last item auto-advances only when the playlist loops.
        {"looping five items at the last", playing([](auto& in) {
             // Index 4 + 1 equals the count of 5, so this is the last item and the text names item
             // 1.
             in.media.autoAdvances = true;
             in.media.player.itemIndex = 4;
         }),
         "Then: back to item 1"},
        {"next item waits", playing([](auto& in) { in.media.hasNextItem = true; }), "Then: holds until Next"},
        {"back to delay with the delay off", playing([](auto& in) {
             // For this end action the text names the normal source: live reads as "Input",
             // editedDelay as "Delay". Reading the end action alone would promise a delay that is
             // off.
             in.media.endAction = PlaylistEndAction::backToDelay;
             in.normalSource = ProgramSource::live;
         }),
         "Then: back to Input"},
        {"back to delay with the delay on", playing([](auto& in) {
             in.media.endAction = PlaylistEndAction::backToDelay;
             in.normalSource = ProgramSource::editedDelay;
         }),
         "Then: back to Delay"},
        {"holds the last frame", playing([](auto&) {}), "Then: hold last frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HoldingMedia::mediaThenDescription(c.in), c.expected);
    }
}

// A count of 1 takes the singular in both the question and the informative text, and 2 takes the
// plural. The folder name goes in unchanged between the curly quotes.
TEST(MediaTextsTest, TheRelinkQuestionAndNoteReadWithTheFolderInTypographicQuotes) {
    const auto one = MediaActions::relinkQuestion(1, "Show Files");
    EXPECT_EQ(one.message, "Relink 1 more missing item?");
    EXPECT_EQ(one.informativeText, "A file with the same name is in \u201CShow Files\u201D.");
    const auto two = MediaActions::relinkQuestion(2, "F");
    EXPECT_EQ(two.message, "Relink 2 more missing items?");
    EXPECT_EQ(two.informativeText, "Files with the same names are in \u201CF\u201D.");
    EXPECT_EQ(MediaActions::relinkShortTitle(2, 3), "Relinked 2 of 3");
    EXPECT_EQ(MediaActions::relinkShortDetail("F"), "The others weren't found in \u201CF\u201D.");
}

TEST(MediaTextsTest, AnAssetOnProgramOrCuedInPreviewMayNotBeRemoved) {
    MediaAsset known;
    known.name = "Opener";
    // Only known is in the library. The ids other and cued are left out, so their rows must find a
    // name elsewhere or fall back to "This item".
    const std::map<Uuid, MediaAsset> assets{{known.id, known}};
    const Uuid cued = Uuid::random(), other = Uuid::random();

    auto onProgram = [&](ProgramSource source, std::optional<Uuid> asset, std::string playerName) {
        MediaActions::OnAirMedia onAir;
        onAir.programSource = source;
        onAir.player.assetID = asset;
        onAir.player.assetName = std::move(playerName);
        // The cue is present in every row, so a row that expects no reason also shows that a cue
        // for a different asset does not block removal. The cue carries its own name, used here
        // because its id is not in the library.
        onAir.previewCue = MediaCue{cued, std::nullopt, 0, "Lower third", false};
        return onAir;
    };
    struct Case {
        const char* name;
        std::set<Uuid> ids;
        MediaActions::OnAirMedia onAir;
        std::optional<std::string> expected;
    };
    const std::string programNote = " is on Program. Take another source to Program first.";
    const std::string previewNote = " is cued in Preview. Clear Preview (Esc) first.";
    // The name comes from the player first, then from the library when the player's is empty, then
    // from the fixed words. When the ids hold both the asset on Program and the cued one, the
    // Program reason is given. An asset loaded in the player blocks nothing while Program shows
    // live.
    const std::vector<Case> cases{
        {"player's name", {known.id}, onProgram(ProgramSource::media, known.id, "Opener.mov"), "Opener.mov" + programNote},
        {"library's name", {known.id}, onProgram(ProgramSource::media, known.id, ""), "Opener" + programNote},
        {"unknown name", {other}, onProgram(ProgramSource::media, other, ""), "This item" + programNote},
        {"Program first", {known.id, cued}, onProgram(ProgramSource::media, known.id, ""), "Opener" + programNote},
        {"loaded but Program shows live", {known.id}, onProgram(ProgramSource::live, known.id, "x"), std::nullopt},
        {"cued in Preview", {cued}, onProgram(ProgramSource::media, known.id, ""), "Lower third" + previewNote},
        {"neither", {other}, onProgram(ProgramSource::media, known.id, ""), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MediaActions::removalBlockReason(c.ids, c.onAir, assets), c.expected);
    }
    // One id gives the asset's name, or "that item" if the library lacks it. Two ids give a count,
    // even though one of them has a name.
    EXPECT_EQ(MediaActions::removalRefusalTitle({known.id}, assets), "Can't remove Opener");
    EXPECT_EQ(MediaActions::removalRefusalTitle({other}, assets), "Can't remove that item");
    EXPECT_EQ(MediaActions::removalRefusalTitle({known.id, other}, assets), "Can't remove 2 items");
}

}  // namespace
}  // namespace velmorant
