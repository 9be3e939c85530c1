#pragma once
// One meter channel's reading in dBFS (−90 is silence or anything below).
namespace velmorant {

struct ChannelLevel {
    static constexpr float floorDB = -90;

    /// Shown peak: rises at once, falls at the release rate.
    float peak = floorDB;
    /// Shown RMS level, same ballistics.
    float rms = floorDB;
    /// Highest recent peak, held 1.5 s.
    float holdPeak = floorDB;
    /// A peak above −0.1 dBFS was seen since the channel list was last rebuilt.
    bool clipped = false;

    bool operator==(const ChannelLevel&) const = default;
};

}  // namespace velmorant
