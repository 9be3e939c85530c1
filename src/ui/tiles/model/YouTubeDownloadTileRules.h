#pragma once
// The texts and width of the tile that stands where a YouTube video will join the switcher
// while it downloads: its progress or its failure and its corner button's.
#include <string>

#include "app/YouTubeImportJob.h"

namespace velmorant {

namespace YouTubeDownloadTileRules {
/// The progress in whole percent, 0…100: halves away from zero; below 0 and NaN read 0.
int percent(double fraction);
/// "Adding…", "Starting…" or "Downloading 42%".
std::string status(const YouTubeImportJob& job);
std::string help(const YouTubeImportJob& job);
std::string accessibilityLabel(const YouTubeImportJob& job);
std::string accessibilityValue(const YouTubeImportJob& job);
/// The corner button: shown for a failed job or one that can still be cancelled.
bool showsCornerButton(const YouTubeImportJob& job);
std::string cornerHelp(const YouTubeImportJob& job);
std::string cornerLabel(const YouTubeImportJob& job);
/// 96 points in the compact deck, 124 otherwise.
int width(bool compact);
}  // namespace YouTubeDownloadTileRules

}  // namespace velmorant
