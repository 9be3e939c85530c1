#pragma once
// Hand-made transport-stream packets and tables for the demultiplexer's tests.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace velmorant::test {

using Bytes = std::vector<uint8_t>;

/// One 188-byte packet. `adaptationControl` 1: payload only; 2: adaptation field only; 3: an
/// adaptation field of `adaptationLength` bytes, then the payload. The payload is cut or padded
/// with 0xFF to fill the packet.
Bytes tsPacket(int pid, bool unitStart, const Bytes& payload, int adaptationControl = 1, int adaptationLength = 0,
               int continuity = 0);

/// A PAT section (pointer field first) listing (program number, PMT PID) pairs.
Bytes patSection(const std::vector<std::pair<int, int>>& programs, std::optional<int> sectionLength = {});
/// A PMT section (pointer field first) listing (stream type, PID) pairs.
Bytes pmtSection(const std::vector<std::pair<int, int>>& streams, int programInfoLength = 0,
                 std::optional<int> sectionLength = {});

/// A PES packet: header with the `flags` byte (0x80 PTS, 0xC0 PTS and DTS) and the fields they
/// name, then `payload`. `lengthField` 0 writes an unbounded length; absent writes the true one.
Bytes pes(uint8_t streamId, uint8_t flags, int64_t pts, int64_t dts, const Bytes& payload,
          std::optional<int> lengthField = {});

/// `pes` cut into packets of `pid`, the first with the unit start; the last padded by an
/// adaptation field so the unit ends exactly.
Bytes packetize(int pid, const Bytes& pesBytes, int firstContinuity = 0);

/// The PAT and PMT of one program (PMT at 0x1000) with the listed streams.
Bytes programTables(const std::vector<std::pair<int, int>>& streams);

Bytes concat(std::initializer_list<Bytes> parts);

}  // namespace velmorant::test
