#pragma once
// The holding automation's view of the show, read from the model and the media library: the
// settings, capture, the pending take and emergency, what is on Program, the Holding playlist
// and its alerts. Main thread only.
#include <functional>
#include <optional>

#include "app/EngineModelLink.h"
#include "delaychannel/HoldingShow.h"
#include "media/MediaPlaylist.h"

namespace velmorant {

class MediaLibrary;

class ModelHoldingShow final : public HoldingShow {
public:
    /// Puts `playlist` on Program from that item as the automatic holding take; false when it
    /// could not.
    using Play = std::function<bool(const MediaPlaylist& playlist, int startAt)>;

    /// The model behind `model`, and `library`, must outlive this.
    ModelHoldingShow(const EngineModelLink& model, MediaLibrary& library, Play play);

    bool holdingEnabled() const override;
    bool cuesDelay() const override;
    bool holdingOnAir() const override;
    bool programOnDelay() const override;
    bool settlingBuild() const override;
    std::optional<Playlist> holdingPlaylist() override;
    void slideMissing(const std::string& name) override;
    void noSlideChosen() override;
    bool playOnProgram(int startAt) override;
    void cueDelay() override;

private:
    // Posts an info alert unless one with the same title is already listed.
    void postOnce(const std::string& title, const std::string& detail);

    EngineModelLink model_;
    MediaLibrary& library_;
    Play play_;
    // The playlist last asked for, which `playOnProgram` plays.
    std::optional<MediaPlaylist> playlist_;
};

}  // namespace velmorant
