/*
 * Walks the packets and routes each by its PID. PID 0 yields the program map's PID, the program
 * map yields the table of streams, and packets of listed streams are gathered in pending. A unit
 * leaves through flush, which parses its PES header, when its stated length is reached, its PID
 * starts another unit or the caller ends all units. Packets of a PID that no program map has
 * listed yet are dropped.
 */
#include "ingest/ts/MPEGTransportStream.h"

#include <algorithm>
#include <cstring>

namespace velmorant {

namespace {
constexpr uint8_t syncByte = 0x47;

// Counts the bytes after the length field, CRC included, so a section ends at 3 + length; B0 12
// gives 18.
size_t sectionLength(const uint8_t* table) { return (size_t(table[1] & 0x0F) << 8) | table[2]; }
}  // namespace

MPEGTransportStream::Kind MPEGTransportStream::Kind::fromStreamType(uint8_t streamType) {
    switch (streamType) {
        case 0x1B: return h264();
        case 0x24: return hevc();
        case 0x0F: return aac();
        case 0x15: return id3();
        default: return other(streamType);
    }
}

int64_t MPEGTransportStream::timestamp(const uint8_t* c) {
    // The 33 bits lie in groups of 3, 15 and 15, each followed by a marker bit that the shifts
    // drop: 21 00 05 BF 21 gives 65,536 + 24,448 + 16 = 90,000.
    return (int64_t((c[0] >> 1) & 7) << 30) | (int64_t(c[1]) << 22) | (int64_t(c[2] >> 1) << 15) |
           (int64_t(c[3]) << 7) | int64_t(c[4] >> 1);
}

std::vector<MPEGTransportStream::Packet> MPEGTransportStream::demux(std::span<const uint8_t> bytes, bool endsUnits) {
    std::vector<Packet> out;
    const size_t n = bytes.size();
    if (n >= packetSize) {
        const uint8_t* data = bytes.data();
        // The search stops where a whole packet no longer fits.
        const void* first = std::memchr(data, syncByte, n - packetSize + 1);
        if (first) {
            size_t i = size_t(static_cast<const uint8_t*>(first) - data);
            while (i + packetSize <= n) {
                if (data[i] == syncByte) {
                    read(data + i, out);
                    i += packetSize;
                } else {
                    ++i;  // resynchronise byte by byte
                }
            }
        }
    }
    if (endsUnits) {
        std::vector<int> open;
        open.reserve(pending.size());
        // flush erases from pending, so the PIDs are copied before any unit is flushed.
        for (const auto& entry : pending) open.push_back(entry.first);  // ascending
        for (int pid : open) flush(pid, out);
    }
    return out;
}

void MPEGTransportStream::read(const uint8_t* p, std::vector<Packet>& out) {
    const int adaptation = (p[3] >> 4) & 3;
    if (adaptation == 2) return;  // adaptation field only
    // An adaptation field of 7 bytes puts the payload at 12; one of 183 or more leaves none.
    const size_t start = adaptation == 3 ? 5 + size_t(p[4]) : 4;
    if (start >= packetSize) return;
    const int pid = ((p[1] & 0x1F) << 8) | p[2];
    const bool unitStart = p[1] & 0x40;

    if (pid == 0) {
        if (unitStart) readPAT(p, start, packetSize);
        return;
    }
    if (pmtPID && pid == *pmtPID) {
        if (unitStart) readPMT(p, start, packetSize);
        return;
    }
    if (!streams.contains(pid)) return;

    if (unitStart) {
        // Ends a unit of unstated length, which only the next start can complete.
        flush(pid, out);
        auto& unit = pending[pid];
        if (auto hint = sizeHints_.find(pid); hint != sizeHints_.end()) unit.reserve(hint->second);
    }
    auto it = pending.find(pid);
    // Without an open unit this is the middle of one whose start was not gathered, or data after a
    // finished one.
    if (it == pending.end()) return;
    std::vector<uint8_t>& unit = it->second;
    const size_t payload = packetSize - start;
    if (unit.size() + payload > maxUnitBytes) {
        pending.erase(it);  // over the cap: drop the unit, ignore the PID until its next start
        return;
    }
    unit.insert(unit.end(), p + start, p + packetSize);
    if (unit.size() >= 6) {
        // The length leaves out the first six bytes, and 0 means unstated. A length of 178 is
        // complete at 184 bytes, the payload of one plain packet.
        const size_t length = (size_t(unit[4]) << 8) | unit[5];
        if (length != 0 && unit.size() >= length + 6) flush(pid, out);
    }
}

void MPEGTransportStream::flush(int pid, std::vector<Packet>& out) {
    auto it = pending.find(pid);
    if (it == pending.end()) return;
    std::vector<uint8_t> b = std::move(it->second);
    pending.erase(it);
    auto stream = streams.find(pid);
    if (stream == streams.end()) return;  // the PID left the program map
    sizeHints_[pid] = b.size();
    if (b.size() < 10 || b[0] != 0 || b[1] != 0 || b[2] != 1 || b.size() < size_t(9) + b[8]) return;
    Packet packet;
    packet.kind = stream->second;
    const uint8_t flags = b[7];
    if ((flags & 0x80) && b.size() >= 14) packet.pts = timestamp(b.data() + 9);
    // At 0xC0 and above both top bits are set: a DTS follows the PTS.
    if (flags >= 0xC0 && b.size() >= 19) packet.dts = timestamp(b.data() + 14);
    // The payload moves down in the same buffer: no second allocation.
    b.erase(b.begin(), b.begin() + 9 + b[8]);
    packet.data = std::move(b);
    out.push_back(std::move(packet));
}

void MPEGTransportStream::readPAT(const uint8_t* p, size_t s, size_t e) {
    const size_t t = s + 1 + p[s];
    if (t + 8 > e || p[t] != 0x00) return;
    // The limit leaves out the CRC, which is not checked (t ≥ 5, so nothing wraps).
    const size_t limit = std::min(e, t + 3 + sectionLength(p + t) - 4);
    for (size_t entry = t + 8; entry + 4 <= limit; entry += 4) {
        const int program = (p[entry] << 8) | p[entry + 1];
        if (program == 0) continue;  // the network PID
        pmtPID = ((p[entry + 2] & 0x1F) << 8) | p[entry + 3];
        // The first real program wins.
        return;
    }
}

void MPEGTransportStream::readPMT(const uint8_t* p, size_t s, size_t e) {
    const size_t t = s + 1 + p[s];
    if (t + 12 > e || p[t] != 0x02) return;
    const size_t limit = std::min(e, t + 3 + sectionLength(p + t) - 4);
    const size_t programInfoLength = (size_t(p[t + 10] & 0x0F) << 8) | p[t + 11];
    std::map<int, Kind> map;
    for (size_t entry = t + 12 + programInfoLength; entry + 5 <= limit;) {
        const int pid = ((p[entry + 1] & 0x1F) << 8) | p[entry + 2];
        map[pid] = Kind::fromStreamType(p[entry]);
        // Descriptors follow each entry's five fixed bytes, so 6 bytes of them make a step of 11.
        entry += 5 + ((size_t(p[entry + 3] & 0x0F) << 8) | p[entry + 4]);
    }
    // The new map replaces the old one whole; an empty one leaves the known streams in place.
    if (!map.empty()) streams = std::move(map);
}

}  // namespace velmorant
