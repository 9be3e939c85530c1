#pragma once
// The newest sound held in memory, so that replay can play the sound of the segment still
// being written. The ring's lock is held for the whole of one operation and never while
// calling out.
#include <deque>
#include <mutex>
#include <vector>

#include "base/MediaTime.h"
#include "capture/TimedAudioPacket.h"

namespace velmorant {

/// The newest sound packets by timeline time, reaching `maxSeconds` behind the newest packet.
class RecentAudioRing {
public:
    explicit RecentAudioRing(double maxSeconds) : maxSeconds_(maxSeconds) {}

    /// Appends (late packets are not reordered), then drops leading packets that start more than
    /// `maxSeconds` before the new packet's time.
    void push(const TimedAudioPacket& packet);
    /// Packets, in ring order, that start before `to` and end after `from`.
    std::vector<TimedAudioPacket> packets(const MediaTime& from, const MediaTime& to) const;
    void removeAll();
    size_t count() const;
    double maxSeconds() const { return maxSeconds_; }

private:
    mutable std::mutex lock_;
    std::deque<TimedAudioPacket> packets_;
    const double maxSeconds_;
};

}  // namespace velmorant
