/*
 * Turns encoded H.264 and AAC packets into MPEG transport stream packets. `video` and `audio` each
 * build one PES packet in the shared buffer `pes_`, and `packetize` cuts it into fixed-size
 * packets. The program tables go out only from `video`, ahead of the picture, and the clock
 * reference rides on the video PID. Continuity counters run on from call to call, so the output
 * has to be sent in the order it was made. Nothing here locks.
 */
#include "streaming/MPEGTSMuxer.h"

#include <algorithm>
#include <cmath>

#include "base/Rounding.h"
#include "base/Utf8.h"

namespace velmorant {
namespace {

using Bytes = MPEGTSMuxer::Bytes;

constexpr uint8_t accessUnitDelimiter[] = {0x00, 0x00, 0x00, 0x01, 0x09, 0xF0};
constexpr uint8_t startCode[] = {0x00, 0x00, 0x00, 0x01};
// A transport packet is 188 bytes, four of them header.
constexpr size_t payloadRoom = 184;

// Entry i is the effect of byte i on an empty register, worked out bit by bit from the top. The
// table is built once, on first use.
const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

void append(Bytes& out, std::span<const uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

}  // namespace

MPEGTSMuxer::MPEGTSMuxer(std::string serviceName, std::span<const uint8_t> audioSpecificConfig)
    : serviceName_(std::move(serviceName)) {
    // For 0x11 0x90 this reads object type 2 (AAC-LC), rate index 3 (48 kHz) and 2 channels; the
    // rate index straddles both bytes. A shorter configuration leaves the members' initial values.
    if (audioSpecificConfig.size() >= 2) {
        const uint8_t b0 = audioSpecificConfig[0], b1 = audioSpecificConfig[1];
        audioObjectType_ = uint8_t(b0 >> 3);
        sampleRateIndex_ = uint8_t(((b0 << 1) & 0x0F) | (b1 >> 7));
        channelConfiguration_ = uint8_t((b1 >> 3) & 0x0F);
    }
}

// The CRC of MPEG sections: most significant bit first, starting from all ones, with no final
// inversion.
uint32_t MPEGTSMuxer::crc32(std::span<const uint8_t> bytes) {
    const auto& table = crcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xFF];
    return crc;
}

// The returned spans point into `avcC`, which must outlive them. A cut-off SPS voids the result,
// while a cut-off PPS only ends the list, keeping those already read.
std::optional<MPEGTSMuxer::ParameterSets> MPEGTSMuxer::parameterSets(std::span<const uint8_t> avcC) {
    if (avcC.size() <= 6) return std::nullopt;
    ParameterSets sets;
    size_t at = 6;
    // Reads one 16-bit-length entry at `at`; none when it does not fit.
    const auto entry = [&]() -> std::optional<std::span<const uint8_t>> {
        // `at` never passes the end, so these subtractions cannot wrap.
        if (avcC.size() - at < 2) return std::nullopt;
        const size_t length = size_t(avcC[at]) << 8 | avcC[at + 1];
        if (avcC.size() - at - 2 < length) return std::nullopt;
        const auto unit = avcC.subspan(at + 2, length);
        at += 2 + length;
        return unit;
    };
    for (int i = 0, count = avcC[5] & 0x1F; i < count; ++i) {
        const auto sps = entry();
        if (!sps) return std::nullopt;
        sets.sps.push_back(*sps);
    }
    if (at >= avcC.size()) return sets;
    const int ppsCount = avcC[at++];
    for (int i = 0; i < ppsCount; ++i) {
        const auto pps = entry();
        if (!pps) break;
        sets.pps.push_back(*pps);
    }
    return sets;
}

std::vector<std::span<const uint8_t>> MPEGTSMuxer::nalUnits(std::span<const uint8_t> avcc, size_t lengthSize) {
    std::vector<std::span<const uint8_t>> units;
    if (lengthSize == 0 || lengthSize > 8) return units;
    size_t at = 0;
    while (avcc.size() - at >= lengthSize) {
        uint64_t length = 0;
        for (size_t i = 0; i < lengthSize; ++i) length = length << 8 | avcc[at + i];
        at += lengthSize;
        // A zero or overlong length ends the walk but keeps the units found before it. Callers may
        // therefore read `unit[0]` of every unit.
        if (length == 0 || length > avcc.size() - at) break;
        units.push_back(avcc.subspan(at, size_t(length)));
        at += size_t(length);
    }
    return units;
}

uint64_t MPEGTSMuxer::timestamp90k(double ms) {
    const int64_t ticks = roundHalfAwayClamped((ms + timestampOffsetMs) * 90.0, int64_t(1) << 62);
    // The second addition brings negative remainders into range: -5 ticks becomes the modulus
    // minus 5.
    const auto modulus = int64_t(timestampModulus);
    return uint64_t(((ticks % modulus) + modulus) % modulus);
}

// The clock reference runs `pcrLeadMs` ahead of decoding, at 27,000 units per millisecond. Times
// before zero are held at zero, not wrapped, and a NaN or infinite time gives 0.
uint64_t MPEGTSMuxer::pcr27M(double dtsMs) {
    constexpr double modulus = double(timestampModulus) * 300.0;
    const double units = std::floor(std::max(dtsMs - pcrLeadMs + timestampOffsetMs, 0.0) * 27'000.0);
    if (!std::isfinite(units)) return 0;
    return uint64_t(std::fmod(units, modulus));
}

// Cuts between characters, never inside one: "aéé" (1 + 2 + 2 bytes) with a limit of 4 gives "aé",
// 3 bytes.
std::string_view MPEGTSMuxer::utf8Prefix(std::string_view text, size_t limit) {
    size_t end = 0;
    while (end < text.size()) {
        // A byte that starts no valid sequence counts as one character of its own.
        const size_t length = std::max<size_t>(validUTF8SequenceLength(text, end), 1);
        if (end + length > limit) break;
        end += length;
    }
    return text.substr(0, end);
}

// Returns the PID's present count and then advances it, 15 being followed by 0. Receivers take a
// gap as lost packets, so call it once for each packet written.
uint8_t MPEGTSMuxer::nextContinuity(uint16_t pid) {
    uint8_t& counter = continuity_[pid & 0x1FFF];
    const uint8_t now = counter;
    counter = uint8_t((counter + 1) & 0x0F);
    return now;
}

void MPEGTSMuxer::header(Bytes& out, uint16_t pid, bool start, bool adaptation) {
    out.push_back(0x47);
    out.push_back(uint8_t((start ? 0x40 : 0) | ((pid >> 8) & 0x1F)));
    out.push_back(uint8_t(pid & 0xFF));
    out.push_back(uint8_t((adaptation ? 0x20 : 0) | 0x10 | nextContinuity(pid)));
}

// Spreads 33 bits over five bytes as 3, 15 and 15 bits, each group followed by a marker bit of 1.
// With prefix 2, 90,000 becomes 21 00 05 BF 21.
void MPEGTSMuxer::timestamp(Bytes& out, uint64_t t, uint8_t prefix) {
    out.push_back(uint8_t((prefix << 4) | ((t >> 29) & 0x0E) | 1));
    out.push_back(uint8_t((t >> 22) & 0xFF));
    out.push_back(uint8_t(((t >> 14) & 0xFE) | 1));
    out.push_back(uint8_t((t >> 7) & 0xFF));
    out.push_back(uint8_t(((t << 1) & 0xFE) | 1));
}

// The section must fit in one packet after the header and pointer byte, because the final resize
// sets the exact packet size. Its length field counts the body plus four CRC bytes: a 9-byte PAT
// body gives 13.
void MPEGTSMuxer::section(Bytes& out, uint8_t tableID, const Bytes& body, uint16_t pid, bool privateIndicator) {
    const size_t start = out.size();
    header(out, pid, true, false);
    out.push_back(0x00);  // pointer_field
    const size_t sectionStart = out.size();
    const size_t length = body.size() + 4;
    out.push_back(tableID);
    out.push_back(uint8_t(0xB0 | (privateIndicator ? 0x40 : 0) | ((length >> 8) & 0x0F)));
    out.push_back(uint8_t(length & 0xFF));
    append(out, body);
    // The checksum starts at the table ID and leaves out the pointer byte.
    const uint32_t crc = crc32(std::span(out).subspan(sectionStart));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(crc >> shift));
    out.resize(start + packetSize, 0xFF);
}

void MPEGTSMuxer::tables(Bytes& out) {
    const Bytes common{0x00, 0x01, 0xC1, 0x00, 0x00};
    Bytes pat = common;
    pat.insert(pat.end(), {0x00, 0x01, uint8_t(0xE0 | (pmtPID >> 8)), uint8_t(pmtPID & 0xFF)});
    section(out, 0x00, pat, patPID, false);

    Bytes pmt = common;
    // The stream PIDs are written out as bytes: 0xE1 0x00 is 0x0100 and 0xE1 0x01 is 0x0101. A
    // change to `videoPID` or `audioPID` has to be repeated here.
    pmt.insert(pmt.end(), {0xE1, 0x00, 0xF0, 0x00,              // PCR on the video PID, no descriptors
                           0x1B, 0xE1, 0x00, 0xF0, 0x00,         // H.264
                           0x0F, 0xE1, 0x01, 0xF0, 0x00});       // AAC in ADTS
    section(out, 0x02, pmt, pmtPID, false);

    const std::string_view provider = utf8Prefix(providerName, maximumNameBytes);
    const std::string_view service = utf8Prefix(serviceName_, maximumNameBytes);
    // The 3 covers the service type and two name lengths, and the 2 below covers the descriptor's
    // tag and length. Names of 9 and 6 bytes give 18 and 20.
    const size_t descriptorLength = provider.size() + service.size() + 3;
    const size_t loopLength = descriptorLength + 2;
    Bytes sdt = common;
    sdt.insert(sdt.end(), {0xFF, 0x01, 0xFF,                     // original_network_id, reserved
                           0x00, 0x01, 0xFC,                     // service_id, no EIT
                           uint8_t(0x80 | ((loopLength >> 8) & 0x0F)), uint8_t(loopLength & 0xFF),
                           0x48, uint8_t(descriptorLength), 0x01, uint8_t(provider.size())});
    sdt.insert(sdt.end(), provider.begin(), provider.end());
    sdt.push_back(uint8_t(service.size()));
    sdt.insert(sdt.end(), service.begin(), service.end());
    section(out, 0x42, sdt, sdtPID, true);
}

void MPEGTSMuxer::packetize(Bytes& out, std::span<const uint8_t> pes, uint16_t pid, std::optional<uint64_t> pcr,
                            bool randomAccess) {
    out.reserve(out.size() + pes.size() / payloadRoom * packetSize + 2 * packetSize);
    size_t offset = 0;
    bool first = true;
    while (offset < pes.size()) {
        uint8_t adaptation[payloadRoom];
        size_t adaptationLength = 0;
        if (first && (pcr || randomAccess)) {
            // The length byte does not count itself: one flags byte, plus six for a clock
            // reference.
            adaptation[adaptationLength++] = uint8_t(1 + (pcr ? 6 : 0));
            adaptation[adaptationLength++] = uint8_t((randomAccess ? 0x40 : 0) | (pcr ? 0x10 : 0));
            if (pcr) {
                // The reference is sent as a 90 kHz base and a remainder below 300: 27,000,450
                // splits into 90,001 and 150.
                const uint64_t base = *pcr / 300, extension = *pcr % 300;
                for (int shift : {25, 17, 9, 1}) adaptation[adaptationLength++] = uint8_t(base >> shift);
                adaptation[adaptationLength++] = uint8_t(((base & 1) << 7) | 0x7E | ((extension >> 8) & 1));
                adaptation[adaptationLength++] = uint8_t(extension & 0xFF);
            }
        }
        const size_t room = payloadRoom - adaptationLength;
        const size_t remaining = pes.size() - offset;
        size_t take = room;
        if (remaining < room) {
            // A short last piece is padded through the adaptation field, since the payload has to
            // end at the packet's end. With 100 bytes left, d is 84: length 83, one flags byte and
            // 82 fill bytes. When d is 1, a lone zero length byte does it.
            const size_t d = room - remaining;
            if (adaptationLength == 0) {
                adaptation[adaptationLength++] = uint8_t(d - 1);
                if (d > 1) {
                    adaptation[adaptationLength++] = 0x00;
                    std::fill_n(adaptation + adaptationLength, d - 2, 0xFF);
                    adaptationLength += d - 2;
                }
            } else {
                // A field already begun is stretched and its length rewritten: 8 bytes with 150
                // left to send grow by 26 to 34, so the length byte becomes 33.
                std::fill_n(adaptation + adaptationLength, d, 0xFF);
                adaptationLength += d;
                adaptation[0] = uint8_t(adaptationLength - 1);
            }
            take = remaining;
        }
        header(out, pid, first, adaptationLength > 0);
        out.insert(out.end(), adaptation, adaptation + adaptationLength);
        out.insert(out.end(), pes.begin() + ptrdiff_t(offset), pes.begin() + ptrdiff_t(offset + take));
        offset += take;
        first = false;
    }
}

// The 13-bit frame length includes these seven bytes and is split over three of them: a 200-byte
// payload is announced as 207. The profile is the object type less one, so AAC-LC is written as 1.
void MPEGTSMuxer::adtsHeader(Bytes& out, size_t payloadLength) const {
    const size_t length = payloadLength + 7;
    const uint8_t profile = audioObjectType_ == 0 ? 0 : uint8_t(((audioObjectType_ - 1) & 0x03) << 6);
    out.push_back(0xFF);
    out.push_back(0xF1);
    out.push_back(uint8_t(profile | ((sampleRateIndex_ & 0x0F) << 2) | ((channelConfiguration_ >> 2) & 0x01)));
    out.push_back(uint8_t(((channelConfiguration_ & 3) << 6) | ((length >> 11) & 3)));
    out.push_back(uint8_t((length >> 3) & 0xFF));
    out.push_back(uint8_t(((length & 7) << 5) | 0x1F));
    out.push_back(0xFC);
}

MPEGTSMuxer::Bytes MPEGTSMuxer::video(const EncodedVideoPacket& packet) {
    Bytes out;
    // Tables precede each keyframe so that a receiver joining there can find the streams; between
    // keyframes they repeat by decoding time.
    const bool tablesDue = packet.isKeyframe || packet.dtsMs - lastTablesMs_ >= tableIntervalMs;
    const std::span<const uint8_t> avcC = packet.avcC ? std::span<const uint8_t>(*packet.avcC) : std::span<const uint8_t>();

    pes_.clear();
    pes_.reserve(19 + sizeof accessUnitDelimiter + 2 * avcC.size() + packet.data.size());
    const uint64_t pts = timestamp90k(packet.ptsMs), dts = timestamp90k(packet.dtsMs);
    // The PES length stays 0, which the format allows for video, so large pictures need no limit.
    pes_.insert(pes_.end(), {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x84});
    if (pts == dts) {
        pes_.insert(pes_.end(), {0x80, 0x05});
        timestamp(pes_, pts, 2);
    } else {
        pes_.insert(pes_.end(), {0xC0, 0x0A});
        timestamp(pes_, pts, 3);
        timestamp(pes_, dts, 1);
    }
    append(pes_, accessUnitDelimiter);
    if (packet.isKeyframe && packet.avcC) {
        if (const auto sets = parameterSets(avcC)) {
            for (const auto& units : {sets->sps, sets->pps})
                for (const auto& unit : units) {
                    append(pes_, startCode);
                    append(pes_, unit);
                }
        }
    }
    // The record's low two bits hold the length size less one, so 0xFF means 4; without a record 4
    // is assumed.
    const size_t lengthSize = avcC.size() > 4 ? size_t(avcC[4] & 3) + 1 : 4;
    for (const auto& unit : nalUnits(packet.data, lengthSize)) {
        const int type = unit[0] & 0x1F;
        // A delimiter has already been written, and another would mark a new access unit.
        // Parameter sets inside the data pass through only in pictures that are not keyframes.
        if (type == 9 || (packet.isKeyframe && (type == 7 || type == 8))) continue;
        append(pes_, startCode);
        append(pes_, unit);
    }

    out.reserve((tablesDue ? 3 * packetSize : 0) + pes_.size() / payloadRoom * packetSize + 2 * packetSize);
    if (tablesDue) {
        tables(out);
        lastTablesMs_ = packet.dtsMs;
    }
    packetize(out, pes_, videoPID, pcr27M(packet.dtsMs), packet.isKeyframe);
    return out;
}

MPEGTSMuxer::Bytes MPEGTSMuxer::audio(const EncodedAudioPacket& packet) {
    const size_t frameLength = packet.data.size() + 7;
    pes_.clear();
    pes_.reserve(14 + frameLength);
    // Counts what follows the length field: three header bytes, five of timestamp and the ADTS
    // frame. A 200-byte payload gives 215; a value beyond 16 bits is sent as 0.
    const size_t pesLength = frameLength + 8 < 65'536 ? frameLength + 8 : 0;
    pes_.insert(pes_.end(), {0x00, 0x00, 0x01, 0xC0, uint8_t(pesLength >> 8), uint8_t(pesLength & 0xFF), 0x84, 0x80,
                             0x05});
    timestamp(pes_, timestamp90k(packet.ptsMs), 2);
    adtsHeader(pes_, packet.data.size());
    append(pes_, packet.data);
    Bytes out;
    packetize(out, pes_, audioPID, std::nullopt, false);
    return out;
}

}  // namespace velmorant
