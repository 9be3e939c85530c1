#pragma once
// The deck's geometry as one pure function of the deck's size, the heights its rows ask for,
// the operator's stored sizes and two flags. Computing it in one pass from size hints (instead
// of measuring what was laid out last time) means the stage limit, which depends on the fixed
// rows, never feeds back into another layout pass.
//
// The deck from the top: 12 points of padding; the stage; 12; the fixed rows (input tiles, 12,
// the bracket band, 12, the command strip); 12; the timeline row (the timeline, then the docked
// mixer column on its right); 12; the status bar along the bottom edge. 16 points left and
// right. Sizes are in points (one logical pixel).
#include <functional>
#include <limits>
#include <string>

#include <QRectF>

#include "app/Workspace.h"
#include "ui/tiles/model/InputTileSize.h"

class QWidget;

namespace velmorant {

class DefaultsStore;

/// What the deck hands down to its descendants.
struct DeckLayoutEnv {
    /// The deck is narrower than 1120 points.
    bool compact = false;
    /// How wide the stage may be: the deck width less 32, never below 0.
    double stageWidth = 0;
    /// How tall the stage may be.
    double stageLimit = std::numeric_limits<double>::infinity();
    bool operator==(const DeckLayoutEnv&) const = default;
};

/// A widget inside the deck that adapts to it; the deck pushes each new value.
class DeckEnvironmentReader {
public:
    virtual void setDeckEnvironment(const DeckLayoutEnv& environment) = 0;

protected:
    ~DeckEnvironmentReader() = default;
};

/// The operator's sizes as stored in the interface defaults. A stored value that is not a
/// finite number reads as its default.
struct DeckStoredSizes {
    static constexpr const char* stageHeightKey = WorkspaceLayout::stageHeightKey;
    static constexpr const char* inputsHeightKey = WorkspaceLayout::inputsHeightKey;
    static constexpr const char* mixerWidthKey = WorkspaceLayout::mixerWidthKey;
    static constexpr const char* mixerPlacementKey = WorkspaceLayout::mixerPlacementKey;
    static constexpr const char* mixerCollapsedKey = WorkspaceLayout::mixerCollapsedKey;
    static constexpr double automaticMixerWidth = 380;

    /// 0 or less: automatic; when positive, at least 160.
    double chosenStageHeight = 0;
    /// 0 or less: automatic; when positive, clamped to 58 … 200.
    double chosenInputsHeight = 0;
    /// 380 is the automatic width.
    double mixerWidth = automaticMixerWidth;
    /// "hidden", "docked" or "window"; the column shows for "docked" alone.
    std::string mixerPlacement = "hidden";
    bool mixerCollapsed = false;
    bool operator==(const DeckStoredSizes&) const = default;

    static DeckStoredSizes read(const DefaultsStore& store);
};

/// The heights the deck's rows ask for (their size hints).
struct DeckMeasures {
    double bracketBandHeight = 0;
    double commandStripHeight = 0;
    /// The status bar's height; not counted while operator mode hides the bar.
    double statusBarHeight = 0;
    /// The stage's height for a width; none: the stage takes all the limit allows.
    std::function<double(double width)> stageHeightForWidth;
};

struct DeckFlags {
    /// A recording exists: the timeline needs room for its thumbnails.
    bool hasRecording = false;
    /// Operator mode: no status bar.
    bool operatorMode = false;
};

struct DeckLayout {
    static constexpr double compactBelow = 1120;
    static constexpr double minimumStageHeight = 160;
    static constexpr double minimumInputsHeight = InputTileSizes::minimumHeight,
                            maximumInputsHeight = InputTileSizes::maximumHeight;
    static constexpr double inputsHeightRegular = InputTileSizes::regularHeight,
                            inputsHeightCompact = InputTileSizes::compactHeight;
    static constexpr double minimumMixerWidth = 150;
    static constexpr double collapsedMixerWidth = 38;
    /// The mixer handle's column, and the spacer that replaces it while the mixer is collapsed.
    static constexpr double mixerGutter = 12;

    DeckLayoutEnv env;
    /// The stage limit at this deck height (before the operator's chosen height).
    double stageLimit = minimumStageHeight;
    double stageHeight = 0;
    double inputsHeight = 0;
    double fixedRowsHeight = 0;
    double statusBarHeight = 0;
    bool showsStatusBar = true;
    /// The docked mixer column is shown, collapsed or not.
    bool mixerDocked = false;
    bool mixerCollapsed = false;
    /// The widest the docked mixer may be, and its shown width.
    double mixerMaximumWidth = minimumMixerWidth;
    double mixerShownWidth = 0;

    QRectF stage, inputs, inputsHandle, bracketBand, commandStrip, divider, timeline;
    /// Empty unless docked and not collapsed.
    QRectF mixerHandle;
    /// Empty unless docked and collapsed.
    QRectF mixerSpacer;
    /// Empty unless docked.
    QRectF mixer;
    /// Empty in operator mode.
    QRectF statusBar;
};

DeckLayout computeDeck(double width, double height, const DeckMeasures& measures, const DeckStoredSizes& sizes,
                       DeckFlags flags);

namespace DeckRules {
/// The rect `t` (0 to 1) of the way from `from` to `to`, for an area that moves to its new place;
/// an area that comes or goes (an empty end) is at `to` at once.
QRectF between(const QRectF& from, const QRectF& to, double t);
/// max(160, h − (fixed rows + 48 + T + status bar)); T is 190 with a recording, else 158.
double stageLimit(double height, double fixedRowsHeight, double statusBarHeight, bool hasRecording);
/// The input tiles, the delay band and the command strip with the gaps between them.
double fixedRowsHeight(double inputsHeight, const DeckMeasures& measures);
/// The least deck height that leaves the stage its 160: where `stageLimit` stops growing.
double smallestHeight(double fixedRowsHeight, double statusBarHeight, bool hasRecording);
/// The least deck width: the widest row's own least width and the deck's side padding.
double smallestWidth(double widestRowMinimum);
/// The chosen stage height bounded by the limit; infinite while automatic (≤ 0) and unbounded.
double handedStageLimit(double chosenStageHeight, double limit);
/// The input tiles' height: the chosen one clamped to 58 … 200, else 58 compact or 72.
double inputsHeight(double chosenInputsHeight, bool compact);
/// The widest the docked mixer may be in a deck this wide: max(W − 392, 150).
double mixerMaximumWidth(double deckWidth);
/// The docked mixer's shown width: the stored width clamped to 150 … the maximum.
double mixerShownWidth(double mixerWidth, double deckWidth);
}  // namespace DeckRules

}  // namespace velmorant
