#pragma once
// The command strip's choice of fold step: which groups the strip holds, and the first step of
// those it may take whose row fits the width. Pure; the widths come from a function the caller
// measures with.
#include <functional>

#include "ui/deck/model/StripStep.h"

namespace velmorant {

class AppSettings;
struct DeckSectionState;
struct ProgramState;

/// Which groups the strip holds.
struct StripContent {
    /// No footage yet: no point groups and no marker button.
    bool idle = true;
    /// The program delay is on: the edit points group exists.
    bool delayEnabled = false;
    /// The edit points group is the visible one (Edit focus).
    bool editPoints = false;
    /// Media is on Program: the now-playing readout is shown.
    bool nowPlaying = false;
    bool operator==(const StripContent&) const = default;

    /// `recorded`: the footage holds frames of a known series.
    static StripContent of(bool recorded, const ProgramState& program, const DeckSectionState& sections,
                           const AppSettings& settings);
    /// The content the measuring row holds: every group the delay setting allows.
    static StripContent worstCase(bool delaySetting) { return {false, delaySetting, delaySetting, true}; }
};

namespace CommandStripLayout {

/// The strip's fixed height.
inline constexpr int height = 36;
/// The rows' flexible spacers are at least this wide.
int spacerWidth(StripStep step, bool compact);
/// The spacing between the marker button and the now-playing readout.
inline int tailSpacing(bool compact) { return compact ? 8 : 16; }

/// The natural width of the row at `step`: of the current content, or of the measuring row
/// (`worstCase`) that holds every group the settings allow.
using NaturalWidth = std::function<int(StripStep step, bool worstCase)>;

/// While the measuring row (at `nowPlayingIcon`) fits `width`, the first candidate of the
/// content whose row fits, else its last; once it does not, the first of the rail's steps that
/// fits, else `smallControls`. No real row fits a width of 0 or below.
StripStep chooseStep(int width, const StripContent& content, bool compact, const NaturalWidth& naturalWidth);

}  // namespace CommandStripLayout

}  // namespace velmorant
