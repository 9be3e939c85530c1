/*
 * Works out mixer, input-audio and overlay-slot edits as pure functions: each returns a changed
 * copy or an answer and stores nothing itself. Edits that cannot apply return an empty optional,
 * so the caller can tell a refusal from a new value. Slot edits share withSlot, which normalises
 * the list before it looks up the number.
 */
#include "app/MixerActions.h"

#include <algorithm>
#include <cmath>

namespace velmorant::MixerActions {

double clampedMasterLevel(double dB) {
    // NaN has to be caught first: both comparisons in std::clamp are false for it, so it would
    // pass through unchanged. Infinities need no such test; +inf clamps to 10 and -inf to -60.
    if (std::isnan(dB)) return minimumLevelDB;
    return std::clamp(dB, minimumLevelDB, maximumLevelDB);
}

AudioBusOutput storableBusOutput(AudioBusOutput output) {
    // Unlike the master level, +inf also becomes −60 here, so a broken value ends quiet instead of
    // loud. A finite level such as 25 dB is kept.
    if (!std::isfinite(output.gainDB)) output.gainDB = minimumLevelDB;
    return output;
}

std::optional<AudioMixerSettings> withBusOutput(AudioMixerSettings mixer, AudioBus bus, const AudioBusOutput& output) {
    switch (bus) {
    case AudioBus::master:
        return std::nullopt;
    case AudioBus::a:
        mixer.busA = storableBusOutput(output);
        break;
    case AudioBus::b:
        mixer.busB = storableBusOutput(output);
        break;
    }
    return mixer;
}

std::vector<AudioBus> mixerBusesShown(const AudioMixerSettings& mixer, const std::vector<SwitcherInputState>& inputs) {
    auto fed = [&](AudioBus bus) {
        return std::any_of(inputs.begin(), inputs.end(),
                           [&](const SwitcherInputState& input) { return input.audio.buses.count(bus) > 0; });
    };
    std::vector<AudioBus> shown{AudioBus::master};
    // Either reason is enough: a bus with a device stays visible with no inputs, and a fed bus
    // stays visible without a device. Testing A before B keeps the strips in bus order.
    if (mixer.busA.deviceUID || fed(AudioBus::a)) shown.push_back(AudioBus::a);
    if (mixer.busB.deviceUID || fed(AudioBus::b)) shown.push_back(AudioBus::b);
    return shown;
}

SwitcherAudioSetting withAutoMix(SwitcherAudioSetting audio, bool on) {
    if (on) {
        audio.mode = SwitcherAudioMode::follow;
    } else {
        // Must run before the mode is overwritten, because the old mode decides the mute. Off
        // becomes on and muted, whereas follow becomes on with its mute unchanged.
        if (audio.mode == SwitcherAudioMode::off) audio.muted = true;
        audio.mode = SwitcherAudioMode::on;
    }
    return audio;
}

SwitcherAudioSetting withMuteToggled(SwitcherAudioSetting audio) {
    if (audio.mode == SwitcherAudioMode::off) {
        audio.mode = SwitcherAudioMode::on;
        audio.muted = false;
    } else {
        audio.muted = !audio.muted;
    }
    return audio;
}

OverlaySetting overlaySetting(const std::vector<OverlaySetting>& stored, int number) {
    for (const OverlaySetting& slot : stored)
        if (slot.number == number) return slot;
    return OverlaySetting{number, std::nullopt, true};
}

std::optional<std::string> overlayName(const OverlaySetting& slot, const std::vector<MediaAsset>& assets) {
    if (!slot.content) return std::nullopt;
    if (const TitleContent* title = slot.content->titleContent()) return title->summary();
    const Uuid* id = slot.content->mediaID();
    // Content that is neither a title nor media has no name to show.
    if (!id) return std::nullopt;
    for (const MediaAsset& asset : assets)
        if (asset.id == *id) return asset.missing ? asset.name + " (missing)" : asset.name;
    return std::string("Missing from Media");
}

namespace {

template <class Change>
std::optional<std::vector<OverlaySetting>> withSlot(const std::vector<OverlaySetting>& stored, int number,
                                                    Change&& change) {
    std::vector<OverlaySetting> slots = OverlaySetting::normalised(stored);
    const auto slot = std::find_if(slots.begin(), slots.end(), [&](const OverlaySetting& s) { return s.number == number; });
    // A number that no normalised slot carries returns before the change runs, so the caller gets
    // no list to store.
    if (slot == slots.end()) return std::nullopt;
    change(*slot);
    return slots;
}

}  // namespace

std::optional<std::vector<OverlaySetting>> withOverlayContent(const std::vector<OverlaySetting>& stored, int number,
                                                              const std::optional<OverlayContent>& content) {
    return withSlot(stored, number, [&](OverlaySetting& slot) { slot.content = content; });
}

std::optional<std::vector<OverlaySetting>> withOverlayFades(const std::vector<OverlaySetting>& stored, int number,
                                                            bool fades) {
    return withSlot(stored, number, [&](OverlaySetting& slot) { slot.fades = fades; });
}

}  // namespace velmorant::MixerActions
