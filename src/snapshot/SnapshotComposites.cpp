/*
 * Forwards both launch-argument runs to `DebugSnapshot`, replacing just the exit step of their
 * hooks. A run goes on after these functions return, so `processHooks` keeps a reference to
 * `state`, which must outlive the event loop.
 */
#include "snapshot/SnapshotComposites.h"

#include "snapshot/model/SnapshotArgs.h"
#include "snapshot/SnapshotExit.h"
#include "snapshot/SnapshotRecordingSetup.h"
#include "snapshot/SnapshotToolbar.h"

namespace velmorant {

namespace {
// The composites end through the same bounded engine shutdown as every other snapshot run.
SnapshotComposite::Hooks processHooks(AppState& state) {
    SnapshotComposite::Hooks hooks;
    hooks.exit = [&state](int code) { DebugSnapshot::endProcess(state, code); };
    return hooks;
}
}  // namespace

int runRecordingSetupSnapshot(AppState& state, const SnapshotArgs& args) {
    RecordingSetupSnapshot::Environment environment;
    // `drives` stays empty, so the status line lists the system's own drives.
    environment.hooks = processHooks(state);
    return DebugSnapshot::runRecordingSetupSnapshot(state, args.arguments(), std::move(environment));
}

int runToolbarSnapshot(AppState& state, const SnapshotArgs& args) {
    return DebugSnapshot::runToolbarSnapshot(state, args.arguments(), processHooks(state));
}

}  // namespace velmorant
