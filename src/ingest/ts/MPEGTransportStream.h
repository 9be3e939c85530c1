#pragma once
// Splits an MPEG-2 transport stream (188-byte packets) into whole elementary-stream units, each
// tagged with the kind of its stream and its raw 33-bit 90 kHz timestamps. The program comes from
// the PAT and PMT; CRCs, continuity counters, PCRs and the service description are not read, and
// anything malformed is skipped without a word.
//
// The value belongs to one reader, which keeps it across calls on its own queue (no locking). A
// fresh value is the initial state; to start over, replace it with a fresh one.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace velmorant {

struct MPEGTransportStream {
    static constexpr size_t packetSize = 188;
    /// An open unit never holds more: a PID whose PES length is 0 otherwise gathers until its next
    /// unit start, which a broken or hostile continuous stream may never send. Past the cap the
    /// unit is dropped and its further packets are ignored until the PID starts a new one.
    static constexpr size_t maxUnitBytes = size_t(8) << 20;

    /// The kind of an elementary stream, from its PMT stream_type.
    struct Kind {
        enum class Type : uint8_t { h264, hevc, aac, id3, other };
        Type type = Type::other;
        /// The stream_type of an `other` stream; 0 for the named kinds.
        uint8_t otherType = 0;

        static Kind fromStreamType(uint8_t streamType);
        static constexpr Kind h264() { return {Type::h264, 0}; }
        static constexpr Kind hevc() { return {Type::hevc, 0}; }
        static constexpr Kind aac() { return {Type::aac, 0}; }
        static constexpr Kind id3() { return {Type::id3, 0}; }
        static constexpr Kind other(uint8_t streamType) { return {Type::other, streamType}; }
        bool operator==(const Kind&) const = default;
    };

    /// One completed unit: the PES payload after the PES header.
    struct Packet {
        Kind kind;
        std::optional<int64_t> pts;  // raw 33-bit, 90 kHz
        std::optional<int64_t> dts;  // raw 33-bit, 90 kHz
        std::vector<uint8_t> data;
    };

    /// The program map's PID, once a PAT has named one.
    std::optional<int> pmtPID;
    /// The elementary streams of the last PMT that listed any.
    std::map<int, Kind> streams;
    /// The PES bytes gathered so far for the unit open on each PID.
    std::map<int, std::vector<uint8_t>> pending;

    /// Reads every whole packet of `bytes` from the first sync byte on and returns the units
    /// completed during the call, in completion order. With `endsUnits` every unit still open is
    /// completed too, in ascending PID order after all others; without it, open units wait for the
    /// next call. Bytes after the last whole packet are dropped: a continuous reader hands in whole
    /// packets and keeps the rest. Takes any bytes.
    std::vector<Packet> demux(std::span<const uint8_t> bytes, bool endsUnits);

    /// The 5-byte PTS/DTS field at `field`: its 33-bit value (marker bits not checked).
    static int64_t timestamp(const uint8_t* field);

private:
    void read(const uint8_t* packet, std::vector<Packet>& out);
    void flush(int pid, std::vector<Packet>& out);
    void readPAT(const uint8_t* packet, size_t start, size_t end);
    void readPMT(const uint8_t* packet, size_t start, size_t end);

    /// Per PID, the size of its last unit, reserved for the next so a unit grows in one step.
    std::map<int, size_t> sizeHints_;
};

}  // namespace velmorant
