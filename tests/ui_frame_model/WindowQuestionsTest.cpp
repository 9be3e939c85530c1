/*
 * Checks the wording and arithmetic of the Kill and End Stream questions, first through plain
 * functions and then through a RootView on a fake model. The WindowRules tests ask for a kill on
 * the model, move a clock they own, confirm on the view and read which call reached the fake
 * services. Closing the checklist is tested as two calls in order: closeChecklist stores what to
 * do next, and checklistDidClose carries it out.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "app/AppServices.h"
#include "app/support/FakeServices.h"
#include "settings/AppSettings.h"
#include "ui/frame/model/RootView.h"
#include "ui/frame/model/WindowQuestions.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

// Seconds are cut down, not rounded: 7.5 gives 7 and 0.9 gives 0. No value, NaN, either infinity
// and negatives name 0, and 1e300 stops at maxNamedKillSeconds. The limits matter because
// converting a double to an integer type it does not fit is undefined in C++.
TEST(WindowQuestions, KillTitleAndMessageNameWholeSeconds) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Row {
        std::optional<double> seconds;
        int64_t named;
    };
    const std::vector<Row> table{
        {10, 10}, {7.5, 7}, {0.9, 0}, {std::nullopt, 0}, {nan, 0}, {inf, 0}, {-inf, 0}, {-3, 0},
        {1e300, WindowQuestions::maxNamedKillSeconds},
    };
    for (const Row& row : table) {
        const std::string n = std::to_string(row.named);
        SCOPED_TRACE(row.seconds ? std::to_string(*row.seconds) : "none");
        EXPECT_EQ(WindowQuestions::namedKillSeconds(row.seconds), row.named);
        EXPECT_EQ(WindowQuestions::killTitle(row.seconds), "Kill the Last " + n + " Seconds?");
        EXPECT_EQ(WindowQuestions::killMessage(row.seconds, std::nullopt),
                  "Viewers won't see the " + n +
                      " seconds before you pressed Kill, nor anything since, up to Live. The full recording keeps "
                      "them.");
    }
    // A bypass note is the whole message.
    EXPECT_EQ(WindowQuestions::killMessage(7.5, "Program shows an input."), "Program shows an input.");
}

// Growth rounds up, unlike the named seconds: 3.2 adds 4 and 0.001 adds 1, while an exact 5 stays
// 5. It is capped at two hours, so 3 * 3600 = 10800 gives 7200. Negative, absent and NaN times add
// nothing.
TEST(WindowQuestions, AKillGrowsByTheWholeSecondsItsQuestionWasUp) {
    struct Row {
        std::optional<double> secondsOpen;
        double growth;
    };
    const std::vector<Row> table{
        {3.2, 4},        {0.001, 1}, {0, 0}, {5, 5}, {-2, 0}, {std::nullopt, 0},
        {3 * 3600, 7200}, {7200, 7200}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // In a failure message, -1 also stands for a row without a time.
    for (const Row& row : table)
        EXPECT_EQ(WindowQuestions::killGrowthSeconds(row.secondsOpen), row.growth)
            << (row.secondsOpen ? *row.secondsOpen : -1);
}

// The post-show note needs both autostart and items; either one alone leaves the plain sentence,
// as the first and third rows show.
TEST(WindowQuestions, EndStreamMessageNamesTheDestinationAndThePostShow) {
    // Starts with a space because it is appended to the first sentence.
    const std::string postShow =
        " The post-show then plays on Program, but online viewers won't see it. To stream it, play it before ending.";
    struct Row {
        StreamDestinationKind destination;
        bool autoStart, hasItems;
        std::string message;
    };
    const std::vector<Row> table{
        {StreamDestinationKind::srt, true, false, "This ends the SRT broadcast."},
        {StreamDestinationKind::srt, true, true, "This ends the SRT broadcast." + postShow},
        {StreamDestinationKind::youtube, false, true, "This ends the YouTube Live broadcast."},
        {StreamDestinationKind::customRTMP, false, false, "This ends the Custom RTMP broadcast."},
    };
    for (const Row& row : table)
        EXPECT_EQ(WindowQuestions::endStreamMessage(row.destination, row.autoStart, row.hasItems), row.message);
}

// A view on a fake model where kills need confirming: model->kill opens the question, and killLast
// reaches the services when the view confirms.
class WindowRules : public testing::Test {
protected:
    WindowRules() {
        RootView::Environment environment;
        // Drops whatever the view schedules, so no deferred callback runs during a test.
        environment.schedule = [](int, std::function<void()>) {};
        root = std::make_unique<RootView>(*model, std::move(environment));
        // The lambda reads now at each call, so a test moves time by changing the member instead
        // of waiting.
        root->killQuestion() = OpenQuestionClock([this] { return now; });
        model->services.forceSet(services);
        model->settings().killRequiresConfirmation.set(true);
        model->programDelay.mutate([](ProgramDelayStatus& status) { status.state = ProgramDelayState::onAir(); });
    }
    DelayEditsModel& edits() { return model->delayEditsModel; }

    test::FakeAppState model;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    OpenQuestionClock::Clock::time_point now{std::chrono::hours(1)};
    // Declared last so that it is destroyed first, while the model it was built on and the now its
    // clock reads still exist.
    std::unique_ptr<RootView> root;
};

// Each row but the first changes one thing in an empty model. A failed stream still counts as a
// first run, while connecting, live, reconnecting and waiting do not, and neither does a stream
// that is only configured. The stored seen flag alone is enough to end it.
TEST_F(WindowRules, FirstRunOnlyWithNothingSetUpAndTheChecklistNeverClosed) {
    struct Row {
        std::string name;
        std::function<void(AppState&)> setUp;
        bool firstRun;
    };
    // Returns a setup step that holds its state by value, since the step runs after streamIn has
    // returned.
    auto streamIn = [](StreamState state) {
        return [state](AppState& model) { model.stream.mutate([&](StreamStatus& status) { status.state = state; }); };
    };
    const std::vector<Row> table{
        {"nothing set up", [](AppState&) {}, true},
        {"stream failed", streamIn(StreamState::failed("x")), true},
        {"device chosen",
         [](AppState& model) { model.engine.mutate([](EngineStatus& s) { s.deviceID = CaptureDeviceID{}; }); }, false},
        {"connecting", streamIn(StreamState::connecting()), false},
        {"live", streamIn(StreamState::live(Date{})), false},
        {"reconnecting", streamIn(StreamState::reconnecting(1)), false},
        {"waiting", streamIn(StreamState::waiting(9000)), false},
        {"configured", [](AppState& model) { model.stream.mutate([](StreamStatus& s) { s.isConfigured = true; }); },
         false},
        {"seen", [](AppState& model) { model.settings().defaults()->set(RootView::checklistSeenKey, true); }, false},
    };
    for (const Row& row : table) {
        // A new model per row keeps one row's changes out of the next. The setup runs before the
        // view is built on it.
        test::FakeAppState fresh;
        row.setUp(*fresh);
        RootView view(*fresh, {});
        EXPECT_EQ(view.isFirstRun(), row.firstRun) << row.name;
    }
}

TEST_F(WindowRules, ClosingTheChecklistMarksItSeenThenCarriesOutItsFollowUp) {
    // Plain close: seen, nothing else.
    root->shellActions().showChecklist();
    root->closeChecklist(std::nullopt);
    EXPECT_FALSE(root->isChecklistPresented());
    // The test itself reports that the sheet has gone, as no sheet widget is involved here.
    root->checklistDidClose();
    EXPECT_EQ(model->settings().defaults()->object(RootView::checklistSeenKey), nlohmann::json(true));
    EXPECT_FALSE(model->isDeviceSheetPresented());
    EXPECT_FALSE(root->isDrawerPresented());
    // Opening it by hand works after it was seen.
    root->shellActions().showChecklist();
    EXPECT_TRUE(root->isChecklistPresented());

    // The follow-up waits for the sheet to go, then runs once.
    root->closeChecklist(ChecklistFollowUp::selectInput());
    EXPECT_FALSE(model->isDeviceSheetPresented());
    root->checklistDidClose();
    EXPECT_TRUE(model->isDeviceSheetPresented());
    EXPECT_EQ(root->checklistFollowUp(), std::nullopt);

    // The stream row leaves operator mode and opens the Stream tab.
    model->settings().operatorMode.set(true);
    // The checklist was not shown again, yet the follow-up is still stored and carried out.
    root->closeChecklist(ChecklistFollowUp::open(ShelfTab::stream));
    root->checklistDidClose();
    EXPECT_FALSE(model->settings().operatorMode());
    EXPECT_EQ(root->drawerTab(), ShelfTab::stream);
    EXPECT_TRUE(root->inspectorBinding());
}

// The question was up for 3.2 s, which rounds up to 4, so 10 becomes 14. The list of calls is
// compared whole, which also proves that asking sent no kill of its own.
TEST_F(WindowRules, AConfirmedKillGrowsByTheTimeItsQuestionWasUp) {
    model->kill(10);
    now += 3200ms;
    root->confirmKillFromPress();
    EXPECT_EQ(services->calls(), Calls{"killLast(14)"});
    EXPECT_FALSE(edits().killConfirmSeconds());
    EXPECT_FALSE(root->killQuestion().isOpen());

    // Three hours add the cap; a change of length keeps the first time.
    services->clearCalls();
    model->kill(10);
    now += 2h;
    // Asking again replaces the length but not the start time: three hours are capped at 7200, and
    // 20 + 7200 = 7220. Had the clock restarted, the one hour left would give 3620.
    model->kill(20);
    now += 1h;
    root->confirmKillFromPress();
    EXPECT_EQ(services->calls(), Calls{"killLast(7220)"});

    // A clock that reads earlier adds nothing.
    services->clearCalls();
    model->kill(10);
    now -= 5s;
    root->confirmKillFromPress();
    EXPECT_EQ(services->calls(), Calls{"killLast(10)"});
}

// Clearing killConfirmSeconds is the cancel, and the view's clock closes in response. The next
// question then counts 1 s and sends 11; counting from the first one would make 51 s and send 61.
TEST_F(WindowRules, ACancelledKillTimesTheNextQuestionAfresh) {
    model->kill(10);
    now += 50s;
    edits().killConfirmSeconds.set(std::nullopt);
    EXPECT_FALSE(root->killQuestion().isOpen());
    model->kill(10);
    now += 1s;
    root->confirmKillFromPress();
    EXPECT_EQ(services->calls(), Calls{"killLast(11)"});
}

TEST_F(WindowRules, AKillAskedBeforeTheWindowExistedDoesNotGrow) {
    root.reset();
    model->kill(10);
    RootView later(*model, {});
    // This clock is put in after the question was asked, so it has no opening time and the 30 s
    // add nothing.
    later.killQuestion() = OpenQuestionClock([this] { return now; });
    now += 30s;
    later.confirmKillFromPress();
    EXPECT_EQ(services->calls(), Calls{"killLast(10)"});
}

TEST_F(WindowRules, TheQuestionsReadTheModel) {
    model->kill(7.5);
    EXPECT_EQ(root->killTitle(), "Kill the Last 7 Seconds?");
    model->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::media; });
    EXPECT_EQ(root->killMessage(), "Media is on Program, so this removes the seconds from the delayed program only "
                                   "and viewers keep seeing Media. Back to Delay (Ctrl+L) first.");

    model->stream.mutate([](StreamStatus& status) { status.destination = StreamDestinationKind::srt; });
    model->settings().autoStartPostShow.set(true);
    EXPECT_EQ(root->endStreamMessage(), "This ends the SRT broadcast.");  // no library, no post-show
    MediaDocument document;
    MediaPlaylist postShow = MediaPlaylist::postShow();
    document.playlists = {postShow};
    model->mediaModel.mediaDocument.forceSet(document);
    EXPECT_EQ(root->endStreamMessage(), "This ends the SRT broadcast.");  // an empty playlist
    // A random id is enough: the post-show counts as having items by its entries, without a
    // matching item added to the document.
    postShow.append(Uuid::random());
    // The document holds its own copy of the playlist, so the appended entry has to be copied in
    // and the document set again.
    document.playlists = {postShow};
    model->mediaModel.mediaDocument.forceSet(document);
    EXPECT_TRUE(root->endStreamMessage().starts_with("This ends the SRT broadcast. The post-show then plays"));
    model->settings().autoStartPostShow.set(false);
    EXPECT_EQ(root->endStreamMessage(), "This ends the SRT broadcast.");
}

}  // namespace
}  // namespace velmorant
