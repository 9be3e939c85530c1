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

struct MediaState;
class OperatorActions;
struct ProgramState;
class ProgramStatusQueries;
class StreamsModel;

/// What the take reads of the deck and does through it; `forModel` wires it to the model's
/// actions, its Program status, the take waiting in `streams` and the cue in `media`.
struct MediaTakeDeck {
    std::function<std::optional<ProgramSource>()> pendingProgramSource;
    std::function<std::optional<MediaTallyInputs::Cue>()> previewCue;
    /// The deck's `TakeRefusal`: none when Take may run; a present none when nothing is to be
    /// done or said; else the refusal's title and detail.
    std::function<std::optional<std::optional<std::pair<std::string, std::string>>>()> takeRefusal;
    std::function<void()> take;
    std::function<void(const std::string& title, const std::string& detail)> postRefusal;

    static MediaTakeDeck forModel(OperatorActions& actions, ProgramStatusQueries& status, StreamsModel& streams,
                                  MediaState& media);
};

/// `cue` runs at most once, synchronously, before the check.
void takeMediaToProgram(const MediaTakeDeck& deck, const Uuid& assetID, const std::optional<Uuid>& playlistID,
                        std::optional<int> itemIndex, const std::function<void()>& cue);
void takeMediaToProgram(OperatorActions& actions, ProgramStatusQueries& status, StreamsModel& streams,
                        MediaState& media, const Uuid& assetID, const std::optional<Uuid>& playlistID,
                        std::optional<int> itemIndex, const std::function<void()>& cue);

/// The tally inputs of the model now: Program's source, the players, and whether Program is on air.
MediaTallyInputs mediaTallyInputs(const ProgramState& program, const MediaState& media,
                                  const ProgramStatusQueries& status);

}  // namespace velmorant
