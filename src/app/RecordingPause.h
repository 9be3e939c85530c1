#pragma once
// Whether the recording runs without writing because of its drive, in the one set of words every
// part of the deck uses for it. The recorder pauses by itself while the drive is below its
// minimum free space (or gone) and resumes when there is room, so the deck says "paused", never
// "stopped" or "starting", and nothing claims that live is being recorded meanwhile.
#include <string>

#include "recording/EngineStatus.h"

namespace velmorant {

enum class RecordingPause { none, driveFull, driveMissing };

namespace RecordingPauses {

/// The pause of `engine`: a capture that is active, records nothing, has not failed and whose
/// drive is below its minimum free space; missing when the drive cannot be read as well.
RecordingPause of(const EngineStatus& engine);
/// "Paused: drive full", "Paused: drive missing"; empty for none.
std::string shortText(RecordingPause pause);
/// What the pause means and what ends it, a sentence or two.
std::string explanation(RecordingPause pause);

}  // namespace RecordingPauses

}  // namespace velmorant
