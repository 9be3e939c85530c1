#pragma once
// The toolbar snapshot: one composite image of the deck toolbar in five sample states of the
// main stream, the Program output and operator mode (each row labelled), the go-live sheet
// with the stream set up and without, the show checklist and the keyboard shortcut reference.
// The sample states are put into the live model one after another, each row drawn while its
// state holds, with no event processing in between (the status tick would overwrite the
// stream); the stream status is put back before the checklist and the reference are drawn.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QWidget>

#include "base/Json.h"
#include "snapshot/SnapshotComposite.h"

namespace velmorant {

class AppState;

/// One sample state of the toolbar rows; a row's stream changes stay for the rows after it.
struct ToolbarSample {
    std::string label;
    bool outputOn = false;
    bool operatorMode = false;

    /// The five rows, in order: "Unconfigured", "Configured, offline", "Connecting",
    /// "Live, Output on", "Failed, operator mode".
    static const std::vector<ToolbarSample>& rows();
    /// Applies the stream changes of row `index` to the model at `now` (row 4 also sets the
    /// stream clock to 723 s).
    static void apply(size_t index, AppState& state, Date now);
};

namespace ToolbarSnapshot {

inline constexpr int defaultRowWidth = 1180;
/// Widths above this many points are treated like unreadable ones: the image would be huge.
inline constexpr int largestRowWidth = 16384;

/// The row width of a "--size" value: the value split at each lowercase "x", empty pieces
/// dropped, the first piece read as a decimal number. None when nothing readable remains or the
/// number is not a positive finite width up to `largestRowWidth`.
std::optional<int> widthFromSize(std::string_view size);
/// The row width of the launch arguments: from "--size", else `defaultRowWidth`.
int rowWidth(const std::vector<std::string>& arguments);

/// One labelled toolbar row of `width`, over the model as it is now.
std::unique_ptr<QWidget> buildRow(AppState& state, const ToolbarSample& sample, int width, ColorScheme scheme);

/// The rendered pieces; a piece the renderer gave nothing for is absent.
struct Pieces {
    std::vector<QImage> rows;
    std::optional<QImage> goLiveConfigured, goLiveNotConfigured, checklist, keyReference;
};

/// Called right before each piece is drawn, with its name ("row 1" … "row 5", "go-live
/// configured", "go-live not configured", "checklist", "key reference"); the model then holds
/// what that piece shows.
using BeforeRender = std::function<void(const std::string& piece)>;

/// Draws every piece in order, changing and restoring the model's stream as described above.
Pieces renderPieces(AppState& state, int width, ColorScheme scheme, Date now, const BeforeRender& beforeRender = {});
/// The rows stacked, then the go-live sheets (one above the other), the checklist and the
/// reference side by side, on the canvas with 16 points around.
QImage compose(const Pieces& pieces, ColorScheme scheme);

}  // namespace ToolbarSnapshot

namespace DebugSnapshot {

/// The keyboard shortcut reference drawn from the key table, without its window: every group
/// with its rows, the note under the keys that have no button, and the closing caption.
std::unique_ptr<QWidget> keyHelpPreview(ColorScheme scheme);

/// Runs the toolbar snapshot for `arguments` (the process's launch arguments). Without an
/// output path nothing happens and 1 comes back, the exit code to end with. Otherwise returns
/// `SnapshotComposite::stillRunning`: after 3 s (6 s with "--start") the composite is written,
/// recording stops, and a second later the run ends with 0, or 2 when the image could not be
/// written. No status text is written.
int runToolbarSnapshot(AppState& state, const std::vector<std::string>& arguments,
                       SnapshotComposite::Hooks hooks = {});

}  // namespace DebugSnapshot

}  // namespace velmorant
