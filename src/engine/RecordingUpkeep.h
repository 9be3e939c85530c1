#pragma once
// The status tick's once-a-second care of the recording: how far back the rolling buffer must
// keep what the readers show, and which cached segment files it has already deleted.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "recording/SegmentIndex.h"
#include "replay/ProgramMode.h"

namespace velmorant::RecordingUpkeep {

/// The frame below which the recording may be deleted: the smallest of the frames the delay,
/// replay and review readers show; absent when none shows one.
std::optional<int64_t> readerFloor(std::optional<int64_t> delayFrame, std::optional<int64_t> replayFrame,
                                   std::optional<int64_t> reviewFrame);

/// The frame the show's replay engine holds back: its shown frame while replay is not live and
/// plays the show itself. An angle's engine or an earlier recording's reads other files, and
/// the show's engine then stays parked wherever it was: it holds nothing.
std::optional<int64_t> replayReaderFrame(std::optional<int64_t> showFrame, ProgramMode mode, bool angleRuns,
                                         bool archiveOpen);

/// Whether a cached segment file is one the rolling buffer deleted: it lies directly in
/// `sessionFolder` (compared as normalised paths) and is none of `index`'s segments.
bool isDroppedSegment(const std::filesystem::path& file, const std::filesystem::path& sessionFolder,
                      const SegmentIndex& index);

}  // namespace velmorant::RecordingUpkeep
