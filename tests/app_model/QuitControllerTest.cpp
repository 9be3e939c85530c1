/*
 * Runs the path from a quit request to the exit of the process against a fake environment, then
 * tests what it rests on: the wording of who asked, the signal handlers and the timers.
 * requestQuit asks its questions and answers at once; the shutdown then goes on in the background.
 * The tests move it by hand: shutdownCompletion ends the engines, drain() runs the work waiting
 * for the main thread, and advancing the clock sets off the watchdog. Counters for kills and exits
 * show how far it came; the kill has to wait for both the engines and a running download, unless
 * time runs out.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <QCoreApplication>

#include "AppTestSupport.h"
#include "app/MainScheduler.h"
#include "app/QuitController.h"
#include "app/QuitRequest.h"
#include "app/QuitSignals.h"
#include "base/Cancellation.h"
#include "base/MainScheduler.h"
#include "support/TestSupport.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

/// A quit controller over a test model, fake services, the manual executor and a hand-moved clock.
class Quit : public testing::Test {
protected:
    // The calls are cleared last, because putting the services in place may itself call them and
    // the tests compare the whole list.
    void SetUp() override {
        services_ = std::make_shared<FakeServices>();
        state_->services.forceSet(services_);
        services_->clearCalls();
    }

    // Built on first use, so a test can change snapshotRun_ before that. Resetting controller_
    // gives a new one in its first phase over the same model, counters and clock.
    QuitController& controller() {
        if (!controller_) {
            QuitController::Environment environment;
            // Asked again on each call, so a test that has reset the model gives the controller a
            // null here.
            environment.state = [this] { return state_.get(); };
            // Copied when the controller is built, unlike the answers below, which are read when
            // needed; a later change has no effect on this controller.
            environment.snapshotRun = snapshotRun_;
            environment.mainExecutor = &test::mainExecutor();
            environment.scheduler = &clock_;
            environment.confirm = [this](const AppState::QuitPrompt& prompt) {
                asked_.push_back(prompt);
                return confirmAnswer_;
            };
            environment.confirmSavingShow = [this] {
                // Recorded in the same list as the on-air prompts, so that one comparison proves
                // the order of both.
                asked_.push_back({"save the show?", "", ""});
                return saveAnswer_;
            };
            environment.isReportQuitting = [this] { return reportQuitting_; };
            environment.markCleanQuit = [this] { ++cleanQuitMarks_; };
            environment.killChildProcesses = [this] {
                ++kills_;
                if (environmentKills_) environmentKills_();
            };
            environment.exit = [this] { ++exits_; };
            environment.processName = [](int32_t pid) -> std::optional<std::string> {
                // One known process is enough: 42 has a name, any other pid has none.
                if (pid == 42) return "updater";
                return std::nullopt;
            };
            controller_ = std::make_unique<QuitController>(std::move(environment));
        }
        return *controller_;
    }
    void goLive() {
        state_->stream.mutate([](StreamStatus& s) { s.state = StreamState::live(std::chrono::system_clock::now()); });
    }
    void drain() { test::mainExecutor().drain(); }

    std::unique_ptr<AppState> state_ = test::makeState();
    std::shared_ptr<FakeServices> services_;
    ManualScheduler clock_;
    bool snapshotRun_ = false, confirmAnswer_ = true, saveAnswer_ = true, reportQuitting_ = false;
    /// The questions in the order asked: the on-air prompts, and "save the show?".
    std::vector<AppState::QuitPrompt> asked_;
    std::vector<std::string> askedTitles() const {
        std::vector<std::string> titles;
        for (const auto& prompt : asked_) titles.push_back(prompt.title);
        return titles;
    }
    int cleanQuitMarks_ = 0, kills_ = 0, exits_ = 0;
    /// Runs with each kill of the child processes.
    std::function<void()> environmentKills_;
    // Declared last and so destroyed first, while the clock, services and model that its
    // environment points to still exist.
    std::unique_ptr<QuitController> controller_;
};

// The normal course: two things have to end, the engines and the download, and the kill and the
// exit follow once.
TEST_F(Quit, NothingLiveQuitsWithoutAskingOnceTheEnginesAndTheDownloadAreDown) {
    test::LogCapture log;
    EXPECT_EQ(controller().requestQuit(), QuitController::Answer::terminateLater);
    EXPECT_EQ(askedTitles(), std::vector<std::string>{"save the show?"});  // nothing live: only the show
    EXPECT_EQ(services_->calls(), std::vector<std::string>{"shutdown()"});
    EXPECT_EQ(cleanQuitMarks_, 1);
    EXPECT_TRUE(log.contains("Quit requested; shutting down engines"));

    drain();  // the download's stop has come, the engines' has not
    EXPECT_EQ(exits_, 0);
    EXPECT_EQ(controller().phase(), QuitController::Phase::shuttingDown);

    // The engines finish on a queue of their own.
    std::thread([completion = services_->shutdownCompletion] { completion(); }).join();
    drain();
    EXPECT_EQ(kills_, 1);
    EXPECT_EQ(exits_, 1);
    EXPECT_EQ(clock_.pending(), 0u);  // the watchdog is called off
    // Goes past the five-second limit to prove that the watchdog can't kill or exit a second time.
    clock_.advance(10);
    EXPECT_EQ(kills_, 1);
    EXPECT_EQ(exits_, 1);
    EXPECT_EQ(controller().phase(), QuitController::Phase::done);
}

// A refusal must leave no trace: no log line, no call to the services, no clean-quit mark, no
// timer, and a phase from which quitting can be asked again.
TEST_F(Quit, CancelWhileStreamingChangesNothing) {
    goLive();
    confirmAnswer_ = false;
    test::LogCapture log;
    EXPECT_EQ(controller().requestQuit(), QuitController::Answer::cancel);
    EXPECT_EQ(askedTitles(), std::vector<std::string>{"End the stream and quit?"});  // the show is not offered
    EXPECT_TRUE(log.messages().empty());
    EXPECT_TRUE(services_->calls().empty());
    EXPECT_EQ(cleanQuitMarks_, 0);
    EXPECT_EQ(clock_.pending(), 0u);
    drain();
    EXPECT_EQ(exits_ + kills_, 0);
    EXPECT_EQ(controller().phase(), QuitController::Phase::running);

    // Asked again, and confirmed this time, it goes ahead.
    confirmAnswer_ = true;
    EXPECT_EQ(controller().requestQuit(), QuitController::Answer::terminateLater);
    // The first entry comes from the refused request; the second round asks about the stream first
    // and the show after it.
    EXPECT_EQ(askedTitles(), (std::vector<std::string>{"End the stream and quit?", "End the stream and quit?",
                                                       "save the show?"}));
    EXPECT_EQ(cleanQuitMarks_, 1);
}

// Even a yes to the on-air question is not final: the shutdown starts only when the show's
// question has been passed as well.
TEST_F(Quit, KeepingTheUnsavedShowAfterTheOnAirQuestionKeepsTheApplicationRunning) {
    goLive();
    saveAnswer_ = false;  // Cancel, or a save that did not happen
    test::LogCapture log;
    EXPECT_EQ(controller().requestQuit(), QuitController::Answer::cancel);
    EXPECT_EQ(askedTitles(), (std::vector<std::string>{"End the stream and quit?", "save the show?"}));
    EXPECT_FALSE(log.contains("Quit requested"));
    EXPECT_TRUE(services_->calls().empty());
    EXPECT_EQ(cleanQuitMarks_, 0);
    EXPECT_EQ(clock_.pending(), 0u);
    EXPECT_EQ(controller().phase(), QuitController::Phase::running);
}

TEST_F(Quit, AShutdownThatNeverEndsIsCutOffFiveSecondsAfterTheQuitWasAccepted) {
    // Moves the clock away from zero first, so the limit must count from the request: it falls at
    // 105, not at 5.
    clock_.advance(100);
    controller().requestQuit();
    drain();
    // One thousandth of a second before the limit nothing has happened, although the download's
    // part is already done.
    clock_.advance(4.999);
    drain();
    EXPECT_EQ(kills_, 0);
    EXPECT_EQ(exits_, 0);
    clock_.advance(0.001);
    // The kill happens in the timer itself, without a drain, so it still works when the main
    // thread is stuck.
    EXPECT_EQ(kills_, 1);
    EXPECT_EQ(exits_, 0);  // the exit itself runs on the main thread
    drain();
    EXPECT_EQ(exits_, 1);

    // The engines' completion after all: nothing more.
    services_->shutdownCompletion();
    drain();
    EXPECT_EQ(kills_, 1);
    EXPECT_EQ(exits_, 1);
}

// A signal can't wait for an answer, so both answers are set to refuse; the shutdown must go ahead
// and leave the list of questions empty.
TEST_F(Quit, ATerminationSignalWhileLiveShutsDownWithoutAsking) {
    goLive();
    confirmAnswer_ = false;  // a question would have kept the application running
    QuitEvent term;
    term.signalNumber = SIGTERM;
    term.senderPid = 42;
    test::LogCapture log;
    saveAnswer_ = false;
    EXPECT_EQ(controller().requestQuit(term), QuitController::Answer::terminateLater);
    EXPECT_TRUE(asked_.empty());  // neither the on-air question nor the show's
    EXPECT_EQ(services_->calls(), std::vector<std::string>{"shutdown()"});
    EXPECT_EQ(cleanQuitMarks_, 1);

    // The Quit command itself still asks.
    controller_.reset();
    EXPECT_EQ(controller().requestQuit(), QuitController::Answer::cancel);
    EXPECT_EQ(askedTitles(), std::vector<std::string>{"End the stream and quit?"});
}

// Two quits without questions that end differently: the report's own quit shuts the engines down,
// while a snapshot run ends at once.
TEST_F(Quit, TheReportsOwnQuitAndASnapshotRunAskNothing) {
    goLive();
    reportQuitting_ = true;
    saveAnswer_ = false;
    EXPECT_EQ(controller().requestQuit(), QuitController::Answer::terminateLater);
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(cleanQuitMarks_, 1);

    // The reset is what makes the new snapshotRun_ take effect, as the value is copied when the
    // controller is built.
    controller_.reset();
    reportQuitting_ = false;
    snapshotRun_ = true;
    services_->clearCalls();
    test::LogCapture log;
    EXPECT_EQ(controller().requestQuit(), QuitController::Answer::terminateNow);
    EXPECT_TRUE(asked_.empty());
    EXPECT_TRUE(log.messages().empty());
    // Still the one mark from the first half; the snapshot run adds none.
    EXPECT_EQ(cleanQuitMarks_, 1);
    EXPECT_TRUE(services_->calls().empty());
}

// Nothing is marked as a clean quit either, since there is no model to shut down.
TEST_F(Quit, WithoutAModelTheQuitGoesAheadAtOnce) {
    state_.reset();
    EXPECT_EQ(controller().requestQuit(), QuitController::Answer::terminateNow);
    EXPECT_EQ(cleanQuitMarks_, 0);
}

// No completion will ever come from the engines, so waiting for it would leave the exit to the
// watchdog; the clock stays still here to show that it isn't needed.
TEST_F(Quit, WithoutServicesOnlyTheDownloadIsWaitedFor) {
    state_->services.forceSet(nullptr);
    controller().requestQuit();
    drain();
    EXPECT_EQ(kills_, 1);
    EXPECT_EQ(exits_, 1);
}

/// A download that runs until it is stopped, then ends only once the test lets it.
class HeldDownload final : public YouTubeVideoSource {
public:
    // Held by the test and the download together, so it outlives whichever ends first. The lock
    // guards letGo and events, which both threads use.
    struct Shared {
        std::mutex lock;
        std::condition_variable changed;
        bool letGo = false;
        std::vector<std::string> events;
    };
    explicit HeldDownload(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::filesystem::path importVideo(const std::string&, const std::filesystem::path&, const Progress&,
                                      std::stop_token stop) override {
        // Wakes the wait below when a stop is asked for. Taking the lock before notifying closes
        // the gap between the wait's check and its sleep, where a notification would be lost. If
        // the stop came before this line, the callback runs right here, which is why the lock is
        // taken only afterwards.
        std::stop_callback wake(stop, [this] {
            std::lock_guard guard(shared_->lock);
            shared_->changed.notify_all();
        });
        std::unique_lock guard(shared_->lock);
        shared_->changed.wait(guard, [&] { return stop.stop_requested(); });
        shared_->events.push_back("download stopped");
        // Stopped but not yet ended: this is the stretch in which the child processes must not be
        // killed.
        shared_->changed.wait(guard, [&] { return shared_->letGo; });
        // Ends as a cancelled import does, without returning a file.
        throw CancellationError();
    }

private:
    std::shared_ptr<Shared> shared_;
};

TEST_F(Quit, ChildProcessesAreKilledOnlyAfterTheDownloadHasEnded) {
    auto download = std::make_shared<HeldDownload::Shared>();
    state_->youTubeEnvironment.makeImporter = [download] { return std::make_unique<HeldDownload>(download); };
    // The model's own timers go to the manual clock too, and this test never advances it, so the
    // watchdog can't cause the kill.
    state_->scheduler = &clock_;
    environmentKills_ = [download] {
        std::lock_guard guard(download->lock);
        download->events.push_back("kill");
    };
    state_->startYouTubeImport("https://youtu.be/abc123", std::nullopt, false);
    controller().requestQuit();
    // Ends the engines first, so that the download is the only thing left to wait for.
    std::thread([completion = services_->shutdownCompletion] { completion(); }).join();
    drain();
    EXPECT_EQ(kills_, 0);  // the engines are down, the download is not

    {
        std::lock_guard guard(download->lock);
        download->letGo = true;
        download->changed.notify_all();
    }
    // The download ends on its own thread at a time the test can't know, so each try drains the
    // main executor again until the kill shows up.
    ASSERT_TRUE(test::waitFor([&] {
        drain();
        return kills_ == 1;
    }));
    std::lock_guard guard(download->lock);
    // The order is the point: the kill is written down after the download saw its stop, and the
    // check above showed none while it was held.
    EXPECT_EQ(download->events, (std::vector<std::string>{"download stopped", "kill"}));
}

// The second request gets the same answer as the first but starts nothing: one shutdown call, one
// mark, one log line.
TEST_F(Quit, ASecondRequestDuringShutdownIsIgnored) {
    test::LogCapture log;
    controller().requestQuit();
    EXPECT_EQ(controller().requestQuit(QuitEvent{SIGTERM, 42, std::nullopt}), QuitController::Answer::terminateLater);
    EXPECT_EQ(services_->calls(), std::vector<std::string>{"shutdown()"});
    EXPECT_EQ(cleanQuitMarks_, 1);
    EXPECT_EQ(log.messages().size(), 1u);
    // A second watchdog armed by the second request would show here as a second kill or exit.
    clock_.advance(5);
    drain();
    EXPECT_EQ(kills_, 1);
    EXPECT_EQ(exits_, 1);
}

TEST_F(Quit, ASignalsSenderIsNamedInTheLog) {
    test::LogCapture log;
    controller().requestQuit(QuitEvent{SIGTERM, 42, std::nullopt});
    EXPECT_TRUE(log.contains("Quit requested by updater (pid 42); shutting down engines"));
}

// The text is put into the log line after "Quit requested", which is why it starts with a space,
// or is empty when no event came with the request.
TEST(QuitRequest, DescribesTheSenderAndTheReason) {
    const QuitRequest::NameLookup names = [](int32_t pid) -> std::optional<std::string> {
        if (pid == 42) return "updater";
        return std::nullopt;
    };
    // Stands for a sender that has already gone: with no name to be found, the pid alone is given.
    const QuitRequest::NameLookup noNames = [](int32_t) { return std::nullopt; };
    using QuitRequest::fourCharCode;
    struct Row {
        std::optional<int32_t> pid;
        std::optional<uint32_t> reason;
        const QuitRequest::NameLookup* lookup;
        std::string text;
    };
    // A known sender and a known reason are both told, with a comma between them; a reason alone
    // takes the sender's place. The last row has a code that isn't recognised, and the text falls
    // back to "another app" as if there were no reason.
    const std::vector<Row> table{
        {42, std::nullopt, &names, " by updater (pid 42)"},
        {std::nullopt, fourCharCode("rsdn"), &names, " by shutting down"},
        {42, fourCharCode("logo"), &noNames, " by pid 42, logging out"},
        {std::nullopt, std::nullopt, &names, " by another app"},
        {std::nullopt, fourCharCode("rlgo"), &names, " by logging out"},
        {std::nullopt, fourCharCode("rest"), &names, " by restarting"},
        {std::nullopt, fourCharCode("rrst"), &names, " by restarting"},
        {42, fourCharCode("shut"), &names, " by updater (pid 42), shutting down"},
        {std::nullopt, fourCharCode("what"), &names, " by another app"},
    };
    for (const auto& row : table) EXPECT_EQ(QuitRequest::describe(row.pid, row.reason, *row.lookup), row.text) << row.text;

    EXPECT_EQ(QuitRequest::source(std::nullopt, names), "");
    // Zero and negative numbers are no process ids of a sender, so they are treated as unknown and
    // not printed.
    EXPECT_EQ(QuitRequest::source(QuitEvent{SIGTERM, 0, std::nullopt}, names), " by another app");
    EXPECT_EQ(QuitRequest::source(QuitEvent{SIGTERM, -5, std::nullopt}, names), " by another app");
    EXPECT_EQ(QuitRequest::source(QuitEvent{SIGTERM, 42, std::nullopt}, names), " by updater (pid 42)");
}

TEST(QuitRequest, ReadsTheProcessNameOfTheOperatingSystem) {
    // A Linux thread name has at most 15 characters and a closing zero, so this buffer is large
    // enough; the test must run on the main thread for the comparison to hold.
    char expected[17] = {};
    ASSERT_EQ(pthread_getname_np(pthread_self(), expected, sizeof expected), 0);
    // The main thread's name is the process's name.
    EXPECT_EQ(QuitRequest::processName(getpid()), std::string(expected));
    EXPECT_EQ(QuitRequest::processName(0), std::nullopt);
    EXPECT_EQ(QuitRequest::processName(-1), std::nullopt);
    // Far above any pid Linux gives out, so no such process can exist.
    EXPECT_EQ(QuitRequest::processName(std::numeric_limits<int32_t>::max()), std::nullopt);
    EXPECT_EQ(QuitRequest::describe(getpid(), std::nullopt),
              " by " + std::string(expected) + " (pid " + std::to_string(getpid()) + ")");
}

// Covers the whole life of the handlers: put in place, triggered, read once and taken away again.
TEST(QuitSignals, EachTerminationSignalBecomesAQuitEventWithItsSender) {
    std::vector<QuitEvent> events;
    {
        // The inner block sets the lifetime: its end destroys this object, and the checks after it
        // look at the process without it.
        QuitSignals signals([&](const QuitEvent& event) { events.push_back(event); });
        EXPECT_THROW(QuitSignals([](const QuitEvent&) {}), std::system_error);  // one per process
        // Sent to this thread, the handler has run when the call returns.
        for (int number : QuitSignals::signals) ASSERT_EQ(pthread_kill(pthread_self(), number), 0);
        // The first read takes all three signals and the second finds nothing, so no signal is
        // handed on twice.
        EXPECT_EQ(signals.readPending(), 3u);
        EXPECT_EQ(signals.readPending(), 0u);
    }
    ASSERT_EQ(events.size(), 3u);
    for (size_t i = 0; i < events.size(); ++i) {
        // The events come in the order in which the signals were sent.
        EXPECT_EQ(events[i].signalNumber, QuitSignals::signals[i]);
        // The process signalled itself, so the sender is its own pid. A signal carries no reason,
        // hence the empty field below.
        EXPECT_EQ(events[i].senderPid, std::optional<int32_t>(getpid()));
        EXPECT_EQ(events[i].reason, std::nullopt);
    }
    // The previous handlers are back, and a new owner may install its own.
    struct sigaction current {};
    // With a null new action, this call only reads the handler that is in place.
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
    // Would throw, like the second object above, if the first had not given up its place.
    QuitSignals again([](const QuitEvent&) {});
}

TEST(MainScheduler, QtTimersRunOnceUnlessCalledOff) {
    int ran = 0, calledOff = 0;
    // The returned handle owns the timer, so it has to be kept until the work has run.
    auto kept = QtMainScheduler::shared().after(0, [&] { ++ran; });
    auto cancelled = QtMainScheduler::shared().after(0, [&] { ++calledOff; });
    cancelled->cancel();
    auto dropped = QtMainScheduler::shared().after(0, [&] { ++calledOff; });
    // Dropping the handle calls the work off just as cancel() does.
    dropped.reset();
    ASSERT_TRUE(test::waitFor([&] {
        QCoreApplication::processEvents();
        return ran == 1;
    }));
    // One more round of events after the kept timer has run, so a repeated or late call would be
    // seen in the counts.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(calledOff, 0);
    kept->cancel();  // after it ran: nothing happens
}

// The manual clock has to behave like the real one for work that schedules more work, since the
// quit tests rely on it.
TEST(MainScheduler, TheManualClockRunsWhatComesDueInOrder) {
    ManualScheduler clock;
    std::vector<int> order;
    std::unique_ptr<ScheduledWork> inner;
    auto late = clock.after(2, [&] { order.push_back(2); });
    // Scheduled second but due first, so the order must follow the due time and not the order of
    // the calls.
    auto early = clock.after(1, [&] {
        order.push_back(1);
        // Scheduled while running: due within the same advance.
        inner = clock.after(0.5, [&] { order.push_back(15); });
    });
    // Due at 1.5 as well, so 99 would show up in the first check if cancelling had no effect.
    auto never = clock.after(1.5, [&] { order.push_back(99); });
    never->cancel();
    clock.advance(1.9);
    EXPECT_EQ(order, (std::vector<int>{1, 15}));
    EXPECT_DOUBLE_EQ(clock.now(), 1.9);
    // Brings the clock to 2, and work due exactly at the new time runs too.
    clock.advance(0.1);
    EXPECT_EQ(order, (std::vector<int>{1, 15, 2}));
    EXPECT_EQ(clock.pending(), 0u);
}

}  // namespace
}  // namespace velmorant
