#include <gtest/gtest.h>

#include <map>

#include <QAccessible>
#include <QApplication>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

#include "ViewTestSupport.h"
#include "ui/kit/AccessibilityHeading.h"
#include "ui/kit/CapsuleButton.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/Popover.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/Sheet.h"
#include "ui/kit/ToggleSwitch.h"
#include "ui/kit/WindowShortcuts.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;

TEST(AccessibilityHeading, HeadingsAreHeadingsToAssistiveTechnology) {
    QWidget window;
    auto* title = new QLabel("Program Delay", &window);
    auto* named = new QLabel("Engine", &window);
    named->setAccessibleName("Engine status");
    // Asked before it is marked: the mark still takes.
    ASSERT_NE(QAccessible::queryAccessibleInterface(named), nullptr);
    markAsHeading(title);
    markAsHeading(named);
    auto* behind = new AccessibilityHeading("Commands", &window);
    struct Case {
        QWidget* widget;
        const char* name;
    };
    for (const Case c : {Case{title, "Program Delay"}, Case{named, "Engine status"}, Case{behind, "Commands"}}) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_NE(face, nullptr) << c.name;
        EXPECT_EQ(face->role(), QAccessible::Heading) << c.name;
        EXPECT_EQ(face->text(QAccessible::Name), c.name);
    }
    auto* plain = new QLabel("Not a heading", &window);
    EXPECT_NE(QAccessible::queryAccessibleInterface(plain)->role(), QAccessible::Heading);
}

TEST(SegmentedControl, EachSegmentIsItsOwnAccessibleElementWithItsSpokenLabel) {
    SegmentedControl control({"1", "2", "M"});
    control.setSpokenLabels({"Input 1", "", "Media"});
    control.setSegmentHelp({"First input", "", "The media player"});
    control.setCurrentIndex(1);
    control.resize(300, 24);
    control.show();
    std::vector<int> chosen;
    auto changing = control.connectChange([&](int index) { chosen.push_back(index); });
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&control);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->childCount(), 3);
    struct Expected {
        const char* name;
        const char* help;
        bool checked;
    };
    const Expected expected[] = {{"Input 1", "First input", false}, {"2", "", true}, {"Media", "The media player", false}};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* segment = face->child(i);
        ASSERT_NE(segment, nullptr) << i;
        EXPECT_EQ(segment->text(QAccessible::Name), expected[i].name) << i;
        EXPECT_EQ(segment->text(QAccessible::Help), expected[i].help) << i;
        EXPECT_EQ(segment->role(), QAccessible::RadioButton) << i;
        EXPECT_EQ(bool(segment->state().checked), expected[i].checked) << i;
        EXPECT_EQ(segment->parent(), face) << i;
        EXPECT_EQ(face->indexOfChild(segment), i) << i;
        EXPECT_EQ(face->child(i), segment) << "the same element each time";
        const QRect area = segment->rect();
        EXPECT_EQ(face->childAt(area.center().x(), area.center().y()), segment) << i;
    }
    // Pressing a segment's element chooses it as a click does.
    QAccessibleActionInterface* press = face->child(2)->actionInterface();
    ASSERT_NE(press, nullptr);
    press->doAction(press->actionNames().value(0));
    EXPECT_EQ(control.currentIndex(), 2);
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_TRUE(face->child(2)->state().checked);
    EXPECT_FALSE(face->child(1)->state().checked);
}

TEST(SegmentedControl, ClicksAndArrowsChooseASegment) {
    EXPECT_EQ(SegmentedControl::segmentAt(0, 300, 3), 0);
    EXPECT_EQ(SegmentedControl::segmentAt(150, 300, 3), 1);
    EXPECT_EQ(SegmentedControl::segmentAt(299.9, 300, 3), 2);
    EXPECT_EQ(SegmentedControl::segmentAt(300, 300, 3), -1);
    EXPECT_EQ(SegmentedControl::segmentAt(10, 300, 0), -1);
    EXPECT_EQ(SegmentedControl::segmentAt(10, 0, 3), -1);

    std::vector<int> changes;
    SegmentedControl control({"Hidden", "Docked", "Window"});
    auto changing = control.connectChange([&](int index) { changes.push_back(index); });
    control.resize(300, 24);
    control.show();
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(250, 12));
    QTest::keyClick(&control, Qt::Key_Left);
    QTest::keyClick(&control, Qt::Key_Left);
    QTest::keyClick(&control, Qt::Key_Left);  // already the first
    EXPECT_EQ(changes, (std::vector<int>{2, 1, 0}));
    control.setCurrentIndex(2);  // the model's value: no callback
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_EQ(control.currentIndex(), 2);
}

TEST(SegmentedControl, CanShowNoSelectionUntilASegmentIsChosen) {
    std::vector<int> changes;
    SegmentedControl control({"A", "B", "C"});
    auto changing = control.connectChange([&](int index) { changes.push_back(index); });
    control.setCurrentIndex(SegmentedControl::noSelection);
    EXPECT_EQ(control.currentIndex(), SegmentedControl::noSelection);
    control.setCurrentIndex(-2);  // not an index: ignored
    EXPECT_EQ(control.currentIndex(), SegmentedControl::noSelection);
    QTest::keyClick(&control, Qt::Key_Left);  // nothing before no selection
    EXPECT_TRUE(changes.empty());
    QTest::keyClick(&control, Qt::Key_Right);
    EXPECT_EQ(changes, (std::vector<int>{0}));
}

TEST(SegmentedControl, EachSegmentShowsItsOwnHelpElseTheControls) {
    SegmentedControl control({"A", "B", "C"});
    control.setToolTip("The whole control");
    control.setSegmentHelp({"First", ""});  // the second is blank and the third has none
    control.resize(300, 24);
    struct Row {
        double x;
        const char* expected;
    };
    for (const Row& row : {Row{10, "First"}, Row{150, "The whole control"}, Row{250, "The whole control"},
                           Row{-5, "The whole control"}})
        EXPECT_EQ(control.helpAt(row.x).toStdString(), row.expected) << row.x;
}

TEST(ToggleSwitchAndCapsule, ClickToggleAndProminentFill) {
    ToggleSwitch toggle;
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());

    CapsuleButton button("Go Live");
    button.setTint(QColor(192, 0, 19));
    button.setProminent(true);
    const QImage picture = test::grabbed(button);
    EXPECT_TRUE(test::near(picture.pixelColor(picture.width() / 2, 2), QColor(192, 0, 19)));
}

TEST(Popover, PlacedUnderItsAnchorOrAboveWhenItDoesNotFit) {
    const QRect screen(0, 0, 1000, 800);
    EXPECT_EQ(Popover::placement(QRect(100, 100, 40, 20), QSize(200, 100), screen), QPoint(20, 124));
    EXPECT_EQ(Popover::placement(QRect(100, 740, 40, 20), QSize(200, 100), screen), QPoint(20, 636));
    EXPECT_EQ(Popover::placement(QRect(0, 100, 20, 20), QSize(200, 100), screen).x(), 0);
    EXPECT_EQ(Popover::placement(QRect(990, 100, 10, 20), QSize(200, 100), screen).x(), 800);

    QWidget window;
    window.resize(300, 200);
    window.show();
    Popover popover(&window);
    popover.showAnchored(&window);  // returns at once
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(popover.anchor(), &window);
}

TEST(Popover, ItsArrowPointsAtTheAnchorsCentreAndStaysClearOfTheCorners) {
    const int least = Popover::cornerRadius + Popover::arrowWidth / 2;
    struct Case {
        QRect anchor;
        int x, width, arrow;
    } cases[] = {
        {{100, 100, 40, 20}, 20, 200, 100},           // centred under the anchor
        {{0, 100, 20, 20}, 0, 200, least},            // an anchor at the screen's left edge
        {{990, 100, 10, 20}, 800, 200, 200 - least},  // and at its right edge
        {{300, 100, 40, 20}, 20, 400, 300},           // the popover shifted sideways
        {{100, 100, 40, 20}, 100, 30, 15},            // narrower than the arrow's room: the middle
    };
    for (const Case& c : cases)
        EXPECT_EQ(Popover::arrowPosition(c.anchor, c.x, c.width), c.arrow) << c.anchor.x() << " " << c.width;

    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(300, 200);
    window.show();
    auto* anchor = new QWidget(&window);
    anchor->setGeometry(40, 10, 30, 20);
    Popover popover(&window);
    auto* column = new QVBoxLayout(&popover);
    column->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(&popover);
    content->setFixedSize(200, 80);
    column->addWidget(content);
    popover.showAnchored(anchor);
    const QRect global(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    ASSERT_EQ(popover.arrowSide(), Popover::ArrowSide::top) << "it hangs below its anchor";
    EXPECT_EQ(popover.geometry().x() + popover.arrowX(), global.x() + global.width() / 2)
        << "the tip under the anchor's centre";
    EXPECT_EQ(content->geometry().top(), Popover::arrowHeight) << "the content lies below the arrow";
    EXPECT_EQ(popover.height(), 80 + Popover::arrowHeight);
    const QRegion shape = popover.mask();
    EXPECT_TRUE(shape.contains(QPoint(popover.arrowX(), 2))) << "the arrow's tip";
    EXPECT_FALSE(shape.contains(QPoint(popover.arrowX() + Popover::arrowWidth, 2))) << "beside the arrow: clear";
    EXPECT_FALSE(shape.contains(QPoint(0, Popover::arrowHeight))) << "a rounded corner";
    EXPECT_TRUE(shape.contains(QPoint(popover.width() / 2, popover.height() - 3)));
}

TEST(Sheet, IsModalToItsWindowAndNeverBlocks) {
    QWidget window;
    window.show();
    Sheet sheet(&window);
    std::vector<int> results;
    auto closing = sheet.connectClose([&](int result) { results.push_back(result); });
    sheet.present();
    EXPECT_TRUE(sheet.isPresented());
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    sheet.reject();
    EXPECT_FALSE(sheet.isPresented());
    EXPECT_EQ(results, std::vector<int>{QDialog::Rejected});
}

// Qt fires neither of two enabled actions sharing a shortcut in one window: the second is refused.
TEST(WindowShortcuts, OneShortcutIsBoundOncePerWindow) {
    QMainWindow window;
    WindowShortcuts shortcuts(&window);
    QAction first("Toggle Inspector"), second("Show Inspector"), third("Other");
    EXPECT_TRUE(shortcuts.bind(&first, QKeySequence("Ctrl+Alt+I")));
    EXPECT_FALSE(shortcuts.bind(&second, QKeySequence("Ctrl+Alt+I")));
    EXPECT_TRUE(second.shortcut().isEmpty());
    EXPECT_EQ(shortcuts.holder(QKeySequence("Ctrl+Alt+I")), &first);
    EXPECT_TRUE(shortcuts.bind(&first, QKeySequence("Ctrl+Alt+I")));  // binding again is fine
    EXPECT_TRUE(shortcuts.bind(&third, QKeySequence("Ctrl+Alt+J")));

    int fired = 0;
    QObject::connect(&first, &QAction::triggered, [&] { ++fired; });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(fired, 1);
}

void activate(QWidget& window) {
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Two deck windows serve the same keys; a third window in front has a text field and a shortcut
// of its own on keys the decks serve too.
TEST(WindowShortcuts, ServedKeysReachTheWindowActiveLastFromAnotherWindowInFront) {
    QMainWindow first, second;
    WindowShortcuts firstKeys(&first), secondKeys(&second);
    QAction takeFirst("Take"), takeSecond("Take"), undo("Undo"), addMedia("Add Media"), local("Local");
    ASSERT_TRUE(firstKeys.bind(&takeFirst, QKeySequence("Ctrl+T"), true));
    ASSERT_TRUE(secondKeys.bind(&takeSecond, QKeySequence("Ctrl+T"), true));
    ASSERT_TRUE(firstKeys.bind(&undo, QKeySequence("Ctrl+Z"), true));
    ASSERT_TRUE(firstKeys.bind(&addMedia, QKeySequence("Ctrl+Shift+I"), true));
    ASSERT_TRUE(firstKeys.bind(&local, QKeySequence("Ctrl+K")));
    QWidget front;
    auto* field = new QLineEdit(&front);
    QAction ownAddMedia("Add Media");
    ownAddMedia.setShortcut(QKeySequence("Ctrl+Shift+I"));
    front.addAction(&ownAddMedia);
    std::map<QAction*, int> fired;
    for (QAction* action : {&takeFirst, &takeSecond, &undo, &addMedia, &local, &ownAddMedia})
        QObject::connect(action, &QAction::triggered, [&fired, action] { ++fired[action]; });
    first.setGeometry(0, 0, 300, 200);
    second.setGeometry(320, 0, 300, 200);
    front.setGeometry(0, 240, 300, 200);
    for (QWidget* window : {static_cast<QWidget*>(&first), static_cast<QWidget*>(&second), &front}) window->show();
    activate(second);
    activate(first);
    activate(front);
    field->setFocus();

    struct Case {
        QKeyCombination keys;
        QWidget* in;
        QAction* reaches;  // none: no action fires
    };
    const Case cases[] = {
        {Qt::ControlModifier | Qt::Key_T, &front, &takeFirst},                       // the deck active last
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_I, &front, &ownAddMedia},  // the window's own
        {Qt::ControlModifier | Qt::Key_K, &front, nullptr},                          // a key kept to its window
        {Qt::ControlModifier | Qt::Key_T, &second, &takeSecond},                     // a deck's own keys, not ambiguous
    };
    for (const Case& c : cases) {
        fired.clear();
        if (c.in != &front) activate(*c.in);
        QWidget* target = c.in == &front ? static_cast<QWidget*>(field) : c.in;
        QTest::keyClick(target, c.keys.key(), c.keys.keyboardModifiers());
        for (const auto& [action, count] : fired)
            EXPECT_EQ(count, action == c.reaches ? 1 : 0)
                << QKeySequence(c.keys).toString().toStdString() << " fired " << action->text().toStdString();
        if (c.reaches) EXPECT_EQ(fired[c.reaches], 1) << QKeySequence(c.keys).toString().toStdString();
    }
    // The deck active last is now the second one.
    activate(front);
    field->setFocus();
    fired.clear();
    QTest::keyClick(field, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(fired[&takeSecond], 1);
    EXPECT_EQ(fired[&takeFirst], 0);

    // The focused field keeps its editing keys: Ctrl+Z undoes the typing.
    activate(first);
    activate(front);
    field->setFocus();
    QTest::keyClicks(field, "cue");
    fired.clear();
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(field->text(), "cue");
    EXPECT_EQ(fired[&undo], 0);
    // Without the field's focus Ctrl+Z reaches the deck.
    field->clearFocus();
    QTest::keyClick(&front, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fired[&undo], 1);
    // A disabled action is not reached.
    takeFirst.setEnabled(false);
    fired.clear();
    QTest::keyClick(&front, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(fired[&takeFirst], 0);
    EXPECT_EQ(fired[&takeSecond], 0);
}

}  // namespace
}  // namespace velmorant
