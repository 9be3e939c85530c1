#pragma once
// The rules of the operator's mixer, per-input switcher-audio and overlay-slot actions, as plain
// functions over the stored values, so that `AppState` only reads its settings and mirrors,
// calls these, stores the result and tells the engine.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioBus.h"
#include "audio/AudioMixerSettings.h"
#include "audio/SwitcherAudioSetting.h"
#include "base/Uuid.h"
#include "media/MediaAsset.h"
#include "program/OverlaySetting.h"
#include "program/SwitcherState.h"

namespace velmorant::MixerActions {

/// The quietest and loudest Program level the master fader stores, in dB.
inline constexpr double minimumLevelDB = -60;
inline constexpr double maximumLevelDB = 10;

/// The master level as stored: clamped to −60…+10 dB; a value that is not a number is −60.
double clampedMasterLevel(double dB);

/// A bus output as stored and applied. The level is not clamped, but one that is not a finite
/// number becomes −60 dB: it would reach the mix as not-a-number samples, and JSON cannot hold
/// it, so the stored mixer could not be read back.
AudioBusOutput storableBusOutput(AudioBusOutput output);

/// The mixer with bus A's or B's output replaced as a whole; none for the master bus, which
/// has its own level operation.
std::optional<AudioMixerSettings> withBusOutput(AudioMixerSettings mixer, AudioBus bus, const AudioBusOutput& output);

/// The bus strips the mixer shows, in bus order: the master always; A and B when the bus has a
/// device of its own or an input (the replay input too) feeds it.
std::vector<AudioBus> mixerBusesShown(const AudioMixerSettings& mixer, const std::vector<SwitcherInputState>& inputs);

/// Follow-video mixing switched on (mute kept) or off (the input is then always mixed; an
/// input that was switched off stays silent by being muted).
SwitcherAudioSetting withAutoMix(SwitcherAudioSetting audio, bool on);
/// Mute flipped; an input that is switched off is switched on, unmuted.
SwitcherAudioSetting withMuteToggled(SwitcherAudioSetting audio);

// ---- Overlay slots.

/// The first stored slot with that number, else an empty fading one.
OverlaySetting overlaySetting(const std::vector<OverlaySetting>& stored, int number);
/// What the slot shows as text: none when empty; a title's summary; a media asset's name
/// (first asset with the id), with " (missing)" when its file is missing, or
/// "Missing from Media" when no asset has the id.
std::optional<std::string> overlayName(const OverlaySetting& slot, const std::vector<MediaAsset>& assets);
/// The four normalised slots with that slot's content replaced; none for a number outside 1…4.
std::optional<std::vector<OverlaySetting>> withOverlayContent(const std::vector<OverlaySetting>& stored, int number,
                                                              const std::optional<OverlayContent>& content);
/// The four normalised slots with that slot's fade flag set; none for a number outside 1…4.
std::optional<std::vector<OverlaySetting>> withOverlayFades(const std::vector<OverlaySetting>& stored, int number,
                                                            bool fades);

}  // namespace velmorant::MixerActions
