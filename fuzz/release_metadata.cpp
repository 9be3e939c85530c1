// Release metadata read from the network: the application's feed of releases (versions, dates
// and notes, and the newest release above the installed one) and the checksum list of a yt-dlp
// release (the digest named for the binary).
#include "FuzzTarget.h"
#include "app/ReleaseNote.h"
#include "youtube/YTDLP.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::text(data, size);
    if (const auto releases = ReleaseNote::parseFile(text)) {
        const auto newest = newestReleaseAbove(*releases, "1.2.0");
        fuzz::expect(!newest || compareVersions(newest->version, "1.2.0") > 0, "an update not above the installed version");
    }
    if (const auto digest = YTDLP::expectedChecksum(text, YTDLP::releaseAssetName)) {
        fuzz::expect(digest->size() == 64, "a SHA-256 digest that is not 64 characters");
    }
    return 0;
}
