#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "ViewTestSupport.h"
#include "app/Workspace.h"
#include "settings/AppSettings.h"
#include "ui/frame/MainWindow.h"
#include "ui/menus/AppCommands.h"
#include "ui/status/WorkspacePicker.h"
#include "ui/kit/WindowShortcuts.h"

namespace velmorant {
namespace {

using nlohmann::json;

/// The middle of segment `index` of a picker `width` wide.
QPoint segmentCentre(int index, int width, int height) { return QPoint(width * (2 * index + 1) / 8, height / 2); }

TEST(WorkspacePicker, ShowsEveryWorkspaceWithItsHelpAndTheStoredOneSelected) {
    struct Row {
        std::optional<json> stored;
        Workspace selected;
    } rows[] = {
        {std::nullopt, Workspace::live},  {json("delay"), Workspace::delay}, {json("replay"), Workspace::replay},
        {json("stream"), Workspace::stream}, {json("studio"), Workspace::live}, {json(3), Workspace::live},
    };
    for (const Row& row : rows) {
        test::FakeAppState model;
        if (row.stored) model->settings().defaults()->set("deck.workspace", *row.stored);
        WorkspacePicker picker(*model);
        EXPECT_EQ(picker.selected(), row.selected) << (row.stored ? row.stored->dump() : "absent");
        EXPECT_EQ(picker.currentIndex(), int(row.selected));
    }

    test::FakeAppState model;
    WorkspacePicker picker(*model);
    EXPECT_EQ(picker.segments(), (QStringList{"Live", "Delay", "Vazaro", "Stream"}));
    EXPECT_EQ(picker.accessibleName(), "Workspace");
    EXPECT_EQ(picker.toolTip().toStdString(),
              "Workspace (Ctrl+1\u2013Ctrl+4): the same show with the panels arranged for one job. Each keeps its own "
              "layout; switching never touches recording or output.");
    picker.resize(400, 24);
    for (Workspace workspace : allWorkspaces)
        EXPECT_EQ(picker.helpAt(segmentCentre(int(workspace), 400, 24).x()).toStdString(), info(workspace).help);
}

TEST(WorkspacePicker, ChoosingASegmentSwitchesTheWorkspaceAndItsLayout) {
    test::FakeAppState model;
    auto& defaults = *model->settings().defaults();
    defaults.set("deck.stage.height", 480.0);
    WorkspacePicker picker(*model);
    picker.resize(400, 24);
    picker.show();

    QTest::mouseClick(&picker, Qt::LeftButton, {}, segmentCentre(1, 400, 24));
    EXPECT_EQ(defaults.object("deck.workspace"), json("delay"));
    EXPECT_EQ(defaults.object("deck.inputs.height"), json(58.0));
    EXPECT_EQ(defaults.object("deck.stage.height"), std::nullopt);
    EXPECT_EQ(picker.selected(), Workspace::delay);

    // Vazaro moves the deck focus to replay while the sidebar is elsewhere.
    model->deckFocus.set(DeckFocus::program);
    QTest::mouseClick(&picker, Qt::LeftButton, {}, segmentCentre(2, 400, 24));
    EXPECT_EQ(picker.selected(), Workspace::replay);
    EXPECT_EQ(model->deckFocus(), DeckFocus::replay);

    QTest::mouseClick(&picker, Qt::LeftButton, {}, segmentCentre(0, 400, 24));
    EXPECT_EQ(defaults.object("deck.stage.height"), json(480.0)) << "live gets its own layout back";
    EXPECT_EQ(picker.selected(), Workspace::live);
}

TEST(WorkspacePicker, FollowsAChoiceMadeInTheWorkspaceMenu) {
    test::FakeAppState model;
    MainWindow::Options options;
    options.skipStartupTask = true;
    MainWindow window(*model, std::move(options));
    WorkspacePicker picker(*model);
    picker.resize(400, 24);
    picker.show();
    window.show();

    // The workspaces are a submenu of View.
    QMenu* view = window.commands().adapter().menu("View");
    ASSERT_NE(view, nullptr);
    QMenu* workspaces = nullptr;
    for (QAction* entry : view->actions())
        if (entry->menu() && entry->text() == "Workspace") workspaces = entry->menu();
    ASSERT_NE(workspaces, nullptr);
    QAction* stream = window.commands().adapter().action("view.workspace.stream");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(workspaces->actions().contains(stream));
    ASSERT_EQ(stream->text(), "Stream Monitoring");
    EXPECT_EQ(stream->shortcut(), QKeySequence("Ctrl+4"));
    stream->trigger();
    EXPECT_EQ(model->settings().defaults()->object("deck.workspace"), json("stream"));
    EXPECT_EQ(picker.selected(), Workspace::stream);

    // And the menu's checks follow the picker.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, segmentCentre(1, picker.width(), picker.height()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.commands().adapter().action("view.workspace.delay")->isChecked(); }));
    EXPECT_FALSE(stream->isChecked());
}

}  // namespace
}  // namespace velmorant
