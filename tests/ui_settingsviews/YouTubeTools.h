#pragma once
// A located yt-dlp as the YouTube support section's tests publish it.
#include "youtube/YTDLPSupport.h"

namespace velmorant::test {

inline YTDLPInfo tool(YTDLPInfo::Source source) { return YTDLPInfo{"/opt/yt-dlp", "2026.11.01", source}; }

}  // namespace velmorant::test
