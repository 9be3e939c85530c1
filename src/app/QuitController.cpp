#include "app/QuitController.h"

#include "app/AppServices.h"
#include "app/DebugTrace.h"
#include "base/MainExecutor.h"
#include "base/MainScheduler.h"

namespace velmorant {

QuitController::QuitController(Environment environment)
    : environment_(std::move(environment)), alive_(std::make_shared<QuitController*>(this)) {}

QuitController::~QuitController() {
    *alive_ = nullptr;
    if (watchdog_) watchdog_->cancel();
}

QuitController::Answer QuitController::requestQuit(const std::optional<QuitEvent>& event) {
    // Already being asked, shutting down or done: the quit under way decides.
    if (phase_ != Phase::running) return phase_ == Phase::confirming ? Answer::cancel : Answer::terminateLater;

    AppState* state = environment_.state ? environment_.state() : nullptr;
    if (!state || environment_.snapshotRun) {
        phase_ = Phase::done;
        return Answer::terminateNow;
    }

    const bool reportQuitting = environment_.isReportQuitting && environment_.isReportQuitting();
    // A termination signal cannot be answered: whoever sent it (a shutdown, a service manager)
    // kills the process after its grace period, cutting the open recording segment, while a
    // question would wait for nobody. It quits at once, as the report's own quit does, and
    // neither asks to save the show.
    const bool fromSignal = event && event->signalNumber != 0;
    if (!reportQuitting && !fromSignal) {
        phase_ = Phase::confirming;
        bool confirmed = true;
        if (auto prompt = state->quitPrompt(); prompt && environment_.confirm)
            confirmed = environment_.confirm(*prompt);
        if (confirmed && environment_.confirmSavingShow) confirmed = environment_.confirmSavingShow();
        phase_ = Phase::running;
        if (!confirmed) return Answer::cancel;
    }
    phase_ = Phase::shuttingDown;

    const std::string source = QuitRequest::source(event, environment_.processName);
    state->log().notice(LogCategory::app, [&] { return "Quit requested" + source + "; shutting down engines"; });
    DebugTrace::log("quit accepted");
    if (environment_.markCleanQuit) environment_.markCleanQuit();

    std::weak_ptr<QuitController*> alive = alive_;
    watchdog_ = environment_.scheduler->after(watchdogSeconds, [alive] {
        if (auto self = alive.lock(); self && *self) (*self)->finish();
    });

    // Both completions leave on the main thread; the engines' may come from anywhere.
    outstanding_ = 2;
    MainExecutor* main = environment_.mainExecutor;
    auto leave = [alive, main] {
        main->post([alive] {
            auto self = alive.lock();
            if (!self || !*self) return;
            QuitController& controller = **self;
            if (--controller.outstanding_ == 0) controller.finish();
        });
    };
    state->stopYouTubeImportForQuit(youTubeStopSeconds, leave);
    if (auto services = state->services())
        services->shutdown(leave);
    else
        leave();
    return Answer::terminateLater;
}

void QuitController::finish() {
    if (phase_ != Phase::shuttingDown) return;
    phase_ = Phase::done;
    if (watchdog_) watchdog_->cancel();
    if (environment_.killChildProcesses) environment_.killChildProcesses();
    environment_.mainExecutor->post([exit = environment_.exit] {
        if (exit) exit();
    });
}

}  // namespace velmorant
