/*
 * Builds the errors shown to the operator when a YouTube link can't be used: each kind maps to a
 * fixed sentence, which becomes the base class's message unless the caller passes its own. For a
 * stream that hasn't begun, the start time is appended, formatted with ICU from the given locale,
 * time zone and "now". The tool's own words for a failed extraction stay apart from the message
 * and come back only as the failure reason.
 */
#include "youtube/YouTubeResolveError.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <chrono>
#include <memory>
#include <utility>

namespace velmorant {

StartTextContext StartTextContext::current() {
    StartTextContext context;
    context.locale = icu::Locale::getDefault().getName();
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    // `toUTF8String` appends to its target, which is still empty here.
    id.toUTF8String(context.timeZone);
    context.now = std::chrono::system_clock::now();
    return context;
}

// An empty message selects the standard sentence of the kind, so most factories pass only the
// kind.
YouTubeResolveError::YouTubeResolveError(Kind kind, std::string message, std::optional<Date> start, std::string detail)
    : OperatorError(message.empty() ? text(kind) : message), kind_(kind), start_(start), detail_(std::move(detail)) {}

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// kind. The empty return at the end is reached only by a value outside the enumerators.
std::string YouTubeResolveError::text(Kind kind) {
    switch (kind) {
    case Kind::upcoming: return "This live stream hasn't started yet.";
    case Kind::extractionFailed: return "YouTube changed something yt-dlp can't read yet. Update YouTube Support and try again.";
    case Kind::notLive: return "This is a YouTube video, not a live stream.";
    case Kind::privateVideo: return "This video is private, so YouTube won't play it here.";
    case Kind::ageRestricted: return "This video is age-restricted, so YouTube won't play it without signing in.";
    case Kind::membersOnly: return "This video is for channel members only.";
    case Kind::unavailable:
        return "This video is unavailable. It may have been removed, or it isn't available in this country.";
    case Kind::botCheck: return "YouTube is asking this computer to sign in; try again later or update YouTube Support.";
    case Kind::needsTool:
        return "YouTube links need the free yt-dlp tool. Install YouTube Support in Settings › Input, or run sudo apt "
               "install yt-dlp in a terminal.";
    case Kind::notOneVideo: return "This is a playlist or channel link. Use the link of one video or live stream.";
    case Kind::network: return "Velmorant Vazaro can't reach YouTube. Check this computer's internet connection.";
    }
    return {};
}

YouTubeResolveError YouTubeResolveError::upcoming(std::optional<Date> start, const StartTextContext& context) {
    std::string message = text(Kind::upcoming);
    if (start) message += " It starts at " + startText(*start, context) + ".";
    return YouTubeResolveError(Kind::upcoming, std::move(message), start);
}

YouTubeResolveError YouTubeResolveError::extractionFailed(std::string message) {
    // The empty message keeps the standard sentence for the operator, and the caller's text goes
    // to `detail_`, where `failureReason()` finds it.
    return YouTubeResolveError(Kind::extractionFailed, {}, std::nullopt, std::move(message));
}

std::optional<std::string> YouTubeResolveError::failureReason() const {
    if (kind_ == Kind::extractionFailed && !detail_.empty()) return detail_;
    return std::nullopt;
}

std::string YouTubeResolveError::startText(Date start, const StartTextContext& context) {
    const icu::Locale locale(context.locale.c_str());
    const auto zoneID = icu::UnicodeString::fromUTF8(context.timeZone);
    // ICU counts time as a double of milliseconds since the Unix epoch; anything finer is cut off.
    const auto millis = [](Date d) {
        return UDate(std::chrono::duration_cast<std::chrono::milliseconds>(d.time_since_epoch()).count());
    };
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the zone object passed to it.
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::createTimeZone(zoneID), locale, status));
    if (U_FAILURE(status)) return {};
    // Era and year are compared too, since the day of the year alone repeats. The day is that of
    // the context's zone: in Europe/Zurich, 22:00 and 23:30 UTC on 31 December are 23:00 and 00:30
    // local time, so they fall on different days.
    const auto day = [&](Date d) {
        UErrorCode s = U_ZERO_ERROR;
        calendar->setTime(millis(d), s);
        return std::make_tuple(calendar->get(UCAL_ERA, s), calendar->get(UCAL_YEAR, s),
                               calendar->get(UCAL_DAY_OF_YEAR, s));
    };
    const bool today = day(start) == day(context.now);

    std::unique_ptr<icu::DateFormat> format;
    if (today) {
        format.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    } else {
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status)) return {};
        // In a skeleton, `j` stands for the hour cycle the locale prefers, so the same request
        // gives 12-hour or 24-hour text.
        const auto pattern = generator->getBestPattern(icu::UnicodeString("MMMdjmm"), status);
        if (U_FAILURE(status)) return {};
        format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status)) return {};
    }
    if (!format) return {};
    // Without this the formatter would use the process's default zone, and the text could disagree
    // with the day comparison above. The formatter owns the zone it is given.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(zoneID));
    icu::UnicodeString out;
    format->format(millis(start), out);
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

}  // namespace velmorant
