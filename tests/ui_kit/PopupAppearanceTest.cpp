// Popups open with the appearance of the window they open from: a menu or popover owned by a
// widget of a dark window draws dark and follows a later change of that window's palette; a
// menu without an owner takes the active window's palette; a popup given a palette on purpose
// keeps it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>

#include "ui/kit/Popover.h"
#include "ui/kit/PopupAppearance.h"

namespace velmorant {
namespace {

QPalette paletteOf(QColor window, QColor text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, window);
    palette.setColor(QPalette::Text, text);
    return palette;
}

const QColor darkGround(30, 30, 32), lightGround(246, 246, 246);

// A shown window in the dark palette with one button-sized child that popups open from.
struct DarkWindow {
    QWidget window;
    QLabel* owner = new QLabel("Program", &window);
    DarkWindow() {
        PopupAppearance::install();
        window.setAttribute(Qt::WA_DontShowOnScreen);
        (new QVBoxLayout(&window))->addWidget(owner);
        window.setPalette(paletteOf(darkGround, Qt::white));
        window.show();
    }
};

void showAndHide(QWidget* popup) {
    popup->setAttribute(Qt::WA_DontShowOnScreen);
    popup->show();
    QCoreApplication::processEvents();
    popup->hide();
}

TEST(PopupAppearance, APopupTakesThePaletteOfTheWindowItOpensFromAndFollowsIt) {
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget* owner)> make;
    };
    const std::vector<Case> cases{
        {"menu", [](QWidget* owner) { return static_cast<QWidget*>(new QMenu(owner)); }},
        {"submenu", [](QWidget* owner) {
             auto* outer = new QMenu(owner);
             return static_cast<QWidget*>(outer->addMenu("Transition"));
         }},
        {"popover", [](QWidget* owner) { return static_cast<QWidget*>(new Popover(owner)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DarkWindow w;
        QWidget* popup = c.make(w.owner);
        ASSERT_TRUE(popup->isWindow());
        EXPECT_NE(popup->palette().color(QPalette::Window), darkGround) << "a window of its own starts apart";
        showAndHide(popup);
        EXPECT_EQ(popup->palette().color(QPalette::Window), darkGround);
        EXPECT_EQ(popup->palette().color(QPalette::WindowText), QColor(Qt::white));

        // The window turns light: the popup follows without being shown again.
        w.window.setPalette(paletteOf(lightGround, Qt::black));
        EXPECT_EQ(popup->palette().color(QPalette::Window), lightGround);
    }
}

TEST(PopupAppearance, APaletteChosenForAPopupStays) {
    DarkWindow w;
    const QColor chosen(192, 0, 19);
    QMenu own(w.owner);
    own.setPalette(paletteOf(chosen, Qt::white));
    QMenu ownLoose("Help");
    ownLoose.setPalette(paletteOf(chosen, Qt::white));
    showAndHide(&own);
    showAndHide(&ownLoose);
    EXPECT_EQ(own.palette().color(QPalette::Window), chosen);
    EXPECT_EQ(ownLoose.palette().color(QPalette::Window), chosen);
}

TEST(PopupAppearance, AMenuWithoutOwnerTakesTheActiveWindowsPalette) {
    PopupAppearance::install();
    QWidget window;
    window.setPalette(paletteOf(darkGround, Qt::white));
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) GTEST_SKIP() << "this platform activates no window";
    QMenu loose("View");
    showAndHide(&loose);
    EXPECT_EQ(loose.palette().color(QPalette::Window), darkGround);
    // Shown again after the window turned light, it is light.
    window.setPalette(paletteOf(lightGround, Qt::black));
    showAndHide(&loose);
    EXPECT_EQ(loose.palette().color(QPalette::Window), lightGround);
}

}  // namespace
}  // namespace velmorant
