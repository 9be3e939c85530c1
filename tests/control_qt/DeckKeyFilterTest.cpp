/*
 * Sends Qt key and mouse events to widgets and checks who gets each key: the focused control, a
 * menu shortcut or the deck. The fixture joins one keyboard to a fake deck, whose recorded calls
 * show what the deck took, and installs a filter that hands the application's key events to that
 * keyboard. Which widget has the focus, and how it got it, decides the outcome, so tests settle
 * window activation and focus before they press anything. Counters on the two actions and a clock
 * set by hand make shortcuts and timed refusals visible.
 */
#include "control/qt/DeckKeyFilter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "DeckFixture.h"
#include "control/DeckKeyboard.h"
#include "TestApplication.h"

namespace velmorant::test {
namespace {

// A deck window with a text field, a list and two menu actions, a full-screen output window
// beside it, and the keyboard over a fake deck.
class DeckKeyFilterTest : public DeckTest {
protected:
    // GoogleTest runs this before it builds the first fixture object. The fixture holds widgets as
    // members, and a QWidget cannot be constructed without a QApplication.
    static void SetUpTestSuite() { application(); }
    void SetUp() override {
        DeckTest::SetUp();
        // The window owns the layout, the field, the list and the actions through Qt's parent
        // links, so the raw pointers need no delete.
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        list = new QListWidget(&window);
        list->addItems({"Anchor", "Queen", "Studio"});
        layout->addWidget(field);
        layout->addWidget(list);
        recordAction = new QAction("Start Recording", &window);
        recordAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
        window.addAction(recordAction);
        QObject::connect(recordAction, &QAction::triggered, [this] { ++recordings; });
        // The two shortcuts differ by Shift alone. A Ctrl+R that got past the deck would trigger
        // this one, so its counter must stay at 0.
        decoyAction = new QAction("Never", &window);
        decoyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
        window.addAction(decoyAction);
        QObject::connect(decoyAction, &QAction::triggered, [this] { ++decoys; });
        window.setGeometry(0, 0, 400, 300);
        // Spans x 1000 to 1320, clear of the deck window's 0 to 400. The Esc check moves it on top
        // of the deck.
        output.setGeometry(1000, 0, 320, 180);

        keyboard->setModel(&deck);
        DeckKeyFilter::Hooks hooks;
        // Both hooks read the fixture at the time they are called, so a test can flip
        // spaceAlwaysPlays after the filter is installed.
        hooks.isOutputWindow = [this](const QWidget* widget) { return widget == &output; };
        hooks.spaceAlwaysPlays = [this] { return spaceAlwaysPlays; };
        filter = std::make_unique<DeckKeyFilter>(keyboard, &window, hooks);
        filter->install();
        window.show();
        activate(&window);
    }
    void TearDown() override {
        // Goes first, while the window, the keyboard and the fixture that its hooks point into
        // still exist.
        filter.reset();
        DeckTest::TearDown();
    }
    // Qt gives the key focus inside the active window, and activation arrives through the event
    // loop, hence the wait. A failed ASSERT returns from this helper alone, not from its caller.
    void activate(QWidget* target) {
        target->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(target));
    }

public:
    QWidget window;
    QWidget output;
    QLineEdit* field = nullptr;
    QListWidget* list = nullptr;
    QAction* recordAction = nullptr;
    QAction* decoyAction = nullptr;
    int recordings = 0;
    int decoys = 0;
    bool spaceAlwaysPlays = false;
    FakeDeck deck;
    // Stands still until a test adds to it, so a time limit can be met exactly and without
    // waiting.
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    std::shared_ptr<DeckKeyboard> keyboard = std::make_shared<DeckKeyboard>([this] { return now; });
    // Declared last and so destroyed first, before the keyboard and the window it was given.
    std::unique_ptr<DeckKeyFilter> filter;
};

TEST_F(DeckKeyFilterTest, TheFocusedFieldTypesAndTheFirstEscLeavesIt) {
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_T);
    QTest::keyClick(field, Qt::Key_Space);
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(field->text(), "t a");
    EXPECT_TRUE(deck.calls.empty()) << "the deck took no key of the field";
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(field->hasFocus()) << "Esc leaves the field";
    // The focus lands on the window itself rather than nowhere, so the T below has a receiver
    // inside the deck.
    EXPECT_EQ(QApplication::focusWidget(), &window);
    QTest::keyClick(&window, Qt::Key_T);
    EXPECT_EQ(field->text(), "t a") << "with the field left, T is the deck's";
}

TEST_F(DeckKeyFilterTest, CtrlRIsRefusedAndNeverReachesAShortcutWhileCtrlShiftRDoes) {
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    // The clock has not moved since the first press, so this one is consumed as well but raises no
    // second alert.
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(decoys, 0) << "the deck consumed Ctrl+R before the shortcuts";
    ASSERT_EQ(deck.alerts.size(), 1u) << "refused once within 5 s";
    EXPECT_EQ(deck.alerts[0].title, "Press R for Vazaro");
    deck.alerts.clear();
    // Exactly 5 s after the first refusal: the limit itself already counts as past.
    now += std::chrono::seconds(5);
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(deck.alerts.size(), 1u) << "again after 5 s";

    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(recordings, 1) << "Ctrl+Shift+R reaches the menu action";
    EXPECT_TRUE(deck.callsStarting("deck").empty());
}

TEST_F(DeckKeyFilterTest, AListKeepsItsLettersAndSpacePlaysTheDeck) {
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
    QTest::keyClick(list, Qt::Key_Q);
    ASSERT_TRUE(list->currentItem());
    // Typing a letter in a list view jumps to the next row that starts with it, here the second of
    // three.
    EXPECT_EQ(list->currentItem()->text(), "Queen") << "Q reached the list's keyboard search";
    EXPECT_TRUE(deck.calls.empty());
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(deck.calls.empty()) << "Space still plays the deck";
    EXPECT_TRUE(DeckSpeech::shared().lastDeckKeyAt);
}

TEST_F(DeckKeyFilterTest, ADropDownOrButtonReachedWithTabTakesSpaceAndArrowsAndAClickedOneDoesNot) {
    auto* services = new QComboBox(&window);
    services->addItems({"Custom RTMP", "Local", "Other"});
    auto* start = new QPushButton("Start", &window);
    int pressed = 0;
    QObject::connect(start, &QPushButton::clicked, [&] { ++pressed; });
    // Qt chains the Tab order by creation, so the drop-down, Start and Stop follow the field and
    // the list in that order.
    window.layout()->addWidget(services);
    auto* stop = new QPushButton("Stop", &window);
    window.layout()->addWidget(start);
    window.layout()->addWidget(stop);
    // A layout shows a widget added to a visible window later, from the event loop. Stop was added
    // last, so its turn means the others are shown too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stop->isVisible(); }));
    // Tab order: field, list, drop-down, button.
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    // Real Tab presses rather than setFocus, because the route by which a control got the focus
    // decides whether it keeps Space and the arrows.
    QTest::keyClick(field, Qt::Key_Tab);
    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_TRUE(services->hasFocus());
    QTest::keyClick(services, Qt::Key_Down);
    EXPECT_EQ(services->currentIndex(), 1) << "Down chose the next service";
    QTest::keyClick(services, Qt::Key_Tab);
    ASSERT_TRUE(start->hasFocus());
    QTest::keyClick(start, Qt::Key_Space);
    EXPECT_EQ(pressed, 1) << "Space pressed the button";
    EXPECT_TRUE(deck.calls.empty());

    // The mouse takes the focus to the field, then to the button.
    QTest::mouseClick(field, Qt::LeftButton);
    // The detour over the field makes the button's next focus come from the click and not from the
    // earlier Tab.
    ASSERT_TRUE(field->hasFocus());
    QTest::mouseClick(start, Qt::LeftButton);
    // The click itself counts as a press, 1 to 2, so the Space that follows must leave the counter
    // at 2.
    ASSERT_EQ(pressed, 2);
    ASSERT_TRUE(start->hasFocus());
    QTest::keyClick(start, Qt::Key_Space);
    EXPECT_EQ(pressed, 2) << "a clicked button does not keep Space";
    EXPECT_FALSE(deck.calls.empty()) << "Space played the deck";

    // The focused button hides: Qt moves the focus on as if by Tab, but no Tab was pressed.
    deck.calls.clear();
    start->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stop->hasFocus(); }));
    QTest::keyClick(stop, Qt::Key_Space);
    EXPECT_FALSE(deck.calls.empty()) << "Space played the deck, not the control the focus fell to";
}

TEST_F(DeckKeyFilterTest, WithSpaceAlwaysPlaysAButtonReachedWithTabLeavesSpaceToTheDeck) {
    auto* start = new QPushButton("Start", &window);
    int pressed = 0;
    QObject::connect(start, &QPushButton::clicked, [&] { ++pressed; });
    window.layout()->addWidget(start);
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isVisible(); }));
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_TRUE(start->hasFocus());

    // Switched on after Tab has given the button the focus: the preference overrides a claim to
    // Space that the button already had.
    spaceAlwaysPlays = true;
    QTest::keyClick(start, Qt::Key_Space);
    EXPECT_EQ(pressed, 0) << "the button was not pressed";
    EXPECT_FALSE(deck.calls.empty()) << "Space played the deck";

    // The focus has not moved since the Tab, so the same button gets Space back as soon as the
    // hook answers false.
    spaceAlwaysPlays = false;
    deck.calls.clear();
    QTest::keyClick(start, Qt::Key_Space);
    EXPECT_EQ(pressed, 1) << "the preference off: Space presses the button";
    EXPECT_TRUE(deck.calls.empty());
}

TEST_F(DeckKeyFilterTest, JInTheOutputWindowShuttlesAndTheDeckWindowComesBack) {
    vazaroFocus(deck);
    deck.v.replay.mode = ProgramMode::replay;
    output.show();
    activate(&output);
    // The key goes to a separate top-level window. The isOutputWindow hook is what ties that
    // window to the deck.
    QTest::keyClick(&output, Qt::Key_J);
    EXPECT_EQ(deck.callsStarting("shuttleReverse").size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }))
        << "the deck window is active again";

    // Now spans 100 to 420 by 100 to 280, which overlaps the deck window's 0 to 400 by 0 to 300.
    output.setGeometry(100, 100, 320, 180);
    activate(&output);
    deck.calls.clear();
    QTest::keyClick(&output, Qt::Key_Escape);
    EXPECT_TRUE(deck.calls.empty()) << "over the deck, Esc is the output window's";
}

TEST_F(DeckKeyFilterTest, TheDeckAsContentOfAWindowOfItsOwnTakesTheKeysOfThatWindow) {
    // The application's windows hold the deck inside a top-level window of their own.
    filter.reset();
    window.hide();
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    auto* content = new QWidget(&frame);
    content->setFocusPolicy(Qt::StrongFocus);
    auto* title = new QLineEdit(content);
    (new QVBoxLayout(content))->addWidget(title);
    layout->addWidget(content);
    frame.setGeometry(0, 0, 400, 300);
    // Works with neither hook set. As a later local than the frame, it is destroyed before the
    // widgets it watches.
    DeckKeyFilter inner(keyboard, content, {});
    inner.install();
    frame.show();
    activate(&frame);

    content->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->hasFocus(); }));
    QTest::keyClick(content, Qt::Key_Space);
    EXPECT_FALSE(deck.calls.empty()) << "Space reached the deck";
    deck.calls.clear();
    title->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->hasFocus(); }));
    QTest::keyClick(title, Qt::Key_T);
    EXPECT_EQ(title->text(), "t");
    EXPECT_TRUE(deck.calls.empty()) << "a field inside the deck keeps its letters";
}

TEST_F(DeckKeyFilterTest, KeysPassOnceTheDeckWindowIsGone) {
    window.setFocus();
    // Left installed, this filter would take J for the deck and hide what the late one does.
    filter.reset();
    auto* gone = new QWidget;
    DeckKeyFilter late(keyboard, gone, {});
    late.install();
    // The filter outlives its deck widget here. The next key must find that out instead of using
    // the dead pointer.
    delete gone;
    QTest::keyClick(&window, Qt::Key_J);
    EXPECT_TRUE(deck.calls.empty());
}

}  // namespace
}  // namespace velmorant::test
