// The tile's and row's texts: the subtitle and duration chip, the tally words, the help text and
// the thumbnail placeholder.
#include <gtest/gtest.h>

#include "ui/mediaviews/model/MediaCellTexts.h"

namespace velmorant {
namespace {

using namespace MediaCellTexts;

// Sets just the fields the texts read. A zero width, height or rate stands for an unknown value.
MediaAsset asset(MediaKind kind, int64_t width, int64_t height, double rate, double duration, bool missing = false) {
    MediaAsset a;
    a.name = "Clip";
    a.kind = kind;
    a.width = width;
    a.height = height;
    a.frameRate = rate;
    a.duration = duration;
    a.missing = missing;
    return a;
}

// The subtitle joins the parts that are known: a size of 0 × 0 and a rate that is zero, negative
// or not finite are left out, and with nothing left the kind's word stands in. Audio shows its
// duration instead. Durations read as minutes and seconds, so 205 gives 3:25. NAN and negative
// values give 0:00, while INFINITY gives dashes.
TEST(MediaCellTextsTest, Subtitles) {
    const struct {
        MediaAsset asset;
        const char* subtitle;
        const char* chip;
    } cases[] = {
        {asset(MediaKind::audio, 0, 0, 0, 205), "3:25", "3:25"},
        {asset(MediaKind::video, 1920, 1080, 25, 65), "1920 \u00D7 1080 \u00B7 25 fps", "1:05"},
        {asset(MediaKind::video, 1920, 1080, 29.97, 1), "1920 \u00D7 1080 \u00B7 29.97 fps", "0:01"},
        {asset(MediaKind::video, 1280, 720, 0, 10), "1280 \u00D7 720", "0:10"},
        {asset(MediaKind::video, 1280, 720, NAN, 10), "1280 \u00D7 720", "0:10"},
        {asset(MediaKind::video, 1280, 720, -INFINITY, NAN), "1280 \u00D7 720", "0:00"},
        {asset(MediaKind::video, 0, 0, 0, -5), "Video", "0:00"},
        {asset(MediaKind::video, 0, 0, 59.94, INFINITY), "59.94 fps", "--:--"},
        {asset(MediaKind::image, 4000, 3000, 0, 10), "4000 \u00D7 3000", "Still"},
        {asset(MediaKind::image, 0, 0, 0, 10), "Image", "Still"},
        {asset(MediaKind::audio, 0, 0, 0, NAN), "0:00", "0:00"},
        {asset(MediaKind::video, 1920, 1080, 25, 10, true), "Missing", "0:10"},
    };
    // A missing asset checks both texts apart: the subtitle becomes Missing, but the chip keeps
    // its 0:10.
    for (const auto& c : cases) {
        EXPECT_EQ(subtitle(c.asset), c.subtitle);
        EXPECT_EQ(durationChip(c.asset), c.chip);
    }
}

// The tally words come before the fixed sentence about Preview and Take. Without a tally they are
// empty and no stray full stop may be left in front.
TEST(MediaCellTextsTest, AccessibilityWordsHelpAndPlaceholders) {
    EXPECT_EQ(tallyWords({}), "");
    EXPECT_EQ(tallyWords({MediaCueTally::onAir, MediaCueTally::preview}), "On Air, Preview");
    EXPECT_EQ(tallyWords({MediaCueTally::program, MediaCueTally::preview}), "Program, Preview");
    EXPECT_EQ(accessibleDescription({}), "Shows it in Preview. Take puts it on Program.");
    EXPECT_EQ(accessibleDescription({MediaCueTally::onAir}), "On Air. Shows it in Preview. Take puts it on Program.");

    MediaAsset favorite;
    favorite.name = "<b>A&B</b>";
    favorite.isFavorite = true;
    // The name goes into the help text unchanged, markup characters included, and being a favorite
    // adds no words.
    EXPECT_EQ(help(favorite), "<b>A&B</b>. Click to show it in Preview; Ctrl+click or Shift+click to select more.");

    EXPECT_EQ(placeholderSymbol(false, false), "film");
    EXPECT_EQ(placeholderSymbol(true, false), "photo");
    EXPECT_EQ(placeholderSymbol(false, true), "waveform");
    // With both flags set the second one decides, so the waveform wins over the photo.
    EXPECT_EQ(placeholderSymbol(true, true), "waveform");
}

}  // namespace
}  // namespace velmorant
