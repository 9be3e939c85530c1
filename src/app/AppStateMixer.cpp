// The model's mixer, per-input switcher-audio and overlay-slot actions, and the media cued in
// the media preview with its take. Main thread only. The rules are MixerActions' and
// MediaCueChoice's; here the settings are written and the engine is told.
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/MediaCueChoice.h"
#include "app/MixerActions.h"
#include "audio/AudioMixerSettings.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "program/OverlaySetting.h"
#include "program/ProgramBus.h"
#include "settings/AppSettings.h"

namespace velmorant {

// ---- The mixer.

void AppState::setMasterLevel(double dB) {
    AudioMixerSettings mixer = settings_->audioMixer();
    mixer.masterDB = MixerActions::clampedMasterLevel(dB);
    settings_->audioMixer.set(mixer);
    if (const auto& engines = services.get()) engines->audioMixerChanged();
}

void AppState::setBusOutput(AudioBus bus, const AudioBusOutput& output) {
    const auto mixer = MixerActions::withBusOutput(settings_->audioMixer(), bus, output);
    if (!mixer) return;
    settings_->audioMixer.set(*mixer);
    if (const auto& engines = services.get()) engines->audioMixerChanged();
}

std::vector<AudioBus> AppState::mixerBusesShown() const {
    return MixerActions::mixerBusesShown(settings_->audioMixer(), switcher().inputs);
}

void AppState::setAutoMix(bool on, const SwitcherInputState& input) {
    setSwitcherAudio(input.id, MixerActions::withAutoMix(input.audio, on));
}

void AppState::toggleMute(const SwitcherInputState& input) {
    setSwitcherAudio(input.id, MixerActions::withMuteToggled(input.audio));
}

// ---- Overlay slots.

OverlaySetting AppState::overlaySetting(int number) const { return ProgramState::overlaySetting(*settings_, number); }

std::optional<std::string> AppState::overlayName(int number) const {
    return MixerActions::overlayName(overlaySetting(number), mediaModel.mediaDocument().assets);
}

void AppState::setOverlay(int number, const std::optional<OverlayContent>& content) {
    auto slots = MixerActions::withOverlayContent(settings_->overlays(), number, content);
    if (!slots) return;
    settings_->overlays.set(std::move(*slots));
    const auto& engines = services.get();
    if (!engines) return;
    engines->syncOverlays();
    // Show the change now rather than with the current source's next picture, which a paused
    // or frozen source may never send.
    if (ProgramBus* bus = engines->programBus()) bus->refresh();
}

void AppState::setOverlayFades(int number, bool fades) {
    auto slots = MixerActions::withOverlayFades(settings_->overlays(), number, fades);
    if (slots) settings_->overlays.set(std::move(*slots));
}

// ---- Media cued in the preview, the built-in playlists and the take.

void AppState::playPreShow() {
    if (const auto preShow = preShowPlaylist()) playPlaylist(*preShow, 0);
}

void AppState::cueMediaInPreview(const Uuid& assetID, std::optional<Uuid> playlistID, int itemIndex) {
    const auto& assets = mediaModel.assetsByID();
    const auto known = assets.find(assetID);
    if (known == assets.end()) {
        alertsModel.post(OperatorAlert::Severity::info, MediaCueChoice::unknownAssetTitle, "");
        return;
    }
    const MediaAsset asset = known->second;

    // The library looks for the file again (a drive plugged in since counts) and marks the
    // asset when that changed; without one the last known state is all there is.
    const auto& engines = services.get();
    MediaLibrary* library = engines ? engines->mediaLibrary() : nullptr;
    const bool available = library ? library->checkAvailable(assetID) : !asset.missing;
    if (!available) {
        alertsModel.post(OperatorAlert::Severity::warning, MediaCueChoice::cantPlayTitle(asset.name),
                         MediaCueChoice::cantPlayDetail);
        return;
    }

    const MediaCueChoice::Choice choice = MediaCueChoice::choose(
        asset, playlistID, itemIndex, mediaModel.mediaDocument().playlists, settings_->programTransition());
    mediaPreviewCue.set(choice.cue);
    if (engines) engines->cueMediaInPreview(choice.playlist, choice.itemIndex);
}

void AppState::previewMediaStep(double seconds) {
    const auto& engines = services.get();
    if (!engines || !engines->previewIsVideo()) return;
    MediaPlayer* player = engines->previewPlayer();
    if (!player) return;
    engines->previewMediaSeek(player->statusAndSeconds().second + seconds);
}

void AppState::previewMediaTogglePlay() {
    if (const auto& engines = services.get()) engines->previewMediaTogglePlay();
}

void AppState::takeMediaPreview() {
    if (!mediaPreviewCue()) return;
    if (const auto& engines = services.get()) engines->takeMediaPreview();
}

void AppState::clearMediaPreview() {
    if (const auto engines = services()) engines->clearMediaPreview();
}

void AppState::updatePlaylist(const MediaPlaylist& playlist) {
    const auto& engines = services.get();
    MediaLibrary* library = engines ? engines->mediaLibrary() : nullptr;
    if (!library) return;
    library->update(playlist);
    engines->playlistDidChange(playlist);
}

}  // namespace velmorant
