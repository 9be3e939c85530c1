#include "recording/RecentAudioRing.h"

#include <algorithm>
#include <cstdint>

namespace velmorant {

void RecentAudioRing::push(const TimedAudioPacket& packet) {
    const MediaTime& at = packet.timelineTime;
    MediaTime reach = MediaTime::fromSeconds(maxSeconds_, at.isNumeric() ? at.timescale : 1);
    std::lock_guard guard(lock_);
    packets_.push_back(packet);
    if (!at.isNumeric() || !reach.isNumeric()) return;
    MediaTime cutoff = at - reach;
    while (!packets_.empty() && packets_.front().timelineTime < cutoff) packets_.pop_front();
}

std::vector<TimedAudioPacket> RecentAudioRing::packets(const MediaTime& from, const MediaTime& to) const {
    std::vector<TimedAudioPacket> out;
    std::lock_guard guard(lock_);
    for (const auto& p : packets_) {
        const MediaTime& start = p.timelineTime;
        if (!(start < to)) continue;
        MediaTime end = start + MediaTime::make(p.packet.frameCount, int32_t(std::clamp<int64_t>(p.packet.format.sampleRate, 1, INT32_MAX)));
        if (end > from) out.push_back(p);
    }
    return out;
}

void RecentAudioRing::removeAll() {
    std::lock_guard guard(lock_);
    packets_.clear();
}

size_t RecentAudioRing::count() const {
    std::lock_guard guard(lock_);
    return packets_.size();
}

}  // namespace velmorant
