// An MPEG transport stream as an SRT sender delivers it, in payloads of any size (the first
// byte chooses the size): packets, the program tables, PES headers and the units they make,
// and the ADTS frames and H.264 NAL units inside those units.
#include <algorithm>

#include "FuzzTarget.h"
#include "ingest/ts/ADTS.h"
#include "ingest/ts/H264StreamDecoder.h"
#include "ingest/ts/MPEGTransportStream.h"

using namespace velmorant;

namespace {

void look(const std::vector<MPEGTransportStream::Packet>& units) {
    using Type = MPEGTransportStream::Kind::Type;
    for (const auto& unit : units) {
        fuzz::expect(unit.data.size() <= MPEGTransportStream::maxUnitBytes, "a unit past the limit");
        fuzz::expect(!unit.pts || (*unit.pts >= 0 && *unit.pts < (int64_t(1) << 33)), "a PTS past 33 bits");
        if (unit.kind.type == Type::aac) {
            for (const auto& frame : ADTS::frames(unit.data, 0))
                fuzz::expect(frame.payload.size() <= unit.data.size(), "an ADTS frame larger than its unit");
        }
        if (unit.kind.type == Type::h264) {
            for (const auto& nal : H264StreamDecoder::nalUnits(unit.data))
                fuzz::expect(!nal.empty() && nal.data() >= unit.data.data() &&
                                 nal.data() + nal.size() <= unit.data.data() + unit.data.size(),
                             "a NAL unit outside its access unit");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = size_t(data[0]) * 23 + 1;
    MPEGTransportStream ts;
    std::vector<uint8_t> remainder;
    for (size_t at = 1; at < size; at += piece) {
        // As the reader does: whole packets from the first sync byte, the rest kept.
        remainder.insert(remainder.end(), data + at, data + std::min(size, at + piece));
        const auto sync = std::find(remainder.begin(), remainder.end(), uint8_t(0x47));
        const size_t start = size_t(sync - remainder.begin());
        const size_t whole = (remainder.size() - start) / MPEGTransportStream::packetSize * MPEGTransportStream::packetSize;
        look(ts.demux(std::span(remainder.data() + start, whole), false));
        remainder.erase(remainder.begin(), remainder.begin() + ptrdiff_t(start + whole));
    }
    look(ts.demux({}, true));
    return 0;
}
