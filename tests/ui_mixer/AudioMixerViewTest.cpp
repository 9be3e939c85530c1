// The audio mixer as a widget over a test model: its placement buttons and window close, its
// sections and the buses they show, strips collapsing into the stored text, two hosts following
// each other's keys, the collapsed column, the empty state, the launch argument that opens the
// settings sheet (only while the docked view is on screen), and that level changes redraw only
// the meters.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "MixerTestSupport.h"
#include "audio/AudioMixerSettings.h"
#include "support/TestSupport.h"
#include "ViewTestSupport.h"
#include "app/AppState.h"
#include "app/Workspace.h"
#include "audio/AudioDevices.h"
#include "audio/MeterLevelStore.h"
#include "audio/support/FakeAudioOutputDirectory.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsStore.h"
#include "ui/kit/PaintedText.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/AudioInputSettingsView.h"
#include "ui/mixer/AudioMixerView.h"
#include "ui/mixer/CollapsedMixerStrip.h"
#include "ui/mixer/MixerBusStrip.h"
#include "ui/mixer/MixerControls.h"
#include "ui/mixer/MixerInputStrip.h"
#include "ui/mixer/MixerMeterView.h"
#include "support/PaintsSettle.h"

using namespace velmorant;

namespace {

// The model, the stored keys and the hook counters last for one test, and the views a test makes
// share them. That sharing is what lets two mixers in the same test follow each other.
struct AudioMixerViewTest : testing::Test {
    test::FakeAppState state;
    std::vector<Uuid> ids{Uuid::random(), Uuid::random()};
    int opened = 0;
    int closed = 0;

    // Writes the same inputs to both places the mixer depends on: the stored settings and the
    // switcher's published state. Both lists are replaced, not extended. The count may not exceed
    // 2, because ids is indexed without a check. The final drain lets a test look at an existing
    // mixer right after the call.
    void addInputs(size_t count) {
        std::vector<SwitcherInputSetting> stored;
        SwitcherState shown;
        for (size_t i = 0; i < count; ++i) {
            SwitcherInputSetting setting;
            setting.id = ids[i], setting.name = "Cam " + std::to_string(i + 1);
            stored.push_back(setting);
            SwitcherInputState input;
            // Numbers start at 1, so ids[1] becomes input 2, the "2" that its collapsed strip
            // shows.
            input.id = setting.id, input.name = setting.name, input.number = int64_t(i) + 1;
            shown.inputs.push_back(input);
        }
        state->settings().switcherInputs.set(stored);
        state->switcher.set(shown);
        state.drain();
    }
    DefaultsStore& store() { return *state->settings().defaults(); }
    // Returns the value in its dumped form: a string keeps its quotes, a bool is bare. A missing
    // key therefore gives an empty result, while a stored empty string gives two quote characters,
    // and the tests can tell the two apart.
    std::string stored(const char* key) {
        const auto value = store().object(key);
        return value ? value->dump() : "";
    }
    // Builds a mixer without showing it; a test that needs painting, exposure or the launch check
    // calls show() itself. The hooks capture the fixture, so the view must not outlive it. The
    // fixed size also matters to tests that aim at given points in the mixer.
    std::unique_ptr<AudioMixerView> view(bool inWindow, std::vector<std::string> arguments = {}, int delayMs = 8000,
                                         bool snapshot = false) {
        auto mixer = std::make_unique<AudioMixerView>(
            *state, inWindow, AudioMixerView::Hooks{[this] { ++opened; }, [this] { ++closed; }},
            AudioMixerView::Launch{std::move(arguments), snapshot, delayMs});
        mixer->resize(720, 420);
        return mixer;
    }
};

TEST_F(AudioMixerViewTest, PlacementButtonsAndClosingTheWindow) {
    auto docked = view(false);
    EXPECT_FALSE(docked->hideButton()->isHidden());
    // One button serves both placements: docked, it stores "window" and calls the open hook; in
    // the window, it stores "docked" and calls the close hook.
    docked->windowButton()->click();
    EXPECT_EQ(stored(WorkspaceLayout::mixerPlacementKey), "\"window\"");
    EXPECT_EQ(opened, 1);

    auto window = view(true);
    EXPECT_TRUE(window->hideButton()->isHidden()) << "no hide button in the window";
    window->windowButton()->click();
    EXPECT_EQ(stored(WorkspaceLayout::mixerPlacementKey), "\"docked\"");
    EXPECT_EQ(closed, 1);

    docked->hideButton()->click();
    EXPECT_EQ(stored(WorkspaceLayout::mixerPlacementKey), "\"hidden\"");

    struct Case {
        const char* stored;
        const char* after;
    } cases[] = {{"window", "\"hidden\""}, {"docked", "\"docked\""}, {"bogus", "\"bogus\""}};
    // Closing turns only a stored "window" into "hidden". Any other text stays, so a close that
    // comes after the button has stored "docked" does not undo that choice. The key is set again
    // for each row because the close may rewrite it.
    for (const auto& c : cases) {
        store().set(WorkspaceLayout::mixerPlacementKey, c.stored);
        window->close();
        EXPECT_EQ(stored(WorkspaceLayout::mixerPlacementKey), c.after) << c.stored;
    }

    // As the window registry hosts it: inside a window of its own.
    QWidget host;
    // The host owns the mixer through Qt's parent link, so it is never deleted here. The close
    // event goes to the host and not to the mixer, which still has to store "hidden".
    auto* hosted = new AudioMixerView(*state, true, {}, AudioMixerView::Launch{}, &host);
    (void)hosted;
    host.show();
    store().set(WorkspaceLayout::mixerPlacementKey, "window");
    host.close();
    EXPECT_EQ(stored(WorkspaceLayout::mixerPlacementKey), "\"hidden\"");
}

TEST_F(AudioMixerViewTest, StripNamesShowWholeOnTwoLinesAndTheTitlesLineUp) {
    addInputs(2);
    SwitcherState shown = state->switcher();
    // Only the published name changes; the settings keep "Cam 1". The title is expected to draw
    // the published one.
    shown.inputs[0].name = "Test Pattern Generator";
    state->switcher.set(shown);
    state.drain();
    auto mixer = view(false);
    mixer->show();
    QCoreApplication::processEvents();
    MixerStripTitle* title = mixer->inputStrip(ids[0])->title();
    ASSERT_NE(title, nullptr);
    QImage picture(title->size(), QImage::Format_ARGB32_Premultiplied);
    // Noting is a global switch, so it is on only around this one render and the notes come from
    // that single paint.
    PaintedText::setNoting(true);
    title->render(&picture);
    PaintedText::setNoting(false);
    QStringList drawn;
    for (const PaintedText::Note& note : PaintedText::notes(*title)) {
        EXPECT_EQ(note.drawn, note.whole) << "nothing is cut";
        // Each line is measured in the font it was drawn with; the half point allows for
        // fractional text widths.
        EXPECT_LE(QFontMetricsF(note.font).horizontalAdvance(note.drawn), note.room.width() + 0.5);
        drawn << note.drawn;
    }
    EXPECT_EQ(drawn, (QStringList{"Test Pattern", "Generator"}));
    EXPECT_EQ(title->height(), mixer->inputStrip(ids[1])->title()->height()) << "a one-line name keeps the row";
}

TEST_F(AudioMixerViewTest, CollapsingAStripStoresItsUpperCaseIdAndExpandAllClearsEvenStaleIds) {
    addInputs(2);
    auto mixer = view(false);
    // Guards the double-click below, which dereferences the strip.
    ASSERT_NE(mixer->inputStrip(ids[1]), nullptr);
    QTest::mouseDClick(mixer->inputStrip(ids[1])->title(), Qt::LeftButton);
    const std::string id = AudioMixerView::stripID(ids[1]);
    EXPECT_EQ(id, QString::fromStdString(ids[1].toString()).toUpper().toStdString());
    EXPECT_EQ(stored(WorkspaceLayout::mixerCollapsedStripsKey), "\"" + id + "\"");
    // An input has either a full strip or a collapsed one. Toggling swaps them, so the strip is
    // looked up again after each double-click and no earlier pointer is reused.
    ASSERT_NE(mixer->collapsedStrip(ids[1]), nullptr);
    EXPECT_EQ(mixer->inputStrip(ids[1]), nullptr);
    EXPECT_EQ(mixer->collapsedStrip(ids[1])->content().label, "2");

    QTest::mouseDClick(mixer->collapsedStrip(ids[1]), Qt::LeftButton);
    // Expanding the last strip leaves the key present with empty text; it does not remove it.
    EXPECT_EQ(stored(WorkspaceLayout::mixerCollapsedStripsKey), "\"\"");
    EXPECT_NE(mixer->inputStrip(ids[1]), nullptr);

    // None of these pieces matches a strip, so nothing is collapsed, yet the text is not empty,
    // and that alone must bring up the Expand All item.
    store().set(WorkspaceLayout::mixerCollapsedStripsKey, "0000,,zz");
    mixer->reloadKeys();
    QMenu* menu = mixer->stripsMenu();
    ASSERT_FALSE(menu->actions().empty());
    EXPECT_EQ(menu->actions()[0]->text(), "Expand All Strips") << "offered for stale ids too";
    menu->actions()[0]->trigger();
    EXPECT_EQ(stored(WorkspaceLayout::mixerCollapsedStripsKey), "\"\"");
    // The menu is requested afresh because its first item depends on the key that was just
    // cleared.
    EXPECT_NE(mixer->stripsMenu()->actions()[0]->text(), "Expand All Strips");
}

TEST_F(AudioMixerViewTest, CollapsedColumnExpandsAndMutesProgramWithoutExpanding) {
    auto mixer = view(false);
    mixer->titleButton()->click();
    EXPECT_EQ(stored(WorkspaceLayout::mixerCollapsedKey), "true");
    // isHidden() reports an explicit hide, so it works although this mixer is never shown;
    // isVisible() would be false either way.
    EXPECT_FALSE(mixer->collapsedColumn()->isHidden());

    // The mute button sits in the column whose double-click expands the mixer, so the test checks
    // the model, the meter and the tooltip, and also that the collapsed key stays true.
    mixer->programMuteButton()->click();
    EXPECT_TRUE(state->delayEditsModel.programMuted());
    EXPECT_EQ(stored(WorkspaceLayout::mixerCollapsedKey), "true") << "muting does not expand";
    EXPECT_FALSE(mixer->programMeter()->heard());
    EXPECT_EQ(mixer->programMuteButton()->toolTip(), "Program is MUTED on every output. Click to unmute.");

    QTest::mouseDClick(mixer->collapsedColumn(), Qt::LeftButton, {}, {5, 200});
    EXPECT_EQ(stored(WorkspaceLayout::mixerCollapsedKey), "false");
    // Collapsed a second time so that the expand button is tested on its own, apart from the
    // double-click.
    mixer->titleButton()->click();
    mixer->expandButton()->click();
    EXPECT_EQ(stored(WorkspaceLayout::mixerCollapsedKey), "false");
}

TEST_F(AudioMixerViewTest, NoInputsShowTheHint) {
    auto mixer = view(false);
    // isVisibleTo() asks whether the hint would show if the mixer were shown, which it is not
    // here. The second check relies on the mixer following addInputs() without a reload.
    EXPECT_TRUE(mixer->emptyText()->isVisibleTo(mixer.get()));
    addInputs(1);
    EXPECT_FALSE(mixer->emptyText()->isVisibleTo(mixer.get()));
    EXPECT_NE(mixer->inputStrip(ids[0]), nullptr);
}

TEST_F(AudioMixerViewTest, TheHintTitleInfoSymbolAndColumnSymbolReadAsDescribed) {
    auto mixer = view(false);
    QLabel* hint = mixer->emptyText();
    EXPECT_EQ(hint->font().pointSizeF(), Fonts::callout().pointSizeF());
    EXPECT_EQ(hint->foregroundRole(), QPalette::PlaceholderText) << "the secondary colour";
    EXPECT_EQ(hint->contentsMargins(), QMargins(8, 8, 8, 8));
    // The contents rectangle leaves out the margins: 180 for the text plus 8 on each side makes
    // the label 196 wide.
    EXPECT_EQ(hint->contentsRect().width(), 180);

    // The symbol's help is checked in the state where the switcher mix does not apply; the
    // assertion pins that starting point.
    ASSERT_FALSE(state->switcherMixApplies());
    QLabel* info = mixer->infoSymbol();
    EXPECT_FALSE(info->toolTip().isEmpty());
    EXPECT_EQ(info->accessibleName(), info->toolTip()) << "its help is its label";

    EXPECT_EQ(mixer->titleButton()->font().pointSizeF(), 12);
    EXPECT_EQ(mixer->titleButton()->font().weight(), QFont::DemiBold);

    // Shown, so that only the hiding can make it invisible to assistive technology.
    mixer->titleButton()->click();
    mixer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mixer.get()));
    ASSERT_TRUE(mixer->collapsedSymbol()->isVisible());
    QAccessibleInterface* symbol = QAccessible::queryAccessibleInterface(mixer->collapsedSymbol());
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(symbol->state().invisible);
}

TEST_F(AudioMixerViewTest, TheStripsMenuOpensOverTheStripsNotTheHeader) {
    auto mixer = view(false);
    mixer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mixer.get()));
    // Sends the event straight to the mixer and reports whether a menu of its own is open. Only
    // direct children are searched, so a strip's menu is not mistaken for it. The menu has to open
    // without blocking, or sendEvent() would not return. It is closed again so that the next probe
    // does not find it still visible.
    const auto menuAt = [&](QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, mixer->mapToGlobal(at));
        QApplication::sendEvent(mixer.get(), &event);
        QMenu* menu = mixer->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
        const bool shown = menu && menu->isVisible();
        if (menu) menu->close();
        return shown;
    };
    EXPECT_FALSE(menuAt({100, 15})) << "on the header";
    EXPECT_TRUE(menuAt({100, 200})) << "on the strips area";
}

TEST_F(AudioMixerViewTest, TheInputsDividerKeepsEightPointsAboveAndBelow) {
    auto mixer = view(false);
    mixer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mixer.get()));
    QFrame* divider = mixer->inputsDivider();
    QWidget* content = divider->parentWidget();
    // The row's own padding is 6 points; the divider's 8 come on top of it.
    EXPECT_EQ(divider->geometry().top(), 6 + 8);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. With a content
    // height of 100 and a divider over rows 14 to 85, 100 - 1 - 85 gives the same 14 as above it.
    EXPECT_EQ(content->height() - 1 - divider->geometry().bottom(), 6 + 8);
}

TEST_F(AudioMixerViewTest, TheLaunchArgumentOpensTheFirstInputsSheetFromTheDockedViewOnly) {
    addInputs(2);
    auto mixer = view(false, {"velmorant", "--audio-settings-check", "EQ"}, 0);
    mixer->show();
    // Even with a delay of 0 the sheet is awaited through the event loop, not expected as soon as
    // show() returns.
    ASSERT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return mixer->settingsSheet() != nullptr;
    }));
    EXPECT_EQ(mixer->settingsSheet()->inputID(), ids[0]);
    EXPECT_EQ(mixer->settingsSheet()->page(), AudioInputSettingsPage::eq);
    mixer->settingsSheet()->close();

    // Each row breaks one condition: hosted in the window, taken as a snapshot, no page name after
    // the argument, and a page name in the wrong case, since "eq" does not match "EQ".
    struct Case {
        bool inWindow;
        std::vector<std::string> arguments;
        bool snapshot;
    } refused[] = {{true, {"velmorant", "--audio-settings-check", "EQ"}, false},
                   {false, {"velmorant", "--audio-settings-check", "EQ"}, true},
                   {false, {"velmorant", "--audio-settings-check"}, false},
                   {false, {"velmorant", "--audio-settings-check", "eq"}, false}};
    for (const auto& c : refused) {
        auto other = view(c.inWindow, c.arguments, 0, c.snapshot);
        other->show();
        // Checked before any events are processed, so false means that no wait was started, not
        // that a zero delay has already run out.
        EXPECT_FALSE(other->settingsCheckPending());
    }
}

TEST_F(AudioMixerViewTest, TheWaitEndsWithTheViewAndNothingOpensWithoutInputs) {
    addInputs(1);
    // A minute is far longer than the test runs, so the pending check can end only through hide().
    auto mixer = view(false, {"velmorant", "--audio-settings-check", "Compressor"}, 60'000);
    mixer->show();
    EXPECT_TRUE(mixer->settingsCheckPending());
    mixer->hide();
    EXPECT_FALSE(mixer->settingsCheckPending()) << "a mixer no longer on screen opens nothing";

    // Empties the published inputs while the settings still hold one, so the second mixer has no
    // input to open a sheet for.
    SwitcherState none;
    state->switcher.set(none);
    auto empty = view(false, {"velmorant", "--audio-settings-check", "General"}, 0);
    empty->show();
    QApplication::processEvents();
    // The wait has to be over before the sheet is looked for; a check made earlier would pass
    // simply because the delay had not ended.
    EXPECT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return !empty->settingsCheckPending();
    }));
    QApplication::processEvents();
    EXPECT_EQ(empty->settingsSheet(), nullptr);
}

TEST_F(AudioMixerViewTest, LevelChangesRedrawOnlyTheMeters) {
    auto mixer = view(false);
    store().set(WorkspaceLayout::mixerCollapsedKey, true);
    mixer->reloadKeys();
    mixer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mixer.get()));
    // The paints caused by showing the window must be finished before the counts are taken, or a
    // late one would look like a redraw caused by a level.
    ASSERT_TRUE(test::paintsSettle(*mixer));
    const int containerPaints = mixer->paintCount();
    const int meterPaints = mixer->programMeter()->paintCount();
    // Three different levels, so each publish gives the meter something new to draw. The tick is
    // called by hand, which keeps the test independent of the meter's timer.
    for (float db : {-30.0f, -12.0f, -3.0f}) {
        ChannelLevel level;
        level.peak = level.holdPeak = db;
        const ChannelLevel levels[] = {level, level};
        state->meters.programStore()->publish(levels, 0);
        mixer->programMeter()->refreshTick();
        QApplication::processEvents();
    }
    EXPECT_GT(mixer->programMeter()->paintCount(), meterPaints);
    // The counts must be exactly equal: a single repaint of the mixer during the three updates
    // fails the test.
    EXPECT_EQ(mixer->paintCount(), containerPaints);
}

TEST_F(AudioMixerViewTest, SectionsShowProgramAndHeadphonesEvenWithoutInputs) {
    auto mixer = view(false);
    QStringList titles;
    for (QLabel* title : mixer->sectionTitles()) {
        titles << title->text();
        EXPECT_EQ(test::element(*title)->role(), QAccessible::Heading);
    }
    EXPECT_EQ(titles, (QStringList{"OUTPUTS", "MONITOR", "INPUTS"}));
    EXPECT_NE(mixer->busStrip(AudioBus::master), nullptr);
    EXPECT_NE(mixer->monitorStrip(), nullptr);
    // Program's strip is there without any setup, but bus A has neither a device nor an input
    // routed to it yet.
    EXPECT_EQ(mixer->busStrip(AudioBus::a), nullptr);
    EXPECT_TRUE(mixer->emptyText()->isVisibleTo(mixer.get()));

    // Bus A comes with a device or an input routed to it, and goes when neither holds.
    addInputs(1);
    AudioBusOutput device;
    device.deviceUID = "usb";
    state->setBusOutput(AudioBus::a, device);
    EXPECT_NE(mixer->busStrip(AudioBus::a), nullptr);
    // An empty output takes the device away, and the strip goes with it because no input is routed
    // to A.
    state->setBusOutput(AudioBus::a, {});
    EXPECT_EQ(mixer->busStrip(AudioBus::a), nullptr);
    // Starts from the input's current setting and adds one bus, so its other audio values stay as
    // they were. Bus B gains nothing from this and must stay absent.
    SwitcherAudioSetting routed = state->switcherInput(ids[0])->audio;
    routed.buses.insert(AudioBus::a);
    state->setSwitcherAudio(ids[0], routed);
    EXPECT_NE(mixer->busStrip(AudioBus::a), nullptr);
    EXPECT_EQ(mixer->busStrip(AudioBus::b), nullptr);
}

TEST_F(AudioMixerViewTest, CollapsedProgramStripShowsMAndExpandsByItsAssistiveAction) {
    auto mixer = view(false);
    QTest::mouseDClick(mixer->busStrip(AudioBus::master)->title(), Qt::LeftButton);
    // The master strip is stored under the short id "M", in the same key that holds the inputs'
    // upper-case ids.
    EXPECT_EQ(stored(WorkspaceLayout::mixerCollapsedStripsKey), "\"M\"");
    EXPECT_EQ(mixer->busStrip(AudioBus::master), nullptr);
    CollapsedMixerStrip* strip = mixer->collapsedBusStrip(AudioBus::master);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->content().label, "M");
    EXPECT_FALSE(strip->content().tally.has_value()) << "a bus never shows a tally";
    EXPECT_EQ(strip->toolTip(), "Master (collapsed). Double-click to expand.");
    EXPECT_EQ(test::element(*strip)->text(QAccessible::Name), "Master, collapsed");
    QStringList menu;
    for (QAction* action : strip->contextMenu()->actions()) menu << action->text();
    EXPECT_EQ(menu, QStringList{"Expand Strip"});

    // The same strip object is read before and after the mute, so it has to update in place and
    // not be replaced.
    state->delayEditsModel.programMuted.set(true);
    EXPECT_FALSE(strip->content().heard);
    EXPECT_FALSE(strip->meter()->heard()) << "the unheard colours while Program is muted";

    ASSERT_TRUE(test::element(*strip)->actionInterface()->actionNames().contains("Expand"));
    test::act(*strip, "Expand");
    EXPECT_EQ(stored(WorkspaceLayout::mixerCollapsedStripsKey), "\"\"");
    // The key is checked straight after the action, but the full strip only after a pass of the
    // event loop.
    QApplication::processEvents();
    EXPECT_NE(mixer->busStrip(AudioBus::master), nullptr);
}

TEST_F(AudioMixerViewTest, CollapsedInputStripFollowsItsTally) {
    addInputs(2);
    // Stored before the mixer is built, so the strip starts out collapsed without a double-click.
    store().set(WorkspaceLayout::mixerCollapsedStripsKey, AudioMixerView::stripID(ids[0]));
    auto mixer = view(false);
    CollapsedMixerStrip* strip = mixer->collapsedStrip(ids[0]);
    ASSERT_NE(strip, nullptr);
    // No tally while the input is neither in Preview nor Live. Preview then gives
    // Theme::program(), and Live gives a different colour, all on the same strip object as the
    // state changes.
    EXPECT_FALSE(strip->content().tally.has_value());
    SwitcherState shown = state->switcher();
    shown.previewID = ids[0];
    state->switcher.set(shown);
    ASSERT_TRUE(strip->content().tally.has_value());
    EXPECT_EQ(*strip->content().tally, Theme::program());
    shown.previewID = ids[1];
    shown.liveID = ids[0];
    state->switcher.set(shown);
    ASSERT_TRUE(strip->content().tally.has_value());
    EXPECT_NE(*strip->content().tally, Theme::program()) << "Live beats Preview";
}

// The two mixers have no link to each other except the shared state and its stored keys, so
// whatever one shows after a click in the other has travelled through the store.
TEST_F(AudioMixerViewTest, TwoHostsFollowEachOthersKeys) {
    addInputs(2);
    auto docked = view(false);
    auto window = view(true);
    QTest::mouseDClick(window->inputStrip(ids[1])->title(), Qt::LeftButton);
    EXPECT_NE(docked->collapsedStrip(ids[1]), nullptr) << "the docked mixer follows the window's collapse";
    EXPECT_NE(window->collapsedStrip(ids[1]), nullptr);

    // Compact is switched in the docked mixer and read in the window, the opposite direction to
    // the collapse above.
    docked->compactButton()->click();
    EXPECT_TRUE(window->effectiveCompact());
    EXPECT_TRUE(window->inputStrip(ids[0])->view().width == MixerInputStripRules::compactWidth);

    // A write from anywhere else (a menu, the workspaces) reaches both.
    store().set(WorkspaceLayout::mixerCollapsedKey, true);
    EXPECT_FALSE(docked->collapsedColumn()->isHidden());
    EXPECT_FALSE(window->collapsedColumn()->isHidden());
    window->expandButton()->click();
    EXPECT_TRUE(docked->collapsedColumn()->isHidden());
}

TEST_F(AudioMixerViewTest, OddStoredStripTextsAreReadLeniently) {
    addInputs(2);
    const std::string upper = AudioMixerView::stripID(ids[0]);
    const std::string lower = QString::fromStdString(upper).toLower().toStdString();
    // Ten thousand ids that match no strip, placed before a real one: the reader must neither give
    // up on a long text nor miss its last entry.
    std::string many;
    for (int i = 0; i < 10'000; ++i) many += std::to_string(i) + ",";
    struct Case {
        std::string raw;
        bool firstCollapsed;
    } cases[] = {{",," + upper + ",,", true}, {lower, false}, {"M,unknown", false}, {many + upper, true}};
    // Empty pieces between commas are skipped, unknown ids are ignored, and matching is
    // case-sensitive, so the lower-case id collapses nothing. One mixer goes through all the rows,
    // picking up each write without reloadKeys().
    auto mixer = view(false);
    for (const auto& c : cases) {
        store().set(WorkspaceLayout::mixerCollapsedStripsKey, c.raw);
        // Cut to 60 characters so that a failure in the long row stays readable.
        SCOPED_TRACE(c.raw.substr(0, 60));
        EXPECT_EQ(mixer->collapsedStrip(ids[0]) != nullptr, c.firstCollapsed);
        EXPECT_EQ(mixer->inputStrip(ids[0]) == nullptr, c.firstCollapsed);
        EXPECT_NE(mixer->inputStrip(ids[1]), nullptr);
    }
    // The next toggle drops what matches no strip now.
    mixer->toggleStrip(AudioMixerView::stripID(ids[1]));
    // The last row left ids[0] collapsed, so this toggle adds ids[1] and the written text holds
    // exactly those two, sorted. The ids are random, so the expected order has to be worked out
    // with min and max.
    EXPECT_EQ(stored(WorkspaceLayout::mixerCollapsedStripsKey),
              "\"" + std::min(upper, AudioMixerView::stripID(ids[1])) + "," +
                  std::max(upper, AudioMixerView::stripID(ids[1])) + "\"");
}

TEST_F(AudioMixerViewTest, TheMasterStripLinksToTheSettingsWindow) {
    int settings = 0;
    // The third hook is the one behind the settings link; the first two are left unset because
    // this test uses neither.
    AudioMixerView mixer(*state, false, {{}, {}, [&] { ++settings; }}, AudioMixerView::Launch{});
    mixer.busStrip(AudioBus::master)->settingsLink()->click();
    EXPECT_EQ(settings, 1);
    // With no hooks at all, the click must pass without calling the unset one.
    AudioMixerView bare(*state, false, {}, AudioMixerView::Launch{});
    bare.busStrip(AudioBus::master)->settingsLink()->click();  // nothing to open: nothing happens
}

// The expanded counterpart of the collapsed-column test: here the meter belongs to the master
// strip, and the mixer around it has its full layout to keep from repainting.
TEST_F(AudioMixerViewTest, ProgramLevelChangesRedrawTheMasterMeterNotTheMixer) {
    auto mixer = view(false);
    mixer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mixer.get()));
    ASSERT_TRUE(test::paintsSettle(*mixer));
    MixerMeterView& meter = *mixer->busStrip(AudioBus::master)->meter();
    const int containerPaints = mixer->paintCount();
    const int meterPaints = meter.paintCount();
    for (float db : {-30.0f, -12.0f, -3.0f}) {
        ChannelLevel level;
        level.peak = level.holdPeak = db;
        const ChannelLevel levels[] = {level, level};
        state->meters.programStore()->publish(levels, 0);
        meter.refreshTick();
        QApplication::processEvents();
    }
    EXPECT_GT(meter.paintCount(), meterPaints);
    EXPECT_EQ(mixer->paintCount(), containerPaints);
}

TEST_F(AudioMixerViewTest, BusStripsNameTheirDeviceFromTheMixersDeviceList) {
    // The output and the directory entry share the uid "usb", which is how the strip gets from a
    // stored device to a name.
    auto directory = std::make_shared<test::FakeAudioOutputDirectory>();
    directory->add("usb", "USB Speakers");
    AudioBusOutput output;
    output.deviceUID = "usb";
    state->setBusOutput(AudioBus::a, output);
    auto mixer = view(false);
    EXPECT_EQ(mixer->busStrip(AudioBus::a)->destinationLabel()->text(), "Not connected") << "no device list yet";
    // The list arrives after the strips exist, so the label must change from "Not connected" to
    // the device's name without the mixer being rebuilt by the test.
    mixer->setOutputDevices(std::make_shared<AudioDevices>(directory));
    EXPECT_EQ(mixer->busStrip(AudioBus::a)->destinationLabel()->text(), "USB Speakers");
    EXPECT_NE(mixer->monitorStrip(), nullptr);
}

}  // namespace
