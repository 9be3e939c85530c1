#pragma once
// Values the scripted run reads from its arguments before it acts: the test format of "--start"
// ("--format" as width, "x", height, "@", frames per second), the program delay a run asks for,
// and the replay figures line of the long run.
#include <optional>
#include <string>
#include <string_view>

#include "base/Json.h"
#include "capture/CaptureFormat.h"
#include "replay/ReplayEngineStatus.h"
#include "snapshot/model/SnapshotArgs.h"

namespace velmorant::DebugSnapshot {

/// The largest width or height a test format may have; beyond it the test source would allocate
/// frames of hundreds of megabytes.
inline constexpr int64_t maximumFormatSide = 8192;

/// "--format"'s value read as a test format: split at "@" (empty pieces dropped) into exactly
/// a size and a rate; the size split at lowercase "x" (empty pieces and pieces that are no whole
/// number dropped) into exactly width and height, each 1 … 8192; the rate a finite decimal.
/// Progressive, 4:2:2 8-bit, colour space from the height. None when any of it does not read.
std::optional<CaptureFormat> parseFormatArg(std::string_view text);

/// The test format of the run: "--format" when it reads, else `stored`.
CaptureFormat testFormat(const SnapshotArgs& args, const CaptureFormat& stored);

/// "--program-delay" as whole seconds in 1 … 3600; none for any other value.
std::optional<int> programDelaySeconds(const SnapshotArgs& args);

/// One line of replay figures, line feed included: the clock with tenths, then " live=",
/// " target=", " shown=" (-1 when absent), " ticks=", " shows=", " rate=", " missing=" and
/// " late=".
std::string longRunLine(Date now, std::optional<int64_t> liveFrame, const ReplayEngineStatus& status);

}  // namespace velmorant::DebugSnapshot
