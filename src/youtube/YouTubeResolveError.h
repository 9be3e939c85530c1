#pragma once
// Why a YouTube link could not be resolved or its details read; the message is the text the
// operator reads.
#include <optional>
#include <string>

#include "base/Json.h"
#include "base/OperatorError.h"

namespace velmorant {

/// Locale, time zone and "now" of the start texts; `current()` takes the user's.
struct StartTextContext {
    std::string locale;    // ICU locale id, e.g. "en_GB"
    std::string timeZone;  // Olson id, e.g. "Europe/Zurich"
    Date now;
    static StartTextContext current();
};

class YouTubeResolveError : public OperatorError {
public:
    enum class Kind {
        upcoming, extractionFailed, notLive, privateVideo, ageRestricted, membersOnly, unavailable, botCheck,
        needsTool, notOneVideo, network
    };

    static YouTubeResolveError upcoming(std::optional<Date> start,
                                        const StartTextContext& context = StartTextContext::current());
    static YouTubeResolveError extractionFailed(std::string message);
    static YouTubeResolveError notLive() { return YouTubeResolveError(Kind::notLive); }
    static YouTubeResolveError privateVideo() { return YouTubeResolveError(Kind::privateVideo); }
    static YouTubeResolveError ageRestricted() { return YouTubeResolveError(Kind::ageRestricted); }
    static YouTubeResolveError membersOnly() { return YouTubeResolveError(Kind::membersOnly); }
    static YouTubeResolveError unavailable() { return YouTubeResolveError(Kind::unavailable); }
    static YouTubeResolveError botCheck() { return YouTubeResolveError(Kind::botCheck); }
    static YouTubeResolveError needsTool() { return YouTubeResolveError(Kind::needsTool); }
    static YouTubeResolveError notOneVideo() { return YouTubeResolveError(Kind::notOneVideo); }
    static YouTubeResolveError network() { return YouTubeResolveError(Kind::network); }

    Kind kind() const { return kind_; }
    /// The start of `upcoming`, when known.
    const std::optional<Date>& start() const { return start_; }
    /// The tool's own words of `extractionFailed` (links removed); empty otherwise.
    const std::string& detail() const { return detail_; }
    std::string errorDescription() const { return message(); }
    /// The message of `extractionFailed` when it is not empty; absent otherwise.
    std::optional<std::string> failureReason() const;

    bool operator==(const YouTubeResolveError& other) const {
        return kind_ == other.kind_ && start_ == other.start_ && detail_ == other.detail_;
    }

    /// The start as shown: the short time alone when it falls on "today" in the context's zone,
    /// else the locale's form of abbreviated month, day, hour and minutes.
    static std::string startText(Date start, const StartTextContext& context);

private:
    explicit YouTubeResolveError(Kind kind, std::string message = {}, std::optional<Date> start = {},
                                 std::string detail = {});
    static std::string text(Kind kind);

    Kind kind_;
    std::optional<Date> start_;
    std::string detail_;
};

}  // namespace velmorant
