/*
 * Runs the recordings pane against a fake app state, with fake services that log their calls and a
 * trasher that only remembers paths. The header's wording is tested first, as a plain function of
 * the buffer's seconds and then bound to the settings. The pane tests share one fixture: a test
 * fills the model, builds the view, then acts through its buttons, its menus or the model and
 * reads back both the widgets and the fakes. Nothing answers a request by itself, so a test that
 * needs an archive open publishes that status on its own.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "ViewTestSupport.h"
#include "ui_recordings_model/SessionSamples.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/EmptyStateView.h"
#include "ui/kit/StatusDot.h"
#include "ui/kit/model/Theme.h"
#include "ui/recordings/RecordingDriveBox.h"
#include "ui/recordings/RecordingsView.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

// The duration is worded in whole hours and minutes, with an empty part left out: 5400 s reads 1 h
// 30 min, while 7200 s reads 2 h with no minutes. Anything that would round to no minutes, such as
// 30 s, gets its own phrase.
TEST(RecordingsView, HeaderTellsWhatTheBufferKeeps) {
    for (auto [seconds, text] : {std::pair<double, const char*>{1800, "Vazaro keeps the last 30 min"},
                                 {30, "Vazaro keeps the last under a minute"},
                                 {5400, "Vazaro keeps the last 1 h 30 min"},
                                 {7200, "Vazaro keeps the last 2 h"}})
        EXPECT_EQ(RecordingsHeader::status(seconds), text);
    test::FakeAppState model;
    RecordingsHeader header(model->settings());
    EXPECT_EQ(header.shownStatus(), "Vazaro keeps the last 30 min");
    // No events are processed between this change and the check, so the header has to follow the
    // setting synchronously, without being rebuilt.
    model->settings().bufferDurationSeconds.set(5400);
    EXPECT_EQ(header.shownStatus(), "Vazaro keeps the last 1 h 30 min");
}

// ---- The pane over a model.

class RecordingTrasher final : public Trasher {
public:
    // The path is noted before the outcome is returned, so a refused move is counted in the list
    // as well. An empty result means success; a string is the reason the pane shows to the
    // operator.
    std::optional<std::string> moveToTrash(const std::filesystem::path& path) override {
        moved.push_back(path);
        return failure;
    }
    std::vector<std::filesystem::path> moved;
    std::optional<std::string> failure;
};

// The view is declared last so that it is destroyed first: its callbacks hold this fixture and
// write to the vectors above it, and it keeps a reference to the model.
struct PaneFixture : testing::Test {
    test::FakeAppState model;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    std::shared_ptr<RecordingTrasher> trasher = std::make_shared<RecordingTrasher>();
    std::vector<std::filesystem::path> revealed, opened;
    std::unique_ptr<RecordingsView> view;

    // Call this once the model holds what the test wants shown at the start. The width picks
    // between the full and the compact layout.
    void build(int width = 800) {
        RecordingsView::Environment environment;
        environment.reveal = [this](const std::filesystem::path& folder) { revealed.push_back(folder); };
        environment.openFolder = [this](const std::filesystem::path& folder) { opened.push_back(folder); };
        environment.trasher = trasher;
        // An empty drive list and no mount table path keep the result independent of the drives on
        // the machine running the test.
        environment.drives.lister = [] { return std::vector<RecordingDrive>{}; };
        environment.drives.mountInfoPath.clear();
        view = std::make_unique<RecordingsView>(*model, nullptr, std::move(environment));
        view->resize(width, 700);
        view->show();
        // Geometry and column checks read the laid-out widgets, so the show and resize events have
        // to be handled first.
        QApplication::processEvents();
    }
    // Separators are kept as a dash, so a comparison also catches a divider left dangling when the
    // entry below it is withheld.
    std::vector<std::string> menuTitles(const std::string& id) {
        std::vector<std::string> titles;
        auto menu = view->contextMenuFor({id});
        if (!menu) return titles;
        for (QAction* action : menu->actions())
            titles.push_back(action->isSeparator() ? "—" : action->text().toStdString());
        return titles;
    }
    // Builds a fresh menu for each call, so the entries reflect the model at that moment. The loop
    // returns at the first match, and the failure is reached only when no title fits. A failed
    // assertion here leaves this helper, not the calling test.
    void trigger(const std::string& id, const QString& title) {
        auto menu = view->contextMenuFor({id});
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions())
            if (action->text() == title) return action->trigger();
        FAIL() << "no " << title.toStdString();
    }
    // Stands in for the engine's answer: the fake services only log the request to open, so the
    // pane learns of an open archive through this status. The pane matches it to a session by its
    // folder.
    void openArchive(const std::filesystem::path& url) {
        ArchiveStatus status;
        status.url = url;
        status.name = url.filename().string();
        model->replayModel.archive.set(status);
    }
};

TEST_F(PaneFixture, EmptyListShowsThePlaceholderAndTheFolderButtons) {
    model->services.set(services);
    build();
    EXPECT_FALSE(view->placeholder()->isHidden());
    EXPECT_EQ(view->placeholder()->titleLabel()->text(), "No Recordings");
    EXPECT_TRUE(view->hintLabel()->isHidden());
    EXPECT_TRUE(view->openButton()->isHidden());
    EXPECT_FALSE(view->testWriteSpeedButton()->isHidden());
    EXPECT_FALSE(view->openFolderButton()->isHidden());
    EXPECT_EQ(view->header()->shownStatus(), "Vazaro keeps the last 30 min");
    // The placeholder has to cover the table's viewport exactly, so no strip of an empty table
    // shows around it.
    EXPECT_EQ(view->placeholder()->geometry(), view->table()->viewport()->rect());
    // Width 800: the full table and a four-column drive box; 699 and the compact ones.
    EXPECT_EQ(view->model()->columnCount(), 5);
    EXPECT_EQ(view->driveBox()->columns(), 4);
    EXPECT_EQ(view->table()->horizontalHeader()->sectionResizeMode(1), QHeaderView::Fixed);
    EXPECT_EQ(view->table()->horizontalHeader()->sectionSize(1), 150);
    view->resize(699, 700);
    QApplication::processEvents();
    EXPECT_EQ(view->model()->columnCount(), 2);
    EXPECT_EQ(view->driveBox()->columns(), 2);
    EXPECT_EQ(view->table()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    // Together with 699 above, this pins the limit: 700 is still wide, one pixel less is compact.
    // Growing back also has to restore the columns that were dropped.
    view->resize(700, 700);
    QApplication::processEvents();
    EXPECT_EQ(view->model()->columnCount(), 5);

    view->testWriteSpeedButton()->click();
    view->openFolderButton()->click();
    EXPECT_EQ(services->calls(), std::vector<std::string>{"testWriteSpeed()"});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), model->settings().recordingRootURL());
    // Without engines the write test does nothing.
    model->services.set(nullptr);
    view->testWriteSpeedButton()->click();
    EXPECT_EQ(services->calls().size(), 1u);
}

TEST_F(PaneFixture, TheHintFollowsASwitchOfAppearance) {
    build();
    // Dark comes twice so that the hint is seen to change in both directions, whichever scheme the
    // view started with.
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, scheme == ColorScheme::dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xEC, 0xEC, 0xEC));
        view->setPalette(palette);
        // Checks that the window colour alone has moved the view to the other scheme; otherwise
        // the comparison below would test the wrong colour.
        ASSERT_EQ(colorSchemeOf(view.get()), scheme);
        EXPECT_EQ(view->hintLabel()->palette().color(QPalette::WindowText), Theme::secondary(scheme));
    }
}

TEST_F(PaneFixture, TheRunningSessionPulsesAndOffersOnlyTheReveal) {
    test::ScopedAccessibility accessibility;
    const auto live = session("/rec", "Session B", true);
    model->recordings.set({live});
    build();
    EXPECT_TRUE(view->placeholder()->isHidden());
    EXPECT_TRUE(view->hintLabel()->isHidden());
    ASSERT_NE(view->recordingSymbol(), nullptr);
    EXPECT_TRUE(view->recordingSymbol()->isPulsing());
    // Selecting the running session must not bring up the Open button, which is for finished ones.
    view->select(live.id);
    EXPECT_TRUE(view->openButton()->isHidden());
    EXPECT_EQ(menuTitles(live.id), std::vector<std::string>{"Show in File Manager"});
    trigger(live.id, "Show in File Manager");
    EXPECT_EQ(revealed, std::vector<std::filesystem::path>{live.url});
    // Reduce motion stops the pulse.
    accessibility.set({.reduceMotion = true});
    EXPECT_FALSE(view->recordingSymbol()->isPulsing());
}

TEST_F(PaneFixture, AFinishedSessionOpensForReviewAndCannotBeTrashedWhileOpen) {
    model->services.set(services);
    const auto live = session("/rec", "Session B", true);
    const auto older = session("/rec", "Session A");
    model->recordings.set({live, older});
    build();
    EXPECT_FALSE(view->hintLabel()->isHidden());
    EXPECT_EQ(view->hintLabel()->text().toStdString(), hint);
    // A click on the row selects it.
    const QRect rowRect = view->table()->visualRect(view->model()->index(1, 2));
    // Row 0 is the running session, so row 1 is the older one. A real mouse click goes through the
    // table's own selection handling, which calling select would bypass.
    QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, {}, rowRect.center());
    EXPECT_EQ(view->selection(), older.id);
    EXPECT_TRUE(view->hintLabel()->isHidden());
    EXPECT_FALSE(view->openButton()->isHidden());
    EXPECT_EQ(view->openButton()->text(), "Open on the Deck");
    view->openButton()->click();
    EXPECT_EQ(services->calls(), std::vector<std::string>{"openArchive(\"/rec/Session A\")"});

    // Until this status arrives the click has only been logged, and the button still offers to
    // open.
    openArchive(older.url);
    EXPECT_EQ(view->openButton()->text(), "Reviewing on the Deck");
    EXPECT_FALSE(view->openButton()->isEnabled());
    EXPECT_EQ(menuTitles(older.id), (std::vector<std::string>{"Open on the Deck", "Show in File Manager"}));
    // Even asked directly, the open session stays where it is.
    view->moveToTrash(older);
    // The menu already withholds the entry, but the pane must refuse on its own too, since a menu
    // built earlier could outlive the moment the archive opened.
    EXPECT_TRUE(trasher->moved.empty());
    EXPECT_EQ(model->recordings().size(), 2u);

    model->replayModel.archive.set(std::nullopt);
    EXPECT_EQ(menuTitles(older.id),
              (std::vector<std::string>{"Open on the Deck", "Show in File Manager", "—", "Move to Trash"}));
    // A context click outside every row offers nothing.
    EXPECT_EQ(view->contextMenuAt(QPoint(5, view->table()->viewport()->height() - 2)), nullptr);
    // An id that is not in the list and an empty argument both give no menu at all, so callers
    // have to check for null before using it.
    EXPECT_EQ(view->contextMenuFor({"/rec/never listed"}), nullptr);
    EXPECT_EQ(view->contextMenuFor({}), nullptr);
    EXPECT_NE(view->contextMenuAt(rowRect.center()), nullptr);
}

TEST_F(PaneFixture, MoveToTrashRemovesTheRowOrWarns) {
    const auto live = session("/rec", "Session C", true);
    const auto second = session("/rec", "Session B");
    const auto first = session("/rec", "Session A");
    model->recordings.set({live, second, first});
    build();
    view->select(second.id);

    // The folder went between the scan and the click: a warning, the list as it was.
    trasher->failure = "No such file or directory";
    trigger(second.id, "Move to Trash");
    ASSERT_FALSE(model->alertsModel.alerts().empty());
    const OperatorAlert& alert = model->alertsModel.alerts().back();
    EXPECT_EQ(alert.severity, OperatorAlert::Severity::warning);
    EXPECT_EQ(alert.title, "Could not move to Trash");
    EXPECT_EQ(alert.detail, "No such file or directory");
    // A refused move leaves both the list and the selection alone, which is why the Open button is
    // still there.
    EXPECT_EQ(model->recordings().size(), 3u);
    EXPECT_FALSE(view->openButton()->isHidden());

    trasher->failure.reset();
    trigger(second.id, "Move to Trash");
    // The refused attempt was noted too, so the list now holds this folder twice and only the last
    // entry belongs to the successful move.
    EXPECT_EQ(trasher->moved.back(), second.url);
    // The row leaves the model's own list, not just the table, so other readers of the recordings
    // see it gone as well.
    ASSERT_EQ(model->recordings().size(), 2u);
    EXPECT_EQ(model->recordings()[1].id, first.id);
    // The id stays selected; no row matches it, so the hint is back and the Open button gone.
    EXPECT_EQ(view->selection(), second.id);
    EXPECT_TRUE(view->openButton()->isHidden());
    EXPECT_FALSE(view->hintLabel()->isHidden());
}

}  // namespace
}  // namespace velmorant
