#pragma once
// Why a YouTube video import failed; the message is the text the operator reads.
#include <optional>
#include <string>

#include "base/OperatorError.h"
#include "youtube/YouTubeResolveError.h"

namespace velmorant {

class YouTubeImportFailure : public OperatorError {
public:
    enum class Kind {
        resolve, downloadFailed, mergeFailed, cannotWrite, notYouTube, liveStream, audioNeedsReencode,
        noCompatibleVideo, refused
    };

    static YouTubeImportFailure resolve(YouTubeResolveError error);
    static YouTubeImportFailure downloadFailed(std::string detail);
    static YouTubeImportFailure mergeFailed(std::string detail);
    static YouTubeImportFailure cannotWrite(std::string detail);
    /// "Enter a YouTube link (" + main host + " or " + short-link host + ")."
    static YouTubeImportFailure notYouTube(const std::string& mainHost = "youtube.com",
                                           const std::string& shortLinkHost = "youtu.be");
    static YouTubeImportFailure liveStream();
    static YouTubeImportFailure audioNeedsReencode();
    static YouTubeImportFailure noCompatibleVideo();
    static YouTubeImportFailure refused();

    Kind kind() const { return kind_; }
    /// The detail of `downloadFailed`, `mergeFailed` and `cannotWrite`.
    const std::string& detail() const { return detail_; }
    /// The resolver's error of `resolve`.
    const std::optional<YouTubeResolveError>& resolveError() const { return resolveError_; }
    std::string errorDescription() const { return message(); }

    bool operator==(const YouTubeImportFailure& other) const {
        return kind_ == other.kind_ && detail_ == other.detail_ && resolveError_ == other.resolveError_;
    }

private:
    YouTubeImportFailure(Kind kind, std::string message, std::string detail = {},
                         std::optional<YouTubeResolveError> resolveError = {});

    Kind kind_;
    std::string detail_;
    std::optional<YouTubeResolveError> resolveError_;
};

}  // namespace velmorant
