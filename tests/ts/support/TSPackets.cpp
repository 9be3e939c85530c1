#include "TSPackets.h"

#include <algorithm>

namespace velmorant::test {

Bytes tsPacket(int pid, bool unitStart, const Bytes& payload, int adaptationControl, int adaptationLength,
               int continuity) {
    Bytes p(188, 0xFF);
    p[0] = 0x47;
    p[1] = uint8_t((unitStart ? 0x40 : 0) | ((pid >> 8) & 0x1F));
    p[2] = uint8_t(pid);
    p[3] = uint8_t((adaptationControl << 4) | (continuity & 0x0F));
    size_t at = 4;
    if (adaptationControl == 2 || adaptationControl == 3) {
        p[4] = uint8_t(adaptationLength);
        if (adaptationLength > 0) p[5] = 0x00;  // no flags
        at = 5 + size_t(adaptationLength);
    }
    if (adaptationControl != 2)
        for (size_t i = 0; i < payload.size() && at + i < 188; ++i) p[at + i] = payload[i];
    return p;
}

namespace {
Bytes section(uint8_t tableId, const Bytes& body, std::optional<int> sectionLength) {
    // table_id, section_length, id, version, section numbers, body, CRC (not checked: zeros).
    const int length = sectionLength.value_or(int(5 + body.size() + 4));
    Bytes s{0x00, tableId, uint8_t(0xB0 | ((length >> 8) & 0x0F)), uint8_t(length), 0x00, 0x01, 0xC1, 0x00, 0x00};
    s.insert(s.end(), body.begin(), body.end());
    s.insert(s.end(), {0, 0, 0, 0});
    return s;
}
}  // namespace

Bytes patSection(const std::vector<std::pair<int, int>>& programs, std::optional<int> sectionLength) {
    Bytes body;
    for (auto [program, pid] : programs)
        body.insert(body.end(), {uint8_t(program >> 8), uint8_t(program), uint8_t(0xE0 | (pid >> 8)), uint8_t(pid)});
    return section(0x00, body, sectionLength);
}

Bytes pmtSection(const std::vector<std::pair<int, int>>& streams, int programInfoLength,
                 std::optional<int> sectionLength) {
    Bytes body{0xE1, 0x00, uint8_t(0xF0 | ((programInfoLength >> 8) & 0x0F)), uint8_t(programInfoLength)};
    body.insert(body.end(), size_t(std::min(programInfoLength, 100)), 0x00);
    for (auto [type, pid] : streams)
        body.insert(body.end(), {uint8_t(type), uint8_t(0xE0 | (pid >> 8)), uint8_t(pid), 0xF0, 0x00});
    return section(0x02, body, sectionLength);
}

namespace {
void putTimestamp(Bytes& out, uint8_t prefix, int64_t t) {
    out.push_back(uint8_t((prefix << 4) | (((t >> 30) & 7) << 1) | 1));
    out.push_back(uint8_t(t >> 22));
    out.push_back(uint8_t((((t >> 15) & 0x7F) << 1) | 1));
    out.push_back(uint8_t(t >> 7));
    out.push_back(uint8_t(((t & 0x7F) << 1) | 1));
}
}  // namespace

Bytes pes(uint8_t streamId, uint8_t flags, int64_t pts, int64_t dts, const Bytes& payload,
          std::optional<int> lengthField) {
    Bytes fields;
    if (flags & 0x80) putTimestamp(fields, (flags & 0x40) ? 3 : 2, pts);
    if ((flags & 0xC0) == 0xC0) putTimestamp(fields, 1, dts);
    Bytes out{0x00, 0x00, 0x01, streamId, 0, 0, 0x80, flags, uint8_t(fields.size())};
    out.insert(out.end(), fields.begin(), fields.end());
    out.insert(out.end(), payload.begin(), payload.end());
    const int length = lengthField.value_or(int(out.size() - 6));
    out[4] = uint8_t(length >> 8);
    out[5] = uint8_t(length);
    return out;
}

Bytes packetize(int pid, const Bytes& pesBytes, int firstContinuity) {
    Bytes out;
    size_t at = 0;
    int continuity = firstContinuity;
    do {
        const size_t left = pesBytes.size() - at;
        Bytes chunk(pesBytes.begin() + long(at), pesBytes.begin() + long(at + std::min<size_t>(left, 184)));
        Bytes packet = left >= 184 ? tsPacket(pid, at == 0, chunk, 1, 0, continuity)
                                   : tsPacket(pid, at == 0, chunk, 3, int(183 - left), continuity);
        out.insert(out.end(), packet.begin(), packet.end());
        at += chunk.size();
        ++continuity;
    } while (at < pesBytes.size());
    return out;
}

Bytes programTables(const std::vector<std::pair<int, int>>& streams) {
    return concat({tsPacket(0, true, patSection({{1, 0x1000}})), tsPacket(0x1000, true, pmtSection(streams))});
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace velmorant::test
