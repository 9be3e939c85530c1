/*
 * Builds the texts of the kill and end-stream questions from plain values; title and message both
 * take their number from namedKillSeconds, so they name the same length.
 */
#include "ui/frame/model/WindowQuestions.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/model/DisplayTitles.h"

namespace velmorant::WindowQuestions {

int64_t namedKillSeconds(std::optional<double> seconds) {
    // Not-a-number fails every comparison and so reads as 0 too; the clamp comes before the
    // conversion, which is undefined for a value the integer cannot hold.
    if (!seconds || !(*seconds > 0) || std::isinf(*seconds)) return 0;
    // 7.9 becomes 7. The limit is exact as a double, so the result fits the integer.
    return static_cast<int64_t>(std::min(std::floor(*seconds), double(maxNamedKillSeconds)));
}

std::string killTitle(std::optional<double> seconds) {
    return "Kill the Last " + std::to_string(namedKillSeconds(seconds)) + " Seconds?";
}

std::string killMessage(std::optional<double> seconds, const std::optional<std::string>& bypassNote) {
    if (bypassNote) return *bypassNote;
    return "Viewers won't see the " + std::to_string(namedKillSeconds(seconds)) +
           " seconds before you pressed Kill, nor anything since, up to Live. The full recording keeps them.";
}

double killGrowthSeconds(std::optional<double> secondsOpen) {
    if (!secondsOpen || !(*secondsOpen > 0)) return 0;
    // 2.1 seconds open gives 3, and an infinite value gives the limit; not-a-number has already
    // returned 0 above.
    return std::min(std::ceil(*secondsOpen), maxKillGrowthSeconds);
}

std::string endStreamMessage(StreamDestinationKind destination, bool autoStartPostShow, bool postShowHasItems) {
    std::string message = "This ends the " + displayName(destination) + " broadcast.";
    // Both conditions are needed: an automatic start with an empty playlist plays nothing worth
    // announcing.
    if (autoStartPostShow && postShowHasItems)
        message += " The post-show then plays on Program, but online viewers won't see it. To stream it, play it "
                   "before ending.";
    return message;
}

}  // namespace velmorant::WindowQuestions
