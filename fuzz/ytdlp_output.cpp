// What the yt-dlp child process prints: its "-J" description of a link (read as the resolver
// reads it, then its live status, manifest and start date), its error output, and a watch
// page as the resolver scans it for a manifest.
#include "FuzzTarget.h"
#include "youtube/YTDLP.h"
#include "youtube/YouTubeLiveResolver.h"
#include "youtube/YouTubeResolveError.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::text(data, size);
    try {
        const nlohmann::json info = YouTubeLiveResolver::videoInfoFromOutput(text);
        fuzz::expect(info.is_object(), "a description that is no object");
        YouTubeLiveResolver::liveStatus(info);
        YouTubeLiveResolver::releaseDate(info);
        YouTubeLiveResolver::liveManifest(info);
    } catch (const YouTubeResolveError& error) {
        error.message();
    }
    YouTubeLiveResolver::error(text).message();
    YouTubeLiveResolver::manifestURL(text);
    YTDLP::firstErrorLine(text);
    YTDLP::redactURLs(text);
    return 0;
}
