#include "ui/playlists/model/ProgramPlayerActions.h"

#include "app/AppState.h"
#include "app/AppStateKeyboard.h"
#include "program/ProgramSource.h"

namespace velmorant {

ProgramPlayerActions ProgramPlayerActions::forModel(AppState& state) {
    ProgramPlayerActions actions;
    AppState* model = &state;
    actions.previous = [model] { model->programMediaPrevious(); };
    actions.next = [model] { model->programMediaNext(); };
    actions.togglePlayPause = [model] { model->programMediaTogglePlayPause(); };
    actions.playOnProgram = [model] { setProgramSourceManually(*model, ProgramSource::media); };
    actions.stop = [model] { model->stopProgramMedia(); };
    actions.seek = [model](double to) { model->programMediaSeek(to); };
    actions.setVolume = [model](float volume) { model->setProgramMediaVolume(volume); };
    actions.setMuted = [model](bool muted) { model->setProgramMediaMuted(muted); };
    return actions;
}

}  // namespace velmorant
