// The switching controls as widgets, offscreen over a test model: the T-bar under the pointer
// and assistive tools, the transition menu read as actions, fade to black drawn lit and
// blinking, and the mixer button moving its placement.
#include <chrono>
#include <limits>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "settings/DefaultsStore.h"
#include "ui/kit/model/Theme.h"
#include "ui/switching/DeckButtons.h"
#include "ui/switching/TBar.h"
#include "ui/switching/TransitionControls.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

// Drives the switching controls with synthetic mouse events and through their accessibility
// interfaces, then checks what they report and what they show. The T-bar tests need no model: this
// fixture logs each drag callback in `calls`, in order, and `accepts` decides whether a drag may
// begin. The tests after them build widgets over a test model with fake services, so a click or
// menu choice travels through the model and is read back from settings, service counts and labels.
struct TBarFixture {
    // Read when a drag begins, so a test can change it between two drags on the same bar.
    bool accepts = true;
    std::vector<std::string> calls;
    // Declared after `calls` and so destroyed before it: a bar that releases the switcher while
    // being destroyed can still write to the log. The callbacks capture `this`, so the fixture
    // must stay where it was built.
    std::unique_ptr<TBar> bar = std::make_unique<TBar>(TBarDrag::Actions{
        [this] {
            calls.push_back(accepts ? "begin" : "refused");
            return accepts;
        },
        [this](double p) { calls.push_back("set " + std::to_string(int(std::lround(p * 100)))); },
        [this] { calls.push_back("release"); },
    });
    TBarFixture() {
        // The width gives 200 pixels of travel with 7 left over at each end, which `at` relies on:
        // position 0.4 is x = 7 + 80 = 87. Change the two together.
        bar->resize(214, 24);
        bar->show();
    }
    /// The x at which the knob's centre sits at `position`.
    QPoint at(double position) const { return {int(std::lround(7 + position * 200)), 12}; }
};

TEST(TBarWidget, ThePointerDrivesTheSwitcherAndTheKnobGoesHomeOnRelease) {
    TBarFixture f;
    QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.at(0.1));
    QTest::mouseMove(f.bar.get(), f.at(0.4));
    QTest::mouseMove(f.bar.get(), f.at(0.7));
    EXPECT_NEAR(f.bar->position(), 0.7, 0.01);
    QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, f.at(0.7));
    // The press itself already sets a position. Of the three "set 70" entries one comes from the
    // last move and two from the release, ahead of the closing "release".
    EXPECT_EQ(f.calls, (std::vector<std::string>{"begin", "set 10", "set 40", "set 70", "set 70", "set 70", "release"}));
    EXPECT_EQ(f.bar->position(), 0);
    EXPECT_FALSE(f.bar->holding());

    // Refused: the knob follows without effect and comes home.
    f.calls.clear();
    f.accepts = false;
    QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.at(0.5));
    QTest::mouseMove(f.bar.get(), f.at(0.6));
    EXPECT_NEAR(f.bar->position(), 0.6, 0.01);
    QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, f.at(0.6));
    // A refused drag sends neither positions nor a release, since the switcher never accepted a
    // begin that would need ending.
    EXPECT_EQ(f.calls, std::vector<std::string>{"refused"});
    EXPECT_EQ(f.bar->position(), 0);
}

TEST(TBarWidget, HiddenDisabledOrDestroyedMidDragItReleasesTheSwitcher) {
    struct Case {
        const char* name;
        std::function<void(TBarFixture&)> interrupt;
    };
    // Three ways to lose the mouse release in mid-drag; each must still end the transition, or the
    // switcher would be left holding it.
    const std::vector<Case> cases{
        {"hidden", [](TBarFixture& f) { f.bar->hide(); }},
        {"disabled", [](TBarFixture& f) { f.bar->setEnabled(false); }},
        {"destroyed", [](TBarFixture& f) { f.bar.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBarFixture f;
        QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.at(0.3));
        QTest::mouseMove(f.bar.get(), f.at(0.55));
        c.interrupt(f);
        // The last position is sent once more and then released, the same for all three cases.
        // `calls` belongs to the fixture, so it can be read even after the bar is gone.
        EXPECT_EQ(f.calls, (std::vector<std::string>{"begin", "set 30", "set 55", "set 55", "release"}));
        // Empty in the "destroyed" case, where the log is all that is left to check.
        if (f.bar) {
            EXPECT_FALSE(f.bar->holding());
            EXPECT_EQ(f.bar->position(), 0);
        }
    }
}

TEST(TBarWidget, AssistiveToolsReadItAndMoveNothing) {
    TBarFixture f;
    f.bar->setToolTip("T-bar: drag to run the Fade by hand.");
    int autos = 0;
    f.bar->setAutoAction([&] { ++autos; });
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(f.bar.get());
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Slider);
    EXPECT_EQ(access->text(QAccessible::Name), "T-bar");
    EXPECT_EQ(access->text(QAccessible::Description), "Drag to transition by hand. Use the Auto action to run the transition.");
    EXPECT_EQ(access->text(QAccessible::Value), "0 percent");
    ASSERT_NE(access->valueInterface(), nullptr);
    // A value inside the range, one below it, one above it and one that is not a number: none may
    // move the knob or reach the switcher.
    for (double value : {0.6, -0.5, 1.5, std::numeric_limits<double>::quiet_NaN()}) {
        access->valueInterface()->setCurrentValue(value);
        EXPECT_EQ(f.bar->position(), 0) << value;
    }
    EXPECT_TRUE(f.calls.empty());
    ASSERT_NE(access->actionInterface(), nullptr);
    EXPECT_TRUE(access->actionInterface()->actionNames().contains("Auto"));
    // Auto has its own callback, so running it counts once in `autos` and leaves the drag log
    // empty.
    access->actionInterface()->doAction("Auto");
    EXPECT_EQ(autos, 1);
    EXPECT_TRUE(f.calls.empty());

    // 0.375 lands on x = 7 + 75 = 82, which is 37.5 percent of the travel; the spoken value drops
    // the half and says 37.
    QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.at(0.375));
    EXPECT_EQ(access->text(QAccessible::Value), "37 percent");
    QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, f.at(0.375));
}

// ---- Over the model.

class SwitchingControls : public ::testing::Test {
protected:
    // Installs the services before each test body and delivers what that posted to the main
    // thread, so the widgets are built over a settled model.
    void SetUp() override {
        model->services.set(services);
        model.drain();
    }
    test::FakeAppState model;
    // Shared with the model, so a test can count the calls that arrived there.
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
};

// Flattens a menu into comparable text: a separator with a title becomes "[Length]", a checked
// item gains a star as in "Fade*", and untitled separators are left out.
QStringList menuLines(QMenu& menu) {
    QStringList lines;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() && !action->text().isEmpty()) lines << "[" + action->text() + "]";
        else if (!action->isSeparator()) lines << action->text() + (action->isChecked() ? "*" : "");
    }
    return lines;
}

TEST_F(SwitchingControls, TheMenuSetsTheTransitionAndRechoosingWritesNothing) {
    TransitionControls controls(*model, true, true);
    // 0.75 s is not among the lengths offered, so no length carries a tick, yet the button must
    // still show the value in use.
    model->settings().switcherFadeSeconds.set(0.75);
    controls.rebuildMenu();
    EXPECT_EQ(menuLines(*controls.lengthMenu()),
              (QStringList{"[Transition]", "Fade*", "Dip", "Wipe", "Slide", "Zoom", "[Length]", "0.25 s", "0.5 s", "1 s",
                           "1.5 s", "2 s", "3 s"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(controls.lengthButton()->text(), "0.75 s");

    int writes = 0;
    // Both connections feed one tally. Connecting does not itself report a value, or the count
    // would not be zero after "Fade" is chosen again.
    auto kindWrites = model->settings().switcherTransitionKind.connect([&](const auto&) { ++writes; });
    auto lengthWrites = model->settings().switcherFadeSeconds.connect([&](const auto&) { ++writes; });
    // Looks the action up on each use, so no pointer is kept across `rebuildMenu`. The cast gives
    // both returns the same type, which the lambda's deduced return type requires.
    const auto item = [&](const QString& title) {
        for (QAction* action : controls.lengthMenu()->actions())
            if (action->text() == title) return action;
        return static_cast<QAction*>(nullptr);
    };
    item("Fade")->trigger();
    EXPECT_EQ(writes, 0);
    item("Dip")->trigger();
    item("2 s")->trigger();
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(model->settings().switcherTransitionKind(), SwitcherTransitionKind::dip);
    EXPECT_EQ(model->settings().switcherFadeSeconds(), 2.0);
    controls.rebuildMenu();
    // Both items are already in use after the two writes above, so the tally has to stay at 2.
    item("2 s")->trigger();
    item("Dip")->trigger();
    EXPECT_EQ(writes, 2);

    // The labels follow at once.
    QCoreApplication::processEvents();
    EXPECT_EQ(controls.autoButton()->text(), "Dip");
    EXPECT_EQ(controls.autoButton()->accessibleName(), "Auto transition, Dip, 2 s");
    EXPECT_EQ(controls.lengthButton()->text(), "2 s");
}

TEST_F(SwitchingControls, CutFollowsTheDelayAndTheCompactDeckHidesTheTBar) {
    TransitionControls controls(*model, true, true);
    controls.resize(160, 220);
    // `isVisible` is true only once the parent is shown too, so the T-bar checks below depend on
    // this.
    controls.show();
    EXPECT_EQ(controls.cutButton()->toolTip(), "Cut (C or T): what is in Preview goes to Program at once.");
    model->settings().programDelayEnabled.set(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(controls.cutButton()->toolTip(),
              "Cut (C or T): what is in Preview goes Live at once and reaches viewers after the delay.");
    EXPECT_TRUE(controls.tbar()->isVisible());
    controls.setCompact(true);
    EXPECT_FALSE(controls.tbar()->isVisible());
    EXPECT_TRUE(controls.lengthButton()->isVisible());

    // With both flags false the two controls do not exist and their accessors return null, whereas
    // compact mode keeps the T-bar and merely hides it.
    TransitionControls bare(*model, false, false);
    EXPECT_EQ(bare.tbar(), nullptr);
    EXPECT_EQ(bare.lengthButton(), nullptr);
}

TEST_F(SwitchingControls, FadeToBlackLightsBlinksAndReadsAsBlack) {
    // Fixes the motion setting so the blink does not depend on the machine running the test.
    // Declared before the button, it stays installed until the button is gone.
    test::ScopedAccessibility accessibility;
    FadeToBlackButton button(model->settings(), model->delayEditsModel, *model);
    button.resize(80, 28);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(QAccessible::Name), "Fade to black");
    EXPECT_EQ(access->text(QAccessible::Value), "");
    EXPECT_FALSE(button.viewState().lit);

    double seconds = 0.2;
    // Holds `seconds` by reference, so assigning to it moves the blink without waiting: at 0.2 the
    // face is full, at 0.7 it is dimmed.
    button.setClock([&] {
        return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(978307200 + seconds)));
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(services->count("toggleFadeToBlack"), 1u);
    ASSERT_TRUE(model->delayEditsModel.programFadedToBlack());
    EXPECT_TRUE(button.viewState().lit);
    EXPECT_TRUE(button.blinkTimerRunning());
    EXPECT_EQ(access->text(QAccessible::Name), "Fade up from black");
    EXPECT_EQ(access->text(QAccessible::Value), "Program is black");

    const QPoint middle(40, 14);
    const QColor full = test::grabbed(button).pixelColor(middle - QPoint(30, 0));
    EXPECT_TRUE(test::near(full, Theme::onAir())) << full.name().toStdString();
    seconds = 0.7;
    // Starts transparent and is rendered without the window background, so the pixel's alpha is
    // the face's own opacity, 0.45 when dimmed.
    QImage dim(button.size(), QImage::Format_ARGB32);
    dim.fill(Qt::transparent);
    button.render(&dim, {}, {}, QWidget::DrawChildren);
    EXPECT_NEAR(dim.pixelColor(middle - QPoint(30, 0)).alphaF(), 0.45, 0.02);

    // Takes effect at once: the clock still stands at the dimmed moment, 0.7, but the face returns
    // to full opacity and stays lit without blinking.
    accessibility.set({.reduceMotion = true});
    EXPECT_FALSE(button.blinkTimerRunning());
    EXPECT_EQ(button.faceOpacity(), 1.0);

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.viewState().lit);
    EXPECT_FALSE(button.blinkTimerRunning());
}

TEST_F(SwitchingControls, TheMixerButtonMovesThePlacementAndOpensTheWindowOnce) {
    // The placement lives in this store, shared by the button and the test, which is how a change
    // made outside the button reaches its label.
    const auto defaults = model->settings().defaults();
    std::vector<std::string> opened;
    MixerButton button(defaults, [&](const std::string& id) { opened.push_back(id); });
    EXPECT_EQ(button.text(), "Show Audio Mixer");
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.placement(), "docked");
    EXPECT_EQ(button.text(), "Hide Audio Mixer");
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.placement(), "hidden");

    // Another writer's change shows at once.
    defaults->set("audioMixerPlacement", "window");
    EXPECT_EQ(button.text(), "Hide Audio Mixer");
    // With the placement at "window" a click keeps it and asks for the mixer's window by id. The
    // two clicks before this one, between "docked" and "hidden", opened nothing.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.placement(), "window");
    EXPECT_EQ(opened, std::vector<std::string>{"audio-mixer"});

    // An unknown stored value must not leave the button stuck: the next click replaces it with
    // "docked", and the count of opened windows stays at one.
    defaults->set("audioMixerPlacement", "bogus");
    EXPECT_EQ(button.accessibleName(), "Hide the Audio Mixer");
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.placement(), "docked");
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace velmorant
