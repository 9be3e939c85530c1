/*
 * Drives the real edit points widget over a fake app state and checks both directions: model
 * changes must reach labels, tooltips, palettes, badges and accessibility text, and clicks, keys
 * and menu items must reach the model or the recorded service calls. The fixture supplies a 25 fps
 * engine and small setters, and the tests build a group with them, move the points or the clock,
 * then read the widgets. Much of the input is synthetic and handled synchronously, but popups and
 * repaints settle through the event loop, so events are processed before those results are read.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTest>

#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "ui/editpoints/EditPointsGroup.h"
#include "ui/kit/model/Theme.h"
#include "ui/timeline/EditHistory.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

namespace R = EditPointsRules;

// Each test gets a fresh fixture, so recorded service calls and selections never carry over from
// one test to the next.
class EditPointsGroupTest : public testing::Test {
protected:
    // The body runs after both members at the bottom of the class are built, so the services exist
    // when they are installed. At 25 fps one frame lasts 0.04 s, which the expected lengths rely
    // on: 310 frames read as 12.4 s.
    EditPointsGroupTest() {
        model->services.forceSet(services);
        // The status is copied, changed and set back whole, which keeps its other fields as they
        // were.
        EngineStatus status = model->engine();
        status.frameRate = FrameRate{1, 25};
        model->engine.set(status);
    }

    // In is written before Out, so for a moment the model holds the new In beside the old Out.
    // Nothing is checked until both are set.
    void select(std::optional<int64_t> in, std::optional<int64_t> out) {
        model->delayEditsModel.editIn.set(in);
        model->delayEditsModel.editOut.set(out);
    }

    // Showing the group matters because a child of a hidden parent reports isVisible() as false,
    // and sizing it gives the geometry checks a real layout. The group refers to the fixture's
    // model, so it must not outlive the test body.
    std::unique_ptr<EditPointsGroup> makeGroup(StripStep step = StripStep::full) {
        auto group = std::make_unique<EditPointsGroup>(*model, step);
        group->show();
        group->adjustSize();
        QCoreApplication::processEvents();
        return group;
    }

    // Qt owns the returned interface, so callers don't delete it. It is null for a widget that has
    // none, and read() uses it unchecked.
    static QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }
    static QString read(QWidget* widget, QAccessible::Text kind) { return accessible(widget)->text(kind); }

    // Sets only what the delay reports as possible; no edit is made, and the other delay fields
    // keep their values.
    void setUndoRedo(bool canUndo, bool canRedo) {
        ProgramDelayStatus status = model->programDelay();
        status.canUndo = canUndo;
        status.canRedo = canRedo;
        model->programDelay.set(status);
    }

    // Used through -> and *, like a pointer to the app state the groups are built on.
    test::FakeAppState model;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
};

// Covers a missing Out, an empty range, a reversed range and no points. Out is exclusive, so 100
// to 100 holds no frame and counts as no selection.
TEST_F(EditPointsGroupTest, noValidSelectionDisablesPreviewAndRemove) {
    struct Case {
        std::optional<int64_t> in, out;
    };
    // One group serves all four cases, so the widgets have to follow the model after they are
    // built.
    const auto group = makeGroup();
    for (const Case& c : {Case{100, std::nullopt}, Case{100, 100}, Case{200, 100}, Case{std::nullopt, std::nullopt}}) {
        select(c.in, c.out);
        EXPECT_FALSE(group->previewButton()->isEnabled());
        EXPECT_FALSE(group->removeButton()->isEnabled());
        EXPECT_EQ(group->removeButton()->label().current.title, "Remove");
        EXPECT_EQ(group->removeButton()->toolTip().toStdString(),
                  "Set In (I) and Out (O) first. Alt-click or right-click for Edit History, Undo and Redo.");
        EXPECT_EQ(group->previewButton()->toolTip().toStdString(), "Preview Cut. Set In (I) and Out (O) first.");
        EXPECT_TRUE(group->clickCatcher()->isVisible());
        // Qt gives a disabled button no mouse clicks, so the catcher has to cover exactly the same
        // rectangle to receive them in its place.
        EXPECT_EQ(group->clickCatcher()->geometry(), group->removeButton()->geometry());
        // The value speaks of the point alone: with 200 to 100 the range is invalid, yet In still
        // reads as set.
        EXPECT_EQ(read(group->inButton(), QAccessible::Value), c.in ? "Set" : "Not set");
    }
}

TEST_F(EditPointsGroupTest, removeReadsTheSelectionAtTheEngineRate) {
    const auto group = makeGroup();
    // 410 - 100 = 310 frames, and 310 / 25 = 12.4 s.
    select(100, 410);
    EXPECT_TRUE(group->removeButton()->isEnabled());
    EXPECT_EQ(group->removeButton()->label().current.title, "Remove 12.4 s");
    EXPECT_FALSE(group->clickCatcher()->isVisible());
    EXPECT_EQ(read(group->removeButton(), QAccessible::Name), "Remove 12.4 seconds");
    EXPECT_EQ(group->removeButton()->toolTip().toStdString(),
              "Remove 12.4 s from Program (X or Backspace). The full recording keeps it. Alt-click or right-click for "
              "Edit History, Undo and Redo.");
    // 1725 - 100 = 1625 frames, or 65 s. From a minute on the title switches to minutes and
    // seconds, while the accessible name spells the units out.
    select(100, 1725);
    EXPECT_EQ(group->removeButton()->label().current.title, "Remove 1:05");
    EXPECT_EQ(read(group->removeButton(), QAccessible::Name), "Remove 1 minute, 5 seconds");

    // Program on the live input with the delay on: the bypass note replaces the recording note.
    model->settings().programDelayEnabled.set(true);
    ProgramStatus program = model->program();
    program.source = ProgramSource::live;
    model->program.set(program);
    const std::string help = group->removeButton()->toolTip().toStdString();
    // Asserted, not expected, because the next line dereferences the note.
    ASSERT_TRUE(model->removeBypassNote());
    EXPECT_NE(help.find(*model->removeBypassNote()), std::string::npos) << help;
    EXPECT_EQ(help.find("The full recording keeps it."), std::string::npos) << help;
}

// The same button has two outcomes, told apart by the Alt key of a mouse click. The service counts
// add up through the test, so the second removal reads as 2.
TEST_F(EditPointsGroupTest, aClickRemovesAndAnAltClickOpensTheHistoryInstead) {
    const auto group = makeGroup();
    RemoveButton* remove = group->removeButton();

    select(100, 410);
    QTest::mouseClick(remove, Qt::LeftButton, Qt::AltModifier);
    EXPECT_TRUE(group->showsHistory());
    ASSERT_TRUE(group->historyPopup());
    EXPECT_TRUE(group->historyPopup()->isVisible());
    EXPECT_EQ(services->count("applyRemoval"), 0u);
    // Opening the history leaves the selection in place, and the key press further down removes
    // that same selection.
    EXPECT_TRUE(model->delayEditsModel.editIn());

    // Closing the popup clears the flag.
    group->historyPopup()->close();
    // The flag and the popup are read only after the event loop has run, so that clean-up queued
    // by the close is finished.
    QCoreApplication::processEvents();
    EXPECT_FALSE(group->showsHistory());
    EXPECT_FALSE(group->historyPopup());

    // The keyboard removes even with Alt held.
    remove->setFocus();
    QTest::keyClick(remove, Qt::Key_Space, Qt::AltModifier);
    EXPECT_EQ(services->count("applyRemoval"), 1u);
    EXPECT_FALSE(group->showsHistory());
    // A removal clears the points, which is why a new selection is made before the next click.
    EXPECT_FALSE(model->delayEditsModel.editIn());

    select(500, 600);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(services->count("applyRemoval"), 2u);
    EXPECT_FALSE(group->showsHistory());
}

TEST_F(EditPointsGroupTest, theHistoryPopupHoldsTheEditHistoryAndReturnInItsReasonClosesIt) {
    const auto group = makeGroup();
    // Undo and redo get opposite values, so a panel that mixed them up or ignored the model would
    // fail.
    setUndoRedo(true, false);
    select(100, 410);
    QTest::mouseClick(group->removeButton(), Qt::LeftButton, Qt::AltModifier);
    ASSERT_TRUE(group->historyPopup());
    EditHistoryPopover* panel = group->historyPopup()->content();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The panel is the model's: its Undo follows what the delay can undo.
    EXPECT_TRUE(panel->undoButton()->isEnabled());
    EXPECT_FALSE(panel->redoButton()->isEnabled());

    // The popup that holds the panel goes away after this key, so the panel pointer must not be
    // used from here on.
    QTest::keyClick(panel->reasonField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(group->historyPopup());
    EXPECT_FALSE(group->showsHistory());
}

TEST_F(EditPointsGroupTest, anAltClickOnTheDisabledRemoveOpensTheHistory) {
    const auto group = makeGroup();
    // In alone is no selection, so Remove stays disabled and the catcher is shown over it.
    select(100, std::nullopt);
    HistoryClickCatcher* catcher = group->clickCatcher();
    ASSERT_TRUE(catcher->isVisible());
    // Without Alt the click does nothing.
    QTest::mouseClick(catcher, Qt::LeftButton, Qt::NoModifier, catcher->rect().center());
    EXPECT_FALSE(group->showsHistory());
    QTest::mouseClick(catcher, Qt::LeftButton, Qt::AltModifier, catcher->rect().center());
    EXPECT_TRUE(group->showsHistory());
    EXPECT_TRUE(group->historyPopup());
    EXPECT_EQ(services->count("applyRemoval"), 0u);
    // The click area is not something accessibility reads.
    EXPECT_TRUE(accessible(catcher)->state().invisible);
}

// The menu is checked by position: 0 is the history, 2 undo, 3 redo and 5 clear, with separators
// at 1 and 4. Inserting an item means updating these indices.
TEST_F(EditPointsGroupTest, theRightClickMenuFollowsUndoRedoAndThePoints) {
    const auto group = makeGroup();
    struct Case {
        bool canUndo, canRedo;
        std::optional<int64_t> in;
    };
    for (const Case& c : {Case{false, false, std::nullopt}, Case{true, false, 100}, Case{false, true, 100}}) {
        setUndoRedo(c.canUndo, c.canRedo);
        // Out is left unset in every case, which keeps Remove disabled and the catcher in place.
        // In alone is enough to enable Clear Points.
        select(c.in, std::nullopt);
        // Right-clicked on the disabled Remove: the click area takes it.
        QWidget* target = group->clickCatcher();
        QContextMenuEvent event(QContextMenuEvent::Mouse, target->rect().center(), target->mapToGlobal(target->rect().center()));
        // sendEvent returns once the handler is done, so the menu has to open without blocking; a
        // handler that waited for the menu to close would stop the test here.
        QCoreApplication::sendEvent(target, &event);
        QMenu* menu = group->removeMenu();
        ASSERT_TRUE(menu);
        QStringList titles;
        for (QAction* action : menu->actions()) titles << (action->isSeparator() ? "-" : action->text());
        EXPECT_EQ(titles, QStringList({"Edit History and Reason…", "-", "Undo Edit", "Redo Edit", "-", "Clear Points"}));
        const QList<QAction*> actions = menu->actions();
        EXPECT_TRUE(actions[0]->isEnabled());
        EXPECT_EQ(actions[2]->isEnabled(), c.canUndo);
        EXPECT_EQ(actions[3]->isEnabled(), c.canRedo);
        EXPECT_EQ(actions[5]->isEnabled(), c.in.has_value());
        // Closed before the next round, so that each case opens its own menu with the current
        // state.
        menu->close();
    }

    // On the enabled Remove, the menu's items act.
    select(100, 200);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), group->removeButton()->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(group->removeButton(), &event);
    ASSERT_TRUE(group->removeMenu());
    // Triggering an action from code does not go through a click on the menu, and the same menu
    // serves again below for the history item, which works even with no points left.
    group->removeMenu()->actions()[5]->trigger();
    EXPECT_FALSE(model->delayEditsModel.editIn());
    EXPECT_FALSE(model->delayEditsModel.editOut());
    group->removeMenu()->actions()[0]->trigger();
    EXPECT_TRUE(group->showsHistory());
}

TEST_F(EditPointsGroupTest, namedAccessibilityActionsOfRemove) {
    const auto group = makeGroup();
    QAccessibleActionInterface* actions = accessible(group->removeButton())->actionInterface();
    ASSERT_TRUE(actions);
    // The press action uses Qt's own standard name and comes first. The custom names double as the
    // keys passed to doAction, so renaming one in the widget breaks the calls below.
    EXPECT_EQ(actions->actionNames(), QStringList({QAccessibleActionInterface::pressAction(), "Edit History and Reason",
                                                  "Undo Edit", "Redo Edit", "Clear Points"}));

    // Unavailable undo and redo do nothing.
    setUndoRedo(false, false);
    // Drops anything recorded during setup, so the empty list below speaks only of the two refused
    // actions.
    services->clearCalls();
    actions->doAction("Undo Edit");
    actions->doAction("Redo Edit");
    EXPECT_TRUE(services->calls().empty());
    setUndoRedo(true, true);
    actions->doAction("Redo Edit");
    EXPECT_EQ(services->count("redoEdit"), 1u);

    select(100, 200);
    actions->doAction("Clear Points");
    EXPECT_FALSE(model->delayEditsModel.editIn());

    // Pressing through accessibility removes (no event carries Alt).
    select(100, 200);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(services->count("applyRemoval"), 1u);

    actions->doAction("Edit History and Reason");
    EXPECT_TRUE(group->showsHistory());
    EXPECT_TRUE(group->historyPopup());
}

// In and Out carry their state in the accessible value, and Preview does the same: its value is
// empty when idle and filled while previewing, with the name unchanged.
TEST_F(EditPointsGroupTest, pointAndPreviewAccessibility) {
    const auto group = makeGroup();
    select(100, 200);
    EXPECT_EQ(read(group->inButton(), QAccessible::Name), "In");
    EXPECT_EQ(read(group->inButton(), QAccessible::Value), "Set");
    EXPECT_EQ(read(group->outButton(), QAccessible::Description), "Sets the Out point at the playhead.");
    EXPECT_EQ(read(group->outButton(), QAccessible::Help), "Set Out (O)");
    EXPECT_EQ(read(group->previewButton(), QAccessible::Value), "");
    model->delayEditsModel.isPreviewingCut.set(true);
    EXPECT_EQ(read(group->previewButton(), QAccessible::Value), "Previewing");
    EXPECT_EQ(read(group->previewButton(), QAccessible::Name), "Preview Cut");
    EXPECT_EQ(group->accessibleName(), "Edit points");

    // A set point draws its title in the role's ink; a disabled control keeps the disabled look.
    const QColor caution = Theme::inkColor(Theme::Role::caution, colorSchemeOf(group->inButton()));
    // The Active colour group is named explicitly, so the result does not depend on whether the
    // test window has focus.
    EXPECT_EQ(group->inButton()->palette().color(QPalette::Active, QPalette::ButtonText), caution);
    select(std::nullopt, std::nullopt);
    EXPECT_NE(group->inButton()->palette().color(QPalette::Active, QPalette::ButtonText), caution);
    // Remove is disabled by the empty selection above, so this reads the Disabled group: the
    // destructive ink must not override the greyed look.
    EXPECT_NE(group->removeButton()->labelView()->palette().color(QPalette::Disabled, QPalette::WindowText),
              Theme::inkColor(Theme::Role::destructive, colorSchemeOf(group.get())));
}

TEST_F(EditPointsGroupTest, pointButtonsAndPreviewCallTheModel) {
    const auto group = makeGroup();
    // Copies the clock snapshot and changes only Program's frame, so the other clock values stay
    // as they were.
    const auto programAt = [&](int64_t frame) {
        ClocksSnapshot snapshot = model->clocks.snapshot();
        snapshot.programFrame = frame;
        model->clocks.apply(snapshot);
    };
    // In the Program focus the deck sets the edit points at Program's frame.
    programAt(300);
    QTest::mouseClick(group->inButton(), Qt::LeftButton);
    programAt(400);
    QTest::mouseClick(group->outButton(), Qt::LeftButton);
    EXPECT_EQ(model->delayEditsModel.editIn(), 300);
    // Out is exclusive: it takes the frame after Program's.
    EXPECT_EQ(model->delayEditsModel.editOut(), 401);
    EXPECT_TRUE(group->inButton()->isSet());
    // In 300 and Out 401 form a valid range of 101 frames, which is what enables Preview for this
    // click.
    QTest::mouseClick(group->previewButton(), Qt::LeftButton);
    EXPECT_TRUE(model->delayEditsModel.isPreviewingCut());
}

TEST_F(EditPointsGroupTest, foldStepsShrinkPreviewCutThenRemovesAmount) {
    // 25 frames make 1.0 s, while the next selection makes 12.4 s: titles of different lengths
    // that must give the same size hint.
    select(100, 125);
    const auto group = makeGroup();
    const QSize oneSecond = group->removeButton()->sizeHint();
    select(100, 410);
    // The widest variant holds the width while the amount changes.
    EXPECT_EQ(group->removeButton()->sizeHint(), oneSecond);
    EXPECT_EQ(group->previewButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

    // Steps fold one after the other: at this one Preview loses its text while Remove still shows
    // its amount.
    group->setStep(StripStep::previewCutIcon);
    EXPECT_EQ(group->previewButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(group->removeButton()->label().current.title, "Remove 12.4 s");

    group->setStep(StripStep::removeDropsAmount);
    EXPECT_EQ(group->removeButton()->label().current.title, "Remove");
    // With the amount gone there is no changing text to reserve room for, so the button may
    // shrink.
    EXPECT_LT(group->removeButton()->sizeHint().width(), oneSecond.width());
}

TEST_F(EditPointsGroupTest, inBehindProgramBadgeFromProgramReachingIn) {
    const auto group = makeGroup();
    const auto programAt = [&](std::optional<int64_t> frame) {
        ClocksSnapshot snapshot = model->clocks.snapshot();
        snapshot.programFrame = frame;
        model->clocks.apply(snapshot);
    };
    select(100, 200);
    struct Case {
        std::optional<int64_t> program;
        bool shown;
    };
    // In is frame 100. At 99 Program has not reached it, at 100 it is showing it and the badge
    // appears. Without a Program frame there is nothing to compare, so the badge stays hidden.
    for (const Case& c : {Case{99, false}, Case{100, true}, Case{150, true}, Case{std::nullopt, false}}) {
        programAt(c.program);
        EXPECT_EQ(group->inBehindProgramBadge()->isVisible(), c.shown) << c.program.value_or(-1);
    }
    programAt(150);
    EXPECT_EQ(group->inBehindProgramBadge()->toolTip().toStdString(), R::inBehindProgramText);
    // geometry() is relative to the parent widget, so these offsets mean something only while the
    // button and the badge share a parent.
    const QRect in = group->inButton()->geometry(), badge = group->inBehindProgramBadge()->geometry();
    EXPECT_EQ(badge.right(), in.right() + 5);
    EXPECT_EQ(badge.top(), in.top() - 5);
}

TEST_F(EditPointsGroupTest, airDeadlineBadgeColoursAndRepaints) {
    const auto group = makeGroup();
    select(100, 200);
    AirDeadlineBadgeView* badge = group->airDeadlineBadge();
    const ColorScheme scheme = colorSchemeOf(badge);
    struct Case {
        double seconds;
        QColor fill;
        bool white;
    };
    QColor faint = Theme::secondary(scheme);
    // Same colour as the secondary text at 15% opacity, so the alpha has to be compared as well as
    // the colour.
    faint.setAlphaF(0.15f);
    // The cases sit on both sides of the limits: below 2 s on-air, from 2 s to below 5 s caution,
    // from 5 s faint.
    for (const Case& c : {Case{1.99, Theme::color(Theme::Role::onAir), true}, Case{2.0, Theme::color(Theme::Role::caution), true},
                          Case{4.99, Theme::color(Theme::Role::caution), true}, Case{5.0, faint, false}}) {
        // The deadline is handed straight to the badge, so no clock or delay has to be set up for
        // it.
        badge->setDeadline(R::airDeadline(c.seconds));
        ASSERT_TRUE(badge->isVisible());
        badge->resize(badge->sizeHint());
        QImage image(badge->size(), QImage::Format_ARGB32);
        // A new QImage has undefined contents, and leftover pixels would upset both the fill and
        // the white search.
        image.fill(Qt::transparent);
        // The badge alone, without the window's background behind it.
        badge->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        // Sampled near the left edge at half height, to read the fill and not the text.
        const QColor fill = image.pixelColor(3, image.height() / 2);
        EXPECT_TRUE(test::near(fill, c.fill)) << c.seconds << " " << fill.name().toStdString();
        EXPECT_NEAR(fill.alphaF(), c.fill.alphaF(), 0.05) << c.seconds;
        // White text is found by scanning for nearly opaque, nearly white pixels, with some slack
        // for smoothed glyph edges. The faint fill alone has an alpha of about 38 of 255, far
        // below the 200 required.
        bool hasWhite = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor p = image.pixelColor(x, y); p.alpha() > 200 && p.red() > 240 && p.green() > 240 && p.blue() > 240)
                    hasWhite = true;
        EXPECT_EQ(hasWhite, c.white) << c.seconds;
    }
    // The badge hangs 8 points over Remove's top-trailing corner.
    const QRect remove = group->removeButton()->geometry(), placed = badge->geometry();
    EXPECT_EQ(placed.right(), remove.right() + 8);
    EXPECT_EQ(placed.top(), remove.top() - 8);
    // It takes no clicks: they reach Remove.
    EXPECT_TRUE(badge->testAttribute(Qt::WA_TransparentForMouseEvents));

    // It repaints only when its text changes.
    QCoreApplication::processEvents();
    // Read after pending events have run, so paints still owed from the loop are already counted.
    const int painted = badge->paintCount();
    // The last case was also 5.0, so the text is the same and no paint may follow.
    badge->setDeadline(R::airDeadline(5.0));
    QCoreApplication::processEvents();
    EXPECT_EQ(badge->paintCount(), painted);
    badge->setDeadline(R::airDeadline(12.9));
    // Paints arrive through the event loop, so this waits for the count to rise instead of reading
    // it at once. 12.9 reads as 12 s, a new text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return badge->paintCount() > painted; }));
    badge->setDeadline(std::nullopt);
    EXPECT_FALSE(badge->isVisible());
}

}  // namespace
}  // namespace velmorant
