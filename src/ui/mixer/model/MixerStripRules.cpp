/*
 * Derives what the input, bus and headphones strips display, each through a function that maps a
 * plain Inputs value to a fresh ViewState and keeps nothing between calls. Bus strips borrow the
 * widths and the "MUTED" read-out from the input strip's rules, so both kinds stay alike. A
 * separate conversion turns the Program meter's decibel levels into the linear amplitudes a stereo
 * meter reading holds.
 */
#include "ui/mixer/model/MixerStripRules.h"

#include <cmath>

#include "ui/mixer/model/AudioSettingsRules.h"
#include "ui/mixer/model/MixerControlRules.h"

namespace velmorant {

// The order of the tests decides the text: an input that is both off and muted reads as off, and a
// muted one reads as muted even when it is also not heard.
std::string MixerInputStripRules::muteHelp(const std::string& name, const SwitcherAudioSetting& audio, bool heard) {
    if (audio.mode == SwitcherAudioMode::off) return name + " is off. Click to hear it.";
    if (audio.muted) return name + " is muted on every bus. Click to unmute.";
    if (!heard) return name + " is not heard now (it is not Live). Click to mute it.";
    return name + " is heard. Click to mute it on every bus.";
}

MixerInputStripRules::ViewState MixerInputStripRules::derive(const Inputs& in) {
    ViewState view;
    // Live wins over Preview, so an input that is both gets a Live tally. Whether Live is on air
    // matters just for an input that is Live.
    if (in.isLive) view.tally = in.liveIsOnAir ? StripTally::liveOnAir : StripTally::live;
    else if (in.isPreview) view.tally = StripTally::preview;

    view.width = in.compact ? compactWidth : width;
    view.showsBalance = view.showsSettings = view.showsAutoMix = view.showsRouting = !in.compact;
    view.controlsMinimumHeight = in.compact ? 44 : 60;
    view.titleHelp = in.name + ". Double-click to collapse this strip.";
    view.accessibilityLabel = std::to_string(in.number) + " " + in.name;

    const bool off = in.audio.mode == SwitcherAudioMode::off;
    // Off counts as muted for the read-out, the button and its symbol; the help text alone tells
    // the two apart.
    view.levelMuted = in.audio.muted || off;
    view.levelText = levelLabel(SwitcherAudioSetting::dbLabel(in.audio.gainDB, -60), view.levelMuted);
    view.muteOn = view.levelMuted;
    view.muteSymbol = view.muteOn ? "speaker.slash.fill" : "speaker.wave.2.fill";
    view.muteHelp = muteHelp(in.name, in.audio, in.heard);
    view.soloOn = in.soloed;
    view.autoMixOn = in.audio.mode == SwitcherAudioMode::follow;
    view.autoMixHelp =
        view.autoMixOn
            ? "Automatically Mix Audio is on: " + in.name +
                  " is heard while it is Live, crossfaded with the picture. Click to hear it whatever is Live."
            : "Automatically Mix Audio is off: " + in.name +
                  " is heard whatever is Live, unless muted. Click to hear it only while it is Live.";
    // The bus's enum value is the index into busOn, so each value in allAudioBuses has to stay
    // below that array's size of 3.
    for (const AudioBus bus : allAudioBuses) view.busOn[size_t(bus)] = in.audio.buses.count(bus) > 0;

    // When the mix does not apply, the strip is dimmed and disabled, but the level, mute and bus
    // states derived above still show the stored setting.
    view.enabled = in.mixApplies;
    view.opacity = in.mixApplies ? 1.0 : 0.45;
    // No note becomes an empty help text.
    view.stripHelp = AudioSettingsTexts::mixNote(in.mixApplies, in.captureActive).value_or("");
    return view;
}

MixerBusStripRules::ViewState MixerBusStripRules::derive(const Inputs& in) {
    ViewState view;
    view.name = std::string(displayName(in.bus));
    view.width = in.compact ? MixerInputStripRules::compactWidth : MixerInputStripRules::width;
    view.showsDestination = view.showsOutputControl = view.showsSpacer = !in.compact;
    view.controlsMinimumHeight = in.compact ? 44 : 60;
    view.destination = destination(in.bus, in.deviceUID, in.deviceName);
    view.levelMuted = in.muted;
    // The same -60 floor and "MUTED" wording as on an input strip, so equal levels read the same
    // on both.
    view.levelText = MixerInputStripRules::levelLabel(SwitcherAudioSetting::dbLabel(in.level, -60), in.muted);
    view.muteSymbol = in.muted ? "speaker.slash.fill" : "speaker.wave.2.fill";
    view.muteHelp = muteHelp(in.bus, in.muted);
    view.muteAccessibilityLabel = "Mute " + view.name;
    // The master has no device of its own to choose, so its output control is described as audio
    // settings instead of a sound output.
    if (in.bus == AudioBus::master) {
        view.outputHelp = "Audio settings: buses A and B, Automatically Mix Audio and Fade to Black.";
        view.outputAccessibilityLabel = "Audio settings";
    } else {
        view.outputHelp = "Where " + view.name + " plays: a sound output of this computer.";
        view.outputAccessibilityLabel = view.name + " output device";
    }
    view.meterLabel = view.name + " level";
    // Depends on the mute alone: a bus without an output device, or with its fader down, still
    // counts as heard.
    view.heard = !in.muted;
    return view;
}

// The master is answered first, so a device passed along with it is ignored. A chosen device
// without a name gives "Not connected", which keeps it distinct from no choice at all.
std::string MixerBusStripRules::destination(AudioBus bus, const std::optional<std::string>& deviceUID,
                                            const std::optional<std::string>& deviceName) {
    if (bus == AudioBus::master) return "Program";
    if (!deviceUID) return "No output";
    return deviceName ? *deviceName : "Not connected";
}

std::string MixerBusStripRules::muteHelp(AudioBus bus, bool muted) {
    if (bus == AudioBus::master)
        return muted ? "Program is MUTED on every output. Click to unmute."
                     : "Mute Program on every output: the stream, the recording and the outputs.";
    const std::string name(displayName(bus));
    return muted ? name + " is muted. Click to unmute." : "Mute " + name + ".";
}

std::vector<MixerBusStripRules::MenuItem> MixerBusStripRules::outputMenu(
    const std::optional<std::string>& deviceUID, const std::vector<AudioDevices::Output>& outputs) {
    const auto checked = [](bool on, const std::string& label) { return on ? "✓ " + label : label; };
    std::vector<MenuItem> items;
    items.push_back({false, checked(!deviceUID, "No Output"), std::nullopt});
    items.push_back({true, {}, std::nullopt});
    // An empty deviceUID equals no uid, so "No Output" and a device are not checked together. With
    // "b" chosen from outputs a and b, the items are "No Output", the divider, a, and b with the
    // check mark.
    for (const auto& output : outputs) items.push_back({false, checked(deviceUID == output.uid, output.name), output.uid});
    return items;
}

MixerMonitorStripRules::ViewState MixerMonitorStripRules::derive(const Inputs& in) {
    ViewState view;
    // A solo lights the toggle even when Program monitoring is off, and it takes over the colour
    // and the help when both are on. The solo description is read just in that case.
    view.listenOn = in.monitorLive || in.soloActive;
    view.listenColour = in.soloActive ? ListenColour::solo : ListenColour::green;
    view.listenHelp = in.soloActive
                          ? "Solo: your headphones hear " + in.soloDescription + ". Click to go back to Program."
                          : "Headphones: listen to Program on this computer (Solo replaces it while something is soloed).";
    view.showsNotOnAir = !in.compact;
    view.volumeText = volumeText(in.volume);
    view.showsClearSolo = in.soloActive;
    view.outputLit = in.deviceChosen;
    view.outputHelp = "Listen on: " + in.outputName +
                      ". Choose your headphones or any connected sound output; nothing that airs changes.";
    view.outputAccessibilityLabel = "Listen on " + in.outputName;
    return view;
}

std::string MixerMonitorStripRules::volumeText(double volume) {
    // The clamp has to come before the conversion to int, which is undefined for not-a-number or
    // values out of range. A volume of 0.126 becomes 12.6 and shows as "13 %".
    return std::to_string(int(std::round(MixerKnobRules::shown(volume) * 100))) + " %";
}

StereoMeter::Reading programReading(std::span<const ChannelLevel> levels) {
    // Decibels to linear amplitude: -20 dB gives 0.1. The negated comparison sends not-a-number to
    // 0 as well.
    const auto amplitude = [](float db) { return !(db > -89.0f) ? 0.0f : std::pow(10.0f, db / 20); };
    // This check must precede levels[0], since indexing an empty span is undefined.
    if (levels.empty()) return {};
    const ChannelLevel& left = levels[0];
    const ChannelLevel& right = levels.size() > 1 ? levels[1] : levels[0];
    // The values are positional: both current levels first, then both held peaks.
    return {amplitude(left.peak), amplitude(right.peak), amplitude(left.holdPeak), amplitude(right.holdPeak)};
}

}  // namespace velmorant
