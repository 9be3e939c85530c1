#pragma once
// The mailbox between a meter engine (writing on its audio thread) and the meter views and
// meter model (reading on the main thread): per-channel levels, the clip count and a version
// that rises with every write so readers can skip what they have already drawn.
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "audio/ChannelLevel.h"

namespace velmorant {

class MeterLevelStore {
public:
    struct Snapshot {
        std::vector<ChannelLevel> levels;
        /// Channels of packets that peaked above −0.1 dBFS, counted by the engine.
        int64_t clipCount = 0;
        int64_t version = 0;
        bool operator==(const Snapshot&) const = default;
    };

    MeterLevelStore() = default;
    MeterLevelStore(const MeterLevelStore&) = delete;
    MeterLevelStore& operator=(const MeterLevelStore&) = delete;

    /// A copy of the whole snapshot.
    Snapshot value() const;

    /// Replaces levels and clip count and raises the version. Reuses the level capacity, so
    /// a writer with a steady channel count does not allocate.
    void publish(std::span<const ChannelLevel> levels, int64_t clipCount);
    /// `channelCount` silent levels and a higher version; the clip count is kept.
    void resetLevels(int channelCount);

private:
    mutable std::mutex lock_;
    Snapshot value_;
};

}  // namespace velmorant
