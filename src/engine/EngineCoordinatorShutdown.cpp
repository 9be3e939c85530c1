// The orderly stop at quit: what faces the outside world stops first (streams, then the
// hardware and network outputs), then everything that draws or plays Program, then the
// capture; the completion comes once what was written is final: the segment writer, the
// per-input recorders and the media library's saves. There is no time limit here: the
// application's quit handling decides how long it waits.
#include "app/StreamingState.h"
#include "base/MainExecutor.h"
#include "capture/CaptureSession.h"
#include "clipservice/RecordingsAndClipsService.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "mediaservice/MediaService.h"
#include "engine/OnDutyActivity.h"
#include "app/ProgramWindowControl.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "outputservice/OutputsService.h"
#include "overlayservice/OverlayService.h"
#include "program/ProgramClock.h"
#include "recording/InputRecorders.h"
#include "recording/RecordingEngine.h"
#include "recordingservice/RecordingService.h"
#include "streamservice/StreamsService.h"
#include "switcherservice/SwitcherService.h"

namespace velmorant {

void EngineCoordinator::setShutdownWaits(ShutdownWaits waits) { duty_.shutdownWaits = std::move(waits); }

void EngineCoordinator::setShutdownObserver(std::function<void(std::string_view)> observer) {
    duty_.shutdownObserver = std::move(observer);
}

void EngineCoordinator::shutdownStep(std::string_view name) const {
    if (duty_.shutdownObserver) duty_.shutdownObserver(name);
}

void EngineCoordinator::stopForShutdown() {
    duty_.onDuty->retire();
    shutdownStep("onDuty.retire");
    // The streams end before any output stops; a post-show or a stop of the recording after
    // the stream has no place while quitting, and a failed service is still let go of.
    if (model_.streamingState.anyStreamActive() || streams_.service->holdsServices()) {
        endStreamServices();
        shutdownStep("endStream");
    }
    if (outputs_.service->hardwareOutput()) {
        shutdownStep("hardwareOutput.stop");
        outputs_.service->stopHardwareOutput();
    }
    if (outputs_.service->hasNDIOutput()) {
        shutdownStep("ndiOutput.stop");
        outputs_.service->stopNDIOutput();
    }
    // Nothing starts them again while quitting, not even a change of their settings.
    outputs_.service->shutdown();
    media_.service->programPlayer()->stop();
    shutdownStep("mediaPlayer.stop");
    media_.service->previewPlayer()->stop();
    shutdownStep("previewPlayer.stop");
    if (overlays_.service) {
        overlays_.service->stopAll();
        shutdownStep("overlays.stopAll");
    }
    if (environment_.outputWindow) {
        environment_.outputWindow->hide();
        shutdownStep("outputWindow.hide");
    }
    // The delay, review, Program as aired and the replay engines.
    stopPlayout();
    shutdownStep("playout.stop");
    // The monitor is not waited for: it records nothing.
    capture_.service->stopMonitorForShutdown();
    shutdownStep("monitorSession.stop");
}

void EngineCoordinator::shutdown(std::function<void()> completion) {
    MainExecutor* main = environment_.mainExecutor;
    if (shutDown_) {
        // The shutdown under way finishes the engines; a second caller hears at once.
        if (completion) main->post(std::move(completion));
        return;
    }
    shutDown_ = true;
    // Exports and copies that end from now on change nothing, as no other engine's late event does.
    listings_.service->stopReporting();
    // A switcher media cue still waiting gets no answer from now on.
    switcherSide_.service->stopCueAnswers();
    // Nothing may start again: neither the status tick nor a launch task runs from now on.
    status_.timer.reset();
    status_.launchTasks.clear();
    status_.pendingTasks.clear();
    stopForShutdown();

    ShutdownWaits waits = duty_.shutdownWaits;
    if (!waits.writerIdle)
        waits.writerIdle = [recorder = capture_.service->recorder()](std::function<void()> then) {
            recorder->whenWriterIdle(std::move(then));
        };
    if (!waits.inputRecordersIdle)
        waits.inputRecordersIdle = [recorders = capture_.service->inputRecorders()](std::function<void()> then) {
            recorders->whenIdle(std::move(then));
        };
    if (!waits.libraryPersisted) {
        duty_.shutdownQueue = std::make_shared<SerialQueue>(std::string(RunMode::builtAppID()) + ".shutdown",
                                                            SerialQueue::Priority::userInitiated);
        waits.libraryPersisted = [library = media_.service->sharedLibrary(),
                                  queue = duty_.shutdownQueue](std::function<void()> then) {
            // Waits off the main thread until the library's queued saves have run.
            queue->async([library, then = std::move(then)] {
                library->waitForPendingSaves();
                then();
            });
        };
    }

    std::weak_ptr<EngineCoordinator*> alive = alive_;
    auto observer = duty_.shutdownObserver;
    auto step = [observer](std::string_view name) {
        if (observer) observer(name);
    };
    auto finish = [alive, main, step, completion = std::move(completion)]() mutable {
        step("libraryPersisted");
        main->post([alive, step, completion = std::move(completion)] {
            // Everything is written: the engines let go of their queues and connections.
            if (auto self = alive.lock()) (*self)->stopEngines();
            AppLog::shared().notice(LogCategory::app, [] { return std::string("Engines stopped"); });
            step("completion");
            if (completion) completion();
        });
    };
    // Program's clock has nothing left to feed.
    program_.programClock->stop();
    shutdownStep("programClock.stop");
    // The recording session stops last, with the recorders still connected: its series' end
    // reaches them, so the open segment is finished; the waits start from there.
    shutdownStep("session.stop");
    capture_.service->session()->stop([waits, step, finish = std::move(finish)]() mutable {
        step("session.stopped");
        waits.writerIdle([waits, step, finish = std::move(finish)]() mutable {
            step("writerIdle");
            waits.inputRecordersIdle([waits, step, finish = std::move(finish)]() mutable {
                step("inputRecordersIdle");
                waits.libraryPersisted(std::move(finish));
            });
        });
    });
}

}  // namespace velmorant
