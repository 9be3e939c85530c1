#pragma once
// The road of media to Program: refused while another Program change waits, then the cue step,
// a check that Preview holds exactly the requested media, and the deck's Take with its refusals.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Uuid.h"
#include "program/ProgramSource.h"
#include "ui/mediaviews/model/MediaTallies.h"

namespace velmorant {

class AppState;

/// What the take reads of the deck and does through it; `forModel` wires it to the model.
struct MediaTakeDeck {
    std::function<std::optional<ProgramSource>()> pendingProgramSource;
    std::function<std::optional<MediaTallyInputs::Cue>()> previewCue;
    /// The deck's `TakeRefusal`: none when Take may run; a present none when nothing is to be
    /// done or said; else the refusal's title and detail.
    std::function<std::optional<std::optional<std::pair<std::string, std::string>>>()> takeRefusal;
    std::function<void()> take;
    std::function<void(const std::string& title, const std::string& detail)> postRefusal;

    static MediaTakeDeck forModel(AppState& state);
};

/// `cue` runs at most once, synchronously, before the check.
void takeMediaToProgram(const MediaTakeDeck& deck, const Uuid& assetID, const std::optional<Uuid>& playlistID,
                        std::optional<int> itemIndex, const std::function<void()>& cue);
void takeMediaToProgram(AppState& state, const Uuid& assetID, const std::optional<Uuid>& playlistID,
                        std::optional<int> itemIndex, const std::function<void()>& cue);

/// The tally inputs of the model now.
MediaTallyInputs mediaTallyInputs(const AppState& state);
std::vector<MediaCueTally> mediaTallies(const AppState& state, const Uuid& assetID,
                                        const std::optional<Uuid>& playlistID, std::optional<int> itemIndex);

}  // namespace velmorant
