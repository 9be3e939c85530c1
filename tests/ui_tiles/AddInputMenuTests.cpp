// What the add tile's menu offers, from plain device, input and media lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <QMenu>

#include "MenuOutline.h"
#include "TileTestSupport.h"
#include "ViewTestSupport.h"
#include "ui/tiles/AddInputMenu.h"
#include "ui/tiles/InputsBar.h"
#include "settings/AppSettings.h"
#include "app/InputFamilies.h"

namespace velmorant {
namespace {

using AddInputMenu::Entry;

CaptureDeviceInfo device(CaptureManufacturer family, std::string name) {
    CaptureDeviceInfo info;
    info.id = {family, name};
    info.name = std::move(name);
    return info;
}

MediaAsset asset(std::string name, MediaKind kind = MediaKind::video, bool missing = false) {
    MediaAsset a;
    a.name = std::move(name);
    a.kind = kind;
    a.missing = missing;
    return a;
}

MediaPlaylist playlist(std::string name, int items) {
    MediaPlaylist p;
    p.name = std::move(name);
    p.items.resize(size_t(items));
    return p;
}

/// The entries as lines, in the form of `test::outline`.
QStringList lines(const std::vector<Entry>& entries) {
    QMenu menu;
    AddInputMenu::build(menu, entries, [](const AddInputMenu::Choice&) {});
    return test::outline(menu);
}

QStringList submenuLines(const std::vector<Entry>& entries, const QString& title) {
    QMenu menu;
    AddInputMenu::build(menu, entries, [](const AddInputMenu::Choice&) {});
    QMenu* sub = test::submenu(menu, title);
    return sub ? test::outline(*sub) : QStringList{"<none>"};
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

TEST(AddInputMenu, NothingAddableWithDiscoveryOnListsTheFixedItems) {
    AddInputMenu::Facts facts;
    facts.ndiDiscoveryOn = true;
    EXPECT_EQ(lines(AddInputMenu::derive(facts)),
              (QStringList{"(No other devices found)", "---", "[NDI®]", "(No NDI sources found yet)", "---", "[Media]",
                           "(No media yet: add some in the Media inspector (Ctrl+Shift+I))", "---", "[YouTube]",
                           "YouTube Video…", "---", "[SRT]", "SRT Input…", "---", "Select Input 1…"}));
}

TEST(AddInputMenu, DevicesStandUnderTheirFamilyInFamilyOrder) {
    AddInputMenu::Facts facts;
    facts.ndiDiscoveryOn = false;
    facts.addable = {device(CaptureManufacturer::usb, "A"), device(CaptureManufacturer::blackmagic, "B"),
                     device(CaptureManufacturer::usb, "C"), device(CaptureManufacturer::mock, "Pattern 3")};
    const QStringList all = lines(AddInputMenu::derive(facts));
    const QStringList head(all.begin(), all.begin() + 13);
    EXPECT_EQ(head, (QStringList{"[Blackmagic Design]", "B", "---", "[USB capture and cameras]", "A", "C", "---", "[Mock]",
                                 "Pattern 3", "---", "[NDI®]", "Look for NDI Sources", "---"}));

    // With discovery on and an NDI source addable, the source is the NDI section.
    facts.ndiDiscoveryOn = true;
    facts.addable = {device(CaptureManufacturer::ndi, "Studio (Cam)")};
    const QStringList ndi = lines(AddInputMenu::derive(facts));
    EXPECT_EQ(ndi.mid(0, 3), (QStringList{"[NDI®]", "Studio (Cam)", "---"}));
    EXPECT_EQ(ndi.count("[NDI®]"), 1);
}

TEST(AddInputMenu, MediaOffersWhatIsNeitherMissingEmptyNorAlreadyAnInput) {
    const MediaAsset clip = asset("Clip"), sound = asset("Sound", MediaKind::audio), gone = asset("Gone", MediaKind::video, true);
    const MediaPlaylist list = playlist("Walk-in", 2), empty = playlist("Empty", 0);
    const Uuid stranger = Uuid::random();
    struct Case {
        const char* what;
        std::vector<MediaAsset> assets;
        std::vector<MediaPlaylist> playlists;
        std::vector<SwitcherInputState> inputs;
        QStringList menu;
        QStringList videoOrStill;
    };
    const Case cases[] = {
        {"empty library", {}, {empty}, {}, {"[Media]", "(No media yet: add some in the Media inspector (Ctrl+Shift+I))"}, {"<none>"}},
        {"all missing, used or empty",
         {gone, clip},
         {empty},
         {test::mediaInput(2, clip.id)},
         {"[Media]", "(No other media can be added (already inputs, or missing))"},
         {"<none>"}},
        {"a playlist only", {}, {list, empty}, {}, {"[Media]", "Playlist >"}, {"<none>"}},
        {"a sound file is offered as video or still", {sound, gone}, {}, {}, {"[Media]", "Video or Still >"}, {"Sound"}},
        {"media: and no UUID hides nothing",
         {clip},
         {},
         {test::tileInput(2, "Odd", CaptureManufacturer::mock, "media:"),
          test::tileInput(3, "Odd", CaptureManufacturer::mock, "media:" + stranger.toString() + "x")},
         {"[Media]", "Video or Still >"},
         {"Clip"}},
        {"an upper-case UUID still hides its asset",
         {clip, sound},
         {},
         {test::tileInput(2, "Clip", CaptureManufacturer::usb, "media:" + upper(clip.id.toString()))},
         {"[Media]", "Video or Still >"},
         {"Sound"}},
    };
    for (const auto& c : cases) {
        const auto entries = AddInputMenu::mediaEntries(c.assets, c.playlists, c.inputs);
        EXPECT_EQ(lines(entries), c.menu) << c.what;
        EXPECT_EQ(submenuLines(entries, "Video or Still"), c.videoOrStill) << c.what;
    }
}

TEST(AddInputMenu, YouTubeIsDisabledWhileADownloadRunsAndSRTCarriesItsHelp) {
    AddInputMenu::Facts facts;
    facts.ndiDiscoveryOn = true;
    facts.youTubeRunning = true;
    const auto entries = AddInputMenu::derive(facts);
    EXPECT_TRUE(lines(entries).contains("(YouTube Video…)"));
    const auto srt = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.title == "SRT Input…"; });
    ASSERT_NE(srt, entries.end());
    EXPECT_EQ(srt->help, "SRT Input. Picture and sound from a remote encoder (a phone, OBS, a hardware encoder) over SRT.");
}

// ---- The choices, carried out on the model.

TEST(AddInputMenuOnTheModel, ChoicesOpenTheirSheetsAndStartDiscovery) {
    test::FakeAppState state;
    state->settings().ndiDiscovery.set(false);
    QMenu menu;
    InputsBar::fillAddInputMenu(menu, *state);
    ASSERT_NE(test::actionNamed(menu, "Look for NDI Sources"), nullptr);
    test::actionNamed(menu, "Look for NDI Sources")->trigger();
    EXPECT_TRUE(state->settings().ndiDiscovery());
    EXPECT_TRUE(state->ndiProvider->isDiscoveryWanted());
    InputsBar::fillAddInputMenu(menu, *state);
    EXPECT_EQ(test::actionNamed(menu, "Look for NDI Sources"), nullptr) << "discovery stays on";

    state->youTubeInputPrefill.set("https://example.invalid/old");
    test::actionNamed(menu, "YouTube Video…")->trigger();
    EXPECT_FALSE(state->youTubeInputPrefill());
    EXPECT_TRUE(state->isYouTubeInputSheetPresented());

    test::actionNamed(menu, "SRT Input…")->trigger();
    ASSERT_TRUE(state->srtInputSheet());
    const SRTInputSheetRequest first = *state->srtInputSheet();
    EXPECT_TRUE(first.addToSwitcher);
    EXPECT_FALSE(first.setting);
    test::actionNamed(menu, "SRT Input…")->trigger();
    EXPECT_NE(state->srtInputSheet()->id, first.id) << "each choice is a new request";

    test::actionNamed(menu, "Select Input 1…")->trigger();
    EXPECT_TRUE(state->isDeviceSheetPresented());
}

}  // namespace
}  // namespace velmorant
