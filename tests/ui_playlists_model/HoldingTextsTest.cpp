// The holding slide's rules: the picker's list (order, search, missing assets), the empty-list
// texts, the thumbnail's looks and spoken labels by size and kind, the chooser menu's labels,
// the holding row's detail line and its missing-file warning.
#include <gtest/gtest.h>

#include "LibraryAssets.h"

#include "ui/playlists/model/HoldingTexts.h"

namespace velmorant {
namespace {

using test::libraryAsset;

// Keeps order and duplicates, so comparing the result with a list checks the sorting as well as
// the filtering.
std::vector<std::string> names(const std::vector<MediaAsset>& assets) {
    std::vector<std::string> out;
    for (const auto& a : assets) out.push_back(a.name);
    return out;
}

TEST(HoldingTextsTest, PickerListsImagesFirstThenNamesInFileManagerOrder) {
    // Letter case is ignored and digits compare as numbers: "Clip 2" precedes "clip 10" because 2
    // < 10, though character by character 1 would sort before 2. The images come first although
    // they stand later in the library, and "gone", flagged missing by the last argument, is
    // dropped.
    const std::vector<MediaAsset> library{
        libraryAsset("clip 10", MediaKind::video), libraryAsset("Clip 2", MediaKind::video),
        libraryAsset("b.png", MediaKind::image), libraryAsset("A.jpg", MediaKind::image),
        libraryAsset("gone", MediaKind::image, 10, true)};
    EXPECT_EQ(names(HoldingTexts::pickerAssets(library, "")),
              (std::vector<std::string>{"A.jpg", "b.png", "Clip 2", "clip 10"}));

    // Equal names keep library order; sound is listed with the videos.
    const MediaAsset first = libraryAsset("Same", MediaKind::video), second = libraryAsset("Same", MediaKind::audio);
    const auto listed = HoldingTexts::pickerAssets({first, second, libraryAsset("Intro", MediaKind::image)}, "");
    // A shorter list must stop the test here, before it is indexed. The ids below tell the two
    // assets named "Same" apart.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].name, "Intro");
    EXPECT_EQ(listed[1].id, first.id);
    EXPECT_EQ(listed[2].id, second.id);
}

TEST(HoldingTextsTest, SearchIsAsTypedCaseBlindAndAccentSensitive) {
    const std::vector<MediaAsset> library{
        libraryAsset("clip 10", MediaKind::video), libraryAsset("Clip 2", MediaKind::video),
        libraryAsset("Café", MediaKind::image), libraryAsset("Logo", MediaKind::image),
        libraryAsset("clip missing", MediaKind::video, 5, true)};
    struct Case {
        const char* search;
        std::vector<std::string> found;
    };
    // The search matches anywhere in a name and isn't trimmed: "p 1" finds "clip 10" across its
    // space, and a lone space finds the two present names that contain one. "clip missing"
    // contains one too but stays out because its file is missing. "CAFÉ" finds "Café" since case
    // folding covers accented letters, while "cafe" finds nothing because e and é differ.
    for (const Case& c : {Case{"CLIP", {"Clip 2", "clip 10"}}, Case{"cafe", {}}, Case{"CAFÉ", {"Café"}},
                          Case{" ", {"Clip 2", "clip 10"}}, Case{"p 1", {"clip 10"}}, Case{"x", {}}}) {
        EXPECT_EQ(names(HoldingTexts::pickerAssets(library, QString::fromUtf8(c.search))), c.found) << c.search;
    }
    // The search text picks the message: when it is empty the text points to adding a file,
    // otherwise it quotes the search back.
    EXPECT_EQ(HoldingTexts::pickerEmpty("").title, "No Media");
    EXPECT_EQ(HoldingTexts::pickerEmpty("").description, "Use From a File\u2026 to add an image or video.");
    EXPECT_EQ(HoldingTexts::pickerEmpty("x").title, "No Results");
    EXPECT_EQ(HoldingTexts::pickerEmpty("x").description, "Nothing in Media matches \u201cx\u201d.");
    EXPECT_EQ(HoldingTexts::pickerDetail(libraryAsset("A", MediaKind::image)), "Image");
    // Sound is labelled as video here too, and 95 s is 60 + 35, hence 1:35.
    EXPECT_EQ(HoldingTexts::pickerDetail(libraryAsset("S", MediaKind::audio, 95)), "Video \u00b7 1:35");
}

TEST(HoldingTextsTest, ThumbnailLooksBySize) {
    struct Case {
        int width, height;
        bool body, text;
    };
    // The width stays at 112 while the height crosses two limits: the symbol uses the body font
    // from 40 up, and the placeholder text shows from 34 up. The rows at 39 and 33 sit just below
    // those limits.
    for (const Case& c : {Case{112, 63, true, true}, Case{112, 40, true, true}, Case{112, 39, false, true},
                          Case{112, 36, false, true}, Case{112, 34, false, true}, Case{112, 33, false, false}}) {
        const auto look = HoldingTexts::thumbnail(std::nullopt, QSize(c.width, c.height));
        EXPECT_TRUE(look.placeholder);
        EXPECT_EQ(look.symbolInBodyFont, c.body) << c.height;
        EXPECT_EQ(look.showsPlaceholderText, c.text) << c.height;
        EXPECT_EQ(look.accessibleName, "No holding slide");
        EXPECT_EQ(look.help, "No holding slide. Viewers see the first recorded frame while the delay builds.");
    }
    const MediaAsset missing = libraryAsset("X", MediaKind::audio, 10, true);
    // The badge shows at both widths, but its word needs a width of 60, so 59 keeps the badge
    // without the word.
    EXPECT_FALSE(HoldingTexts::thumbnail(missing, {59, 63}).badgeWord);
    EXPECT_TRUE(HoldingTexts::thumbnail(missing, {59, 63}).badge);
    EXPECT_TRUE(HoldingTexts::thumbnail(missing, {60, 63}).badgeWord);
    EXPECT_EQ(HoldingTexts::thumbnail(missing, {112, 63}).accessibleName, "Holding video: X, missing");
    EXPECT_EQ(HoldingTexts::thumbnail(missing, {112, 63}).help, "Holding video: X. Missing: use Locate\u2026 in Media.");
    // Markup characters in a name appear as typed in both the spoken name and the help text;
    // nothing is escaped or stripped.
    const auto present = HoldingTexts::thumbnail(libraryAsset("<b>A&B</b>", MediaKind::image), {112, 63});
    EXPECT_FALSE(present.badge);
    EXPECT_EQ(present.accessibleName, "Holding slide: <b>A&B</b>");
    EXPECT_EQ(present.help, "Holding slide: <b>A&B</b>.");
}

TEST(HoldingTextsTest, MenuLabelsAndFromMedia) {
    EXPECT_EQ(HoldingTexts::menuLabel("Choose Slide or Video\u2026"), "Choose Slide or Video");
    EXPECT_EQ(HoldingTexts::menuHelp("Choose Slide or Video\u2026"),
              "Choose Slide or Video. Choose what viewers see while the delay builds.");
    EXPECT_EQ(HoldingTexts::menuHelp("Pick"), "Pick. Choose what viewers see while the delay builds.");
    // Ellipses are removed wherever they stand, not just at the end. The help text is built from
    // the same stripped label, so no ellipsis is left before its full stop.
    EXPECT_EQ(HoldingTexts::menuLabel("A\u2026B\u2026"), "AB");

    std::vector<MediaAsset> library{libraryAsset("a", MediaKind::image, 1, true),
                                    libraryAsset("b", MediaKind::video, 1, true),
                                    libraryAsset("c", MediaKind::audio, 1, true)};
    // At least one asset must be present: three missing ones count the same as an empty library,
    // and adding "d" flips the answer.
    EXPECT_FALSE(HoldingTexts::canChooseFromMedia(library));
    EXPECT_FALSE(HoldingTexts::canChooseFromMedia({}));
    library.push_back(libraryAsset("d", MediaKind::image));
    EXPECT_TRUE(HoldingTexts::canChooseFromMedia(library));
}

TEST(HoldingTextsTest, DetailLine) {
    struct Case {
        MediaKind kind;
        double duration;
        int count;
        bool loops;
        const char* text;
    };
    // A lone image ignores its duration and the loop flag. A count above one replaces the loop
    // note, so 95 s with three items and looping on ends in "first of 3". Below a minute, seconds
    // show a decimal where needed; 59.96 rounds to 60.0 before the form is chosen, so it reads
    // 1:00 and not "60 s".
    for (const Case& c : {Case{MediaKind::image, 10, 1, true, "Slide"}, Case{MediaKind::image, 10, 1, false, "Slide"},
                          Case{MediaKind::video, 12.5, 1, true, "Video \u00b7 12.5 s \u00b7 loops"},
                          Case{MediaKind::video, 12.5, 1, false, "Video \u00b7 12.5 s"},
                          Case{MediaKind::video, 30, 1, false, "Video \u00b7 30 s"},
                          Case{MediaKind::video, 95, 1, false, "Video \u00b7 1:35"},
                          Case{MediaKind::video, 59.96, 1, false, "Video \u00b7 1:00"},
                          Case{MediaKind::video, 95, 3, true, "Video \u00b7 1:35 \u00b7 first of 3 in the Holding playlist"},
                          Case{MediaKind::image, 10, 2, false, "Slide \u00b7 first of 2 in the Holding playlist"},
                          Case{MediaKind::audio, 30, 1, true, "Video \u00b7 30 s \u00b7 loops"}}) {
        EXPECT_EQ(HoldingTexts::detail(libraryAsset("x", c.kind, c.duration), c.count, c.loops), QString::fromUtf8(c.text))
            << c.duration << " " << c.count;
    }
}

TEST(HoldingTextsTest, MissingWarningByWhatElseCanPlay) {
    const QString tail =
        "Its file was moved, renamed or is on a drive that isn't connected. Use Locate\u2026 in Media to find it.";
    // The flag selects what happens meanwhile: true means Delay has nothing else to play and stays
    // on Program, false means the next item of the playlist takes over. The advice on finding the
    // file is the same for both.
    EXPECT_EQ(HoldingTexts::missingWarning("Intro", true),
              "Intro is missing, so Delay stays on Program while it builds. " + tail);
    EXPECT_EQ(HoldingTexts::missingWarning("Intro", false),
              "Intro is missing; the next item in the Holding playlist plays instead. " + tail);
}

}  // namespace
}  // namespace velmorant
