/*
 * Builds the errors of the tool layer: named factories choose the kind and compose the message,
 * while a private constructor stores the rest for callers that compare or inspect it. Only the
 * error for a failed run parses the tool's own output, with helpers from YTDLP.
 */
#include "youtube/YTDLPError.h"

#include <utility>

#include "youtube/YTDLP.h"

namespace velmorant {

YTDLPError::YTDLPError(Kind kind, std::string message, int32_t code, std::string detail, YTDLPInfo::Source source)
    : OperatorError(message), kind_(kind), code_(code), detail_(std::move(detail)), source_(source) {}

YTDLPError YTDLPError::failed(int32_t code, std::string stderrText) {
    auto line = YTDLP::firstErrorLine(stderrText);
    std::string text = line ? YTDLP::redactURLs(*line) : "yt-dlp stopped with code " + std::to_string(code) + ".";
    return YTDLPError(Kind::failed, std::move(text), code, std::move(stderrText));
}

YTDLPError YTDLPError::spawnFailed(std::string text) {
    // `text` is used twice in one call whose arguments are evaluated in no fixed order, so it is
    // copied, not moved.
    return YTDLPError(Kind::spawnFailed, "yt-dlp could not be started: " + text, 0, text);
}

YTDLPError YTDLPError::installFailed(std::string text) {
    return YTDLPError(Kind::installFailed, "YouTube Support could not be installed: " + text, 0, text);
}

YTDLPError YTDLPError::notInstalled() {
    return YTDLPError(Kind::notInstalled, "YouTube Support (yt-dlp) is not installed.");
}

YTDLPError YTDLPError::timedOut() { return YTDLPError(Kind::timedOut, "yt-dlp took too long and was stopped."); }

YTDLPError YTDLPError::checksumMismatch() {
    return YTDLPError(Kind::checksumMismatch,
                      "The downloaded yt-dlp did not match its published checksum, so it was not installed.");
}

YTDLPError YTDLPError::notAppManaged(YTDLPInfo::Source source) {
    std::string text =
        source == YTDLPInfo::Source::systemPackage
            ? "This copy of yt-dlp is managed by the system's package manager. Update it with sudo apt install "
              "--only-upgrade yt-dlp in a terminal."
            : "This copy of yt-dlp was installed outside Velmorant Vazaro and the system's package manager. Update "
              "it the way you installed it.";
    return YTDLPError(Kind::notAppManaged, std::move(text), 0, {}, source);
}

}  // namespace velmorant
