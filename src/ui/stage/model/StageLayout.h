#pragma once
// The stage row's sizes as one pure function: Preview, (Live,) Program and the take and meter
// columns side by side, each monitor's picture 16:9 under a header, the share of the monitor
// width given to Preview chosen by the operator, everything scaled down so that the tallest
// picture fits the height. Also the split handle's arithmetic and the stage's height cap.
#include <optional>

#include "app/Workspace.h"

namespace velmorant {

struct StageLayout {
    static constexpr double takeColumnWidth = 96;
    static constexpr double gap = 12;
    static constexpr double minimumShare = 0.25, maximumShare = 0.75, automaticShare = 0.5;
    static constexpr const char* previewShareKey = WorkspaceLayout::previewShareKey;
    static constexpr const char* metersShowAllKey = "deck.meters.showAll";

    double previewWidth = 0, liveWidth = 0, programWidth = 0;
    /// The tallest monitor with its header.
    double height = 0;
    /// The empty margin on each side of the row.
    double inset = 0;
    double header = 0;
    bool operator==(const StageLayout&) const = default;

    /// The header height: 28 compact, else 34.
    static double headerHeight(bool compact) { return compact ? 28 : 34; }
    /// n × 7 + 68.
    static double meterColumnWidth(int channels) { return channels * 7.0 + 68; }
    /// Meter column + take column + the row's gaps (48 with the Live monitor, else 36).
    static double fixedWidth(bool delayEnabled, int channels);
    /// The stored share clamped to 0.25 … 0.75; not a number reads 0.25.
    static double clampedShare(double share);
    /// Meter channels for the stage: at least 2.
    static int meterChannels(int visibleChannels) { return visibleChannels < 2 ? 2 : visibleChannels; }
};

/// The layout for a stage `width` × `height`.
StageLayout computeStageLayout(double width, double height, double share, bool delayEnabled, int channels,
                               bool compact);

/// The height the stage needs at `width` with no height limit; absent when `width` is not
/// greater than 0.
std::optional<double> stageHeightCap(double width, double share, bool delayEnabled, int channels, bool compact);

/// The split handle between Preview and the monitors on its right, over w = max(W − fixed, 1).
struct StageSplit {
    double monitorWidth = 1;
    /// The clamped share when the drag began.
    std::optional<double> dragStart;

    static StageSplit forStage(double stageWidth, bool delayEnabled, int channels);
    /// The new share for a drag by `translation` points since it began.
    double drag(double storedShare, double translation);
    void endDrag() { dragStart.reset(); }
    /// The new share for an accessibility step of `delta` points (±24).
    double step(double storedShare, double delta) const;
};

}  // namespace velmorant
