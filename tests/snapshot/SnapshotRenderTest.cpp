/*
 * Tests how a snapshot's arguments become an image and a status file. The first tests take the
 * stages one by one: choosing the root view, painting it on the canvas, sizing it, and writing the
 * two files. Later ones send a whole run through renderAndWrite, including the menu picture, and
 * the last group builds the sheet previews by name. The views are real widgets over a fake app
 * state, and failures are read back from a temporary stream that stands where the error output
 * would be.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <QLabel>
#include <QTemporaryDir>

#include "ViewTestSupport.h"
#include "settings/AppSettings.h"
#include "settings/SettingsEnums.h"
#include "snapshot/SnapshotMenuGrab.h"
#include "snapshot/SnapshotRender.h"
#include "snapshot/SnapshotSheetPreviews.h"
#include "ui/alerts/KeyHelpSheet.h"
#include "ui/settingsviews/SettingsView.h"
#include "ui/mediaviews/AddFromYouTubeSheet.h"
#include "ui/playlists/PlaylistSettingsForm.h"

namespace velmorant {
namespace {

SnapshotArgs renderArgs(std::vector<std::string> list) {
    // Puts the program name first, as in a real command line, so the cases can list just the
    // options.
    list.insert(list.begin(), "velmorant");
    return SnapshotArgs(std::move(list));
}

// What a stream received, read back.
struct CapturedStream {
    // An unnamed temporary file that the system removes once it is closed, so each CapturedStream
    // starts empty and leaves nothing behind.
    std::FILE* file = std::tmpfile();
    ~CapturedStream() { std::fclose(file); }
    std::string text() const {
        // Going from writing to reading on one stdio stream needs a reposition in between. It also
        // makes each call return the full text from the start, and reading to the end leaves the
        // position where later writes append.
        std::rewind(file);
        std::string out;
        // `c` is an int because EOF has to differ from every byte value; in a char, the byte 0xFF
        // could look like the end.
        for (int c; (c = std::fgetc(file)) != EOF;) out += char(c);
        return out;
    }
};

TEST(SnapshotRender, TheFirstMatchingRootWins) {
    // Stands in for the lookup of known sheet names. "unknown" and the capitalised "Youtube"
    // aren't in it, so those cases fall through to the next root that fits.
    const auto previews = [](const std::string& name) { return name == "youtube" || name == "holding"; };
    struct Case {
        std::vector<std::string> list;
        SnapshotRoot root;
    };
    // Where several roots fit, the rows fix the order: checklist, mixer, sheet preview, media
    // window, drawer, and the deck when nothing else fits. Names must match in case, so "Media"
    // opens no drawer. An option at the end without its value counts as not given: `--drawer-only
    // --drawer` gives the deck.
    const Case cases[] = {
        {{}, SnapshotRoot::deck},
        {{"--sheet", "checklist", "--mixer", "--media-window"}, SnapshotRoot::checklist},
        {{"--mixer", "--sheet", "youtube"}, SnapshotRoot::mixer},
        {{"--sheet", "youtube", "--media-window"}, SnapshotRoot::sheetPreview},
        {{"--sheet", "Youtube"}, SnapshotRoot::deck},
        {{"--sheet", "unknown", "--drawer", "media"}, SnapshotRoot::deckAndDrawer},
        {{"--sheet"}, SnapshotRoot::deck},
        {{"--media-window", "--drawer", "stream", "--drawer-only"}, SnapshotRoot::mediaWindow},
        {{"--drawer", "Media", "--drawer-only"}, SnapshotRoot::deck},
        {{"--drawer-only", "--drawer"}, SnapshotRoot::deck},
        {{"--drawer", "stream", "--drawer-only"}, SnapshotRoot::drawerOnly},
        {{"--drawer", "media"}, SnapshotRoot::deckAndDrawer},
    };
    for (const Case& c : cases) {
        const SnapshotArgs a = renderArgs(c.list);
        // The guard is needed because front() on the empty first list would be undefined.
        EXPECT_EQ(DebugSnapshot::chooseRoot(a, previews), c.root) << (c.list.empty() ? "(none)" : c.list.front());
    }
}

TEST(SnapshotRender, TheCanvasTakesTheAppearancesGrey) {
    EXPECT_EQ(DebugSnapshot::snapshotColorScheme(AppearanceMode::dark), ColorScheme::dark);
    EXPECT_EQ(DebugSnapshot::snapshotColorScheme(AppearanceMode::light), ColorScheme::light);
    for (auto [scheme, rgb] : {std::pair{ColorScheme::dark, 0x1E1E1Eu}, std::pair{ColorScheme::light, 0xECECECu}}) {
        // A bare widget draws no content of its own, so the pixels checked below come from the
        // canvas.
        auto view = std::make_unique<QWidget>();
        view->setFixedSize(64, 40);
        const QImage image = DebugSnapshot::render(std::move(view), scheme);
        ASSERT_EQ(image.size(), QSize(64, 40));
        // At a ratio of 1 a 64 by 40 view gives exactly 64 by 40 pixels, whatever the scaling of
        // the screen.
        EXPECT_EQ(image.devicePixelRatio(), 1.0);
        // The mask drops the alpha byte, leaving red, green and blue to compare.
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, rgb);
        EXPECT_EQ(image.pixel(63, 39) & 0xFFFFFF, rgb);
    }
}

TEST(SnapshotRender, FramesFollowTheCanvasAndDrawerArguments) {
    test::FakeAppState state;
    struct Case {
        std::vector<std::string> list;
        QSize size;
    };
    // "inf" is refused as a size and gives the default 1320 by 900. A drawer alone takes its width
    // from --drawer-width and only its height from --size, so 520 with 800x600 gives 520 by 600. A
    // width of 150 isn't used and the drawer gets 440, which beside the deck makes 1320 + 1 + 440
    // = 1761.
    const Case cases[] = {
        {{}, {1320, 900}},
        {{"--size", "1600x1000"}, {1600, 1000}},
        {{"--size", "inf"}, {1320, 900}},
        {{"--drawer", "stream", "--drawer-only"}, {440, 900}},
        {{"--drawer", "stream", "--drawer-only", "--drawer-width", "520", "--size", "800x600"}, {520, 600}},
        {{"--drawer", "clips", "--drawer-width", "150"}, {1320 + 1 + 440, 900}},
        {{"--media-window", "--size", "900x700"}, {900, 700}},
        {{"--mixer"}, {420, 320}},
    };
    for (const Case& c : cases) {
        const SnapshotArgs a = renderArgs(c.list);
        // No row here uses --sheet, so the lookup of preview names can be left null.
        const SnapshotRoot root = DebugSnapshot::chooseRoot(a, nullptr);
        const QImage image = DebugSnapshot::render(DebugSnapshot::buildRoot(*state, a, root), ColorScheme::dark);
        EXPECT_EQ(image.size(), c.size) << (c.list.empty() ? "(none)" : c.list.front());
    }
}

TEST(SnapshotRender, FailedWritesLeaveNoFileAndSayWhyOncePerFile) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("absent/out.png");
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    CapturedStream errors;
    EXPECT_FALSE(DebugSnapshot::writePng(image, missing, errors.file));
    EXPECT_FALSE(DebugSnapshot::writeText("capture=\n", missing + ".txt", errors.file));
    // The folder exists this time, so the failure comes from the null image itself. It must add an
    // error line and leave no empty file.
    EXPECT_FALSE(DebugSnapshot::writePng(QImage(), dir.filePath("null.png"), errors.file));
    const std::string text = errors.text();
    // Three failed writes and three line ends: each failure reports itself once, on one line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_NE(text.find(missing.toStdString()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.filePath("absent").toStdString()));
    EXPECT_FALSE(std::filesystem::exists(dir.filePath("null.png").toStdString()));
}

TEST(SnapshotRender, WritesReplaceTheFilesWhole) {
    QTemporaryDir dir;
    const QString png = dir.filePath("shot.png");
    QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x336699));
    CapturedStream errors;
    ASSERT_TRUE(DebugSnapshot::writePng(image, png, errors.file));
    ASSERT_TRUE(DebugSnapshot::writeText("old and longer\n", png + ".txt", errors.file));
    // The second text is shorter, 4 bytes against 15. Writing over the old file without cutting it
    // would leave 11 old bytes at the end, and the comparison below would fail.
    ASSERT_TRUE(DebugSnapshot::writeText("new\n", png + ".txt", errors.file));
    EXPECT_EQ(errors.text(), "");
    const QImage back(png);
    EXPECT_EQ(back.size(), QSize(30, 20));
    EXPECT_EQ(back.pixel(5, 5) & 0xFFFFFF, 0x336699u);
    QFile text(png + ".txt");
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), "new\n");
}

TEST(SnapshotRender, TheWholeRunWritesImageAndStatusOrReportsCodeTwo) {
    test::FakeAppState state;
    QTemporaryDir dir;
    CapturedStream errors;
    const QString out = dir.filePath("a.png");
    EXPECT_EQ(DebugSnapshot::renderAndWrite(*state, renderArgs({"--snapshot", out.toStdString()}), "note\n", errors.file), 0);
    EXPECT_EQ(QImage(out).size(), QSize(1320, 900));
    QFile text(out + ".txt");
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().startsWith("capture=NOT CAPTURING fps=0.000"));

    const std::string missing = dir.filePath("none/b.png").toStdString();
    EXPECT_EQ(DebugSnapshot::renderAndWrite(*state, renderArgs({"--snapshot", missing, "--mixer"}), "", errors.file), 2);
    const std::string said = errors.text();
    // The stream is shared by both runs. The two lines belong to the image and the text of the
    // second run, so the first must have written none.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2);
}

TEST(SnapshotRender, AMenuIsTheScreensPictureOfItAndAnEmptyOneIsTold) {
    const auto filled = [](QColor colour) {
        QImage image(8, 4, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    };
    QImage dot = filled(Qt::black);
    // The very last pixel of the 8 by 4 image differs by one step of red. A check that samples a
    // few pixels, stops early or allows a tolerance would miss it.
    dot.setPixelColor(7, 3, QColor(1, 0, 0));
    // A null image counts as one colour too, so a picture that was never taken is treated like one
    // in which nothing was drawn.
    EXPECT_TRUE(DebugSnapshot::oneColour(QImage()));
    EXPECT_TRUE(DebugSnapshot::oneColour(filled(Qt::black)));
    EXPECT_TRUE(DebugSnapshot::oneColour(filled(QColor(45, 45, 48))));
    EXPECT_FALSE(DebugSnapshot::oneColour(dot)) << "one pixel differs";

    EXPECT_EQ(DebugSnapshot::schemeOf(filled(QColor(45, 45, 48))), ColorScheme::dark);
    EXPECT_EQ(DebugSnapshot::schemeOf(filled(QColor(246, 246, 246))), ColorScheme::light);

    // The menu draws, alone, in the appearance of the window it opens over.
    for (const AppearanceMode mode : {AppearanceMode::dark, AppearanceMode::light}) {
        // Adds the appearance to a failure message, since both passes run the same lines.
        SCOPED_TRACE(toString(mode));
        test::FakeAppState state;
        state->settings().appearance.set(mode);
        QTemporaryDir dir;
        CapturedStream errors;
        const QString out = dir.filePath("menu.png");
        ASSERT_EQ(DebugSnapshot::renderAndWrite(*state, renderArgs({"--snapshot", out.toStdString(), "--menu"}), "", errors.file), 0)
            << errors.text();
        const QImage menu(out);
        ASSERT_FALSE(menu.isNull());
        // The deck is 1320 wide by default, so a width below 600 can't be a picture of the whole
        // window.
        EXPECT_LT(menu.width(), 600) << "the menu alone, not the deck";
        EXPECT_FALSE(DebugSnapshot::oneColour(menu)) << "its entries drew";
        EXPECT_EQ(DebugSnapshot::schemeOf(menu), mode == AppearanceMode::dark ? ColorScheme::dark : ColorScheme::light);
        EXPECT_TRUE(QFile::exists(out + ".txt"));
    }
}

TEST(SnapshotSheetPreviews, TheYouTubeSheetShowsTheStagedLink) {
    test::FakeAppState state;
    // Built before a link is staged. The second preview below is made after the job is set, from
    // the same state, so the difference between the two comes from the job alone.
    auto empty = DebugSnapshot::sheetPreview("youtube", *state);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(static_cast<AddFromYouTubeSheet&>(*empty).address(), "");

    YouTubeImportJob job;
    job.url = "https://www.youtube.com/watch?v=abc";
    state->youTubeImport.set(job);
    auto staged = DebugSnapshot::sheetPreview("youtube", *state);
    ASSERT_NE(staged, nullptr);
    EXPECT_EQ(static_cast<AddFromYouTubeSheet&>(*staged).address(), job.url);
}

TEST(SnapshotSheetPreviews, HoldingAndPlaylistSettingsOnAnEmptyLibrary) {
    test::FakeAppState state;
    auto holding = DebugSnapshot::sheetPreview("holding", *state);
    ASSERT_NE(holding, nullptr);
    auto* name = holding->findChild<QLabel*>("holdingName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "No holding slide");
    // The library is empty, so there is no holding playlist whose settings could be shown and the
    // result is null. Unknown names give null as well: "Holding" differs in case from the name
    // that works, and the empty name matches nothing.
    EXPECT_EQ(DebugSnapshot::sheetPreview("playlist-settings", *state), nullptr);
    EXPECT_EQ(DebugSnapshot::sheetPreview("Holding", *state), nullptr);
    EXPECT_EQ(DebugSnapshot::sheetPreview("", *state), nullptr);
}

TEST(SnapshotSheetPreviews, AHoldingSlideNamesItsAssetAndItsPlaylistGetsTheSettingsForm) {
    test::FakeAppState state;
    MediaAsset slide;
    slide.name = "Holding Slide.png";
    // No file exists at this path, so the name shown in the row has to come from the asset and not
    // from the disk.
    slide.url = "/nonexistent/Holding Slide.png";
    MediaPlaylist holding;
    holding.name = "Holding";
    holding.kind = PlaylistKind::holding;
    // The playlist refers to the slide by its id. The document below receives copies, so both
    // objects have to be complete before it is built.
    holding.append(slide.id);
    state->mediaModel.mediaDocument.forceSet(MediaDocument{{slide}, {holding}});

    auto row = DebugSnapshot::sheetPreview("holding", *state);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QLabel*>("holdingName")->text(), "Holding Slide.png");

    auto settings = DebugSnapshot::sheetPreview("playlist-settings", *state);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->width(), 300);
    EXPECT_NE(settings->findChild<PlaylistSettingsForm*>(), nullptr);
}

TEST(SnapshotSheetPreviews, TheKeyHelpAndEachSettingsPageAtTheirWindowsSizes) {
    test::FakeAppState state;
    auto keys = DebugSnapshot::sheetPreview("keys", *state);
    ASSERT_NE(keys, nullptr);
    // sheetPreview returns a general widget; the cast gives null if the name led to another kind
    // of sheet.
    EXPECT_NE(dynamic_cast<KeyHelpSheet*>(keys.get()), nullptr);
    EXPECT_EQ(keys->size(), QSize(640, 560));
    // Goes through the app's own list of sections, so a section added there is tested without a
    // change here. Each preview name is "settings-" followed by the section's raw value.
    for (SettingsSection section : SettingsSections::all) {
        auto page = DebugSnapshot::sheetPreview("settings-" + std::string(rawValue(section)), *state);
        ASSERT_NE(page, nullptr) << rawValue(section);
        auto* view = dynamic_cast<SettingsView*>(page.get());
        ASSERT_NE(view, nullptr) << rawValue(section);
        EXPECT_EQ(view->shownSection(), section);
        EXPECT_EQ(view->size(), QSize(SettingsView::width, SettingsView::height));
    }
    // The prefix alone names no section, and the raw value has to match in case.
    EXPECT_EQ(DebugSnapshot::sheetPreview("settings-", *state), nullptr);
    EXPECT_EQ(DebugSnapshot::sheetPreview("settings-General", *state), nullptr);
}

}  // namespace
}  // namespace velmorant
