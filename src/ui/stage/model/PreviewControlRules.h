#pragma once
// The rules of the deck controls on the stage, as pure functions of plain model values: the
// take column's Back button, the mode picker, the timecode and transport chips, the Preview
// media time, the Preview scrub bar, the two media cue bars and the live picture-in-picture.
// The widgets in PreviewControls.h and TakeColumn.h copy the values from the model, call these
// and apply what differs.
//
// Media times come from the players as doubles and may be NaN, infinite or huge. They never
// reach an integer conversion unchecked: a text shows "--:--" for a time that is not a finite
// number of seconds a signed 64-bit count can hold, and a slider puts such a value at 0; a
// slider's millisecond values are held within `int` before the conversion.
#include <cstdint>
#include <optional>
#include <string>

#include "capture/FrameRate.h"
#include "delay/DelayFigures.h"
#include "delay/ProgramDelayState.h"
#include "program/ProgramSource.h"
#include "replay/ReplaySpeed.h"
#include "ui/switching/model/StageTexts.h"

namespace velmorant::PreviewControlRules {

// ---- Media times

/// Whole seconds of `seconds`, truncated toward zero; none when it is not finite or lies
/// outside what a signed 64-bit count of seconds holds.
std::optional<int64_t> wholeSeconds(double seconds);
/// `UIFormat::clock` of the whole seconds, or "--:--" when there are none.
std::string clockText(double seconds);
/// The shortest slider range: 0.1 s.
inline constexpr double shortestLength = 0.1;
/// A time as slider milliseconds: 0 for NaN, held within 0 … INT_MAX.
int sliderMillis(double seconds);
/// The slider's range end: the length or 0.1 s, whichever is larger, in milliseconds (0.1 s for
/// a length that is not a finite number).
int sliderMaxMillis(double length);

/// A media transport slider: its range end, the value it shows (the position, at most the
/// range end) and the texts naming the position and length.
struct MediaSlider {
    int maximum = 100;
    int value = 0;
    /// clock(position) " of " clock(length): the true position, not the shown one.
    std::string accessibilityValue;
    /// clock(position) " / " clock(length).
    std::string timeText;
    bool operator==(const MediaSlider&) const = default;
};
MediaSlider mediaSlider(double position, double length);

// ---- Mode picker and chips

/// "Vazaro" when the sidebar shows replay, else "Edit".
std::string modeAccessibilityValue(bool sidebarIsReplay);

struct TimecodeChip {
    std::string text;
    std::string accessibilityValue;
    bool operator==(const TimecodeChip&) const = default;
};
/// The playhead frame when there is one, else the live frame; "--:--:--:--" / "No position"
/// without either.
TimecodeChip timecodeChip(std::optional<int64_t> headFrame, std::optional<int64_t> liveFrame, const FrameRate& rate);

struct TransportChipState {
    std::string title;
    std::string symbol;
    /// The symbol's colour: caution when asked, else replay.
    bool cautionColour = false;
    std::string accessibilityLabel;
    bool operator==(const TransportChipState&) const = default;
};
TransportChipState transportChip(bool isPlaying, ReplaySpeed speed, bool caution);

struct MediaTimeState {
    std::string text;
    std::string accessibilityLabel;
    bool operator==(const MediaTimeState&) const = default;
};
/// "Still" for an image; else the scrub position (or the player's) and the length.
MediaTimeState previewMediaTime(bool cueIsImage, std::optional<double> scrub, double clockPosition,
                                double duration);

// ---- Preview scrub bar

struct ScrubBarState {
    std::string playTitle, playSymbol, playHelp;
    MediaSlider slider;
    std::string soloName;
    bool soloOn = false;
    bool operator==(const ScrubBarState&) const = default;
};
inline constexpr const char* scrubHelp = "Scrub the media in Preview (\u2190 and \u2192 step 1 second, Shift 10 seconds).";
/// `cueName`: the name of the media cued in Preview; none when nothing is cued.
ScrubBarState scrubBar(bool isPlaying, double duration, std::optional<double> scrub, double clockPosition,
                       const std::optional<std::string>& cueName, bool soloPreview);

// ---- Media cue bars

struct CueToggleState {
    bool isOn = false;
    std::string help;
    bool operator==(const CueToggleState&) const = default;
};

struct MediaCueBarState {
    std::string playTitle, playSymbol, playHelp;
    std::string backHelp;
    /// The cue bar's slider (range, shown value, texts); the live bar reads only its texts.
    MediaSlider slider;
    std::string sliderHelp, sliderLabel;
    /// The live bar's title text, and its status symbol's colour and help.
    std::string title;
    bool onAir = false;
    std::string statusHelp;
    CueToggleState loop, autoPlay;
    bool soloOn = false;
    bool operator==(const MediaCueBarState&) const = default;
};
/// The Auto Play shown: on when no options are stored.
bool autoPlayShown(std::optional<bool> storedAutoPlay);
MediaCueBarState switcherCueBar(const std::string& name, bool isPlaying, double duration, double position, bool loops,
                                bool autoPlay, bool soloOn);
MediaCueBarState liveMediaBar(const std::string& name, bool isPlaying, double duration, double position, bool loops,
                              bool autoPlay, bool programIsOnAir);

// ---- Live picture-in-picture

struct LivePiPState {
    std::string chipText;
    bool showsNoSignal = false;
    std::string accessibilityLabel;
    bool operator==(const LivePiPState&) const = default;
};
/// `liveName`: the inset's input name (`StageTexts::switcherLiveName`); `recorded`: it names the
/// recorded input. `signalUnknownOrLost`: the engine's signal is unknown or lost.
LivePiPState livePiP(const std::optional<std::string>& liveName, bool recorded, bool signalUnknownOrLost);

// ---- Take column

struct TakeColumnInputs {
    bool programDelayEnabled = false;
    ProgramDelayState::Kind delayState = ProgramDelayState::Kind::off;
    ProgramSource programSource = ProgramSource::live;
    ProgramSource normalSource = ProgramSource::live;
    bool backCuesDelay = false;
    bool backWaitsForCapture = false;
    bool deckIsParked = true;
    bool archiveOpen = false;
    bool bypass = false;
    bool operator==(const TakeColumnInputs&) const = default;
};

struct BackButtonState {
    bool shows = false;
    std::string title;
    std::string accessibilityLabel;
    bool enabled = false;
    /// Prominent, in the Program colour, with a black label.
    bool prominent = false;
    bool operator==(const BackButtonState&) const = default;
};
BackButtonState backButton(const TakeColumnInputs& in);
/// What the Back button's help reads (`StageTexts::backHelp`); `build` is the delay being built,
/// when it is.
BackHelpInputs backHelpInputs(const TakeColumnInputs& in, const std::optional<DelayBuild>& build);
/// "Program off the delay for N seconds" while bypassing with a known start, else "".
/// `elapsedSeconds` is the time since the bypass began (negative or NaN count as 0).
std::string bypassValue(bool bypass, std::optional<double> elapsedSeconds);

}  // namespace velmorant::PreviewControlRules
