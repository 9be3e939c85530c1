#pragma once
// The two single-view snapshot runs: the recording setup ("--recording-ui") and the toolbar
// ("--shell-ui"). Each answers the exit code to end with at once (1: no output path), or a
// negative value when it goes on and ends the process itself (through
// `DebugSnapshot::endProcess`).
namespace velmorant {

class AppState;
class SnapshotArgs;

int runRecordingSetupSnapshot(AppState& state, const SnapshotArgs& args);
int runToolbarSnapshot(AppState& state, const SnapshotArgs& args);

}  // namespace velmorant
