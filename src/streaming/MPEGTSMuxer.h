#pragma once
// The stream's encoded pictures and AAC frames as an MPEG-2 transport stream for the SRT link:
// one program with H.264 video (PID 0x0100, also the PCR PID) and ADTS-framed AAC (PID 0x0101),
// a PAT, PMT and DVB service description repeated on every keyframe and at least every 400 ms
// of video, PES packets with PTS/DTS on the 90 kHz clock shifted one second ahead, and a PCR
// half a second behind the video's decoding time. Every keyframe repeats the SPS and PPS of its
// decoder configuration, so a receiver that joins late can start at any keyframe.
//
// Each call turns one input into whole 188-byte packets at once; nothing is queued. Malformed
// decoder configurations or picture data lose only the parts that do not fit. Not thread-safe:
// one caller (the stream's queue) at a time.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "streaming/StreamAudioEncoder.h"
#include "streaming/StreamVideoEncoder.h"

namespace velmorant {

class MPEGTSMuxer {
public:
    using Bytes = std::vector<uint8_t>;

    static constexpr size_t packetSize = 188;
    static constexpr uint16_t patPID = 0x0000;
    static constexpr uint16_t pmtPID = 0x1000;
    static constexpr uint16_t sdtPID = 0x0011;
    static constexpr uint16_t videoPID = 0x0100;
    static constexpr uint16_t audioPID = 0x0101;
    static constexpr double timestampOffsetMs = 1000;
    static constexpr double pcrLeadMs = 500;
    static constexpr double tableIntervalMs = 400;
    static constexpr size_t maximumNameBytes = 60;
    static constexpr const char* providerName = "Velmorant Vazaro";
    static constexpr uint64_t timestampModulus = uint64_t(1) << 33;

    /// `audioSpecificConfig` of at least 2 bytes gives the ADTS object type, rate index and
    /// channels; a shorter one means AAC LC, 48 kHz, stereo.
    MPEGTSMuxer(std::string serviceName, std::span<const uint8_t> audioSpecificConfig);

    /// The tables when due, then the picture's PES.
    Bytes video(const EncodedVideoPacket& packet);
    /// The frame's PES (ADTS header added). Audio never writes tables.
    Bytes audio(const EncodedAudioPacket& packet);

    uint8_t audioObjectType() const { return audioObjectType_; }
    uint8_t sampleRateIndex() const { return sampleRateIndex_; }
    uint8_t channelConfiguration() const { return channelConfiguration_; }
    const std::string& serviceName() const { return serviceName_; }

    /// CRC-32/MPEG-2 (polynomial 0x04C11DB7, MSB first, initial 0xFFFFFFFF, no final inversion).
    static uint32_t crc32(std::span<const uint8_t> bytes);
    /// The SPS then the PPS of an AVC decoder configuration record, or none when the record is
    /// too short or an SPS runs past its end. A PPS that runs past the end ends the PPS list.
    struct ParameterSets {
        std::vector<std::span<const uint8_t>> sps, pps;
    };
    static std::optional<ParameterSets> parameterSets(std::span<const uint8_t> avcC);
    /// The NAL units of length-prefixed data (views into it); stops at a length field that does
    /// not fit, a length of 0 or a unit that would run past the end.
    static std::vector<std::span<const uint8_t>> nalUnits(std::span<const uint8_t> avcc, size_t lengthSize);
    /// The 33-bit 90 kHz timestamp of a time in milliseconds on the stream's time line (one
    /// second added, rounded half away from zero, wrapped).
    static uint64_t timestamp90k(double ms);
    /// The 27 MHz PCR of a video decoding time in milliseconds (half a second behind it, one
    /// second added, never below 0, wrapped).
    static uint64_t pcr27M(double dtsMs);
    /// The first bytes of `text` that end on a character boundary and number at most `limit`.
    static std::string_view utf8Prefix(std::string_view text, size_t limit);

private:
    void tables(Bytes& out);
    void section(Bytes& out, uint8_t tableID, const Bytes& body, uint16_t pid, bool privateIndicator);
    void header(Bytes& out, uint16_t pid, bool start, bool adaptation);
    uint8_t nextContinuity(uint16_t pid);
    void packetize(Bytes& out, std::span<const uint8_t> pes, uint16_t pid, std::optional<uint64_t> pcr,
                   bool randomAccess);
    void adtsHeader(Bytes& out, size_t payloadLength) const;
    static void timestamp(Bytes& out, uint64_t value, uint8_t prefix);

    std::string serviceName_;
    uint8_t audioObjectType_ = 2;
    uint8_t sampleRateIndex_ = 3;
    uint8_t channelConfiguration_ = 2;
    /// The next continuity counter of every PID (0 for one not used yet).
    std::array<uint8_t, 0x2000> continuity_{};
    double lastTablesMs_ = -std::numeric_limits<double>::infinity();
    /// Reused between calls: the PES being built.
    Bytes pes_;
};

}  // namespace velmorant
