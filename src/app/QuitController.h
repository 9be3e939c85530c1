#pragma once
// Quitting: asks the operator while the show is live, then offers to save an unsaved show
// (the next launch starts on a clean slate), logs who asked, marks the run as ended
// cleanly, then stops the engines and a running YouTube download side by side and ends the
// application when both are done, or 5.0 s after the quit was accepted at the latest. Child
// processes are killed either way.
//
// Running → Confirming → (Running | ShuttingDown) → Done. Requests that come while the operator
// is being asked or while the engines shut down change nothing. Main thread only; the engine
// shutdown's completion may come from any thread (it is posted to the main executor).
#include <functional>
#include <memory>
#include <optional>

#include "app/AppState.h"
#include "app/MainScheduler.h"
#include "app/QuitRequest.h"
#include "base/MainExecutor.h"
#include "base/MainScheduler.h"

namespace velmorant {

class QuitController {
public:
    enum class Phase { running, confirming, shuttingDown, done };
    /// The answer to the one who asked: quit now, stay, or quit once the engines are down.
    enum class Answer { terminateNow, cancel, terminateLater };

    static constexpr double watchdogSeconds = 5.0;
    static constexpr double youTubeStopSeconds = 4.0;

    struct Environment {
        /// The model; none: the quit goes ahead at once.
        std::function<AppState*()> state;
        /// A snapshot run quits at once, without asking, logging or touching anything.
        bool snapshotRun = false;
        /// Work posted here runs on the main thread (completions, the final exit).
        MainExecutor* mainExecutor = nullptr;
        /// Times the watchdog.
        MainScheduler* scheduler = nullptr;
        /// Asks the operator; true when the quit is confirmed. None: confirmed.
        std::function<bool(const AppState::QuitPrompt&)> confirm;
        /// Offers to save an unsaved show, after `confirm`; false keeps the application running.
        /// None: nothing asked.
        std::function<bool()> confirmSavingShow;
        /// The performance report quits on its own: no question then.
        std::function<bool()> isReportQuitting;
        /// Marks the run as ended cleanly (the crash flag, with its own exceptions).
        std::function<void()> markCleanQuit;
        /// Ends every child process still running.
        std::function<void()> killChildProcesses;
        /// Ends the event loop and so the application.
        std::function<void()> exit;
        /// Finds a process's name for the log line; none: the operating system's.
        QuitRequest::NameLookup processName;
    };

    explicit QuitController(Environment environment);
    ~QuitController();
    QuitController(const QuitController&) = delete;
    QuitController& operator=(const QuitController&) = delete;

    /// Handles a request to quit, from the Quit command (no event) or from outside.
    Answer requestQuit(const std::optional<QuitEvent>& event = std::nullopt);
    Phase phase() const { return phase_; }

private:
    void finish();

    Environment environment_;
    Phase phase_ = Phase::running;
    std::unique_ptr<ScheduledWork> watchdog_;
    int outstanding_ = 0;
    // Posted completions reach the controller only while it lives.
    std::shared_ptr<QuitController*> alive_;
};

}  // namespace velmorant
