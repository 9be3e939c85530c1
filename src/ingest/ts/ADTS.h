#pragma once
// ADTS framing of AAC: splits a buffer (an MPEG-TS audio unit or a packed-audio segment) into
// frames with their parsed headers and raw AAC payloads. Keeps no state; takes any bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmorant {

struct ADTS {
    struct Header {
        int objectType = 2;       // MPEG-4 audio object type: profile + 1 (2 = LC)
        int sampleRateIndex = 3;  // 0 ... 12
        int channels = 2;         // channel configuration 1 ... 7 (0 is stored as 1)
        int frameLength = 0;      // whole frame, header included
        int headerLength = 7;     // 7 without CRC, 9 with

        /// ISO/IEC 14496-3's sampling frequencies by index.
        static constexpr std::array<int, 13> sampleRates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                         22050, 16000, 12000, 11025, 8000,  7350};
        /// The rate of an index; 48,000 for an index outside the table.
        static int sampleRate(int index) {
            return index >= 0 && index < int(sampleRates.size()) ? sampleRates[size_t(index)] : 48000;
        }
        bool operator==(const Header&) const = default;
    };

    struct Frame {
        Header header;
        std::vector<uint8_t> payload;  // the raw AAC frame after the header and any CRC
    };

    /// The frames found from offset `from` on. Bytes that are no valid header are skipped one at a
    /// time; a frame cut off by the end of the buffer is lost.
    static std::vector<Frame> frames(std::span<const uint8_t> in, size_t from);
};

}  // namespace velmorant
