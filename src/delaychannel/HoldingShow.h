#pragma once
// What the holding automation asks of the rest of the show: the conditions it acts under, the
// Holding playlist and the way it goes on Program. Told by the delay channel's owner; main
// thread only.
#include <optional>
#include <string>

namespace velmorant {

class HoldingShow {
public:
    /// The Holding playlist as the automation sees it, its files just checked.
    struct Playlist {
        /// The first item that can play; none when nothing can.
        std::optional<int> firstPlayable;
        /// What the operator is told is missing when nothing can play.
        std::string slideName;
        /// The playlist holds no item: no slide was chosen, so none is missing.
        bool empty = false;
    };

    virtual ~HoldingShow() = default;

    /// Holding may act: the delay and holding while it builds are on, capture runs, no take of
    /// another Program source is pending and no emergency is on.
    virtual bool holdingEnabled() const = 0;
    /// The delay is to be cued to follow the holding slide.
    virtual bool cuesDelay() const = 0;
    /// Holding is already on Program.
    virtual bool holdingOnAir() const = 0;
    /// Program shows the edited delay.
    virtual bool programOnDelay() const = 0;
    /// The settling after Clear Emergency is under way.
    virtual bool settlingBuild() const = 0;

    /// The Holding playlist, none without one.
    virtual std::optional<Playlist> holdingPlaylist() = 0;
    /// Tells the operator, once per title, that the slide named cannot play.
    virtual void slideMissing(const std::string& name) = 0;
    /// Tells the operator, once while it is listed, that no slide is chosen and the first frame
    /// stands in.
    virtual void noSlideChosen() = 0;
    /// Puts the Holding playlist last asked for on Program from `startAt`; false when it did
    /// not go on Program, as when a media take is already on its way there.
    virtual bool playOnProgram(int startAt) = 0;
    /// Cues the delay to take over Program once it is ready.
    virtual void cueDelay() = 0;
};

}  // namespace velmorant
