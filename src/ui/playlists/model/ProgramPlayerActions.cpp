#include "ui/playlists/model/ProgramPlayerActions.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/AppStateKeyboard.h"
#include "media/MediaPlayer.h"
#include "program/ProgramSource.h"

namespace velmorant {

namespace {

template <class Act>
void withPlayer(AppState& state, Act&& act) {
    auto services = state.services();
    if (!services) return;
    if (auto* player = services->mediaPlayer()) act(*player);
}

}  // namespace

ProgramPlayerActions ProgramPlayerActions::forModel(AppState& state) {
    ProgramPlayerActions actions;
    AppState* model = &state;
    actions.previous = [model] { withPlayer(*model, [](MediaPlayer& player) { player.previous(); }); };
    actions.next = [model] { withPlayer(*model, [](MediaPlayer& player) { player.next(); }); };
    actions.togglePlayPause = [model] {
        if (auto services = model->services()) services->mediaTogglePlayPause();
    };
    actions.playOnProgram = [model] { setProgramSourceManually(*model, ProgramSource::media); };
    actions.stop = [model] {
        auto services = model->services();
        if (!services) return;
        services->cancelPendingTake();
        if (auto* player = services->mediaPlayer()) player->stop(nullptr);
        services->setCurrentPlaylistKind(std::nullopt);
    };
    actions.seek = [model](double to) { withPlayer(*model, [to](MediaPlayer& player) { player.seek(to); }); };
    actions.setVolume = [model](float volume) {
        withPlayer(*model, [volume](MediaPlayer& player) { player.setVolume(volume); });
    };
    actions.setMuted = [model](bool muted) {
        withPlayer(*model, [muted](MediaPlayer& player) { player.setMuted(muted); });
    };
    return actions;
}

}  // namespace velmorant
