/*
 * Drives the clip points group and the mark button over a fake model, checking what they show and
 * what a click writes back. The fixture's helpers set the points, the recording and the pending
 * exports as model properties, and the widgets are expected to follow without being told. Clicks
 * and menu actions go the other way and are read from the replay model or counted by the fake
 * services. Lengths come from frame numbers at 25 fps with both ends counted, so 0 to 24 is one
 * second.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QMenu>
#include <QTest>

#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "ui/editpoints/ClipPointsGroup.h"
#include "ui/editpoints/MarkButton.h"
#include "ui/kit/model/Theme.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

// The model and services are members, while each test holds its widgets as locals, so the widgets
// are destroyed before the model they refer to.
class ClipPointsGroupTest : public testing::Test {
protected:
    ClipPointsGroupTest() {
        // The fake services go in before any widget is made, so an export started by a click
        // reaches the counter that the tests read.
        model->services.forceSet(services);
        setRecording(true);
    }

    // Frames and the series ID change together: a recording has both, and without one there is
    // neither. Each call with true makes a new random series, as if another recording had begun.
    void setRecording(bool recording) {
        EngineStatus status = model->engine();
        status.frameRate = FrameRate{1, 25};
        status.hasFrames = recording;
        status.seriesID = recording ? std::optional<Uuid>(Uuid::random()) : std::nullopt;
        model->engine.set(status);
    }

    void points(std::optional<int64_t> in, std::optional<int64_t> out) {
        model->replayModel.inPoint.set(in);
        model->replayModel.outPoint.set(out);
    }

    // The requests are empty because the badge, value and help under test depend on their number
    // alone.
    void exports(size_t count) { model->replayModel.pendingExports.set(std::vector<ClipExportRequest>(count)); }

    template <class Widget>
    std::unique_ptr<Widget> shown(std::unique_ptr<Widget> widget) {
        // A child widget reports itself visible only when its parents are shown, so the widget is
        // shown, sized and given its pending events before a test checks visibility or clicks at a
        // position.
        widget->show();
        widget->adjustSize();
        QCoreApplication::processEvents();
        return widget;
    }

    // Reads the text through the accessibility interface, as a screen reader would, instead of
    // asking the widget's own properties.
    static QString read(QWidget* widget, QAccessible::Text kind) {
        return QAccessible::queryAccessibleInterface(widget)->text(kind);
    }

    test::FakeAppState model;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
};

TEST_F(ClipPointsGroupTest, saveClipReadsTheClipAtTheFootageRate) {
    const auto group = shown(std::make_unique<ClipPointsGroup>(*model, model->replayModel, *model, *model, StripStep::full));
    StableLabelButton* save = group->saveButton();

    // In and Out on the same frame still make a clip of one frame, 0.04 s, which rounds to 0.0.
    points(100, 100);
    EXPECT_EQ(save->label().current.title, "Save Clip 0.0 s");
    EXPECT_EQ(save->toolTip(), "Save 0.0 s as a Clip (S)");
    EXPECT_EQ(read(save, QAccessible::Name), "Save 0.0 seconds as a clip");

    // Out just before In counts 99 - 100 + 1 = 0 frames, so there is no length to show and the
    // help describes the pre-roll and post-roll instead. Clear stays enabled because both points
    // are still set.
    points(100, 99);
    EXPECT_EQ(save->label().current.title, "Save Clip");
    EXPECT_EQ(save->toolTip(),
              "Save Clip (S). Without In and Out, saves the pre-roll and post-roll around the playhead.");
    EXPECT_TRUE(group->clearButton()->isEnabled());

    // 59.92 s and 61 s of footage at 25 fps, both ends counted.
    points(0, 1497);
    EXPECT_EQ(save->label().current.title, "Save Clip 59.9 s");
    EXPECT_EQ(read(save, QAccessible::Name), "Save 59.9 seconds as a clip");
    points(0, 1524);
    EXPECT_EQ(save->label().current.title, "Save Clip 1:01");
    EXPECT_EQ(read(save, QAccessible::Name), "Save 1 minute, 1 second as a clip");
    EXPECT_EQ(group->accessibleName(), "Clip points");
    EXPECT_EQ(read(group->inButton(), QAccessible::Value), "Set");
    EXPECT_EQ(group->inButton()->palette().color(QPalette::Active, QPalette::ButtonText),
              Theme::inkColor(Theme::Role::replay, colorSchemeOf(group->inButton())));
}

TEST_F(ClipPointsGroupTest, exportsShowOnTheBadgeTheValueAndTheHelp) {
    const auto group = shown(std::make_unique<ClipPointsGroup>(*model, model->replayModel, *model, *model, StripStep::full));
    StableLabelButton* save = group->saveButton();
    // 0 to 204 is 205 frames, 8.2 s at 25 fps.
    points(0, 204);
    struct Case {
        size_t count;
        const char* badge;
        const char* value;
        const char* help;
    };
    // Zero comes last so that the badge has to hide again after it was shown. A null badge text
    // stands for hidden.
    for (const Case& c : {Case{1, "1", "1 clip export in progress", "Save 8.2 s as a Clip (S) · 1 exporting"},
                          Case{3, "3", "3 clip exports in progress", "Save 8.2 s as a Clip (S) · 3 exporting"},
                          Case{0, nullptr, "", "Save 8.2 s as a Clip (S)"}}) {
        exports(c.count);
        EXPECT_EQ(group->exportsBadge()->isVisible(), c.badge != nullptr);
        if (c.badge) EXPECT_EQ(group->exportsBadge()->text(), c.badge);
        EXPECT_EQ(read(save, QAccessible::Value), c.value);
        EXPECT_EQ(save->toolTip(), c.help);
    }
    // The badge is left out of what accessibility reads; the count is in the button's value.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(group->exportsBadge())->state().invisible);
}

// The two buttons follow different things: Save needs a recording and ignores the points, while
// Clear needs at least one point and ignores the recording.
TEST_F(ClipPointsGroupTest, saveFollowsTheRecordingAndClearThePoints) {
    const auto group = shown(std::make_unique<ClipPointsGroup>(*model, model->replayModel, *model, *model, StripStep::full));
    struct Case {
        bool recording;
        std::optional<int64_t> in, out;
    };
    for (const Case& c : {Case{false, 10, 20}, Case{false, std::nullopt, std::nullopt}, Case{true, std::nullopt, std::nullopt},
                          Case{true, 10, std::nullopt}, Case{true, std::nullopt, 20}}) {
        setRecording(c.recording);
        points(c.in, c.out);
        EXPECT_EQ(group->saveButton()->isEnabled(), c.recording);
        EXPECT_EQ(group->clearButton()->isEnabled(), c.in || c.out);
    }
    EXPECT_EQ(read(group->clearButton(), QAccessible::Name), "Clear Points");
    EXPECT_EQ(group->clearButton()->toolTip(), "Clear Points. Clears the clip In and Out.");
    // The loop's last case left an Out point at 20 and the recording on, so Clear is enabled here
    // and so is Save below.
    QTest::mouseClick(group->clearButton(), Qt::LeftButton);
    EXPECT_FALSE(model->replayModel.outPoint());

    // In the replay focus Save Clip asks for the clip of the points.
    ClocksSnapshot snapshot = model->clocks.snapshot();
    // The recorded range of 0 to 1000 contains the points 100 to 150 that are saved next.
    snapshot.oldestFrame = 0;
    snapshot.liveFrame = 1000;
    model->clocks.apply(snapshot);
    model->deckFocus.set(DeckFocus::replay);
    points(100, 150);
    QTest::mouseClick(group->saveButton(), Qt::LeftButton);
    // A fatal check, because the next lines index the first export.
    ASSERT_EQ(model->replayModel.pendingExports().size(), 1u);
    EXPECT_EQ(model->replayModel.pendingExports()[0].inFrame, 100);
    EXPECT_EQ(model->replayModel.pendingExports()[0].outFrame, 150);
    EXPECT_EQ(services->count("exportClip"), 1u);
}

// Fold steps add up: Clear loses its text at one step and keeps that form when a later step drops
// the length from Save.
TEST_F(ClipPointsGroupTest, foldStepsMakeClearIconOnlyThenDropTheLength) {
    points(0, 24);
    const auto group = shown(std::make_unique<ClipPointsGroup>(*model, model->replayModel, *model, *model, StripStep::nowPlayingFolds));
    EXPECT_EQ(group->clearButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    const QSize oneSecond = group->saveButton()->sizeHint();
    points(0, 309);
    // 310 frames make 12.4 s, a longer text than 1.0 s, yet the size hint must stay equal so the
    // strip doesn't shift as the points move.
    EXPECT_EQ(group->saveButton()->sizeHint(), oneSecond);
    group->setStep(StripStep::previewCutIcon);
    EXPECT_EQ(group->clearButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(group->saveButton()->label().current.title, "Save Clip 12.4 s");
    group->setStep(StripStep::removeDropsAmount);
    EXPECT_EQ(group->saveButton()->label().current.title, "Save Clip");
    EXPECT_EQ(group->clearButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST_F(ClipPointsGroupTest, markAddsWithTheNextCategoryOrTheChosenOne) {
    ClocksSnapshot snapshot = model->clocks.snapshot();
    snapshot.liveFrame = 500;
    model->clocks.apply(snapshot);
    model->replayModel.nextMarkerCategory.set(MarkerCategory::shot);
    const auto mark = shown(std::make_unique<MarkButton>(*model, model->replayModel, *model, false));

    // The button itself (not its menu arrow) marks at once.
    QTest::mouseClick(mark.get(), Qt::LeftButton, Qt::NoModifier, QPoint(6, mark->height() / 2));
    ASSERT_EQ(model->replayModel.markers().size(), 1u);
    EXPECT_EQ(model->replayModel.markers()[0].category, MarkerCategory::shot);

    ASSERT_EQ(mark->categoryActions().size(), 7u);
    QStringList titles;
    for (QAction* action : mark->categoryActions()) {
        titles << action->text();
        EXPECT_FALSE(action->icon().isNull());
    }
    EXPECT_EQ(titles, QStringList({"Goal", "Big Moment", "Shot", "Foul", "Interview", "Misc", "Problem"}));
    // A category action adds a marker of its own category at once and leaves the next category
    // alone, so the button would still add a Shot.
    mark->categoryActions()[0]->trigger();
    ASSERT_EQ(model->replayModel.markers().size(), 2u);
    EXPECT_EQ(model->replayModel.markers()[1].category, MarkerCategory::goal);
    EXPECT_EQ(model->replayModel.nextMarkerCategory(), MarkerCategory::shot);

    // The picker lists its categories in the same order as the titles above, so index 2 is Shot.
    EXPECT_TRUE(mark->nextMarkerActions()[2]->isChecked());
    EXPECT_EQ(read(mark.get(), QAccessible::Value), "Next marker Shot");
    EXPECT_EQ(read(mark.get(), QAccessible::Name), "Add Marker");
}

TEST_F(ClipPointsGroupTest, nextMarkerPickerWritesOnlyAChange) {
    const auto mark = shown(std::make_unique<MarkButton>(*model, model->replayModel, *model, false));
    model->replayModel.nextMarkerCategory.set(MarkerCategory::foul);
    int writes = 0;
    // Connected after the category was set to Foul, so that first write isn't counted.
    const Connection counted = model->replayModel.nextMarkerCategory.connect([&](const auto&) { ++writes; });
    // Picking the category already in use must not announce the property again.
    mark->nextMarkerActions()[3]->trigger();  // Foul, the current one
    EXPECT_EQ(writes, 0);
    mark->nextMarkerActions()[6]->trigger();  // Problem
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(model->replayModel.nextMarkerCategory(), MarkerCategory::problem);
    // The check mark has to move, not just appear, since one category is next at a time.
    EXPECT_TRUE(mark->nextMarkerActions()[6]->isChecked());
    EXPECT_FALSE(mark->nextMarkerActions()[3]->isChecked());
    EXPECT_EQ(read(mark.get(), QAccessible::Value), "Next marker Problem");
    // Model changes reach the picker too.
    model->replayModel.nextMarkerCategory.set(MarkerCategory::goal);
    EXPECT_TRUE(mark->nextMarkerActions()[0]->isChecked());
}

// The fake model's switcher can't switch, and in that state the help offers the number keys 1 to 6
// for categories.
TEST_F(ClipPointsGroupTest, markHelpFollowsWhetherTheSwitcherCanSwitch) {
    const auto mark = shown(std::make_unique<MarkButton>(*model, model->replayModel, *model, false));
    EXPECT_FALSE(model->switcherCanSwitch());
    EXPECT_EQ(mark->toolTip(), "Add Marker (M). 1–6 add a category.");
    EXPECT_EQ(mark->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    mark->setIconOnly(true);
    EXPECT_EQ(mark->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

}  // namespace
}  // namespace velmorant
