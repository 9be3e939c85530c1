// The diagnostics pane over a test model: its geometry, the level filter and following the
// newest entry, freezing while not shown, the figures' redraws and bringing a figure into view.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

#include "ViewTestSupport.h"
#include "app/AppState.h"
#include "control/DiagnosticsFocusInbox.h"
#include "ui/alerts/DiagnosticsLogModel.h"
#include "ui/alerts/DiagnosticsView.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;

LogEntry entry(LogLevel level, std::string message) {
    return LogEntry{Uuid::random(), std::chrono::system_clock::now(), level, LogCategory::app, std::move(message)};
}

TEST(DiagnosticsPaneGeometryTest, WidthAndStatisticsHeight) {
    EXPECT_FALSE(DiagnosticsPaneGeometry::narrow(700));
    EXPECT_TRUE(DiagnosticsPaneGeometry::narrow(699));
    EXPECT_FALSE(DiagnosticsPaneGeometry::narrow(0));
    const std::tuple<double, double, double> cases[] = {
        {300, 1000, 150}, {600, 1000, 281.6}, {700, 1000, 336.6}, {1000, 200, 200}, {0, 260, 260}, {0, 1000, 360},
    };
    for (const auto& [pane, content, expected] : cases)
        EXPECT_NEAR(DiagnosticsPaneGeometry::statsAreaHeight(pane, content), expected, 1e-9) << pane << " " << content;
}

class DiagnosticsViewTest : public ::testing::Test {
protected:
    void log(std::vector<LogEntry> entries) { model->alertsModel.recentLog.set(std::move(entries)); }
    void append(LogEntry added) {
        model->alertsModel.recentLog.mutate([&](std::vector<LogEntry>& list) { list.push_back(std::move(added)); });
    }
    int rows() const { return view->logFilter()->rowCount(); }

    test::ScopedAccessibility accessibility{{.reduceMotion = true}};
    test::FakeAppState model;
    std::unique_ptr<DiagnosticsView> view = std::make_unique<DiagnosticsView>(*model);
};

TEST_F(DiagnosticsViewTest, LevelSegmentsListEntriesAtOrAboveTheirLevel) {
    log({entry(LogLevel::debug, "d"), entry(LogLevel::info, "i"), entry(LogLevel::notice, "n"),
         entry(LogLevel::warning, "w"), entry(LogLevel::error, "e")});
    EXPECT_EQ(rows(), 4) << "the pane starts at Info";
    const std::pair<LogLevel, int> cases[] = {
        {LogLevel::warning, 2}, {LogLevel::debug, 5}, {LogLevel::error, 1}, {LogLevel::info, 4}};
    for (const auto& [level, expected] : cases) {
        view->chooseLevel(level);
        EXPECT_EQ(rows(), expected) << int(level);
    }
    EXPECT_EQ(DiagnosticsLogModel::categoryText(LogCategory::replay), "Vazaro");
}

TEST_F(DiagnosticsViewTest, FollowsTheNewestListedEntryOnly) {
    std::vector<LogEntry> many;
    for (int i = 0; i < 200; ++i) many.push_back(entry(LogLevel::error, "line " + std::to_string(i)));
    log(many);
    view->resize(800, 600);
    view->show();
    QScrollBar* bar = view->logList()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    view->logList()->scrollToTop();
    view->chooseLevel(LogLevel::error);
    append(entry(LogLevel::debug, "quiet"));
    EXPECT_EQ(bar->value(), 0) << "a hidden entry does not move the list";
    append(entry(LogLevel::error, "loud"));
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(DiagnosticsViewTest, TheFirstListingStartsAtTheTop) {
    std::vector<LogEntry> many;
    for (int i = 0; i < 200; ++i) many.push_back(entry(LogLevel::info, "line"));
    log(many);
    DiagnosticsView fresh(*model);
    fresh.resize(800, 600);
    fresh.show();
    EXPECT_EQ(fresh.logList()->verticalScrollBar()->value(), 0);
}

TEST_F(DiagnosticsViewTest, AnInactivePaneKeepsWhatItShowedAndCatchesUpAtOnce) {
    model->diagnostics.mutate([](DiagnosticsSnapshot& d) { d.uptimeSeconds = 3723; });
    log({entry(LogLevel::info, "one")});
    EXPECT_EQ(view->statusText(), "Uptime 01:02:03");
    EXPECT_EQ(rows(), 1);

    view->setActive(false);
    const int writes = view->labelWrites();
    model->diagnostics.mutate([](DiagnosticsSnapshot& d) {
        d.uptimeSeconds = 3724;
        d.writtenFrames = 99;
    });
    append(entry(LogLevel::info, "two"));
    EXPECT_EQ(view->statusText(), "Uptime 01:02:03");
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(view->labelWrites(), writes) << "no work while hidden";

    view->setActive(true);
    EXPECT_EQ(view->statusText(), "Uptime 01:02:04");
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(view->statValue("written")->text(), "99");
}

TEST_F(DiagnosticsViewTest, ATickRedrawsOnlyTheFiguresThatChanged) {
    const int writes = view->labelWrites();
    model->diagnostics.mutate([](DiagnosticsSnapshot& d) { d.writtenFrames = 1; });
    EXPECT_EQ(view->labelWrites(), writes + 1);
    model->diagnostics.mutate([](DiagnosticsSnapshot& d) { d.uptimeSeconds = 1; });
    EXPECT_EQ(view->labelWrites(), writes + 1) << "the uptime is not a figure";
    model->diagnostics.mutate([](DiagnosticsSnapshot& d) { d.droppedFrames = 2; });
    EXPECT_EQ(view->statCell("dropped")->accessibleName(), "Dropped frames: 2, Device gaps 0, problem: frames dropped");
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(view->statCell("dropped"));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->text(QAccessible::Name).endsWith("problem: frames dropped"));
}

TEST_F(DiagnosticsViewTest, AFocusRequestBringsItsFigureIntoViewOnce) {
    view->resize(800, 400);
    view->show();
    auto& inbox = DiagnosticsFocusInbox::shared();
    const auto now = DiagnosticsFocusInbox::Clock::now();
    inbox.post("programSoundGaps", now);
    view->consume(now + 1s);
    EXPECT_FALSE(view->highlighted()) << "no highlight under reduce motion";
    EXPECT_GT(view->statsArea()->verticalScrollBar()->value() + (view->statsArea()->verticalScrollBar()->maximum() == 0),
              0)
        << "the last figure is scrolled to";
    EXPECT_FALSE(inbox.take(now + 1s)) << "used up";

    // Unknown ids are used up without any change.
    const int position = view->statsArea()->verticalScrollBar()->value();
    inbox.post("nope", now);
    view->consume(now);
    EXPECT_EQ(view->statsArea()->verticalScrollBar()->value(), position);
    EXPECT_FALSE(inbox.take(now));
}

TEST(DiagnosticsViewMotionTest, ANewerHighlightKeepsItsOwnTime) {
    test::ScopedAccessibility accessibility{{.reduceMotion = false}};
    test::FakeAppState model;
    DiagnosticsView view(*model);
    auto& inbox = DiagnosticsFocusInbox::shared();
    const auto now = DiagnosticsFocusInbox::Clock::now();
    inbox.post("dropped", now);
    view.consume(now);
    const int first = view.highlightGeneration();
    EXPECT_EQ(view.highlighted(), "dropped");
    inbox.post("fps", now + 1s);
    view.consume(now + 1s);
    EXPECT_EQ(view.highlighted(), "fps");
    view.endHighlight(first);
    EXPECT_EQ(view.highlighted(), "fps") << "the first timer does not clear the second highlight";
    view.endHighlight(view.highlightGeneration());
    EXPECT_FALSE(view.highlighted());
}

TEST(DiagnosticsLogModelTest, FollowsTheBoundedLogWithoutResets) {
    DiagnosticsLogModel model;
    int resets = 0, inserted = 0, removed = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int a, int b) { inserted += b - a + 1; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int a, int b) { removed += b - a + 1; });
    std::vector<LogEntry> log;
    for (int i = 0; i < 600; ++i) {
        log.push_back(entry(LogLevel::info, std::to_string(i)));
        if (log.size() > 500) log.erase(log.begin());
        model.follow(log);
    }
    EXPECT_EQ(model.rowCount(), 500);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(inserted, 600);
    EXPECT_EQ(removed, 100);
    EXPECT_EQ(model.entry(0).message, "100");
    // A log replaced as a whole still ends up listed exactly.
    model.follow({entry(LogLevel::error, "new")});
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.entry(0).message, "new");
}

}  // namespace
}  // namespace velmorant
