/*
 * Connects a snapshot run to the running application: the host answers the runner's questions and
 * carries out its requests on one shared AppState, and startRun chooses and launches the run.
 * Nothing is cached, so each answer reflects the state at the moment of the call. The host keeps
 * only a reference, so the AppState must outlive it. Services may be absent, in which case
 * starting the deferred work or stopping capture does nothing.
 */
#include "snapshot/SnapshotAppHost.h"

#include <cstdio>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/DebugTrace.h"
#include "app/ProgramState.h"
#include "capture/CaptureDeviceManager.h"
#include "delay/ProgramDelayState.h"
#include "diagnostics/PerfMonitor.h"
#include "engine/EngineCoordinator.h"
#include "snapshot/SnapshotComposites.h"
#include "snapshot/SnapshotExit.h"
#include "snapshot/SnapshotRender.h"
#include "snapshot/model/SnapshotScenario.h"

namespace velmorant {

void SnapshotAppHost::trace(const std::string& message) { DebugTrace::log(message); }

std::vector<std::string> SnapshotAppHost::deviceNames() const {
    std::vector<std::string> names;
    if (state_.deviceManager)
        for (const auto& info : state_.deviceManager->deviceInfos()) names.push_back(info.name);
    return names;
}

CaptureState SnapshotAppHost::captureState() const { return state_.engine().captureState; }
std::optional<int64_t> SnapshotAppHost::liveFrame() const { return state_.clocks.liveFrame(); }
int SnapshotAppHost::windowCount() const {
    // The window list belongs to QGuiApplication, so the cast yields 0 both without an application
    // object and with a plain QCoreApplication.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? int(QGuiApplication::topLevelWindows().size()) : 0;
}
void SnapshotAppHost::noteFirstWindow() { PerfMonitor::shared().noteFirstWindow(); }
bool SnapshotAppHost::hasServices() const { return state_.services() != nullptr; }
bool SnapshotAppHost::hasEngineCoordinator() const {
    // A dynamic_cast of a null pointer gives null, so missing services also answer false.
    return dynamic_cast<EngineCoordinator*>(state_.services().get()) != nullptr;
}
// The delay's own state, not its setting: switched on, it is still off until recording starts.
bool SnapshotAppHost::programDelayOff() const {
    return state_.programDelay().state.kind() == ProgramDelayState::Kind::off;
}
bool SnapshotAppHost::programFrameKnown() const { return state_.clocks.programFrame().has_value(); }
void SnapshotAppHost::runDeferredStartup() {
    if (const auto services = state_.services()) services->runDeferredStartup();
}
int SnapshotAppHost::render(const SnapshotArgs& args, const std::string& note) {
    return DebugSnapshot::renderAndWrite(state_, args, note, stderr);
}
void SnapshotAppHost::removeMockStreamKey() {
    if (const auto preset = state_.selectedPreset()) state_.setStreamKey("", *preset);
}
void SnapshotAppHost::confirmEndStream() { state_.confirmEndStream(); }
void SnapshotAppHost::stopCapture() {
    if (const auto services = state_.services()) services->stopCapture();
}
void SnapshotAppHost::exit(int code) { DebugSnapshot::endProcess(state_, code); }

void DebugSnapshot::startRun(AppState& state) {
    // One run per process: a second launch hook changes nothing.
    static bool started = false;
    if (started) return;
    // Set before the run begins, so a call that arrives while the first is still working returns
    // too.
    started = true;
    const SnapshotArgs args = SnapshotArgs::process();
    // Negative means the process stays up: a result of 0 ends it with code 0, while -1 leaves the
    // application running.
    int code = -1;
    if (args.has("--recording-ui"))
        code = runRecordingSetupSnapshot(state, args);
    else if (args.has("--shell-ui"))
        code = runToolbarSnapshot(state, args);
    else {
        // The run lives as long as the application object; its host goes with it.
        auto* host = new SnapshotAppHost(state);
        auto* runner = new SnapshotRunner(*host, args, QCoreApplication::instance());
        // The destroyed signal comes from the QObject base destructor, after the runner's own
        // destructor has finished, so the host reference stays valid for the runner's whole life.
        QObject::connect(runner, &QObject::destroyed, [host] { delete host; });
        installScenarioSteps(*runner, state);
        // Deleting a runner that did not start also frees its host through the connection above.
        if (!runner->start()) delete runner;
        return;
    }
    if (code >= 0) endProcess(state, code);
}

}  // namespace velmorant
