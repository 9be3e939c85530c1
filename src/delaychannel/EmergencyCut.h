#pragma once
// The emergency cut of the delayed Program: Program freezes at once and shows the configured
// fallback (the held frame, black, or a media file) until the operator resumes; what is left of
// an emergency when its recording ends is cleaned up without resuming anything. The cut owns the
// playlist it plays on Program for a media fallback; the delay engine is the channel's current
// one, and what it reads and tells elsewhere in the show goes through its `EmergencyCutHost`.
//
// Main thread only. Nothing of it runs on other threads: the bus, the clock's slate and the
// media player take its requests on their own queues.
#include <memory>
#include <optional>

#include "media/MediaPlaylist.h"

namespace velmorant {

class DelayChannelService;
class EmergencyCutHost;
class ProgramBus;
class ProgramClock;

class EmergencyCut {
public:
    struct Environment {
        /// The delay channel whose current engine is held and resumed; outlives the cut.
        DelayChannelService* channel = nullptr;
        std::shared_ptr<ProgramBus> programBus;
        std::shared_ptr<ProgramClock> programClock;
        /// Read and told.
        std::shared_ptr<EmergencyCutHost> host;
    };

    explicit EmergencyCut(Environment environment);
    EmergencyCut(const EmergencyCut&) = delete;
    EmergencyCut& operator=(const EmergencyCut&) = delete;

    /// Holds the delay and puts the fallback on Program; nothing without a delay engine.
    void cut();
    /// Ends the cut: the fallback leaves Program and the delay resumes.
    void clear();
    /// Removes what is left of an emergency without resuming the delay; nothing, and nothing
    /// logged, when nothing is left.
    void endStale();

    /// The playlist a media fallback plays on Program, while it plays.
    const std::optional<MediaPlaylist>& mediaPlaylist() const { return mediaPlaylist_; }

private:
    Environment environment_;
    std::optional<MediaPlaylist> mediaPlaylist_;
};

}  // namespace velmorant
