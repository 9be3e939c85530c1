#pragma once
// What becomes of Program when a media playlist on it runs out, decided apart from the engines:
// the coordinator reads the player, the bus and the model, asks `decide`, and carries out the
// answer.
#include <optional>
#include <string>

#include "base/Uuid.h"
#include "media/MediaPlayerStatus.h"
#include "media/MediaPlaylist.h"
#include "program/ProgramSource.h"
#include "program/TransitionStyle.h"

namespace velmorant {

struct PlaylistEnd {
    struct Input {
        /// The playlist that ended, as the player announced it.
        Uuid id;
        MediaPlayerStatus status;
        ProgramSource busSource = ProgramSource::live;
        bool pendingTake = false;
        bool emergency = false;
        std::optional<Uuid> emergencyPlaylist;
        std::optional<PlaylistKind> currentKind;
        /// The playlist, when it can still be found.
        std::optional<MediaPlaylist> playlist;
        /// Where Program normally returns to.
        ProgramSource normalSource = ProgramSource::live;
        bool delayBuilding = false;
    };

    enum class Kind {
        /// Not this playlist's end, not on Program, or a take is on its way: nothing at all.
        ignore,
        /// The emergency fallback ended: Program stays held.
        emergencyHeld,
        /// The holding slide could not play: back to the normal source, with an alert.
        holdingMissing,
        /// Program keeps the last frame.
        holdLastFrame,
        /// The delay is still building: it is cued to follow.
        cueDelay,
        /// Back to the normal source.
        backToNormal,
    };

    struct Decision {
        Kind kind = Kind::ignore;
        /// For `holdingMissing` and `backToNormal`: the source and the transition to it.
        ProgramSource to = ProgramSource::live;
        TransitionStyle transition = TransitionStyle::cut();
        /// For `holdingMissing`: the missing slide's name.
        std::string slideName;
    };

    static Decision decide(const Input& input);

    /// The word a source has in operator texts and log lines: "Delay", "Input", "Vazaro", "Media".
    static std::string sourceWord(ProgramSource source);
};

}  // namespace velmorant
