/*
 * Stateless functions that turn raw player values into the readout's texts, symbols and form.
 * Times pass through seconds() and volumes through volume() first, so the formatting and rounding
 * behind them meet only finite values within range. The visible time, its template and its spoken
 * form start from the same cleaned numbers and so agree.
 */
#include "ui/commandstrip/model/NowPlayingRules.h"

#include <algorithm>
#include <cmath>

#include "format/UIFormat.h"

namespace velmorant::NowPlayingRules {

namespace {

// Far beyond any item, and exactly representable both as a double and as an int64_t, so
// floor, ceil and the conversion to whole seconds are always defined.
constexpr double largestSeconds = 9'007'199'254'740'992.0;  // 2^53

}  // namespace

NowPlayingForm form(StripStep step) {
    // Steps are ordered and the icon threshold is the later one, so it must be tested first; the
    // other test would also accept it.
    if (step >= StripStep::nowPlayingIcon) return NowPlayingForm::icon;
    if (step >= StripStep::nowPlayingFolds) return NowPlayingForm::folded;
    return NowPlayingForm::wide;
}

std::string name(const std::string& assetName) { return assetName.empty() ? "Media" : assetName; }

std::string titleHelp(const std::string& name, const std::optional<std::string>& then) {
    return then ? name + " \u00B7 " + *then : name;
}

std::string moreHelp(const std::optional<std::string>& then) { return then ? *then + " \u00B7 Volume" : "Volume"; }

std::string iconHelp(const std::string& name, const std::optional<std::string>& then) {
    return "Now Playing: " + titleHelp(name, then);
}

std::string accessibilityValue(const std::string& name, const std::optional<std::string>& then) {
    return then ? name + ". " + *then : name;
}

double seconds(double value) {
    // An infinite or NaN duration becomes 0, which the time functions treat as unknown.
    if (!std::isfinite(value) || value < 0) return 0;
    return std::min(value, largestSeconds);
}

std::string timeText(double position, double duration) {
    const double p = seconds(position), d = seconds(duration);
    if (d > 0) {
        const auto elapsed = int64_t(std::floor(std::min(p, d)));
        // Elapsed rounds down and remaining rounds up, so the remaining time reaches 0 only at the
        // end: 12.4 of 60.5 gives 12 and 49. A position past the end gives the full duration and
        // 0.
        const auto remaining = int64_t(std::ceil(std::max(d - p, 0.0)));
        return UIFormat::clock(elapsed) + " \u00B7 \u2212" + UIFormat::clock(remaining);
    }
    return UIFormat::clock(int64_t(std::floor(p)));
}

std::string timeTemplate(double duration) {
    const double d = seconds(duration);
    if (d <= 0) return "0:00:00";
    // Rounded up because the remaining time at position 0 is: 60.5 seconds shows 61 there, and the
    // template must be as long as that.
    std::string t = UIFormat::clock(int64_t(std::ceil(d)));
    std::replace_if(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }, '0');
    return t + " \u00B7 \u2212" + t;
}

std::string timeSpoken(double position, double duration) {
    // The same position as the visible text: one before the start says the whole item is left.
    const double p = seconds(position), d = seconds(duration);
    const std::string played = UIFormat::spokenDuration(p);
    if (d > 0) return played + " played, " + UIFormat::spokenDuration(std::max(d - p, 0.0)) + " left";
    return played;
}

float volume(float value) {
    // NaN needs its own test, since clamp's comparisons are all false for it and would let it
    // through.
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0f, 1.0f);
}

int volumePercent(float value) { return int(std::lround(double(volume(value)) * 100)); }

std::string volumeSpoken(float value) { return std::to_string(volumePercent(value)) + " percent"; }

std::string volumeSymbol(float value, bool muted) {
    if (muted) return "speaker.slash.fill";
    // Compared as the player's own float, so a volume of 0.01 is not below 0.01.
    const float v = volume(value);
    if (v < 0.01f) return "speaker.fill";
    if (v < 0.34f) return "speaker.wave.1.fill";
    if (v < 0.67f) return "speaker.wave.2.fill";
    return "speaker.wave.3.fill";
}

std::string muteTitle(bool muted) { return muted ? "Unmute Media" : "Mute Media"; }

// Compares whole percents, so 0.499 counts as 50; a percent that is not among the choices gives no
// value.
std::optional<int> volumeChoice(float value) {
    const int percent = volumePercent(value);
    if (std::find(volumeChoices.begin(), volumeChoices.end(), percent) == volumeChoices.end()) return std::nullopt;
    return percent;
}

}  // namespace velmorant::NowPlayingRules
