#include "ui/inputsetup/model/NetworkCheck.h"

#include "youtube/YouTubeResolveError.h"

namespace velmorant {

NetworkCheck::Outcome NetworkCheck::outcome(const std::exception_ptr& error) {
    if (!error) return {NetworkCheck{Kind::live, {}, {}, false}, true};
    try {
        std::rethrow_exception(error);
    } catch (const YouTubeResolveError& failure) {
        std::string text = failure.errorDescription();
        if (text.empty()) text = "Velmorant Vazaro couldn't read this YouTube link.";
        using E = YouTubeResolveError::Kind;
        switch (failure.kind()) {
            case E::notLive:
                return {video("This is a YouTube video, not a live stream. It can play here (downloaded once, then on "
                              "a loop), or join as its own input so a live stream can stay here.",
                              {}),
                        false};
            case E::needsTool: return {NetworkCheck::failed(text, true), true};
            case E::upcoming:
            case E::extractionFailed:
            case E::botCheck:
            case E::network: return {NetworkCheck::failed(text, false), true};
            case E::privateVideo:
            case E::ageRestricted:
            case E::membersOnly:
            case E::unavailable:
            case E::notOneVideo: return {NetworkCheck::failed(text, false), false};
        }
    } catch (...) {
    }
    return {NetworkCheck::failed("Velmorant Vazaro couldn't check this link now. It tries again when recording starts.",
                                 false),
            true};
}

}  // namespace velmorant
