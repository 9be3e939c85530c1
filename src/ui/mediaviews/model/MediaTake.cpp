/*
 * Carries out a take through the callbacks of a `MediaTakeDeck`, so the steps themselves know
 * nothing of the model. `forModel` binds the callbacks to live objects, and the second overload
 * builds such a deck for a single call. Preview and the refusal are read only after the cue step,
 * so they reflect what it did.
 */
#include "ui/mediaviews/model/MediaTake.h"

#include "app/MediaState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/StreamsModel.h"
#include "control/DeckState.h"
#include "control/OperatorActions.h"
#include "program/ProgramSourceName.h"

namespace velmorant {

namespace {
std::optional<MediaTallyInputs::Cue> cueOf(const std::optional<MediaCue>& cue) {
    if (!cue) return std::nullopt;
    return MediaTallyInputs::Cue{cue->assetID, cue->playlistID, cue->itemIndex};
}
}  // namespace

MediaTakeDeck MediaTakeDeck::forModel(OperatorActions& actions, ProgramStatusQueries& status, StreamsModel& streams,
                                      MediaState& media) {
    // The callbacks hold references, so the deck must not outlive the objects passed in.
    return {
        .pendingProgramSource = [&streams] { return streams.pendingProgramSource(); },
        .previewCue = [&media] { return cueOf(media.mediaPreviewCue()); },
        .takeRefusal = [&status] { return status.takeRefusal(); },
        .take = [&actions] { actions.take(); },
        .postRefusal = [&actions](const std::string& title, const std::string& detail) {
            actions.postRefusal(title, detail);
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
    // An empty function skips the step, and the check then judges what Preview already holds.
    if (cue) cue();
    // The cue step reports its own failures; anything but the requested media in Preview stops
    // here without a word.
    const auto held = deck.previewCue();
    // A missing playlist equals only a missing one: an asset cued from a playlist doesn't answer a
    // request for the asset alone.
    if (!held || held->assetID != assetID || held->playlistID != playlistID) return;
    // Without a requested index, whichever entry is held will do.
    if (itemIndex && *itemIndex != held->itemIndex) return;
    const auto refusal = deck.takeRefusal();
    if (!refusal) {
        deck.take();
        return;
    }
    if (*refusal) deck.postRefusal((*refusal)->first, (*refusal)->second);
}

void takeMediaToProgram(OperatorActions& actions, ProgramStatusQueries& status, StreamsModel& streams,
                        MediaState& media, const Uuid& assetID, const std::optional<Uuid>& playlistID,
                        std::optional<int> itemIndex, const std::function<void()>& cue) {
    takeMediaToProgram(MediaTakeDeck::forModel(actions, status, streams, media), assetID, playlistID, itemIndex, cue);
}

MediaTallyInputs mediaTallyInputs(const ProgramState& program, const MediaState& media,
                                  const ProgramStatusQueries& status) {
    // Filled by position, so this must follow the field order of `MediaTallyInputs`.
    return {program.program().source, media.media().player, cueOf(media.mediaPreviewCue()),
            programIsOnAir(status.deckValues())};
}

}  // namespace velmorant
