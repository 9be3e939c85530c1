/*
 * Turns the slider positions, control values and bus choices of an input's audio settings into
 * numbers to store and words to show. For a band, position gives the fraction a drag starts from,
 * dragged turns the movement into an unrounded level inside the range, and eqBand brings that to
 * the half-decibel step. The texts are built from the same plain values and share the two limits
 * at the top. Nothing here keeps state between calls, so the order of calls matters only through
 * the values passed on.
 */
#include "ui/mixer/model/AudioSettingsRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "audio/AudioEQ.h"
#include "audio/SwitcherAudioSetting.h"
#include "format/NumberText.h"

namespace velmorant {

namespace {

// Given to dbLabel as its floor, so no finite level lies at or below it; the mixer fader passes
// −60 there instead.
constexpr double unboundedFloor = -std::numeric_limits<double>::infinity();
// Shared by ratioText and gainReductionText so that both call the compressor off at the same
// ratio.
constexpr double compressorOff = 1.001;

std::string withoutDB(std::string text) {
    const std::string unit = " dB";
    // The search resumes at the place just erased, because the rest of the text has moved up to
    // it.
    for (size_t at = text.find(unit); at != std::string::npos; at = text.find(unit, at)) text.erase(at, unit.size());
    return text;
}

}  // namespace

std::string_view toString(AudioInputSettingsPage page) {
    switch (page) {
    case AudioInputSettingsPage::general: return "General";
    case AudioInputSettingsPage::eq: return "EQ";
    case AudioInputSettingsPage::compressor: return "Compressor";
    case AudioInputSettingsPage::gate: return "Noise Gate";
    }
    // Reached only by a value outside the enumerators; the switch has no default case.
    return "General";
}

std::optional<AudioInputSettingsPage> audioInputSettingsPageFromString(std::string_view text) {
    // Compares with toString's own titles, so a changed title is followed here, but a new page
    // must be added to this list to be found.
    for (const auto page : {AudioInputSettingsPage::general, AudioInputSettingsPage::eq,
                            AudioInputSettingsPage::compressor, AudioInputSettingsPage::gate})
        if (toString(page) == text) return page;
    return std::nullopt;
}

// ---- VerticalSliderRules

double VerticalSliderRules::travel(double height) { return std::max(height - thumbHeight, 1.0); }

double VerticalSliderRules::position(double value, Range range) {
    // Not clamped, and the range must not be empty because its width is the divisor. In −12…12 a
    // value of 3 gives 15 / 24 = 0.625.
    return (value - range.lower) / (range.upper - range.lower);
}

double VerticalSliderRules::thumbTop(double value, double height, Range range) {
    // The clamp keeps the thumb on the track for a value outside the range. With 3 dB and a height
    // of 100 the top edge is 0.375 × 90 = 33.75.
    return (1 - std::clamp(position(value, range), 0.0, 1.0)) * travel(height);
}

double VerticalSliderRules::dragged(double start, double dy, double travel, Range range) {
    // Screen y grows downwards, so a downward drag lowers the fraction. From 0.5, 9 points down on
    // a travel of 90 gives 0.4, which is −2.4 in −12…12.
    double d = start - dy / std::max(travel, 1.0);
    // NaN has to be caught first, since std::clamp would hand it through.
    d = std::isnan(d) ? 0 : std::clamp(d, 0.0, 1.0);
    return range.lower + (range.upper - range.lower) * d;
}

double VerticalSliderRules::increment(double value, Range range) { return std::min(value + 1, range.upper); }
double VerticalSliderRules::decrement(double value, Range range) { return std::max(value - 1, range.lower); }

std::string VerticalSliderRules::valueText(double value) { return SwitcherAudioSetting::dbLabel(value, unboundedFloor); }

std::string VerticalSliderRules::help(const std::string& name, double value) {
    return name + ": " + valueText(value);
}

// ---- AudioSettingsRounding

double AudioSettingsRounding::trim(double db) { return std::clamp(std::round(db * 2) / 2, 0.0, 24.0); }

std::optional<double> AudioSettingsRounding::delay(double ms) {
    // Tested before rounding, because clamping would turn an infinity into a valid-looking 0 or
    // 1000.
    if (!std::isfinite(ms)) return std::nullopt;
    return std::clamp(std::round(ms), 0.0, 1000.0);
}

double AudioSettingsRounding::balance(double balance) {
    // The dead zone makes the exact centre easy to hit: 0.03 becomes 0, while 0.04 stays. NaN also
    // means centre here, whereas MixerBalanceRules::shown takes it to −1.
    if (std::isnan(balance) || std::abs(balance) < 0.04) return 0;
    return std::clamp(std::round(balance * 100) / 100, -1.0, 1.0);
}

// Unlike trim this does not clamp. A value already inside −12…12 stays inside, because both ends
// are themselves half steps.
double AudioSettingsRounding::eqBand(double db) { return std::round(db * 2) / 2; }
double AudioSettingsRounding::ratio(double ratio) { return std::round(ratio * 2) / 2; }
double AudioSettingsRounding::threshold(double db) { return std::round(db); }

// ---- AudioSettingsTexts

std::string AudioSettingsTexts::title(const std::optional<std::string>& inputName) {
    return "Audio Settings — " + inputName.value_or("Input");
}

std::optional<std::string> AudioSettingsTexts::mixNote(bool mixApplies, bool captureActive) {
    // Tested first, so a mix that applies shows no note even while capture runs.
    if (mixApplies) return std::nullopt;
    if (captureActive)
        return "This recording runs straight from input 1, so its sound is recorded as it comes in. The mix applies "
               "from the next recording with two or more inputs.";
    return "With one input, its sound is recorded as it comes in. The mix applies with two or more inputs.";
}

std::string AudioSettingsTexts::bandText(double db) { return withoutDB(SwitcherAudioSetting::dbLabel(db, unboundedFloor)); }

std::string AudioSettingsTexts::bandLabel(size_t band) {
    return band < AudioEQ::frequencies.size() ? AudioEQ::label(AudioEQ::frequencies[band]) : std::string();
}

std::string AudioSettingsTexts::bandName(size_t band) { return bandLabel(band) + " Hz"; }

std::string AudioSettingsTexts::ratioText(double ratio) {
    // Written as a negated comparison so that NaN also reads as off.
    if (!(ratio > compressorOff)) return "1:1 (off)";
    // The decimal is dropped only for a whole ratio: 4 gives "4:1" and 2.5 gives "2.5:1".
    return UIFormat::fixed(ratio, ratio == std::floor(ratio) ? 0 : 1) + ":1";
}

std::string AudioSettingsTexts::gainReductionText(double ratio, double reductionDB) {
    if (!(ratio > compressorOff)) return "Off";
    return "Turning it down by " + UIFormat::fixed(std::isfinite(reductionDB) ? reductionDB : 0.0, 1) + " dB now";
}

std::string AudioSettingsTexts::channelHelp(AudioChannelMode mode) {
    switch (mode) {
    case AudioChannelMode::stereo: return "Channels 1 and 2 as left and right.";
    case AudioChannelMode::left:
        return "Channel 1 alone, heard on both sides: a microphone plugged into the left input.";
    case AudioChannelMode::right:
        return "Channel 2 alone, heard on both sides: a microphone plugged into the right input.";
    }
    return {};
}

std::string AudioSettingsTexts::busLabel(AudioBus bus) { return std::string(toString(bus)); }

std::string AudioSettingsTexts::busAccessibilityLabel(const std::string& inputName, AudioBus bus) {
    return inputName + " on " + std::string(displayName(bus));
}

std::string AudioSettingsTexts::busHelp(AudioBus bus) {
    switch (bus) {
    case AudioBus::master: return "M: Program, the mix that is recorded, streamed and sent to the outputs.";
    case AudioBus::a: return "A: Bus A, a mix of its own for the output device chosen in Settings › Audio.";
    case AudioBus::b: return "B: Bus B, a mix of its own for the output device chosen in Settings › Audio.";
    }
    return {};
}

std::set<AudioBus> toggledBus(std::set<AudioBus> buses, AudioBus bus) {
    // erase returns how many elements it removed, so 0 means the bus was absent and is inserted.
    // The set is taken by value, which leaves the caller's own set unchanged.
    if (!buses.erase(bus)) buses.insert(bus);
    return buses;
}

}  // namespace velmorant
