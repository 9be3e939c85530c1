#pragma once
// The texts and states of the command strip's edit points group, clip points group and marker
// button, from plain values copied out of the model. No widgets, no model, no clocks: the views
// call these on every change and the tests call them directly.
//
// The two lengths differ on purpose: an edit selection is In up to Out (Out not included) at the
// engine's rate, a clip In to Out with both end frames at the footage's rate.
#include <cstdint>
#include <optional>
#include <string>

#include "capture/FrameRate.h"
#include "replay/ReplayMarker.h"
#include "ui/deck/model/StripStep.h"
#include "ui/kit/model/StableLabel.h"

namespace velmorant::EditPointsRules {

// ---- The point buttons (edit and clip).

/// "Set In (I)".
std::string pointHelp(const std::string& title, const std::string& key);
/// "Set" or "Not set".
std::string pointValue(bool isSet);
/// "Sets the In point at the playhead.".
std::string pointHint(const std::string& title);

// ---- The edit points group.

/// `durationFrames` (Out − In, none without a valid selection) in seconds at the engine's rate.
/// A rate with a field below 1 counts as 1 fps here and in `clipSeconds`, as the clip rolls
/// count it: never a division by zero.
std::optional<double> editSeconds(std::optional<int64_t> durationFrames, const FrameRate& engineRate);

std::string previewHelp(std::optional<double> seconds);
/// "eye.fill" while previewing the cut, else "eye".
std::string previewSymbol(bool previewing);
bool previewIconOnly(StripStep step);

/// Before `removeDropsAmount`: the current title with "Remove" and "Remove 00:00.0" as the
/// variants it keeps the width of; from it on the plain "Remove" alone.
StableLabel removeLabel(std::optional<double> seconds, StripStep step);
/// The help of Remove, with `bypassNote` in place of the note that the recording keeps it.
std::string removeHelp(std::optional<double> seconds, const std::optional<std::string>& bypassNote);
std::string removeAccessibilityLabel(std::optional<double> seconds);

/// The badge over Remove's corner: how long until the marked section airs.
struct AirDeadline {
    enum class Fill { onAir, caution, faint };
    std::string text;
    Fill fill;
    /// White text on the onAir and caution fills, the secondary colour on the faint one.
    bool whiteText;
    std::string help;
    std::string accessibilityLabel;
    bool operator==(const AirDeadline&) const = default;
};
/// None for no deadline, and for a deadline that is not a finite number of seconds ahead.
std::optional<AirDeadline> airDeadline(std::optional<double> seconds);

/// In lies in what Program has already aired.
bool inBehindProgram(std::optional<int64_t> editIn, std::optional<int64_t> programFrame);
inline constexpr const char* inBehindProgramText =
    "In is before Program, which has already aired. The cut starts at Program.";

// ---- The clip points group.

/// In to Out, both end frames counted, at the footage's rate; none unless both are set and Out
/// is not before In.
std::optional<double> clipSeconds(std::optional<int64_t> in, std::optional<int64_t> out, const FrameRate& footageRate);
StableLabel saveLabel(std::optional<double> clipSeconds, StripStep step);
std::string saveHelp(std::optional<double> clipSeconds, int64_t exports);
std::string saveAccessibilityLabel(std::optional<double> clipSeconds);
/// "" below one export, else "1 clip export in progress", "3 clip exports in progress".
std::string saveAccessibilityValue(int64_t exports);
/// The exports badge's text; none below one export.
std::optional<std::string> exportsBadge(int64_t exports);
bool clearIconOnly(StripStep step);

// ---- The marker button.

std::string markHelp(bool switcherCanSwitch);
/// "Next marker Goal".
std::string markValue(MarkerCategory next);
/// The title a category is listed by ("Big Moment") and the hex text of its dot.
std::string categoryTitle(MarkerCategory category);
std::string categoryDotHex(MarkerCategory category);

}  // namespace velmorant::EditPointsRules
