// The playlist views' rules from plain values: transition titles and picks, the options form,
// the item sheet's loading and Apply (including typed numbers that are not finite), the panel's
// resolution, summary and captions, and the item list's detail texts, labels and bar.
#include "ui/playlists/model/PlaylistRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QLocale>

namespace velmorant {
namespace {

using Choice = PlaylistTransitionChoice;
// Both are used only as inputs here. A not-a-number result could not be checked with EXPECT_EQ,
// because it does not compare equal to itself.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Sets no id, so the tests rely on each new MediaAsset having its own: the maps keyed by id below
// would otherwise merge two assets into one.
MediaAsset asset(const std::string& name, MediaKind kind, double duration, bool missing = false) {
    MediaAsset result;
    result.name = name;
    result.kind = kind;
    result.duration = duration;
    result.missing = missing;
    return result;
}

// Takes nothing but the id from the asset. An item therefore finds its media only through the map
// or the optional asset handed to the rule, and leaving that out stands for media that was
// removed.
PlaylistItem itemFor(const MediaAsset& of, std::optional<double> override = std::nullopt,
                     std::optional<double> in = std::nullopt, bool loop = false) {
    PlaylistItem item;
    item.assetID = of.id;
    item.durationOverride = override;
    item.inPoint = in;
    item.loop = loop;
    return item;
}

TEST(PlaylistTransition, TitlesEntriesAndPicks) {
    EXPECT_EQ(PlaylistTransition::title(TransitionStyle::cut()), "Cut");
    EXPECT_EQ(PlaylistTransition::title(TransitionStyle::dissolve(0.5)), "Dissolve 0.5 s");
    EXPECT_EQ(PlaylistTransition::title(TransitionStyle::fade(1)), "Fade 1 s");

    // Fade is offered only when the stored style already is a fade; from a cut the choices are cut
    // and dissolve.
    EXPECT_EQ(PlaylistTransition::entries(TransitionStyle::cut()), (std::vector{Choice::cut, Choice::dissolve}));
    EXPECT_EQ(PlaylistTransition::entries(TransitionStyle::fade(2)),
              (std::vector{Choice::cut, Choice::dissolve, Choice::fade}));

    // A pick changes the style and carries over a usable stored length, so dissolve 1.5 becomes
    // fade 1.5. A cut has no length to carry, and 0 or not-a-number is no usable one, so those
    // cases start at 0.5 s.
    const struct {
        TransitionStyle stored;
        Choice pick;
        TransitionStyle expected;
    } picks[] = {
        {TransitionStyle::cut(), Choice::dissolve, TransitionStyle::dissolve(0.5)},
        {TransitionStyle::dissolve(1.5), Choice::fade, TransitionStyle::fade(1.5)},
        {TransitionStyle::dissolve(0), Choice::fade, TransitionStyle::fade(0.5)},
        {TransitionStyle::fade(2), Choice::dissolve, TransitionStyle::dissolve(2)},
        {TransitionStyle::fade(2), Choice::cut, TransitionStyle::cut()},
        {TransitionStyle::dissolve(nan), Choice::dissolve, TransitionStyle::dissolve(0.5)},
    };
    for (const auto& c : picks) {
        const auto result = PlaylistTransition::picked(c.pick, c.stored);
        EXPECT_EQ(result, c.expected) << PlaylistTransition::title(c.stored) << " → " << PlaylistTransition::label(c.pick);
        // The kind is compared on its own as well, so a wrong style is reported even if equality
        // of two styles were to allow it.
        EXPECT_EQ(result.kind, c.expected.kind);
    }

    // Raw values match by exact case, and an unknown one gives no choice instead of a default.
    EXPECT_EQ(PlaylistTransition::fromRawValue("fade"), Choice::fade);
    EXPECT_EQ(PlaylistTransition::fromRawValue("Fade"), std::nullopt);
}

TEST(PlaylistTransition, StepperHoldsTheLengthToItsRange) {
    const struct {
        double written, stored;
    } cases[] = {{0.1, 0.25}, {0.75, 0.75}, {3.25, 3.0}, {inf, 3.0}, {-inf, 0.25}, {nan, 0.25}};
    for (const auto& c : cases) {
        EXPECT_EQ(PlaylistTransition::stepped(TransitionStyle::fade(1), c.written), TransitionStyle::fade(c.stored))
            << c.written;
    }
    // A stored length may lie outside the stepper's range. One step down from 4 to 3.75 is still
    // above it, so 3 is written, while lengthLabel shows the 4 as it is.
    EXPECT_EQ(PlaylistTransition::stepped(TransitionStyle::dissolve(4), 3.75), TransitionStyle::dissolve(3));
    EXPECT_EQ(PlaylistTransition::lengthLabel(4), "4 s");
    EXPECT_EQ(PlaylistTransition::lengthSpoken(0.5), "0.5 seconds");
}

TEST(PlaylistSettingsState, FollowsThePlaylistAndTheNormalSource) {
    MediaPlaylist playlist;
    playlist.name = "Pre-Show";
    playlist.transition = TransitionStyle::dissolve(4);
    playlist.endAction = PlaylistEndAction::backToDelay;

    // The source passed in is the one the playlist goes back to. It names the second end entry and
    // the end of the caption: Delay for editedDelay, Input for live.
    auto state = PlaylistSettingsState::derive(playlist, ProgramSource::editedDelay);
    EXPECT_TRUE(state.present);
    EXPECT_EQ(state.title, "Pre-Show Settings");
    EXPECT_TRUE(state.showsStepper);
    EXPECT_EQ(PlaylistTransition::lengthLabel(state.length), "4 s") << "a stored length out of range shows as stored";
    EXPECT_TRUE(state.endActionEnabled);
    EXPECT_EQ(state.endEntries, (std::vector<std::string>{"Hold last frame", "Go back to Delay"}));
    EXPECT_EQ(state.caption, "Transition is used into each item and, with Go back, back to Delay.");

    EXPECT_EQ(PlaylistSettingsState::derive(playlist, ProgramSource::live).endEntries.back(), "Go back to Input");

    // Looping disables the end action without changing the stored value, so the choice is still
    // there when Loop is turned off. The stepper goes away for a different reason: a cut has no
    // length to set.
    playlist.loopAll = true;
    playlist.transition = TransitionStyle::cut();
    state = PlaylistSettingsState::derive(playlist, ProgramSource::live);
    EXPECT_FALSE(state.endActionEnabled);
    EXPECT_EQ(state.endAction, PlaylistEndAction::backToDelay) << "disabled, it keeps showing the stored action";
    EXPECT_FALSE(state.showsStepper);
    EXPECT_EQ(state.caption, "A looping playlist never ends; At the end applies when Loop is off.");

    EXPECT_EQ(PlaylistSettingsState::derive(std::nullopt, ProgramSource::live), PlaylistSettingsState{})
        << "a deleted playlist gives an empty form";
}

// In the sheet 0 stands for "no override". A video without one loads as 0, its full length, but an
// image has no natural end, so its asset's own 7 s is loaded. With the asset gone, the item's
// stored numbers still load and the name is empty.
TEST(PlaylistItemSheetRules, LoadsFromTheItem) {
    const auto video = asset("Intro", MediaKind::video, 10);
    const auto still = asset("Slide", MediaKind::image, 7);
    EXPECT_EQ(PlaylistItemSheetRules::load(itemFor(video), video), (PlaylistItemSheetRules::Fields{0, 0, false, "Intro"}));
    EXPECT_EQ(PlaylistItemSheetRules::load(itemFor(still), still), (PlaylistItemSheetRules::Fields{7, 0, false, "Slide"}));
    EXPECT_EQ(PlaylistItemSheetRules::load(itemFor(video, 4, 2, true), std::nullopt),
              (PlaylistItemSheetRules::Fields{4, 2, true, ""}));
}

// The way back from load: 0, negative and non-finite numbers are written as no value at all, so
// the item returns to its media's own timing.
TEST(PlaylistItemSheetRules, ApplyWritesBoundedValues) {
    const auto video = asset("Intro", MediaKind::video, 10);
    const auto still = asset("Slide", MediaKind::image, 7);
    const auto blip = asset("Blip", MediaKind::video, 0.05);
    using Fields = PlaylistItemSheetRules::Fields;
    // A play time is capped at 86,400 s, one day. A start is held 0.1 s before the file's end, so
    // 12 in a 10 s file becomes 9.9. For the 0.05 s file that bound would be negative, so 0 is
    // written as a real value, not cleared. An image never keeps a start. Without an asset there
    // is no file end, and only the one-day cap holds.
    const struct {
        const char* what;
        Fields fields;
        std::optional<MediaAsset> asset;
        std::optional<double> duration, inPoint;
    } cases[] = {
        {"video 0/0", {0, 0, true, "Intro"}, video, std::nullopt, std::nullopt},
        {"image holds its own duration, start cleared", {7, 3, false, "Slide"}, still, 7, std::nullopt},
        {"a day at most", {90'000, 0, false, "Intro"}, video, 86'400, std::nullopt},
        {"negative clears", {-5, -5, false, "Intro"}, video, std::nullopt, std::nullopt},
        {"start held inside the file", {0, 12, false, "Intro"}, video, std::nullopt, 9.9},
        {"file under 0.1 s", {0, 3, false, "Blip"}, blip, std::nullopt, 0},
        {"asset gone: start as typed", {5, 12, false, ""}, std::nullopt, 5, 12},
        {"asset gone: start held to a day", {0, 1e9, false, ""}, std::nullopt, std::nullopt, 86'400},
        {"infinite start and play time", {inf, inf, false, ""}, std::nullopt, std::nullopt, std::nullopt},
        {"not-a-number start and play time", {nan, nan, false, "Intro"}, video, std::nullopt, std::nullopt},
        {"infinite start in a file", {0, inf, false, "Intro"}, video, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto writes = PlaylistItemSheetRules::apply(c.fields, c.asset);
        EXPECT_EQ(writes.duration, c.duration) << c.what;
        // Asserted, not expected, because the next line dereferences writes.inPoint whenever a
        // value is due. That line compares with a tolerance, as 10 − 0.1 need not be exactly 9.9.
        ASSERT_EQ(writes.inPoint.has_value(), c.inPoint.has_value()) << c.what;
        if (c.inPoint) EXPECT_NEAR(*writes.inPoint, *c.inPoint, 1e-9) << c.what;
        EXPECT_EQ(writes.loop, c.fields.loop) << c.what;
    }
}

// The typed text is stored exactly as typed: " X" keeps its leading space. White space is ignored
// only to decide whether the name is blank, and an unchanged name gives no rename.
TEST(PlaylistItemSheetRules, RenamesOnlyAPresentAssetToANewNonBlankName) {
    const auto video = asset("Intro", MediaKind::video, 10);
    const struct {
        std::string typed;
        std::optional<MediaAsset> asset;
        std::optional<std::string> rename;
    } cases[] = {
        {"   ", video, std::nullopt},
        {"\t", video, std::nullopt},
        {" X", video, " X"},
        {"Intro", video, std::nullopt},
        {"<b>A&B</b>", video, "<b>A&B</b>"},
        {"New", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        PlaylistItemSheetRules::Fields fields{0, 0, false, c.typed};
        EXPECT_EQ(PlaylistItemSheetRules::apply(fields, c.asset).rename, c.rename) << '"' << c.typed << '"';
    }
}

TEST(PlaylistItemSheetRules, TitleFooterAndTypedNumbers) {
    EXPECT_EQ(PlaylistItemSheetRules::title(std::nullopt), "Item");
    // The length in brackets is the file's own: 83 s is 1:23. It is left out when the asset is
    // gone, and images get a different sentence because they have no file end to play to.
    EXPECT_EQ(PlaylistItemSheetRules::footer(asset("A", MediaKind::video, 83)),
              "Play for 0 plays to the end of the file (1:23). Start at and Play for are this item's In and Out.");
    EXPECT_EQ(PlaylistItemSheetRules::footer(asset("A", MediaKind::video, 7200)),
              "Play for 0 plays to the end of the file (2:00:00). Start at and Play for are this item's In and Out.");
    EXPECT_EQ(PlaylistItemSheetRules::footer(std::nullopt),
              "Play for 0 plays to the end of the file. Start at and Play for are this item's In and Out.");
    EXPECT_EQ(PlaylistItemSheetRules::footer(asset("A", MediaKind::image, 5)),
              "How long the image stays on Program before the next item.");

    // Sets the dot as decimal mark for code that reads the default locale, so "12.5" does not
    // depend on the machine. The setting is process-wide and stays in force after this test.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(PlaylistItemSheetRules::parseSeconds("12.5"), 12.5);
    EXPECT_EQ(PlaylistItemSheetRules::parseSeconds("abc"), 0);
    // Ten thousand digits are far past the largest double, about 1.8 × 10^308. The result has to
    // be 0, like text that is no number, and not infinity.
    EXPECT_EQ(PlaylistItemSheetRules::parseSeconds(std::string(10'000, '9')), 0) << "too large to read";
    // Whatever a typed word reads as, Apply keeps only finite values.
    for (const char* typed : {"inf", "nan", "1e400", "-0", "-inf"}) {
        // The one value goes into both fields, and no asset is passed, so no file length can bound
        // it. "-0" has to clear the fields too, like a plain zero.
        const double value = PlaylistItemSheetRules::parseSeconds(typed);
        const auto writes = PlaylistItemSheetRules::apply({value, value, false, ""}, std::nullopt);
        EXPECT_FALSE(writes.duration.has_value()) << typed;
        EXPECT_FALSE(writes.inPoint.has_value()) << typed;
    }
}

// An id that is found wins. Otherwise the first Pre-Show is shown, even though custom stands
// before it in the list, and without a Pre-Show whatever playlist there is. An empty list gives
// nullopt, so a caller must check before it dereferences the result.
TEST(PlaylistPanelRules, ResolvesTheShownPlaylist) {
    MediaPlaylist custom, pre, pre2;
    custom.name = "Mine";
    pre.kind = pre2.kind = PlaylistKind::preShow;
    const std::vector<MediaPlaylist> playlists{custom, pre, pre2};
    EXPECT_EQ(PlaylistPanelRules::resolve(playlists, std::nullopt)->id, pre.id);
    EXPECT_EQ(PlaylistPanelRules::resolve(playlists, Uuid::random())->id, pre.id) << "a removed id falls back";
    EXPECT_EQ(PlaylistPanelRules::resolve(playlists, pre2.id)->id, pre2.id) << "a second Pre-Show shown by id";
    EXPECT_EQ(PlaylistPanelRules::resolve({custom}, std::nullopt)->id, custom.id);
    EXPECT_EQ(PlaylistPanelRules::resolve({}, std::nullopt), std::nullopt);
    EXPECT_EQ(PlaylistPanelRules::kindIcon(std::nullopt), "list.bullet");
}

TEST(PlaylistPanelRules, SummaryAndDescription) {
    // 4.6 s shows as 0:05, and together with the hour 3604.6 s shows as 1:00:05. The length of an
    // item comes from its asset, looked up by id in the map.
    const auto short1 = asset("A", MediaKind::video, 4.6);
    const auto hour = asset("B", MediaKind::video, 3600);
    const AssetsByID assets{{short1.id, short1}, {hour.id, hour}};
    MediaPlaylist playlist;
    EXPECT_EQ(PlaylistPanelRules::summary(playlist, assets), "0 items");
    playlist.items.push_back(itemFor(short1));
    EXPECT_EQ(PlaylistPanelRules::summary(playlist, assets), "1 item · 0:05");
    playlist.items.push_back(itemFor(hour));
    EXPECT_EQ(PlaylistPanelRules::summary(playlist, assets), "2 items · 1:00:05");

    // The description is a sentence for the kind followed by the settings summary and a full stop.
    // With autoAdvance off its part is left out instead of being negated, and the transition,
    // untouched here, reads as Cut.
    MediaPlaylist holding;
    holding.kind = PlaylistKind::holding;
    holding.autoAdvance = false;
    holding.endAction = PlaylistEndAction::backToDelay;
    EXPECT_EQ(PlaylistPanelRules::description(holding, ProgramSource::editedDelay),
              "Viewers see this while the delay builds. Item 1 is the holding slide. Plays once · Cut · then back to "
              "Delay.");
    MediaPlaylist pre;
    pre.kind = PlaylistKind::preShow;
    pre.loopAll = true;
    pre.autoAdvance = true;
    pre.transition = TransitionStyle::dissolve(0.5);
    pre.endAction = PlaylistEndAction::backToDelay;
    EXPECT_EQ(PlaylistPanelRules::settingsSummary(pre, ProgramSource::live), "Loops · auto-advance · Dissolve 0.5 s")
        << "a looping playlist never names its end";
    // The shortcut as Qt writes Ctrl+Shift+P on Linux, as the Media menu shows it.
    EXPECT_EQ(PlaylistPanelRules::description(pre, ProgramSource::live),
              "Plays before the show: Play Pre-Show (Ctrl+Shift+P). Loops · auto-advance · Dissolve 0.5 s.");
    // With Loop off the summary gains a last part for the end action, here holding the last frame;
    // the parts before it keep their order.
    pre.loopAll = false;
    pre.endAction = PlaylistEndAction::holdLastFrame;
    EXPECT_EQ(PlaylistPanelRules::settingsSummary(pre, ProgramSource::live),
              "Plays once · auto-advance · Dissolve 0.5 s · then holds the last frame");
}

TEST(PlaylistPanelRules, NamesSelectionAndPreview) {
    // Trims spaces, tabs and line breaks at both ends, so a blank name comes out empty.
    EXPECT_EQ(PlaylistPanelRules::trimmedName("  X \n"), "X");
    EXPECT_EQ(PlaylistPanelRules::trimmedName(" \t\n "), "");

    // The arguments are the selected id, the deleted id and the id to fall back to. The selection
    // moves only when the deleted playlist was the selected one. With nothing selected it stays
    // empty even though a fallback is given, because resolve then picks what is shown.
    const Uuid pre = Uuid::random(), mine = Uuid::random(), other = Uuid::random();
    EXPECT_EQ(PlaylistPanelRules::selectionAfterDelete(mine, mine, pre), pre);
    EXPECT_EQ(PlaylistPanelRules::selectionAfterDelete(mine, mine, std::nullopt), std::nullopt);
    EXPECT_EQ(PlaylistPanelRules::selectionAfterDelete(other, mine, pre), other) << "a fallback-shown deletion";
    EXPECT_EQ(PlaylistPanelRules::selectionAfterDelete(std::nullopt, mine, pre), std::nullopt);

    const auto gone = asset("Gone", MediaKind::video, 5, true);
    const auto fine = asset("Fine", MediaKind::video, 5);
    const AssetsByID assets{{gone.id, gone}, {fine.id, fine}};
    MediaPlaylist playlist;
    EXPECT_FALSE(PlaylistPanelRules::canPreview(playlist, assets));
    EXPECT_EQ(PlaylistPanelRules::previewIndex(playlist, assets), std::nullopt);
    // The two items fail in different ways: one asset is in the map but flagged missing, the other
    // is not in the map at all. Both count as media that cannot be previewed.
    playlist.items = {itemFor(gone), itemFor(asset("Removed", MediaKind::video, 5))};
    EXPECT_FALSE(PlaylistPanelRules::canPreview(playlist, assets)) << "every item's media is missing";
    playlist.items.push_back(itemFor(fine));
    EXPECT_TRUE(PlaylistPanelRules::canPreview(playlist, assets));
    // The index is zero-based and counts the skipped items too: the first two have no usable
    // media, so the third item is 2.
    EXPECT_EQ(PlaylistPanelRules::previewIndex(playlist, assets), 2);
}

TEST(PlaylistItemRules, DetailTexts) {
    const auto video = asset("Opening Titles", MediaKind::video, 95);
    const auto still = asset("Slide", MediaKind::image, 7);
    const auto long1 = asset("Long", MediaKind::video, 62 * 60);
    // For the 95 s video, an override of 30 is named beside the full length, and one of 120
    // changes nothing, as the file ends first. A start at 10 leaves 85 s, 1:25; a start at 200
    // leaves 0:00, not a negative time. Images hold: 90 s rounds to 2 min, and an infinite hold
    // reads as 0 s, not as the asset's 7 s.
    const struct {
        PlaylistItem item;
        std::optional<MediaAsset> asset;
        std::string text;
    } cases[] = {
        {itemFor(video), video, "1:35"},
        {itemFor(video, 30), video, "Plays 0:30 of 1:35"},
        {itemFor(video, 120), video, "1:35"},
        {itemFor(video, std::nullopt, 10), video, "Plays 1:25 from 0:10"},
        {itemFor(video, std::nullopt, 200), video, "Plays 0:00 from 3:20"},
        {itemFor(still, 5), still, "Holds 5 s"},
        {itemFor(still, 90), still, "Holds 2 min"},
        {itemFor(still), still, "Holds 7 s"},
        {itemFor(still, inf), still, "Holds 0 s"},
        {itemFor(long1, std::nullopt, std::nullopt, true), long1, "1:02:00 · loops"},
        {itemFor(video), std::nullopt, "0:00"},
        {itemFor(video, std::nullopt, std::nullopt, true), std::nullopt, "0:00 · loops"},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaylistItemRules::itemDetail(c.item, c.asset), c.text) << c.text;
}

TEST(PlaylistItemRules, AccessibleTexts) {
    const auto video = asset("Opening Titles", MediaKind::video, 95);
    EXPECT_EQ(PlaylistItemRules::accessibleLabel(1, itemFor(video, 30), video), "2, Opening Titles, Plays 0:30 of 1:35");
    EXPECT_EQ(PlaylistItemRules::accessibleLabel(2, itemFor(video), std::nullopt), "3, Removed from Media, 0:00, missing");
    EXPECT_EQ(PlaylistItemRules::accessibleValue({MediaCueTally::onAir, MediaCueTally::preview}), "On Air, Preview");
    EXPECT_EQ(PlaylistItemRules::accessibleValue({}), "");
}

// Items share one asset here, so the bar has to find the selected one by the item's own id. An id
// that is no longer in the list acts like no selection.
TEST(PlaylistItemRules, BarFollowsTheSelection) {
    const auto video = asset("A", MediaKind::video, 5);
    MediaPlaylist one, three;
    one.items = {itemFor(video)};
    three.items = {itemFor(video), itemFor(video), itemFor(video)};
    struct Expect {
        bool up, down, options;
    };
    const struct {
        const char* what;
        // A reference, so one and three have to outlive the table, and items must not be changed
        // while the cases run.
        const MediaPlaylist& playlist;
        std::optional<Uuid> selected;
        Expect expect;
    } cases[] = {
        {"nothing selected", three, std::nullopt, {false, false, false}},
        {"first", three, three.items[0].id, {false, true, true}},
        {"middle", three, three.items[1].id, {true, true, true}},
        {"last", three, three.items[2].id, {true, false, true}},
        {"single item", one, one.items[0].id, {false, false, true}},
        {"stale id", three, Uuid::random(), {false, false, false}},
    };
    for (const auto& c : cases) {
        const auto bar = PlaylistItemRules::BarState::derive(c.playlist, c.selected, 0);
        EXPECT_EQ(bar.moveUp, c.expect.up) << c.what;
        EXPECT_EQ(bar.moveDown, c.expect.down) << c.what;
        EXPECT_EQ(bar.options, c.expect.options) << c.what;
        // Remove has no expectation of its own: it is enabled in the same cases as the options
        // button, whenever a listed item is selected.
        EXPECT_EQ(bar.remove, c.expect.options) << c.what;
        EXPECT_EQ(bar.addSelected, "") << c.what;
    }
    // The count is separate from the selected item: it gives its text with no item selected, and 0
    // gives an empty text.
    EXPECT_EQ(PlaylistItemRules::BarState::derive(three, std::nullopt, 3).addSelected, "Add 3 Selected");
}

// Preview already holds an item only if its cue names the same playlist and index as well as the
// asset. The same file can be listed twice or in two playlists, so the asset alone is not enough,
// and a cue without a playlist does not match either.
TEST(PlaylistItemRules, CuesOnlyWhatPreviewDoesNotHold) {
    const auto video = asset("A", MediaKind::video, 5);
    const auto item = itemFor(video);
    const Uuid playlist = Uuid::random();
    const MediaTallyInputs::Cue held{video.id, playlist, 2};
    EXPECT_FALSE(PlaylistItemRules::needsCue(held, item, playlist, 2));
    EXPECT_TRUE(PlaylistItemRules::needsCue(held, item, playlist, 1));
    EXPECT_TRUE(PlaylistItemRules::needsCue(held, item, Uuid::random(), 2));
    EXPECT_TRUE(PlaylistItemRules::needsCue(MediaTallyInputs::Cue{video.id, std::nullopt, 2}, item, playlist, 2));
    EXPECT_TRUE(PlaylistItemRules::needsCue(std::nullopt, item, playlist, 0));
}

}  // namespace
}  // namespace velmorant
