#pragma once
// The status text written beside a snapshot image: the capture line, the engine line, the log
// lines that matter for judging the picture, an empty line, then the run's note. Built from a
// plain copy of the model, so the text can be checked without engines. Numbers are written
// without a locale (full stop, no grouping).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/DiagnosticsSnapshot.h"
#include "app/ReplayStatus.h"
#include "diagnostics/AppLog.h"
#include "recording/EngineStatus.h"

namespace velmorant {

class AppState;

struct SnapshotStatus {
    EngineStatus engine;
    DiagnosticsSnapshot diagnostics;
    ReplayStatus replay;
    std::optional<int64_t> liveFrame, oldestFrame, replayFrame;
    double replayOffsetFromLiveSeconds = 0;
    std::string angleTitle;
    /// The log, oldest first, every level.
    std::vector<LogEntry> log;
    /// The run's note, each line ending with a line feed.
    std::string note;

    /// What `state` holds now, with the newest 2000 entries of the shared log.
    static SnapshotStatus read(AppState& state, std::string note);
};

namespace SnapshotText {
/// "NOT CAPTURING", "STARTING", "CAPTURING", "RECONNECTING", "ERROR".
std::string captureWord(const CaptureState& state);
/// The shortest decimal that reads back as `value`, with a fraction unless it takes an exponent
/// ("0.0", "29.97", "-2.5", "1e+22"); "inf", "-inf" and "nan".
std::string shortest(double value);
/// `value` with `decimals` digits after the point, as C's "%.Nf" in the C locale.
std::string fixed(double value, int decimals);
/// "locked(<format>)", "unknown" or "noSignal".
std::string signal(const SignalStatus& signal);
/// "[Velmorant.StorageWarning.almostFull, …]"; "[]" for none.
std::string warnings(const std::vector<StorageWarning>& warnings);
/// The entries whose message holds "hardware=" or whose category is replay, one line each
/// ("HH:mm:ss.S message"), joined by line feeds.
std::string logSection(const std::vector<LogEntry>& entries);
std::string capture(const SnapshotStatus& status);
std::string engine(const SnapshotStatus& status);
/// The whole text.
std::string status(const SnapshotStatus& status);
}  // namespace SnapshotText

}  // namespace velmorant
