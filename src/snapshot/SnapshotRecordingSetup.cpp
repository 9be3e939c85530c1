/*
 * Waits for the live model to settle, then draws the composed view and writes it with a line of
 * figures. The run returns to the event loop at once; the work happens in the callback given to
 * `hooks.wait`, which therefore owns copies of all it needs except `state`. The image comes first,
 * the figures are read after it, and `Writes` carries any failure to the exit code.
 */
#include "snapshot/SnapshotRecordingSetup.h"

#include <cstdio>

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "app/DelayDiskEstimate.h"
#include "app/RecordingSetupQueries.h"
#include "format/RecordingEstimateText.h"
#include "settings/AppSettings.h"
#include "snapshot/model/SnapshotStatusText.h"
#include "ui/kit/model/ShelfTab.h"
#include "ui/status/StatusBar.h"
#include "ui/frame/InputButton.h"
#include "ui/frame/RecordControls.h"
#include "ui/frame/WindowSheets.h"
#include "ui/recordings/RecordingDriveBox.h"
#include "ui/recordingsetup/RecordingSetupSection.h"

namespace velmorant {

using namespace SnapshotComposite;

// ---- The status line.

std::string RecordingSetupStatus::quoted(const std::string& text) {
    // Bytes from 0x80 up pass through unchanged, so UTF-8 names stay readable.
    std::string result = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': result += "\\\""; break;
            case '\\': result += "\\\\"; break;
            case '\n': result += "\\n"; break;
            case '\r': result += "\\r"; break;
            case '\t': result += "\\t"; break;
            default:
                // Where char is signed, a UTF-8 byte such as 0xE2 is negative and would count as
                // below 0x20 without the cast.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(static_cast<unsigned char>(c)));
                    result += escaped;
                } else {
                    result += c;
                }
        }
    }
    return result + "\"";
}

std::string RecordingSetupStatus::driveList(const std::vector<RecordingDrive>& drives) {
    std::string result = "[";
    for (size_t i = 0; i < drives.size(); ++i) {
        if (i > 0) result += ", ";
        // The whole entry is quoted, not just the name, so a quotation mark or line feed in a
        // drive name cannot end the entry or the line early.
        result += quoted(drives[i].name + " \u2014 " + DelayDiskEstimate::shortBytes(drives[i].freeBytes) + " free");
    }
    return result + "]";
}

std::string RecordingSetupStatus::line(const RecordingSetupStatus& status) {
    // These words stand when there is no estimate; -1 keeps that case apart from an estimate with
    // 0 reclaimable bytes.
    std::string estimate = "nil", detail = "nil", reclaimable = "-1";
    if (const auto& e = status.estimate) {
        estimate = RecordingEstimateText::headline(e->secondsLeft(), e->shortfallBytes());
        detail = RecordingEstimateText::detail(estimateDetailParts(*e, status.driveName, status.codec));
        reclaimable = std::to_string(e->inputs.reclaimableBytes);
    }
    return "capture=" + SnapshotText::captureWord(status.captureState) + " estimate=" + estimate + " detail=" + detail +
           " reclaimable=" + reclaimable + " root=" + status.recordingRoot.string() +
           " drives=" + driveList(status.drives) + "\n";
}

// The drives come from the caller, so a test can supply its own list; everything else is read from
// `state` at the moment of the call.
RecordingSetupStatus RecordingSetupStatus::read(const AppState& state, std::vector<RecordingDrive> drives) {
    RecordingSetupStatus status;
    status.captureState = state.engine().captureState;
    status.estimate = state.recordingEstimate();
    status.driveName = state.engine().disk.volumeName;
    status.codec = recordingSetupCodec(state, state.settings());
    status.recordingRoot = state.settings().recordingRootURL();
    status.drives = std::move(drives);
    return status;
}

// ---- The view.

namespace RecordingSetupSnapshot {

namespace {
// Of the 1440, the setup row spends 32 on margins, 48 on two gaps, 500 on the form and 420 on the
// drive box, which leaves 440 for the checklist picture and the stretch.
constexpr int imageWidth = 1440;
constexpr int setupWidth = 500;
constexpr int driveBoxWidth = 420;

/// `content` given `width` (it fills the width, as far as it may grow), at its own height.
QWidget* framed(QWidget* content, int width, QWidget* parent) {
    auto* frame = new QWidget(parent);
    frame->setFixedWidth(width);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    // Adding the content to the frame's layout also makes the frame its parent, so the frame
    // deletes it.
    layout->addWidget(content);
    return frame;
}
}  // namespace

// Call this while a `ScopedAppearance` of the same scheme lives, as `render` does: the palette set
// on the root reaches its children, but a view that reads the application's appearance while being
// built would not see it.
std::unique_ptr<QWidget> build(AppState& state, ColorScheme scheme) {
    auto root = std::make_unique<QWidget>();
    root->setObjectName("RecordingSetupSnapshot");
    root->setPalette(SnapshotComposite::palette(scheme, canvasColor(scheme)));
    setBackground(*root, canvasColor(scheme));
    auto* stack = new QVBoxLayout(root.get());
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(16, 16, 16, 0);
    controls->setSpacing(12);
    controls->addWidget(new RecordControlsView(state, state, state, state.settings(), root.get()), 0, Qt::AlignVCenter);
    controls->addWidget(new InputButtonView(state, state, root.get()), 0, Qt::AlignVCenter);
    controls->addStretch(1);
    // The stack takes ownership of the row; the widgets in it belong to the root.
    stack->addLayout(controls);

    auto* divider = new QFrame(root.get());
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    stack->addWidget(divider);

    auto* setup = new QHBoxLayout;
    setup->setContentsMargins(16, 0, 16, 0);
    setup->setSpacing(24);
    auto* section = new RecordingSetupSection(state, "Recording", std::nullopt, root.get());
    setup->addWidget(framed(section, setupWidth, root.get()), 0, Qt::AlignTop);
    auto* driveBox = new RecordingDriveBox(state, 2, false, root.get());
    setup->addWidget(framed(driveBox, driveBoxWidth, root.get()), 0, Qt::AlignTop);
    // The checklist is a sheet of its own (a window): drawn apart, then placed as a picture.
    ShowChecklist checklist(state, [](std::optional<ChecklistFollowUp>) {}, nullptr);
    // The tile keeps its own image, so the checklist can be a local that is destroyed when this
    // function returns. Its follow-up callback does nothing because nobody operates it.
    setup->addWidget(new ImageTile(SnapshotComposite::render(checklist), root.get()), 0, Qt::AlignTop);
    setup->addStretch(1);
    stack->addLayout(setup);

    auto* statusBar = new StatusBar(state, [](ShelfTab) {}, true, root.get());
    stack->addWidget(framed(statusBar, imageWidth, root.get()));
    return root;
}

QImage render(AppState& state, ColorScheme scheme) {
    // Declared before the view, so it is destroyed after it: the earlier palette returns only once
    // the view is gone.
    ScopedAppearance appearance(scheme);
    const std::unique_ptr<QWidget> view = build(state, scheme);
    return SnapshotComposite::render(*view, imageWidth);
}

}  // namespace RecordingSetupSnapshot

// ---- The run.

int DebugSnapshot::runRecordingSetupSnapshot(AppState& state, const std::vector<std::string>& arguments,
                                             RecordingSetupSnapshot::Environment environment) {
    // Checked before anything else, so a run without a path starts no test input and sets no
    // timer.
    const std::optional<std::filesystem::path> path = outputPath(arguments);
    if (!path) return noOutputPathExitCode;
    // Fills the hooks the caller left empty; the callback below calls them without checking.
    const Hooks hooks = environment.hooks.resolved();
    auto drives = environment.drives ? std::move(environment.drives) : [] { return RecordingDrives::available(); };
    // Six seconds when "--start" asked for the test input, four otherwise.
    const double settle = startTestInputIfAsked(state, arguments, 6, 4);
    // The path, hooks and drive source are held by value because this function has returned when
    // the callback runs. `state` is held by reference and must still exist then.
    hooks.wait(settle, [&state, path = *path, hooks, drives = std::move(drives)] {
        Writes writes(hooks.errorLine);
        const ColorScheme scheme = colorScheme(state.settings().appearance());
        writes.png(RecordingSetupSnapshot::render(state, scheme), path);
        // The drives are asked for now, after the wait, so the list is as fresh as the other
        // figures.
        const RecordingSetupStatus status = RecordingSetupStatus::read(state, drives());
        // The suffix is appended, not swapped: "setup.png" gets "setup.png.txt". This file is
        // written even when the image failed, and one failure is enough for exit code 2.
        writes.text(RecordingSetupStatus::line(status), path.string() + ".txt");
        windDown(state, hooks, writes.exitCode());
    });
    return stillRunning;
}

}  // namespace velmorant
