#include <gtest/gtest.h>

#include <map>

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include "ViewTestSupport.h"
#include "settings/AppSettings.h"
#include "ui/frame/MainWindow.h"
#include "ui/menus/AppCommands.h"
#include "TestWindowOptions.h"

namespace velmorant {
namespace {

void collectShortcuts(const std::vector<MenuItem>& items, std::vector<std::pair<std::string, std::string>>& out) {
    for (const MenuItem& item : items) {
        if (!item.shortcut.empty()) out.emplace_back(item.id, item.shortcut);
        collectShortcuts(item.children, out);
    }
}

TEST(MenuBar, EveryShortcutOfTheWindowIsBoundOnce) {
    test::FakeAppState model;
    MainWindow window(*model, testOptions());

    // Every action the window carries: the menu bar's, the toolbar's and its own.
    std::map<QString, QStringList> holders;
    for (QAction* action : window.findChildren<QAction*>())
        for (const QKeySequence& keys : action->shortcuts())
            if (!keys.isEmpty()) holders[keys.toString(QKeySequence::PortableText)] << action->text();
    for (const auto& [keys, actions] : holders) EXPECT_EQ(actions.size(), 1) << keys.toStdString() << ": " << actions.join(", ").toStdString();

    // And no menu item lost its shortcut to another holder.
    std::vector<std::pair<std::string, std::string>> wanted;
    for (const MenuSpec& menu : window.commands().menus()) collectShortcuts(menu.items, wanted);
    ASSERT_FALSE(wanted.empty());
    for (const auto& [id, keys] : wanted) {
        QAction* action = window.commands().adapter().action(id);
        ASSERT_TRUE(action) << id;
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromStdString(keys), QKeySequence::PortableText)) << id;
    }
    QStringList titles;
    for (QAction* menu : window.menuBar()->actions()) titles << menu->text();
    EXPECT_TRUE(titles.contains("Deck") && titles.contains("Program")) << titles.join(", ").toStdString();
}

TEST(MenuBar, AShortcutActsWhileTheMenusAreClosed) {
    test::FakeAppState model;
    MainWindow window(*model, testOptions());
    window.show();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(model->delayEditsModel.programMuted());
    // What the next event-loop turn does.
    window.commands().rebuild();
    EXPECT_EQ(window.commands().adapter().action("program.mute")->text(), "Unmute Program Audio");
    // Operator mode through its chord, read back by the setting.
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(model->settings().operatorMode());
}

// No global menu bar on this desktop: the deck window's chords reach it from a window in front,
// whose focused text field keeps its editing keys.
TEST(MenuBar, AChordActsWithAnotherWindowInFront) {
    test::FakeAppState model;
    MainWindow window(*model, testOptions());
    window.setGeometry(0, 0, 900, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget settings;
    auto* field = new QLineEdit(&settings);
    settings.setGeometry(920, 0, 300, 200);
    settings.show();
    settings.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
    field->setFocus();
    window.commands().rebuild();
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(model->settings().operatorMode());
    QTest::keyClicks(field, "Stage");
    // Ctrl+Left is Step Back in the Deck menu, and a word back in the field.
    QTest::keyClick(field, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(field->cursorPosition(), 0) << "Ctrl+Left is the field's";
}

TEST(MenuBar, TabChordsOpenTheFocusedWindowsInspectorAndNeedItActive) {
    test::FakeAppState model;
    MainWindow window(*model, testOptions());
    window.show();
    QApplication::setActiveWindow(&window);
    window.commands().rebuild();
    QTest::keyClick(&window, Qt::Key_4, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(window.shellActions().isDrawerPresented);
    EXPECT_EQ(window.shellActions().drawerTab, ShelfTab::stream);

    // Another window in front: no deck window is focused, so the inspector item is off.
    QWidget keys;
    keys.show();
    QApplication::setActiveWindow(&keys);
    window.commands().rebuild();
    QAction* inspector = window.commands().adapter().action("view.inspector");
    ASSERT_TRUE(inspector);
    EXPECT_FALSE(inspector->isEnabled());
    inspector->trigger();
    EXPECT_TRUE(window.shellActions().isDrawerPresented) << "Ctrl+Alt+0 does nothing";
}

}  // namespace
}  // namespace velmorant
