#include <gtest/gtest.h>

#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include "ViewTestSupport.h"
#include "ui/kit/KeepsFocusAcrossRestyle.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using Clock = KeepsFocusAcrossRestyle::Clock;

/// A window with a control whose two looks are two pages of a stack (switching replaces the
/// focused widget) and another button to move focus to.
struct Window {
    QWidget window;
    QStackedWidget* control = new QStackedWidget;
    QPushButton* ordinary = new QPushButton("Go Live");
    QPushButton* prominent = new QPushButton("Go Live");
    QPushButton* other = new QPushButton("Other");
    Clock::time_point now{};

    Window() {
        auto* layout = new QVBoxLayout(&window);
        control->addWidget(ordinary);
        control->addWidget(prominent);
        control->setFocusProxy(ordinary);
        layout->addWidget(control);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    /// What the owner does when the flag changes: shows the other look, then tells the keeper.
    void restyle(KeepsFocusAcrossRestyle& keeper, bool toProminent) {
        QPushButton* shown = toProminent ? prominent : ordinary;
        control->setCurrentWidget(shown);
        control->setFocusProxy(shown);
        keeper.setProminent(toProminent);
        QCoreApplication::processEvents();  // the restore runs on the next turn
    }
    bool controlHasFocus() const {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == control || control->isAncestorOf(focus));
    }
};

TEST(KeepsFocusAcrossRestyle, AFocusedControlKeepsFocusWhenItsLookIsReplaced) {
    Window w;
    KeepsFocusAcrossRestyle keeper(w.control, false, [&] { return w.now; });
    w.ordinary->setFocus();
    ASSERT_TRUE(keeper.focused());
    w.restyle(keeper, true);
    EXPECT_EQ(QApplication::focusWidget(), w.prominent);
}

TEST(KeepsFocusAcrossRestyle, RegainsFocusLostJustBeforeTheChangeOnly) {
    struct Case {
        std::chrono::milliseconds lostBefore;
        bool regains;
    };
    for (const Case c : {Case{300ms, true}, Case{499ms, true}, Case{600ms, false}}) {
        Window w;
        KeepsFocusAcrossRestyle keeper(w.control, false, [&] { return w.now; });
        w.ordinary->setFocus();
        w.other->setFocus();
        ASSERT_FALSE(keeper.focused());
        ASSERT_TRUE(keeper.focusLeftAt());
        w.now += c.lostBefore;
        w.restyle(keeper, true);
        EXPECT_EQ(w.controlHasFocus(), c.regains) << c.lostBefore.count();
        // The restore does not clear when focus left; only focus coming back does.
        if (c.regains) EXPECT_FALSE(keeper.focusLeftAt());
    }
}

TEST(KeepsFocusAcrossRestyle, NeverTakesFocusItDidNotHave) {
    Window w;
    w.other->setFocus();
    // Made while prominent, as a window opens: no focus is taken.
    KeepsFocusAcrossRestyle keeper(w.control, true, [&] { return w.now; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.controlHasFocus());
    w.restyle(keeper, false);
    w.restyle(keeper, true);
    EXPECT_EQ(QApplication::focusWidget(), w.other);
}

}  // namespace
}  // namespace velmorant
