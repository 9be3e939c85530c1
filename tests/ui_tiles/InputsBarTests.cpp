// The inputs bar over a test model: what each tile is given, its menu, the add and download
// tiles, the rename prompt and the settings sheet, the tiles kept across updates and the height
// that follows every writer of the stored key.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "InputsBarFixture.h"
#include "MenuOutline.h"
#include "TileTestSupport.h"
#include "ViewTestSupport.h"
#include "ui/tiles/AddInputMenu.h"
#include "ui/tiles/AddInputTile.h"
#include "ui/tiles/model/InputTileSize.h"
#include "ui/tiles/model/InputsBarRules.h"
#include "ui/tiles/InputsBar.h"
#include "ui/tiles/YouTubeInputDownloadTile.h"
#include "settings/AppSettings.h"

namespace velmorant {
namespace {

using test::InputsBarTest;

// The indices follow the order in which `storeFourKinds` builds the inputs: input 1 first, then
// the saved capture, media and replay inputs.
TEST_F(InputsBarTest, EachKindOfInputGetsItsActions) {
    storeFourKinds();
    InputsBar bar(*state);
    struct Case {
        const char* what;
        size_t index;
        bool remove, recordsForReplay, recordThis;
    };
    // Input 1 cannot be removed, a media input is not recorded on its own for replay, and the
    // replay input offers none of the three.
    const Case cases[] = {
        {"input 1", 0, false, true, true},
        {"capture input", 1, true, true, true},
        {"media input", 2, true, false, true},
        {"replay input", 3, false, false, false},
    };
    for (const auto& c : cases) {
        const InputTileActions actions = bar.actions(input(c.index));
        const InputTileValues values = tileValues(input(c.index), 72);
        // An action that the input does not allow is left as an empty function, so testing it as a
        // bool tells whether it is offered.
        EXPECT_EQ(bool(actions.onRemove), c.remove) << c.what;
        EXPECT_EQ(values.recordsForReplay.has_value(), c.recordsForReplay) << c.what;
        EXPECT_EQ(bool(actions.onRecordThis), c.recordThis) << c.what;
        // The widest tile is 16:9 of the bar's height: 72 * 16 / 9 = 128.
        EXPECT_EQ(values.maxWidth, 128) << c.what;
        EXPECT_EQ(values.corner, 6) << c.what;
    }
}

TEST_F(InputsBarTest, ATileSwitchesTheModelToItsOwnInput) {
    storeFourKinds();
    InputsBar bar(*state);
    ASSERT_EQ(state->switcher().liveID, input(0).id);
    // Input 2 is put on Preview first, so that the cut below can tell the tile's own input from
    // the one waiting there.
    bar.actions(input(2)).onPreview();
    EXPECT_EQ(state->switcher().previewID, input(2).id);
    // Cut goes to the tile's input, not to what waits in Preview.
    bar.actions(input(1)).onCut();
    EXPECT_EQ(state->switcher().liveID, input(1).id);
    EXPECT_NE(state->switcher().liveID, input(2).id);
}

TEST_F(InputsBarTest, TheMenuOffersWhatTheInputAllows) {
    storeFourKinds();
    InputsBar bar(*state);
    // The built menu lives only until the end of this expression, so the lambda returns its text
    // and no pointer into it.
    auto menuOf = [&](size_t index) { return test::outline(*bar.tiles().at(index)->buildMenu()); };
    // Input 1 is Live and input 2 on Preview; neither device is on this computer, so both
    // failed and may be looked for again.
    ASSERT_EQ(state->switcher().liveID, input(0).id);
    // The entries in parentheses below depend on these two places: the Live input can take none of
    // the three switching actions, while the one on Preview loses only Preview.
    ASSERT_EQ(state->switcher().previewID, input(1).id);
    const QStringList sound{"---", "Sound >"};
    // Only input 1 has the choice of its device, and it has no "Remove Input".
    const QStringList inputOne = QStringList{"(Preview)", "(Cut to Live)", "(Transition to Live)"} + sound +
                                 QStringList{"Record This Input", "Record for Vazaro ✓", "---", "Input Settings…",
                                             "Look for Device Again", "Rename…", "Select Input 1… (Ctrl+I)",
                                             "Input Tile Size >"};
    const QStringList capture = QStringList{"(Preview)", "Cut to Live", "Transition to Live"} + sound +
                                QStringList{"Record This Input", "Record for Vazaro ✓", "---", "Input Settings…",
                                            "Look for Device Again", "Rename…", "Input Tile Size >", "Remove Input"};
    // The media and replay inputs are neither Live nor on Preview, so their switching entries are
    // all open.
    const QStringList others{"Preview", "Cut to Live", "Transition to Live"};
    // A playlist that loops all, with nothing stored: Loop from the playlist, Auto Play on.
    const QStringList media = others + sound + QStringList{"Loop ✓", "Auto Play ✓", "---", "Record This Input", "---",
                                                           "Input Settings…", "Rename…", "Input Tile Size >",
                                                           "Remove Input"};
    // The replay input has no recording entries, no device search and no removal, as its actions
    // in the first test suggest.
    const QStringList replay = others + sound + QStringList{"---", "Input Settings…", "Rename…", "Input Tile Size >"};
    EXPECT_EQ(menuOf(0), inputOne);
    EXPECT_EQ(menuOf(1), capture);
    EXPECT_EQ(menuOf(2), media);
    EXPECT_EQ(menuOf(3), replay);
}

TEST_F(InputsBarTest, MenuItemsFollowLivePreviewAndTheSoundSetting) {
    storeFourKinds();
    InputsBar bar(*state);
    InputTile* tile = bar.tiles().at(1);
    // Only `onAudio` is replaced; the tile's other actions are kept. Sound choices therefore end
    // up in `sent` and do not reach the model.
    std::vector<SwitcherAudioSetting> sent;
    InputTileActions actions = tile->actions();
    actions.onAudio = [&sent](const SwitcherAudioSetting& audio) { sent.push_back(audio); };
    tile->setActions(actions);

    // These values go straight to the tile without passing through the model, so each state can be
    // set on its own.
    InputTileValues values = tile->values();
    values.facts.isLive = true;
    tile->setValues(values);
    EXPECT_EQ(test::outline(*tile->buildMenu()).mid(0, 3),
              (QStringList{"(Preview)", "(Cut to Live)", "(Transition to Live)"}));
    values.facts.isLive = false, values.facts.isPreview = true;
    tile->setValues(values);
    EXPECT_EQ(test::outline(*tile->buildMenu()).mid(0, 3), (QStringList{"(Preview)", "Cut to Live", "Transition to Live"}));

    values.mixApplies = false;
    tile->setValues(values);
    // The menu is a temporary that lasts until the end of this statement, which is long enough to
    // read the submenu's state.
    EXPECT_FALSE(test::submenu(*tile->buildMenu(), "Sound")->isEnabled());

    values.mixApplies = true;
    // Gain and balance get unusual values so that a setting rebuilt from defaults, instead of
    // copied, would not equal the expected one.
    values.facts.input.audio.gainDB = -12;
    values.facts.input.audio.balance = 0.25;
    tile->setValues(values);
    // Kept in a variable this time, because `sound` and its actions belong to this menu and are
    // triggered over several statements.
    auto menu = tile->buildMenu();
    QMenu* sound = test::submenu(*menu, "Sound");
    EXPECT_EQ(test::outline(*sound), (QStringList{"Follow ✓", "On", "Off", "---", "Mute", "Solo in Headphones"}));
    test::actionNamed(*sound, "Follow")->trigger();
    EXPECT_TRUE(sent.empty()) << "choosing the present mode changes nothing";
    test::actionNamed(*sound, "Mute")->trigger();
    ASSERT_EQ(sent.size(), 1u);
    SwitcherAudioSetting expected = values.facts.input.audio;
    expected.muted = true;
    EXPECT_EQ(sent[0], expected) << "the whole setting with only the mute changed";
    test::actionNamed(*sound, "Off")->trigger();
    ASSERT_EQ(sent.size(), 2u);
    // The expectation starts again from the tile's values, without the mute. The earlier choice
    // was only collected, so the tile still holds the unmuted setting.
    expected = values.facts.input.audio;
    expected.mode = SwitcherAudioMode::off;
    EXPECT_EQ(sent[1], expected);
}

TEST_F(InputsBarTest, AnOpenAddMenuFollowsDiscoveryTheYouTubeJobAndTheLibrary) {
    // Discovery starts off, so the menu has to offer the search entry first and can be seen to
    // lose it later.
    state->settings().ndiDiscovery.set(false);
    InputsBar bar(*state);
    AddInputTile* tile = bar.addTile();
    ASSERT_NE(tile, nullptr);
    QMenu& menu = *tile->menu();
    // Closed, the menu waits for its opening.
    state->settings().ndiDiscovery.set(true);
    state->settings().ndiDiscovery.set(false);
    // Counted after the two changes above, so the opening alone has to account for the one extra
    // build.
    const int closedBuilds = tile->builds();
    // `popup` returns at once, unlike `exec`, so the test can go on changing the model while the
    // menu is open.
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(tile->builds(), closedBuilds + 1) << "built as it opens";
    ASSERT_NE(test::actionNamed(menu, "Look for NDI Sources"), nullptr);
    ASSERT_NE(test::submenu(menu, "Playlist"), nullptr);
    EXPECT_NE(test::actionNamed(*test::submenu(menu, "Playlist"), "Walk-in"), nullptr);

    // From here the changes reach an open menu. Each check looks its entry up again, since a
    // rebuild may have replaced the action found before.
    state->settings().ndiDiscovery.set(true);
    EXPECT_EQ(test::actionNamed(menu, "Look for NDI Sources"), nullptr);
    EXPECT_NE(test::actionNamed(menu, "No NDI sources found yet"), nullptr);

    YouTubeImportJob job;
    job.fraction = 0.3;
    state->youTubeImport.set(job);
    // A job in progress disables the YouTube entry but leaves it in the menu.
    ASSERT_NE(test::actionNamed(menu, "YouTube Video…"), nullptr);
    EXPECT_FALSE(test::actionNamed(menu, "YouTube Video…")->isEnabled());

    state->mediaModel.mediaDocument.forceSet(MediaDocument{});
    EXPECT_EQ(test::submenu(menu, "Playlist"), nullptr) << "the playlist left the library";

    // A change the menu does not show leaves it as it is (the highlighted item stays).
    const int builds = tile->builds();
    // The library was already emptied above, so the entries come out the same and the build count
    // must stay.
    state->mediaModel.mediaDocument.forceSet(MediaDocument{});
    EXPECT_EQ(tile->builds(), builds);

    // Hidden before the job is cleared: that change would alter the YouTube entry, yet a closed
    // menu must not be rebuilt for it.
    menu.hide();
    state->youTubeImport.set(std::nullopt);
    EXPECT_EQ(tile->builds(), builds) << "a closed menu is built when it opens";
}

TEST_F(InputsBarTest, AddTileUntilEightInputsAndDownloadTileForAnUnfinishedInputJob) {
    // The add tile shows for 0 to 7 inputs and disappears from 8 on. The count passed in does not
    // include the replay input.
    for (int count = 0; count <= 9; ++count) EXPECT_EQ(InputsBar::showsAddTile(count), count <= 7) << count;

    storeFourKinds();
    InputsBar bar(*state);
    EXPECT_NE(bar.addTile(), nullptr);
    std::vector<SwitcherInputSetting> saved = state->settings().switcherInputs();
    while (saved.size() < 8) {  // 7 further inputs besides input 1, and the replay input
        SwitcherInputSetting more;
        more.id = Uuid::random();
        // The growing size keeps the device IDs distinct: from 3 saved inputs up to 8, the loop
        // adds cam-13 to cam-17.
        more.deviceID = {CaptureManufacturer::usb, "cam-" + std::to_string(saved.size() + 10)};
        more.name = "More";
        saved.push_back(more);
    }
    state->settings().switcherInputs.set(saved);
    state->refreshSwitcherFromSettings();
    ASSERT_EQ(state->switcherInputCount(), 8);
    EXPECT_EQ(bar.addTile(), nullptr) << "eight inputs and the replay input: full";
    // Input 1 and 8 saved inputs make 9 tiles, while `switcherInputCount` gives 8 because the
    // replay input does not count.
    EXPECT_EQ(bar.tiles().size(), 9u);

    YouTubeImportJob job;
    job.asInput = true;
    job.fraction = 0.3;
    struct Case {
        bool asInput, finished, failed, shown;
    };
    // A failed job keeps its tile, since it has not finished. A finished job loses it, and so does
    // a job that was never meant to become an input.
    const Case cases[] = {{true, false, false, true}, {true, false, true, true}, {true, true, false, false}, {false, false, false, false}};
    for (const auto& c : cases) {
        YouTubeImportJob j = job;
        j.asInput = c.asInput;
        if (c.finished) j.finishedAssetID = Uuid::random();
        if (c.failed) j.failure = "Private video";
        state->youTubeImport.set(j);
        EXPECT_EQ(bar.downloadTile() != nullptr, c.shown) << c.asInput << c.finished << c.failed;
    }
    state->youTubeImport.set(std::nullopt);
    EXPECT_EQ(bar.downloadTile(), nullptr);
}

TEST_F(InputsBarTest, TilesAreKeptAcrossUpdatesThatDoNotChangeThem) {
    storeFourKinds();
    InputsBar bar(*state);
    // The widget pointers are compared later, so a tile that was destroyed and built again would
    // show even if it looked the same.
    const std::vector<InputTile*> before = bar.tiles();
    EngineStatus engine = state->engine();
    engine.signal = SignalStatus::noSignal();
    state->engine.set(engine);
    // Works on a copy and sets it back whole: one input's signal changes, while the list of inputs
    // and its order stay.
    SwitcherState switcher = state->switcher();
    switcher.inputs[1].hasSignal = true;
    state->switcher.set(switcher);
    EXPECT_EQ(bar.tiles(), before);
    EXPECT_FALSE(before[1]->surface().needsRedraw && before[1]->surface().store()) << "no store, no redraw forced";
}

TEST_F(InputsBarTest, EveryWriterOfTheStoredHeightResizesTheBarAtOnce) {
    storeFourKinds();
    InputsBar bar(*state);
    EXPECT_EQ(bar.height(), 72);
    // Writes to the store directly rather than through the bar or a tile's menu, so the bar has to
    // notice a change it did not make.
    DefaultsStore& defaults = *state->settings().defaults();
    defaults.set(InputTileSizes::heightKey, 120.0);
    EXPECT_EQ(bar.height(), 120);
    // Again 16:9 of the height: 120 * 16 / 9 = 213.3, which becomes 213.
    EXPECT_EQ(bar.tiles().at(0)->maximumWidth(), 213);
    defaults.remove(InputTileSizes::heightKey);
    EXPECT_EQ(bar.height(), 72);
    // Compact mode changes only the automatic height, from 72 to 58. A stored height still wins,
    // as "Large" shows below by giving 120 in a compact bar.
    bar.setCompact(true);
    EXPECT_EQ(bar.height(), 58);
    defaults.set(InputTileSizes::heightKey, -4.0);
    EXPECT_EQ(bar.height(), 58) << "a negative height is automatic";

    // The size menu of a tile writes through the same store.
    auto menu = bar.tiles().at(0)->buildMenu();
    test::actionNamed(*test::submenu(*menu, "Input Tile Size"), "Large")->trigger();
    EXPECT_EQ(bar.height(), 120);
}

TEST_F(InputsBarTest, RenamePromptPassesTheDraftAndCancelChangesNothing) {
    storeFourKinds();
    QWidget window;
    // The window is the bar's parent and deletes it, so the bar has no owner of its own in the
    // test.
    auto* bar = new InputsBar(*state, &window);
    bar->tiles().at(1)->actions().onRename();
    ASSERT_NE(bar->renamePrompt(), nullptr);
    EXPECT_EQ(bar->renameField()->text(), "Cam B");
    EXPECT_EQ(bar->renameField()->placeholderText(), "Name");
    bar->renameField()->setText("Wide");
    QPushButton* rename = nullptr;
    for (auto* button : bar->renamePrompt()->findChildren<QPushButton*>())
        if (button->text() == "Rename") rename = button;
    ASSERT_NE(rename, nullptr);
    rename->click();
    EXPECT_EQ(state->switcher().inputs.at(1).name, "Wide");
    // The prompt is deleted through a deferred delete. No event loop runs here to carry that out,
    // so the test delivers those events itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bar->renamePrompt(), nullptr);

    bar->tiles().at(1)->actions().onRename();
    ASSERT_NE(bar->renamePrompt(), nullptr);
    // The draft differs from the stored name, so a cancel that still passed it on would change the
    // input.
    bar->renameField()->setText("Other");
    QTest::keyClick(bar->renamePrompt(), Qt::Key_Escape);
    EXPECT_EQ(state->switcher().inputs.at(1).name, "Wide") << "Escape cancels";
}

TEST_F(InputsBarTest, SettingsSheetChoosesInputOneAfterItHasGone) {
    storeFourKinds();
    QWidget window;
    auto* bar = new InputsBar(*state, &window);
    bar->tiles().at(0)->actions().onSettings();
    ASSERT_NE(bar->settingsSheet(), nullptr);
    EXPECT_EQ(bar->settingsFor(), input(0).id);
    auto* choose = bar->settingsSheet()->findChild<QPushButton*>("selectInputOne");
    ASSERT_NE(choose, nullptr);
    // The click clears `settingsFor` at once, but the picker is presented only later, so the test
    // first checks that it is closed and then waits for up to five seconds.
    choose->click();
    EXPECT_FALSE(state->isDeviceSheetPresented()) << "the picker waits for the sheet to go";
    EXPECT_FALSE(bar->settingsFor());
    EXPECT_TRUE(QTest::qWaitFor([&] { return state->isDeviceSheetPresented(); }, 5000));

    // Reset so that the last check sees a new request for the picker and not the one just made.
    state->isDeviceSheetPresented.set(false);
    bar->tiles().at(1)->actions().onSettings();
    ASSERT_NE(bar->settingsSheet(), nullptr);
    EXPECT_EQ(bar->settingsSheet()->findChild<QPushButton*>("selectInputOne"), nullptr) << "only input 1 chooses a device";
    bar->tiles().at(1)->actions().onSelectInputOne();
    EXPECT_TRUE(state->isDeviceSheetPresented()) << "the tile's own choice opens the picker at once";
}

TEST_F(InputsBarTest, RemovingAnInputFromItsOwnMenuDropsItsTile) {
    storeFourKinds();
    InputsBar bar(*state);
    // A `QPointer` becomes null when its widget is deleted, so the end of the tile can be checked
    // without touching freed memory.
    QPointer<InputTile> tile = bar.tiles().at(1);
    auto menu = tile->buildMenu();
    test::actionNamed(*menu, "Remove Input")->trigger();
    // The tile leaves the bar's list at once, but its widget stays until the deferred delete runs,
    // as the action comes from the tile's own menu.
    EXPECT_EQ(bar.tiles().size(), 3u);
    // The menu goes before the pending deletes are delivered, so it does not outlive the tile it
    // was built from.
    menu.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tile.isNull());
}

}  // namespace
}  // namespace velmorant

namespace velmorant {
namespace {

TEST(AddInputTile, DashedOutlineAndItsHelp) {
    test::FakeAppState state;
    // The tile gets one function that lists the entries and another that carries out a choice, so
    // it can stand here without a bar.
    AddInputTile tile([&] { return InputsBar::addInputEntries(*state); }, InputsBar::addInputPerformer(*state));
    tile.resize(AddInputTile::tileWidth, 72);
    EXPECT_EQ(tile.sizeHint().width(), 72);
    EXPECT_EQ(tile.accessibleName(), "Add Input");
    EXPECT_EQ(tile.toolTip(), "Add a camera or other input to the switcher (up to 8). With two or more, number keys pick inputs.");
    QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // `DrawChildren` alone leaves out the window background, so the gaps between the dashes stay
    // transparent and alpha tells drawn pixels from empty ones.
    tile.render(&image, {}, {}, QWidget::DrawChildren);
    // Along the straight part of the top edge: runs of about 4 pixels drawn, 3 left empty.
    std::vector<int> runs;
    // Starting at 8 and stopping before 64 of the 72 pixels keeps the scan clear of both corners.
    bool drawn = qAlpha(image.pixel(8, 0)) > 40;
    int length = 0;
    for (int x = 8; x < 64; ++x) {
        const bool here = qAlpha(image.pixel(x, 0)) > 40;
        if (here == drawn) {
            ++length;
            continue;
        }
        // A finished run is stored with its kind as the sign: 4 drawn pixels followed by 3 empty
        // ones give 4, -3.
        runs.push_back(drawn ? length : -length);
        drawn = here, length = 1;
    }
    // Six runs leave at least four to measure once the first and last are skipped, so the loop
    // cannot pass by having nothing to check.
    ASSERT_GE(runs.size(), 6u);
    for (size_t i = 1; i + 1 < runs.size(); ++i) {  // the first and last runs are cut by the window
        if (runs[i] > 0) EXPECT_NEAR(runs[i], 4, 1) << i;
        else EXPECT_NEAR(-runs[i], 3, 1) << i;
    }
    // The square from 12 to 59 lies well inside the outline, so the dashes do not add to this
    // count.
    int inked = 0;
    for (int y = 12; y < 60; ++y)
        for (int x = 12; x < 60; ++x) inked += qAlpha(image.pixel(x, y)) > 40;
    EXPECT_GT(inked, 20) << "the plus and its caption are drawn inside";
}

}  // namespace
}  // namespace velmorant
