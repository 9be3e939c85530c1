#pragma once
// The texts of one asset's grid tile and list row: the tile's subtitle and duration chip, the
// tally words read out by accessibility, the help text, and the thumbnail's placeholder symbol.
#include <string>
#include <string_view>
#include <vector>

#include "media/MediaAsset.h"
#include "ui/mediaviews/model/MediaTallies.h"

namespace velmorant::MediaCellTexts {

inline constexpr const char* hint = "Shows it in Preview. Take puts it on Program.";

/// "1920 × 1080 · 25 fps", "3:25" for sound, "4000 × 3000" for an image; the kind's title when
/// nothing is known. A missing file reads "Missing" (`isMissingText`).
std::string subtitle(const MediaAsset& asset);
/// "Still" for an image, else the duration's clock.
std::string durationChip(const MediaAsset& asset);
/// "Preview", "On Air", "Program".
std::string_view word(MediaCueTally tally);
/// The words of `tallies` in their order, joined with ", "; empty without tallies.
std::string tallyWords(const std::vector<MediaCueTally>& tallies);
/// The tallies' words, then the hint: what accessibility reads after the spoken label.
std::string accessibleDescription(const std::vector<MediaCueTally>& tallies);
/// "<name>. Click to show it in Preview; Ctrl+click or Shift+click to select more." (plain text)
std::string help(const MediaAsset& asset);
/// The help of a tally badge: what "Preview", "On Air" or "Program" on an asset means.
std::string_view badgeHelp(MediaCueTally tally);
/// The help of the "Missing" badge.
inline constexpr const char* missingHelp =
    "Missing. The file was moved, renamed or is on a drive that isn't connected. Locate\u2026 finds it.";
/// The help of a cell's Locate… button.
inline constexpr const char* locateHelp = "Locate. Find the moved file and relink it.";
/// "waveform" for sound (also when flagged an image), "photo" for an image, else "film".
std::string_view placeholderSymbol(bool isImage, bool isAudio);
/// "film", "photo", "waveform".
std::string_view kindSymbol(MediaKind kind);

}  // namespace velmorant::MediaCellTexts
