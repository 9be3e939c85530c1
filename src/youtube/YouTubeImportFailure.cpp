/*
 * Builds the errors that end a YouTube import, each pairing a kind that code can test with a
 * sentence the operator reads. The constructor is private, so callers go through the static
 * factories, which fix the kind and the wording. Where there is a detail, it is both appended to
 * the sentence and stored apart, so callers need not take the sentence to pieces.
 */
#include "youtube/YouTubeImportFailure.h"

#include <utility>

namespace velmorant {

// The message goes to the base class; the detail and the resolver's error stay here and take part
// in equality.
YouTubeImportFailure::YouTubeImportFailure(Kind kind, std::string message, std::string detail,
                                           std::optional<YouTubeResolveError> resolveError)
    : OperatorError(message), kind_(kind), detail_(std::move(detail)), resolveError_(std::move(resolveError)) {}

YouTubeImportFailure YouTubeImportFailure::resolve(YouTubeResolveError error) {
    // The text is taken first because the next line moves the error away.
    const std::string text = error.errorDescription();
    return YouTubeImportFailure(Kind::resolve, text, {}, std::move(error));
}

YouTubeImportFailure YouTubeImportFailure::downloadFailed(std::string detail) {
    // The bare detail is kept unchanged because the importer compares it for equality to recognise
    // an unavailable format.
    return YouTubeImportFailure(Kind::downloadFailed, "The download failed: " + detail, detail);
}

YouTubeImportFailure YouTubeImportFailure::mergeFailed(std::string detail) {
    return YouTubeImportFailure(Kind::mergeFailed, "The video and its audio could not be combined: " + detail, detail);
}

YouTubeImportFailure YouTubeImportFailure::cannotWrite(std::string detail) {
    return YouTubeImportFailure(Kind::cannotWrite, "The video could not be saved: " + detail, detail);
}

YouTubeImportFailure YouTubeImportFailure::notYouTube(const std::string& mainHost, const std::string& shortLinkHost) {
    // The hosts come from the caller, so the hint names the ones the importer was configured with.
    return YouTubeImportFailure(Kind::notYouTube, "Enter a YouTube link (" + mainHost + " or " + shortLinkHost + ").");
}

YouTubeImportFailure YouTubeImportFailure::liveStream() {
    return YouTubeImportFailure(Kind::liveStream,
                                "This is a live stream. Use it as an input instead: Select Input… › Network Stream");
}

YouTubeImportFailure YouTubeImportFailure::audioNeedsReencode() {
    return YouTubeImportFailure(Kind::audioNeedsReencode, "This video's audio format can't be added without re-encoding.");
}

YouTubeImportFailure YouTubeImportFailure::noCompatibleVideo() {
    return YouTubeImportFailure(Kind::noCompatibleVideo,
                                "YouTube offers no MP4 version of this video that can be added without re-encoding.");
}

YouTubeImportFailure YouTubeImportFailure::refused() {
    return YouTubeImportFailure(
        Kind::refused,
        "YouTube refused the download, several times. It does this now and then: try again in a minute. If it keeps "
        "happening, check that a VPN isn't routing this computer through a server YouTube blocks, or update YouTube "
        "Support (Settings › Input).");
}

}  // namespace velmorant
