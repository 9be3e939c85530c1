#include "ui/mediaviews/model/MediaTake.h"

#include "app/AppState.h"
#include "program/ProgramSourceName.h"

namespace velmorant {

namespace {
std::optional<MediaTallyInputs::Cue> cueOf(const std::optional<MediaCue>& cue) {
    if (!cue) return std::nullopt;
    return MediaTallyInputs::Cue{cue->assetID, cue->playlistID, cue->itemIndex};
}
}  // namespace

MediaTakeDeck MediaTakeDeck::forModel(AppState& state) {
    return {
        .pendingProgramSource = [&state] { return state.streamsModel.pendingProgramSource(); },
        .previewCue = [&state] { return cueOf(state.mediaPreviewCue()); },
        .takeRefusal = [&state] { return state.takeRefusal(); },
        .take = [&state] { state.take(); },
        .postRefusal = [&state](const std::string& title, const std::string& detail) {
            state.postRefusal(title, detail);
        },
    };
}

void takeMediaToProgram(const MediaTakeDeck& deck, const Uuid& assetID, const std::optional<Uuid>& playlistID,
                        std::optional<int> itemIndex, const std::function<void()>& cue) {
    if (const auto waiting = deck.pendingProgramSource()) {
        deck.postRefusal("Take " + programSourceName(*waiting) + " is waiting",
                         "Take or cancel it first (Return or Esc), then take the media.");
        return;
    }
    if (cue) cue();
    // The cue step reports its own failures; anything but the requested media in Preview stops
    // here without a word.
    const auto held = deck.previewCue();
    if (!held || held->assetID != assetID || held->playlistID != playlistID) return;
    if (itemIndex && *itemIndex != held->itemIndex) return;
    const auto refusal = deck.takeRefusal();
    if (!refusal) {
        deck.take();
        return;
    }
    if (*refusal) deck.postRefusal((*refusal)->first, (*refusal)->second);
}

void takeMediaToProgram(AppState& state, const Uuid& assetID, const std::optional<Uuid>& playlistID,
                        std::optional<int> itemIndex, const std::function<void()>& cue) {
    takeMediaToProgram(MediaTakeDeck::forModel(state), assetID, playlistID, itemIndex, cue);
}

MediaTallyInputs mediaTallyInputs(const AppState& state) {
    return {state.program().source, state.media().player, cueOf(state.mediaPreviewCue()), state.programIsOnAir()};
}

std::vector<MediaCueTally> mediaTallies(const AppState& state, const Uuid& assetID,
                                        const std::optional<Uuid>& playlistID, std::optional<int> itemIndex) {
    return mediaTallies(mediaTallyInputs(state), assetID, playlistID, itemIndex);
}

}  // namespace velmorant
