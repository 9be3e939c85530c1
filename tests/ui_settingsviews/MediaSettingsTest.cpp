// The Media page: the sound picker puts a divider between its two fixed choices and the stills,
// and the divider cannot be picked; a stored still that is gone shows no entry and stays stored;
// the image duration is stored as typed, and text that names no finite number keeps the duration
// there was.
#include <gtest/gtest.h>

#include "PageTestSupport.h"
#include "ViewTestSupport.h"
#include "app/MediaModel.h"
#include "settings/AppSettings.h"
#include "ui/settingsviews/MediaSettings.h"

namespace velmorant {
namespace {

TEST(MediaSettingsTest, TheDividerComesOnlyWithStillsAndCannotBePicked) {
    test::FakeAppState state;
    MediaSettings page(state->settings(), state->mediaModel);
    auto* picker = page.soundPicker();
    EXPECT_EQ(picker->count(), 2) << "no divider without stills";
    EXPECT_EQ(picker->currentIndex(), 0) << "Black by default";

    const MediaAsset still = test::libraryAsset("Slate", MediaKind::image);
    state->mediaModel.mediaDocument.forceSet(MediaDocument{{still}});
    state.drain();
    ASSERT_EQ(picker->count(), 4);
    EXPECT_FALSE(picker->itemData(2).isValid()) << "the divider";
    EXPECT_EQ(picker->itemText(3), "Slate");

    picker->activated(2);
    EXPECT_EQ(state->settings().soundBackground(), SoundBackground::black());
    picker->activated(3);
    EXPECT_EQ(state->settings().soundBackground(), SoundBackground::picture(still.id));
    EXPECT_EQ(picker->currentIndex(), 3);
}

TEST(MediaSettingsTest, AStillThatGoesMissingLeavesNoSelectionAndTheSettingUnchanged) {
    test::FakeAppState state;
    MediaAsset still = test::libraryAsset("Slate", MediaKind::image);
    state->mediaModel.mediaDocument.forceSet(MediaDocument{{still}});
    state->settings().soundBackground.set(SoundBackground::picture(still.id));
    MediaSettings page(state->settings(), state->mediaModel);
    EXPECT_EQ(page.soundPicker()->currentText(), "Slate");

    still.missing = true;
    state->mediaModel.mediaDocument.forceSet(MediaDocument{{still}});
    state.drain();
    EXPECT_EQ(page.soundPicker()->count(), 2);
    EXPECT_EQ(page.soundPicker()->currentIndex(), -1);
    EXPECT_EQ(state->settings().soundBackground(), SoundBackground::picture(still.id));

    // Removed from the library altogether: still stored, still nothing selected.
    state->mediaModel.mediaDocument.forceSet(MediaDocument{});
    state.drain();
    EXPECT_EQ(page.soundPicker()->currentIndex(), -1);
    EXPECT_EQ(state->settings().soundBackground(), SoundBackground::picture(still.id));
}

TEST(MediaSettingsTest, ImageDurationIsStoredAsTypedUnlessItIsNoFiniteNumber) {
    test::FakeAppState state;
    MediaSettings page(state->settings(), state->mediaModel);
    AppSettings& s = state->settings();
    EXPECT_EQ(s.defaultImageDuration(), 10);
    test::commitTyped(page.durationRow(), "0.5");
    EXPECT_EQ(s.defaultImageDuration(), 0.5) << "not raised to the engine's 1 s";
    for (const char* text : {"inf", "nan", "1e400", "-inf", "ten"}) {
        test::commitTyped(page.durationRow(), text);
        EXPECT_EQ(s.defaultImageDuration(), 0.5) << text;
        EXPECT_EQ(page.durationRow()->field()->text(), NumberRow::format(0.5, page.durationRow()->locale())) << text;
    }
    test::commitTyped(page.durationRow(), "0");
    EXPECT_EQ(s.defaultImageDuration(), 0);
}

}  // namespace
}  // namespace velmorant
