#pragma once
// The ID3 tag at the start of a packed-audio HLS segment (raw ADTS without a transport stream):
// the segment's 33-bit timestamp from the tag's private frame, and where the audio starts.
#include <cstdint>
#include <optional>
#include <span>

namespace velmorant {

struct PackedAudio {
    struct Timestamp {
        std::optional<int64_t> pts;  // 90 kHz ticks
        int64_t audioStart = 0;      // first byte after the tag (and its footer)

        bool operator==(const Timestamp&) const = default;
    };

    /// The owner identifier of the private frame that carries the timestamp.
    static constexpr const char* timestampOwner = "com.apple.streaming.transportStreamTimestamp";

    /// Reads the tag of a segment's bytes. Without an ID3 tag: no timestamp, audio at 0. Sizes
    /// past the buffer are cut to it; takes any bytes.
    static Timestamp timestamp(std::span<const uint8_t> bytes);
};

}  // namespace velmorant
