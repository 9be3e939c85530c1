/*
 * Binds each button and slider of the player panel to one call on the operator's actions, so the
 * panel needs no knowledge of them.
 */
#include "ui/playlists/model/ProgramPlayerActions.h"

#include "control/OperatorActions.h"

namespace velmorant {

ProgramPlayerActions ProgramPlayerActions::over(OperatorActions& actions, std::function<void()> playOnProgram) {
    ProgramPlayerActions made;
    // The callbacks hold this bare pointer, so the actions object must outlive the returned set
    // and its copies.
    OperatorActions* model = &actions;
    made.previous = [model] { model->programMediaPrevious(); };
    made.next = [model] { model->programMediaNext(); };
    made.togglePlayPause = [model] { model->programMediaTogglePlayPause(); };
    made.playOnProgram = std::move(playOnProgram);
    made.stop = [model] { model->stopProgramMedia(); };
    made.seek = [model](double to) { model->programMediaSeek(to); };
    made.setVolume = [model](float volume) { model->setProgramMediaVolume(volume); };
    made.setMuted = [model](bool muted) { model->setProgramMediaMuted(muted); };
    return made;
}

}  // namespace velmorant
