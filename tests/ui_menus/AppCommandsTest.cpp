/*
 * Checks the way from application state to the menus and back: specs derived from inputs are
 * applied to a QMenuBar, and a triggered action runs a command that changes the model. The first
 * tests drive the adapter alone, with hand-made inputs and a recorder that notes each command as
 * text. The fixture tests put AppCommands between a fake application state and the bar. There a
 * model change reaches the actions after a turn of the event loop, an explicit rebuild() or a
 * menu's aboutToShow, so a test does one of these before it reads an action that should have
 * changed.
 */
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <initializer_list>
#include <gtest/gtest.h>

#include "RecordingCommands.h"
#include "ViewTestSupport.h"
#include "app/Workspace.h"
#include "ui/menus/AppCommands.h"
#include "ui/menus/AppStateCommands.h"
#include "ui/menus/model/DeckMenu.h"
#include "ui/menus/model/FileMenus.h"
#include "ui/menus/MenuBarAdapter.h"

namespace velmorant {
namespace {

using test::RecordingCommands;

// Handles what is pending and returns, which is enough for a rebuild that a model change has put
// off.
void turnEventLoop() { QCoreApplication::processEvents(); }

TEST(MenuBarAdapter, KeepsOneActionPerItemAndChangesOnlyWhatDiffers) {
    QMenuBar bar;
    MenuBarAdapter adapter(nullptr);
    adapter.setMenuBar(&bar);
    RecordingCommands commands;
    DeckMenuInputs in;
    in.hasRecording = true;
    in.delayOn = true;
    adapter.apply({DeckMenu::derive(in, commands)});

    QAction* play = adapter.action("deck.playPause");
    QAction* back = adapter.action("deck.back");
    ASSERT_TRUE(play && back);
    EXPECT_EQ(play->text(), "Play");
    EXPECT_EQ(back->shortcut(), QKeySequence("Ctrl+L"));
    // The tip is put together from the item's title, its shortcut in brackets and its help text.
    EXPECT_EQ(back->toolTip(), "Back to Input (Ctrl+L). Puts Input back on Program.");
    EXPECT_TRUE(adapter.menu("Deck")->toolTipsVisible());
    ASSERT_EQ(bar.actions().size(), 1);
    EXPECT_EQ(bar.actions()[0]->text(), "Deck");

    // QAction emits changed for its text, shortcut, enabled state and check mark alike, so one
    // count of 0 covers them all.
    QSignalSpy playChanged(play, &QAction::changed);
    adapter.apply({DeckMenu::derive(in, commands)});
    EXPECT_EQ(playChanged.count(), 0) << "an equal spec touches nothing";

    // Media cued: two items join the menu; the existing actions stay, shortcut and all.
    in.playing = true;
    // Playing without a recording sets two properties apart: the text turns to "Pause" while the
    // action is disabled.
    in.mediaCued = true;
    in.hasRecording = false;
    adapter.apply({DeckMenu::derive(in, commands)});
    // Compares pointers, not texts: whoever holds the action, such as the spy above, must still
    // hold the live one after an update.
    EXPECT_EQ(adapter.action("deck.playPause"), play);
    EXPECT_EQ(adapter.action("deck.back"), back);
    EXPECT_EQ(play->text(), "Pause");
    EXPECT_FALSE(play->isEnabled());
    EXPECT_EQ(back->shortcut(), QKeySequence("Ctrl+L"));
    const QList<QAction*> shown = adapter.menu("Deck")->actions();
    // Must pass before [2] and [3] are read. The positions matter, as the new items have to stand
    // third and fourth, in the order of the spec.
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown[2]->text(), "Play Preview Media");
    EXPECT_EQ(shown[3]->text(), "Clear Preview");
    EXPECT_EQ(bar.actions().size(), 1) << "the menu is reused, not added again";
}

TEST(MenuBarAdapter, ShowMainWindowAnswersCtrl0FromAnotherWindowInFront) {
    QWidget main;
    // Owned by the main window. The adapter is declared later and so is destroyed before the bar
    // it works on.
    auto* bar = new QMenuBar(&main);
    MenuBarAdapter adapter(nullptr);
    adapter.setMenuBar(bar);
    RecordingCommands commands;
    adapter.apply({FileMenus::file(FileMenuInputs{}, commands)});
    main.setGeometry(0, 0, 400, 300);
    main.show();
    // A top-level window without a parent. A shortcut limited to its own window, which is Qt's
    // default, would not answer from here.
    QWidget other;
    other.setGeometry(420, 0, 300, 200);
    other.show();
    other.activateWindow();
    // Qt matches shortcuts against the active window, so the key may be sent only once this one is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_0, Qt::ControlModifier);
    // Exactly one call: 0 would mean the key was not heard, 2 that it was handled twice.
    EXPECT_EQ(std::count(commands.calls.begin(), commands.calls.end(), "showMainWindow"), 1);
}

TEST(MenuBarAdapter, ChoosingRunsTheLatestSpecsTriggerAndChoicesAreExclusive) {
    MenuBarAdapter adapter(nullptr);
    RecordingCommands commands;
    DeckMenuInputs in;
    in.hasRecording = true;
    in.delayOn = false;
    adapter.apply({DeckMenu::derive(in, commands)});
    // The same item is applied twice with different inputs. A trigger kept from the first spec
    // would still act as if the delay were off.
    in.delayOn = true;
    adapter.apply({DeckMenu::derive(in, commands)});
    int triggered = 0;
    auto triggering = adapter.connectTriggered([&] { ++triggered; });
    // Leaves only what the trigger below calls in the list.
    commands.calls.clear();
    adapter.action("deck.switchMode")->trigger();
    EXPECT_EQ(commands.calls, std::vector<std::string>{"setDeckFocus(replay)"}) << "the delay is on in the latest spec";
    EXPECT_EQ(triggered, 1);

    QAction* edit = adapter.action("deck.mode.edit");
    QAction* vazaro = adapter.action("deck.mode.vazaro");
    // Checked before the group is used through the pointer; the two modes must share one group for
    // the choice of one to clear the other.
    ASSERT_TRUE(edit->actionGroup());
    EXPECT_EQ(edit->actionGroup(), vazaro->actionGroup());
    EXPECT_TRUE(edit->actionGroup()->isExclusive());
    EXPECT_TRUE(edit->isChecked());
    in.replayMode = true;
    adapter.apply({DeckMenu::derive(in, commands)});
    EXPECT_TRUE(vazaro->isChecked());
    EXPECT_FALSE(edit->isChecked());
    QMenu* speed = adapter.menu("deck.speed");
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->actions().size(), 10);
}

// The full chain for the tests below. The commands are declared last and so are destroyed first,
// while the state and the bar they use still exist.
struct CommandsFixture : testing::Test {
    test::FakeAppState state;
    QMenuBar bar;
    std::optional<DeckShellActions> shell;
    std::unique_ptr<AppCommands> commands;

    void SetUp() override {
        AppCommands::Environment environment;
        // Reads the member at each call, so a test can change the focused deck window after SetUp
        // by assigning shell; nullopt stands for no deck window in focus.
        environment.commands.shell = [this] { return shell; };
        commands = std::make_unique<AppCommands>(*state, std::move(environment));
        commands->install(&bar);
    }
    QAction* action(const char* id) { return commands->adapter().action(id); }
    // Counts exact titles, so that a repeated refusal which piles up alerts shows as 2 or more.
    size_t alertsTitled(const std::string& title) {
        size_t count = 0;
        for (const OperatorAlert& alert : state->alertsModel.alerts())
            if (alert.title == title) ++count;
        return count;
    }
};

TEST_F(CommandsFixture, ModelChangesRebuildOncePerEventLoopTurnWhileTheMenusAreClosed) {
    QAction* editIn = action("program.setEditIn");
    QAction* history = action("program.editHistory");
    ASSERT_TRUE(editIn && history);
    EXPECT_FALSE(history->isEnabled()) << "no deck window focused";
    EXPECT_EQ(action("deck.back")->text(), "Back to Input");
    // Taken as a base because installing the menus may already have rebuilt them; only the
    // difference counts.
    const int before = commands->rebuildCount();
    // Three changes in a row, in two settings and the sidebar, must end in a single rebuild.
    state->settings().operatorMode.set(true);
    state->settings().programDelayEnabled.set(true);
    state->sidebar.set(SidebarItem::replay);
    EXPECT_EQ(commands->rebuildCount(), before) << "nothing is rebuilt inside the change";
    turnEventLoop();
    EXPECT_EQ(commands->rebuildCount(), before + 1);
    EXPECT_TRUE(action("program.operatorMode")->isChecked());
    EXPECT_TRUE(action("deck.mode.vazaro")->isChecked());
    EXPECT_TRUE(action("program.returnToLive")->isEnabled());

    // Opening a menu rebuilds it at once, with the shell that is focused now.
    DeckShellActions actions;
    int shown = 0;
    actions.showEditHistory = [&] { ++shown; };
    shell = actions;
    // Sent by hand in place of opening the menu; QMenu emits it just before it shows. Assigning
    // shell notifies no one, so this is the moment the new window is noticed.
    Q_EMIT commands->adapter().menu("Program")->aboutToShow();
    EXPECT_TRUE(history->isEnabled());
    history->trigger();
    EXPECT_EQ(shown, 1);
}

TEST_F(CommandsFixture, ARefusalChosenTwiceLeavesOneAlert) {
    state->settings().programDelayEnabled.set(false);
    commands->rebuild();
    // Three refusals from two different items share one title, so the three triggers leave one
    // alert.
    for (const char* id : {"program.hold", "program.hold", "program.kill.2"}) action(id)->trigger();
    EXPECT_EQ(alertsTitled("Program delay is off"), 1u);
    action("deck.switchMode")->trigger();
    action("deck.switchMode")->trigger();
    EXPECT_EQ(alertsTitled("Edit mode needs the program delay"), 1u);
    EXPECT_EQ(state->sidebar(), SidebarItem::dashboard) << "a refused switch changes nothing";
}

TEST_F(CommandsFixture, ChoicesReachTheModel) {
    action("program.mute")->trigger();
    EXPECT_TRUE(state->delayEditsModel.programMuted());
    // The model has the new value at once, but the item's text follows only with the rebuild.
    turnEventLoop();
    EXPECT_EQ(action("program.mute")->text(), "Unmute Program Audio");
    action("program.operatorMode")->trigger();
    EXPECT_TRUE(state->settings().operatorMode());
    action("deck.mode.vazaro")->trigger();
    EXPECT_EQ(state->sidebar(), SidebarItem::replay);
}

TEST_F(CommandsFixture, OpeningATabGoesToTheFocusedWindowElseSelectsItsSectionOnce) {
    int notified = 0;
    // Kept in a variable so that the connection lasts through the test.
    const Connection counting = state->sidebar.connect([&](const SidebarItem&) { ++notified; });
    // No shell is set yet, so the request goes to the sidebar. The second one sets the value it
    // already has, and the count stays at 1.
    commands->commands().open(ShelfTab::stream);
    commands->commands().open(ShelfTab::stream);
    EXPECT_EQ(state->sidebar(), SidebarItem::stream);
    EXPECT_EQ(notified, 1) << "a repeated request notifies no one";

    DeckShellActions actions;
    std::vector<ShelfTab> opened;
    actions.openTab = [&](ShelfTab tab) { opened.push_back(tab); };
    // From here on a deck window is in focus and takes the request through its openTab.
    shell = actions;
    commands->commands().open(ShelfTab::clips);
    EXPECT_EQ(opened, std::vector<ShelfTab>{ShelfTab::clips});
    EXPECT_EQ(state->sidebar(), SidebarItem::stream) << "the window's inspector shows it; the section stays";
}

TEST_F(CommandsFixture, TheFramingAndTheToolsReachTheModelAndTheStore) {
    state->settings().programDelayEnabled.set(true);
    commands->rebuild();
    EXPECT_TRUE(action("timeline.latest")->isChecked()) << "Up Next is not available without Program";
    action("timeline.tool.blade")->trigger();
    EXPECT_EQ(state->editTool(), EditTool::blade);
    turnEventLoop();
    // Triggering a checked, checkable action unchecks it in Qt. The model must keep the tool, and
    // the rebuild after the next turn must put the check mark back.
    action("timeline.tool.blade")->trigger();
    EXPECT_EQ(state->editTool(), EditTool::blade) << "unchecking the current tool keeps it";
    turnEventLoop();
    EXPECT_TRUE(action("timeline.tool.blade")->isChecked());
    // Changed in the model, not through the menu, to show that the check mark follows from that
    // side as well.
    state->delayEditsModel.timelineFollowsLive.set(false);
    turnEventLoop();
    EXPECT_FALSE(action("timeline.latest")->isChecked());
    action("timeline.latest")->trigger();
    EXPECT_TRUE(state->delayEditsModel.timelineFollowsLive());
    action("timeline.window.1800")->trigger();
    EXPECT_EQ(state->delayEditsModel.timelineZoomSeconds(), 1800);
}

TEST_F(CommandsFixture, StoredLayoutValuesOfAnotherTypeReadAsNeverStored) {
    DefaultsStore& defaults = *state->settings().defaults();
    // A number and a boolean stand where the readers expect text. Both must fall back to the
    // default, and the first choice made then replaces the 3 with "docked".
    defaults.set("audioMixerPlacement", 3);
    defaults.set("timelineFraming", true);
    commands->rebuild();
    EXPECT_EQ(action("view.audioMixer")->text(), "Show Audio Mixer");
    action("view.audioMixer")->trigger();
    EXPECT_EQ(defaults.object("audioMixerPlacement"), nlohmann::json("docked"));
    EXPECT_EQ(AppStateMenus::timelineInputs(*state).framing, TimelineFraming::upNext);
}

TEST_F(CommandsFixture, RestoringTheLayoutForgetsTheSavedOneAndWritesThePreset) {
    DefaultsStore& defaults = *state->settings().defaults();
    // Without a stored workspace the live one applies, which is why the live layout is forgotten
    // and the live preset is compared below.
    defaults.remove("deck.workspace");
    defaults.set("deck.workspace.layout.live", nlohmann::json::object({{"deck.stage.height", 300}}));
    // A height the operator has changed: it must give way to the preset's value, or be removed if
    // the preset has none.
    defaults.set("deck.stage.height", 512);
    defaults.set("audioMixerPlacement", "window");
    action("view.restoreLayout")->trigger();
    EXPECT_FALSE(defaults.object("deck.workspace.layout.live"));
    EXPECT_EQ(defaults.object("audioMixerPlacement"), nlohmann::json("window")) << "a mixer in its own window stays";
    const nlohmann::json& preset = WorkspaceLayout::preset(Workspace::live);
    for (const std::string& key : WorkspaceLayout::layoutKeys()) {
        // Left out because the "window" stored above is kept on purpose and need not match the
        // preset.
        if (key == "audioMixerPlacement") continue;
        // Both directions are checked: a key in the preset holds the preset's value, and a layout
        // key it lacks is gone from the store.
        if (preset.contains(key)) EXPECT_EQ(defaults.object(key), preset[key]) << key;
        else EXPECT_FALSE(defaults.object(key)) << key;
    }
}

TEST_F(CommandsFixture, TheRecordingItemReadsStopWhileCaptureIsActive) {
    struct Case {
        CaptureState capture;
        const char* title;
    };
    // Starting and reconnecting already count as active, while an error reads like idle. The error
    // comes after capturing, so the way back from "Stop" is covered too.
    for (const Case& c : std::vector<Case>{{CaptureState::starting(), "Stop Recording"},
                                           {CaptureState::reconnecting(), "Stop Recording"},
                                           {CaptureState::capturing(), "Stop Recording"},
                                           {CaptureState::error("no signal"), "Start Recording"},
                                           {CaptureState::idle(), "Start Recording"}}) {
        // The status is copied, changed and set as a whole, as it is set() that tells the menus
        // about it.
        EngineStatus engine = state->engine();
        engine.captureState = c.capture;
        state->engine.set(engine);
        turnEventLoop();
        EXPECT_EQ(action("file.recording")->text().toStdString(), c.title);
    }
}

TEST_F(CommandsFixture, UndoGoesToTheTextBeingEditedElseToTheEditList) {
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    // A widget has the application's focus only in the active window, and undo looks for the
    // focused field.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    // insert() can be undone as typing can, whereas setText() would clear the field's undo
    // history.
    field->insert("take two");
    ASSERT_EQ(QApplication::focusWidget(), field);
    action("edit.undo")->trigger();
    EXPECT_EQ(field->text(), "") << "the typing is undone";
    action("edit.redo")->trigger();
    EXPECT_EQ(field->text(), "take two");
    field->setReadOnly(true);
    EXPECT_FALSE(AppStateMenus::undoText(field, false)) << "a read-only field is not being edited";
    EXPECT_FALSE(AppStateMenus::undoText(nullptr, false));

    // A spin box and an editable combo box keep the focus while their own field takes the typing.
    auto* spin = new QSpinBox(&window);
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    spin->show();
    combo->show();
    for (QWidget* typed : std::initializer_list<QWidget*>{spin, combo}) {
        typed->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), typed);
        // The outer widget reports the focus, so the field that holds the text has to be looked up
        // among its children.
        QLineEdit* inner = typed->findChild<QLineEdit*>();
        ASSERT_TRUE(inner);
        const QString before = inner->text();
        QTest::keyClicks(typed, "7");
        // Without this check an undo that does nothing would pass when the key had not reached the
        // field.
        ASSERT_NE(inner->text(), before);
        action("edit.undo")->trigger();
        EXPECT_EQ(inner->text(), before) << typed->metaObject()->className() << ": the typing is undone";
    }
    spin->setReadOnly(true);
    EXPECT_FALSE(AppStateMenus::undoText(spin, false)) << "a read-only spin box is not being edited";
    // This removes the combo box's inner field, so there is no text left whose typing could be
    // undone.
    combo->setEditable(false);
    EXPECT_FALSE(AppStateMenus::undoText(combo, false)) << "a plain combo box has no text";
}

}  // namespace
}  // namespace velmorant
