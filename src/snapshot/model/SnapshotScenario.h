#pragma once
// The scenario steps of the scripted run (inputs and recording, replay, delayed live, test media,
// holding, media pool, stream, edits, archive, focus), plugged into a runner over the real model
// before it starts (`SnapshotRunner::setAction`, `testPictureFound`).
namespace velmorant {

class AppState;
class SnapshotRunner;

void installScenarioSteps(SnapshotRunner& runner, AppState& state);

}  // namespace velmorant
