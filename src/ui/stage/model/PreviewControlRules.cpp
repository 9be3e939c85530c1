/*
 * Turns plain model values into the texts, symbols, slider ranges and flags of the stage's deck
 * controls, keeping no state between calls. Times go through wholeSeconds, which decides whether a
 * double can be counted at all; clockText, sliderMaxMillis and mediaSlider build on its answer, so
 * texts and sliders agree on which times are unusable. The scrub bar and both cue bars take their
 * slider from mediaSlider, and the cue bars share transport for the play button. backButton and
 * backHelpInputs read the same TakeColumnInputs, so the button and its help rest on the same
 * facts.
 */
#include "ui/stage/model/PreviewControlRules.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "capture/TimeFormatter.h"
#include "format/UIFormat.h"

namespace velmorant::PreviewControlRules {

namespace {
// 2^63: the first double a signed 64-bit count cannot hold; -2^63 is the last it can.
constexpr double int64Limit = 9223372036854775808.0;
const char* const unknownClock = "--:--";
}  // namespace

std::optional<int64_t> wholeSeconds(double seconds) {
    if (!std::isfinite(seconds)) return std::nullopt;
    // Drops the fraction toward zero, so 59.9 gives 59 and -0.5 gives 0.
    const double whole = std::trunc(seconds);
    // Has to come before the cast, because converting a double that the integer type cannot hold
    // is undefined behaviour. The lower bound itself is accepted, the upper one is not.
    if (whole >= int64Limit || whole < -int64Limit) return std::nullopt;
    return int64_t(whole);
}

std::string clockText(double seconds) {
    const auto whole = wholeSeconds(seconds);
    return whole ? UIFormat::clock(*whole) : unknownClock;
}

int sliderMillis(double seconds) {
    // NaN needs its own test: it compares false with everything, so it would pass both range
    // checks and reach the cast.
    if (std::isnan(seconds) || seconds <= 0) return 0;
    const double ms = seconds * 1000;
    // Compared as a double, before the conversion. The limit is about 2,147,483 seconds, a little
    // under 25 days; longer times stay at INT_MAX. Below it the fraction of a millisecond is
    // dropped.
    if (ms >= double(INT_MAX)) return INT_MAX;  // infinity included
    return int(ms);
}

int sliderMaxMillis(double length) {
    // A length without a whole-second count (not finite, or huge) gives the shortest range.
    if (!wholeSeconds(length)) return sliderMillis(shortestLength);
    // Keeps the range from collapsing: a length of 0.04 s gives 40 and is raised to 100, and so is
    // a zero or negative length.
    return std::max(sliderMillis(length), sliderMillis(shortestLength));
}

MediaSlider mediaSlider(double position, double length) {
    MediaSlider s;
    // Set before the value, which is clamped to it. With position 12.5 and length 10, maximum and
    // value are both 10000, while the texts below still name the true position.
    s.maximum = sliderMaxMillis(length);
    // A position without a whole-second count shows at the start; one past the end at the end.
    s.value = wholeSeconds(position) ? std::min(sliderMillis(position), s.maximum) : 0;
    s.accessibilityValue = clockText(position) + " of " + clockText(length);
    s.timeText = clockText(position) + " / " + clockText(length);
    return s;
}

std::string modeAccessibilityValue(bool sidebarIsReplay) { return sidebarIsReplay ? "Vazaro" : "Edit"; }

TimecodeChip timecodeChip(std::optional<int64_t> headFrame, std::optional<int64_t> liveFrame, const FrameRate& rate) {
    // Tests presence, not the number, so a playhead at frame 0 still wins over the live frame.
    const std::optional<int64_t> frame = headFrame ? headFrame : liveFrame;
    if (!frame) return {"--:--:--:--", "No position"};
    std::string text = TimeFormatter::timecode(*frame, rate);
    return {text, text};
}

TransportChipState transportChip(bool isPlaying, ReplaySpeed speed, bool caution) {
    TransportChipState s;
    s.title = isPlaying ? title(speed) : "Paused";
    s.symbol = isPlaying ? "play.fill" : "pause.fill";
    s.cautionColour = caution;
    // Reads the title chosen above, so the title has to be filled first.
    s.accessibilityLabel = isPlaying ? "Playing at " + s.title : "Paused";
    return s;
}

MediaTimeState previewMediaTime(bool cueIsImage, std::optional<double> scrub, double clockPosition, double duration) {
    if (cueIsImage) return {"Still", "Still image"};
    // A scrub position, even 0, replaces the player's clock for as long as it is present. scrubBar
    // makes the same choice, so this text and the slider name the same time.
    const double position = scrub ? *scrub : clockPosition;
    std::string text = clockText(position) + " / " + clockText(duration);
    return {text, "Preview media time " + text};
}

ScrubBarState scrubBar(bool isPlaying, double duration, std::optional<double> scrub, double clockPosition,
                       const std::optional<std::string>& cueName, bool soloPreview) {
    ScrubBarState s;
    s.playTitle = isPlaying ? "Pause Preview" : "Play Preview";
    // The button shows what a press will do, the reverse of transportChip, which shows the current
    // state: while playing, this is the pause symbol and the chip has the play symbol.
    s.playSymbol = isPlaying ? "pause.fill" : "play.fill";
    s.playHelp = isPlaying ? "Pause Preview (Space)."
                           : "Play Preview (Space). Plays the media in Preview only; viewers don't see or hear it "
                             "until you Take it.";
    s.slider = mediaSlider(scrub ? *scrub : clockPosition, duration);
    s.soloName = cueName.value_or("the media in Preview");
    s.soloOn = soloPreview;
    return s;
}

bool autoPlayShown(std::optional<bool> storedAutoPlay) { return storedAutoPlay.value_or(true); }

namespace {
// Fills just the title and symbol that both cue bars have in common. The help text is left to the
// callers, because its wording differs between Preview and Program.
void transport(MediaCueBarState& s, const std::string& name, bool isPlaying) {
    s.playTitle = (isPlaying ? "Pause " : "Play ") + name;
    s.playSymbol = isPlaying ? "pause.fill" : "play.fill";
}
}  // namespace

MediaCueBarState switcherCueBar(const std::string& name, bool isPlaying, double duration, double position, bool loops,
                                bool autoPlay, bool soloOn) {
    // The title, onAir and statusHelp fields belong to the live bar and keep their defaults here.
    MediaCueBarState s;
    transport(s, name, isPlaying);
    s.playHelp = isPlaying ? "Pause " + name + " where it is (Space): it goes Live from there."
                           : "Play " + name +
                                 " in Preview to find the part you want (Space; \u2190 and \u2192 step 1 second, Shift "
                                 "10). Viewers don't see or hear it until it goes Live; S (Solo) lets you hear it.";
    s.backHelp = "Back to the start of " + name + ".";
    s.slider = mediaSlider(position, duration);
    s.sliderHelp = "Cue " + name + ": it goes Live from here, and comes back here when it leaves.";
    s.sliderLabel = name + " position";
    s.loop = {loops, loops ? "Loop is on: " + name + " starts again when it ends. Click to stop at its end."
                           : "Loop: " + name + " starts again when it ends, for as long as it plays."};
    s.autoPlay = {autoPlay, autoPlay ? "Auto Play is on: " + name +
                                           " plays when it goes Live and goes back to here when it leaves. Click to "
                                           "play and pause it yourself."
                                     : "Auto Play is off: going Live or leaving does not start, stop or rewind " + name +
                                           "; Play and Pause do."};
    s.soloOn = soloOn;
    return s;
}

MediaCueBarState liveMediaBar(const std::string& name, bool isPlaying, double duration, double position, bool loops,
                              bool autoPlay, bool programIsOnAir) {
    MediaCueBarState s;
    transport(s, name, isPlaying);
    s.playHelp = (isPlaying ? "Pause " : "Play ") + name + " on air.";
    s.backHelp = "Back to the start of " + name + ", on air.";
    s.slider = mediaSlider(position, duration);
    // Takes its time text from the slider, so the slider has to be built first.
    s.title = name + " \u00B7 " + s.slider.timeText;
    s.onAir = programIsOnAir;
    s.statusHelp = programIsOnAir ? "On air: these controls change what viewers see."
                                  : "Live: these controls change what goes to Program.";
    s.loop = {loops, loops ? "Loop is on: " + name + " starts again when it ends."
                           : "Loop: start " + name + " again when it ends."};
    s.autoPlay = {autoPlay, autoPlay ? "Auto Play is on: it plays when it goes Live and goes back to its cue point "
                                       "when it leaves."
                                     : "Auto Play is off: only Play and Pause start and stop it."};
    return s;
}

LivePiPState livePiP(const std::optional<std::string>& liveName, bool recorded, bool signalUnknownOrLost) {
    LivePiPState s;
    // The recorded flag matters only when there is a name; without one the chip reads "Input"
    // either way.
    if (liveName) s.chipText = (recorded ? "REC \u00B7 " : "Live \u00B7 ") + *liveName;
    else s.chipText = "Input";
    s.showsNoSignal = signalUnknownOrLost;
    s.accessibilityLabel = signalUnknownOrLost ? "Input picture-in-picture, no signal" : "Input picture-in-picture";
    return s;
}

BackButtonState backButton(const TakeColumnInputs& in) {
    BackButtonState s;
    // Shown while an enabled delay is in any state but off, or while Program is away from its
    // normal source. This is worked out apart from `enabled`, so the button can be visible but
    // disabled.
    s.shows = (in.programDelayEnabled && in.delayState != ProgramDelayState::Kind::off) ||
              in.programSource != in.normalSource;
    // Order is priority: cueing the delay names the button whatever Program shows, and the source
    // is named only when Program is away from it and no capture is awaited.
    if (in.backCuesDelay) s.title = "Cue Delay";
    else if (in.programSource == in.normalSource || in.backWaitsForCapture) s.title = "Back";
    else s.title = std::string("To ") + StageTexts::word(in.normalSource);
    s.accessibilityLabel = in.backCuesDelay ? "Cue Delay" : std::string("Back to ") + StageTexts::word(in.normalSource);
    // Waiting for capture overrides every reason to enable. Otherwise there must be something to
    // go back from: with Program on its normal source, the deck parked and no archive open, the
    // button is disabled.
    if (in.backWaitsForCapture) s.enabled = false;
    else s.enabled = in.programSource != in.normalSource || !in.deckIsParked || in.archiveOpen;
    s.prominent = in.bypass;
    return s;
}

BackHelpInputs backHelpInputs(const TakeColumnInputs& in, const std::optional<DelayBuild>& build) {
    BackHelpInputs help;
    help.backWaitsForCapture = in.backWaitsForCapture;
    help.backCuesDelay = in.backCuesDelay;
    help.normalSource = in.normalSource;
    help.programSource = in.programSource;
    help.build = build;
    return help;
}

std::string bypassValue(bool bypass, std::optional<double> elapsedSeconds) {
    if (!bypass || !elapsedSeconds) return {};
    const double e = *elapsedSeconds;
    // NaN and negative times fail `e > 0` and give 0. An infinite or huge time passes it but has
    // no whole-second count, so value_or gives 0 too. 75.9 gives 75.
    const int64_t whole = e > 0 ? wholeSeconds(e).value_or(0) : 0;
    return "Program off the delay for " + std::to_string(whole) + " seconds";
}

}  // namespace velmorant::PreviewControlRules
