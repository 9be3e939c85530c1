#pragma once
// The recording setup snapshot: one image of what the operator meets when setting up a
// recording (the record controls and the input button, the recording setup form, the drive
// box, the show checklist and the status bar), drawn from the live model after a settling
// wait, and one status line beside it with the figures those views show.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "capture/CaptureState.h"
#include "capture/RecordingCodec.h"
#include "recording/RecordingDrives.h"
#include "recording/RecordingEstimate.h"
#include "snapshot/SnapshotComposite.h"

namespace velmorant {

class AppState;

/// The figures of the status line, read from the model when the line is built.
struct RecordingSetupStatus {
    CaptureState captureState;
    std::optional<RecordingEstimate> estimate;
    /// The recording drive's name as the engine reports it.
    std::string driveName;
    RecordingCodec codec = RecordingCodec::proRes422;
    std::filesystem::path recordingRoot;
    std::vector<RecordingDrive> drives;

    /// `text` in double quotation marks, with a backslash before a quotation mark or backslash
    /// inside and control characters written as \n, \r, \t or \u00XX.
    static std::string quoted(const std::string& text);
    /// ["<name> — <free> free", …]; [] without drives.
    static std::string driveList(const std::vector<RecordingDrive>& drives);
    /// "capture=… estimate=… detail=… reclaimable=… root=… drives=…" and a line feed.
    static std::string line(const RecordingSetupStatus& status);
    static RecordingSetupStatus read(const AppState& state, std::vector<RecordingDrive> drives);
};

namespace RecordingSetupSnapshot {

/// The composed view, 1440 wide, over `state`, in `scheme` (built under that appearance).
std::unique_ptr<QWidget> build(AppState& state, ColorScheme scheme);
/// The composed view rendered at its ideal height.
QImage render(AppState& state, ColorScheme scheme);

struct Environment {
    SnapshotComposite::Hooks hooks;
    /// The mounted drives the status line lists; none: the system's.
    std::function<std::vector<RecordingDrive>()> drives;
};

}  // namespace RecordingSetupSnapshot

namespace DebugSnapshot {

/// Runs the recording setup snapshot for `arguments` (the process's launch arguments). Without
/// an output path ("--snapshot" absent or last) nothing happens and 1 comes back, the exit code
/// to end with. Otherwise returns `SnapshotComposite::stillRunning`: with "--start" the test
/// input records; after 4 s (6 s with "--start") the image and the status line are written,
/// recording stops, and a second later the run ends with 0, or 2 when a file could not be
/// written.
int runRecordingSetupSnapshot(AppState& state, const std::vector<std::string>& arguments,
                              RecordingSetupSnapshot::Environment environment = {});

}  // namespace DebugSnapshot

}  // namespace velmorant
