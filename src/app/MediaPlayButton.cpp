#include "app/MediaPlayButton.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/AppStateKeyboard.h"

namespace velmorant {

namespace MediaPlayButton {

std::string title(bool mediaOnProgram, bool playing) {
    if (!mediaOnProgram) return "Play on Program";
    return playing ? "Pause Media" : "Play Media";
}

std::string help(bool mediaOnProgram, bool playing) {
    if (!mediaOnProgram) return "Play on Program. Viewers see it at once if you're on air.";
    return playing ? "Pause Media. Viewers see the paused frame." : "Play Media on Program.";
}

}  // namespace MediaPlayButton

namespace {
bool mediaOnProgram(const AppState& state) { return state.program().source == ProgramSource::media; }
}  // namespace

std::string mediaPlayTitle(const AppState& state) {
    return MediaPlayButton::title(mediaOnProgram(state), state.media().player.isPlaying);
}

std::string mediaPlayHelp(const AppState& state) {
    return MediaPlayButton::help(mediaOnProgram(state), state.media().player.isPlaying);
}

void deckMediaPlayPause(AppState& state) {
    if (!mediaOnProgram(state)) return setProgramSourceManually(state, ProgramSource::media);
    state.programMediaTogglePlayPause();
}

}  // namespace velmorant
