// The recordings pane over the real model and engine coordinator recording the test pattern at
// 29.97 into the fixture's recording folder: two recordings list as two sessions, the running
// one pulsing; the finished one opens for review on the deck and cannot be trashed while open;
// closed, it goes to the freedesktop Trash of a scratch home and its row goes at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include "ReplayFixture.h"
#include "ui_recordings_model/ScopedTrashHome.h"
#include "ViewTestSupport.h"
#include "ui/kit/StatusDot.h"
#include "ui/recordings/RecordingsView.h"
#include "settings/AppSettings.h"
#include "capture/MockCaptureProvider.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

const FrameRate fps2997{1001, 30000};

class RecordingsEndToEndTest : public test::ReplayFixture {
protected:
    bool stepUntil(const std::function<bool()>& done) {
        return stepStatusAndDelayUntil([&] {
            QApplication::processEvents();
            return done();
        });
    }
    bool capturing() const { return state->engine().captureState.kind() == CaptureState::Kind::capturing; }
    bool idle() const { return state->engine().captureState.kind() == CaptureState::Kind::idle; }
    int64_t recordedFrames() const { return state->clocks.snapshot().liveFrame.value_or(-1); }
    /// The recording folder's content and the listed sessions, for a failure message.
    std::string listing() const {
        std::string text = "listed:";
        for (const auto& row : state->recordings()) text += " " + row.name + (row.isCurrent ? " (current)" : "");
        text += "; on disk:";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(state->settings().recordingRootURL(), error))
            text += " " + entry.path().filename().string();
        return text;
    }
    std::vector<std::string> menuTitles(RecordingsView& view, const std::string& id) {
        std::vector<std::string> titles;
        if (auto menu = view.contextMenuFor({id}))
            for (QAction* action : menu->actions())
                if (!action->isSeparator()) titles.push_back(action->text().toStdString());
        return titles;
    }
};

TEST_F(RecordingsEndToEndTest, TwoRecordingsListReviewAndTrash) {
    AppSettings& settings = state->settings();
    settings.segmentDurationSeconds.set(1);
    const auto pattern = state->mockProvider->patternDevice();
    const CaptureConfiguration configuration = selectPatternInput(fps2997);
    build();
    state->services.forceSet(coordinator);
    executor.drain();
    coordinator->runDeferredStartup();

    RecordingsView::Environment environment;
    environment.drives.lister = [] { return std::vector<RecordingDrive>{}; };
    environment.drives.mountInfoPath.clear();
    RecordingsView view(*state, nullptr, environment);
    view.resize(800, 700);
    view.show();

    // The first recording: a few complete segments, then stopped.
    coordinator->startCapture(pattern->info().id, configuration);
    ASSERT_TRUE(stepUntil([&] { return capturing() && recordedFrames() >= 90; })) << recordedFrames();
    coordinator->stopCapture();
    ASSERT_TRUE(stepUntil([&] { return idle(); }));
    // Stopped, it is an ordinary finished recording: listed, but not as the running one.
    ASSERT_TRUE(stepUntil([&] {
        const auto& rows = state->recordings();
        return rows.size() == 1 && !rows[0].isCurrent;
    })) << listing();

    // The second one runs: both sessions listed, the running one first and pulsing.
    coordinator->startCapture(pattern->info().id, configuration);
    ASSERT_TRUE(stepUntil([&] {
        const auto& rows = state->recordings();
        return capturing() && rows.size() == 2 && rows[0].isCurrent && !rows[1].isCurrent;
    })) << listing();
    EXPECT_EQ(view.model()->rowCount(), 2);
    ASSERT_NE(view.recordingSymbol(), nullptr);
    EXPECT_TRUE(view.recordingSymbol()->isPulsing());
    const RecordingSessionInfo finished = state->recordings()[1];
    EXPECT_EQ(finished.name.rfind("Session ", 0), 0u) << finished.name;
    EXPECT_GT(finished.segmentCount, 0);

    // Opened for review: the button says so and the Trash is not offered.
    view.select(finished.id);
    ASSERT_FALSE(view.openButton()->isHidden());
    view.openButton()->click();
    ASSERT_TRUE(stepUntil([&] { return state->replayModel.archive().has_value(); }))
        << ::testing::PrintToString(alertTitles());
    EXPECT_EQ(view.openButton()->text(), "Reviewing on the Deck");
    EXPECT_FALSE(view.openButton()->isEnabled());
    EXPECT_EQ(menuTitles(view, finished.id), (std::vector<std::string>{"Open on the Deck", "Show in File Manager"}));

    // Closed, it goes to the Trash of the scratch home, and its row at once.
    coordinator->detachArchive();
    ASSERT_TRUE(stepUntil([&] { return !state->replayModel.archive().has_value(); }));
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    test::ScopedTrashHome scratch(home.path().toStdString());
    auto menu = view.contextMenuFor({finished.id});
    ASSERT_TRUE(menu);
    QAction* trash = menu->actions().back();
    ASSERT_EQ(trash->text(), "Move to Trash");
    trash->trigger();
    const std::filesystem::path trashFolder = home.path().toStdString() + "/Trash";
    EXPECT_TRUE(std::filesystem::exists(trashFolder / "files" / finished.url.filename()))
        << ::testing::PrintToString(alertTitles());
    EXPECT_TRUE(std::filesystem::exists(trashFolder / "info" / (finished.url.filename().string() + ".trashinfo")));
    EXPECT_FALSE(std::filesystem::exists(finished.url));
    ASSERT_EQ(state->recordings().size(), 1u);
    EXPECT_TRUE(state->recordings()[0].isCurrent);
    EXPECT_EQ(view.model()->rowCount(), 1);

    coordinator->stopCapture();
    ASSERT_TRUE(stepUntil([&] { return idle(); }));
}

}  // namespace
}  // namespace velmorant
