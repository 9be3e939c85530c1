#pragma once
// The holding media's texts and questions as plain functions over the Program media status:
// what follows the media item on Program, and the operator alerts of a Holding playlist that
// cannot play.
#include <optional>
#include <string>

#include "media/MediaStatus.h"
#include "program/ProgramSource.h"

namespace velmorant::HoldingMedia {

/// What the line under the media on Program reads.
struct ThenInputs {
    ProgramSource programSource = ProgramSource::live;
    MediaStatus media;
    bool delayBuilding = false;
    bool delayCued = false;
    /// Where Program returns when a playlist ends with "back to delay": the edited delay or live.
    ProgramSource normalSource = ProgramSource::live;
};

/// "Then: next item", "Then: back to Input", …; none while Program shows no media item.
std::optional<std::string> mediaThenDescription(const ThenInputs& in);

/// The alert of a Holding playlist that has items of which none can be played.
std::string missingTitle(const std::string& firstAssetName);
inline constexpr const char* missingDetail =
    "Its file was moved, renamed or is on a drive that isn't connected. Use Locate\u2026 in Media to find it.";
/// When the first item's asset is not in the library.
inline constexpr const char* unknownHoldingName = "The holding slide";

inline constexpr const char* noHoldingTitle = "No holding slide";
inline constexpr const char* noHoldingDetail =
    "Choose a holding slide or video in Settings \u203A Program Delay, or add items to Pre-Show.";

}  // namespace velmorant::HoldingMedia
