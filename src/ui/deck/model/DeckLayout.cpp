/*
 * Turns the deck's size, its rows' heights, the stored sizes and two flags into the rectangles of
 * its areas. computeDeck works from the top down: the fixed rows give the stage limit, the limit
 * bounds the stage, and the timeline row gets what is left, shared with the mixer when that is
 * docked. The DeckRules functions hold the single formulas and keep no state, so DeckSizing clamps
 * by the same mixer maximum and starts from the same tile height as the layout.
 */
#include "ui/deck/model/DeckLayout.h"

#include <algorithm>
#include <cmath>

#include "settings/DefaultsStore.h"
#include "settings/SettingsReaders.h"

namespace velmorant {

namespace {

constexpr double sidePadding = 16, edgePadding = 12, spacing = 12;
/// A row handle's hit rectangle is 8 points thick, 2 points below the edge it lies on.
constexpr double handleThickness = 8, handleOffset = 10;

// NaN has to be stopped here, because the later clamps let it through: comparisons with it are
// false, so std::max(NaN, 150.0) returns NaN.
double finiteOr(const DefaultsStore& store, const char* key, double fallback) {
    const auto stored = SettingsReaders::number(store.object(key));
    return stored && std::isfinite(*stored) ? *stored : fallback;
}

}  // namespace

DeckStoredSizes DeckStoredSizes::read(const DefaultsStore& store) {
    DeckStoredSizes sizes;
    sizes.chosenStageHeight = finiteOr(store, stageHeightKey, 0);
    sizes.chosenInputsHeight = finiteOr(store, inputsHeightKey, 0);
    sizes.mixerWidth = finiteOr(store, mixerWidthKey, automaticMixerWidth);
    // A string is taken without a check against the known placements; a missing value or another
    // type leaves the default.
    if (auto stored = store.object(mixerPlacementKey); stored && stored->is_string())
        sizes.mixerPlacement = stored->get<std::string>();
    sizes.mixerCollapsed = SettingsReaders::flag(store.object(mixerCollapsedKey)).value_or(false);
    return sizes;
}

namespace DeckRules {

QRectF between(const QRectF& from, const QRectF& to, double t) {
    if (from.isEmpty() || to.isEmpty()) return to;
    // Position and size are mixed separately: left 100 to 200 and width 50 to 150 at t = 0.25 give
    // left 125 and width 75.
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QRectF(QPointF(mix(from.left(), to.left()), mix(from.top(), to.top())),
                  QSizeF(mix(from.width(), to.width()), mix(from.height(), to.height())));
}

// With fixed rows of 200, a status bar of 24 and a recording, everything but the stage takes 462:
// a height of 800 gives 338, while 600 would give 138 and is raised to 160.
double stageLimit(double height, double fixedRowsHeight, double statusBarHeight, bool hasRecording) {
    return std::max(DeckLayout::minimumStageHeight,
                    height - (smallestHeight(fixedRowsHeight, statusBarHeight, hasRecording) - DeckLayout::minimumStageHeight));
}

double smallestHeight(double fixedRowsHeight, double statusBarHeight, bool hasRecording) {
    const double timelineRoom = hasRecording ? 190 : 158;
    // The four gaps are the top padding, the ones below the stage and below the command strip, and
    // the bottom padding. The two gaps inside the fixed rows are already in fixedRowsHeight.
    return DeckLayout::minimumStageHeight + fixedRowsHeight + 4 * spacing + timelineRoom + statusBarHeight;
}

double fixedRowsHeight(double inputsHeight, const DeckMeasures& measures) {
    return inputsHeight + spacing + measures.bracketBandHeight + spacing + measures.commandStripHeight;
}

double smallestWidth(double widestRowMinimum) { return std::max(widestRowMinimum, 0.0) + 2 * sidePadding; }

double handedStageLimit(double chosenStageHeight, double limit) {
    // With a limit of 338, a chosen 100 gives 160, a chosen 500 gives 338 and a chosen 0 gives
    // 338.
    const double chosen = chosenStageHeight > 0 ? std::max(chosenStageHeight, DeckLayout::minimumStageHeight)
                                                : std::numeric_limits<double>::infinity();
    return std::min(chosen, limit);
}

double inputsHeight(double chosenInputsHeight, bool compact) { return InputTileSizes::barHeight(chosenInputsHeight, compact); }

// The 392 are the side padding (32), the mixer gutter (12) and 348 left for the timeline: a deck
// of 1000 allows a mixer of 608, and 968 - 12 - 608 = 348.
double mixerMaximumWidth(double deckWidth) { return std::max(deckWidth - 392, DeckLayout::minimumMixerWidth); }

double mixerShownWidth(double mixerWidth, double deckWidth) {
    return std::min(std::max(mixerWidth, DeckLayout::minimumMixerWidth), mixerMaximumWidth(deckWidth));
}

}  // namespace DeckRules

DeckLayout computeDeck(double width, double height, const DeckMeasures& measures, const DeckStoredSizes& sizes,
                       DeckFlags flags) {
    DeckLayout layout;
    layout.env.compact = width < DeckLayout::compactBelow;
    layout.env.stageWidth = std::max(width - 2 * sidePadding, 0.0);
    layout.showsStatusBar = !flags.operatorMode;
    // At 0 in operator mode, the bar's room goes to the stage limit and the timeline row without a
    // special case further down.
    layout.statusBarHeight = layout.showsStatusBar ? std::max(measures.statusBarHeight, 0.0) : 0;

    // This order matters: the tiles' height needs env.compact, the fixed rows need the tiles'
    // height, and the stage limit needs the fixed rows.
    layout.inputsHeight = DeckRules::inputsHeight(sizes.chosenInputsHeight, layout.env.compact);
    layout.fixedRowsHeight = DeckRules::fixedRowsHeight(layout.inputsHeight, measures);
    layout.stageLimit =
        DeckRules::stageLimit(height, layout.fixedRowsHeight, layout.statusBarHeight, flags.hasRecording);
    layout.env.stageLimit = DeckRules::handedStageLimit(sizes.chosenStageHeight, layout.stageLimit);
    // The stage is sized first: its own height for the width it has, within the limit.
    layout.stageHeight = layout.env.stageLimit;
    // An empty function must not be called, so the limit set above stands. The wanted height is
    // bounded by 0 and the limit only, so the stage may end up lower than 160.
    if (measures.stageHeightForWidth)
        layout.stageHeight = std::min(std::max(measures.stageHeightForWidth(layout.env.stageWidth), 0.0),
                                      layout.env.stageLimit);

    const double left = sidePadding, inner = layout.env.stageWidth;
    double y = edgePadding;
    layout.stage = {left, y, inner, layout.stageHeight};
    y += layout.stageHeight + spacing;
    layout.inputs = {left, y, inner, layout.inputsHeight};
    // The handle covers 2 to 10 points below the tiles, the middle of the 12 point gap.
    layout.inputsHandle = {left, y + layout.inputsHeight + handleOffset - handleThickness, inner, handleThickness};
    y += layout.inputsHeight + spacing;
    layout.bracketBand = {left, y, inner, measures.bracketBandHeight};
    y += measures.bracketBandHeight + spacing;
    layout.commandStrip = {left, y, inner, measures.commandStripHeight};
    y += measures.commandStripHeight + spacing;

    // The timeline row takes what is left above the status bar.
    const double rowTop = y;
    // With the stage at its limit this is exactly the 190 or 158 that smallestHeight reserves; on
    // a deck lower than that the timeline row shrinks, down to 0.
    const double rowHeight = std::max(height - layout.statusBarHeight - edgePadding - rowTop, 0.0);
    layout.divider = {left, rowTop - handleOffset, inner, handleThickness};
    double timelineWidth = inner;
    layout.mixerDocked = sizes.mixerPlacement == "docked";
    layout.mixerMaximumWidth = DeckRules::mixerMaximumWidth(width);
    if (layout.mixerDocked) {
        layout.mixerCollapsed = sizes.mixerCollapsed;
        layout.mixerShownWidth = layout.mixerCollapsed ? DeckLayout::collapsedMixerWidth
                                                       : DeckRules::mixerShownWidth(sizes.mixerWidth, width);
        // On a deck of 1200 with a stored width of 380 the column takes 392 of 1168, so the
        // timeline gets 776, the gutter starts at 792 and the mixer runs from 804 to 1184, the
        // right padding edge.
        const double column = DeckLayout::mixerGutter + layout.mixerShownWidth;
        timelineWidth = std::max(inner - column, 0.0);
        const double gutterX = left + timelineWidth;
        if (layout.mixerCollapsed)
            layout.mixerSpacer = {gutterX, rowTop, DeckLayout::mixerGutter, rowHeight};
        else
            layout.mixerHandle = {gutterX + (DeckLayout::mixerGutter - handleThickness) / 2, rowTop, handleThickness,
                                  rowHeight};
        layout.mixer = {gutterX + DeckLayout::mixerGutter, rowTop, layout.mixerShownWidth, rowHeight};
    }
    layout.timeline = {left, rowTop, timelineWidth, rowHeight};
    if (layout.showsStatusBar) layout.statusBar = {0, height - layout.statusBarHeight, width, layout.statusBarHeight};
    return layout;
}

}  // namespace velmorant
