#include "ingest/srt/SRTPacket.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "ingest/srt/SRTUnicode.h"

namespace velmorant::SRT {

namespace {
constexpr size_t headerSize = 16;
constexpr size_t handshakeFixedSize = 48;
constexpr size_t streamIDCharacters = 512;
constexpr uint32_t controlFlag = 0x80000000;
constexpr uint32_t rangeFlag = 0x80000000;
constexpr uint32_t sequenceMask = 0x7FFFFFFF;

void appendPadded(Bytes& out, ByteView bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.resize(out.size() + (4 - bytes.size() % 4) % 4, 0);
}
}  // namespace

int64_t sequenceDistance(uint32_t a, uint32_t b) {
    int64_t d = int64_t(b) - int64_t(a);
    if (d >= (int64_t(1) << 30)) {
        d -= int64_t(1) << 31;
    } else if (d <= -(int64_t(1) << 30)) {
        d += int64_t(1) << 31;
    }
    return d;
}

std::optional<ControlType> controlType(uint16_t rawValue) {
    if (rawValue > uint16_t(ControlType::peerError)) return std::nullopt;
    return ControlType(rawValue);
}

Bytes ControlHeader::encoded() const {
    Bytes out;
    out.reserve(headerSize + contents.size());
    appendBE(out, controlFlag | (uint32_t(type & 0x7FFF) << 16));
    appendBE(out, typeSpecific);
    appendBE(out, timestamp);
    appendBE(out, destinationSocketID);
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

std::optional<ControlHeader> control(ByteView datagram) {
    ByteReader reader(datagram);
    const auto w0 = reader.readUInt32();
    const auto w1 = reader.readUInt32();
    const auto w2 = reader.readUInt32();
    const auto w3 = reader.readUInt32();
    if (!w0 || !w1 || !w2 || !w3 || !(*w0 & controlFlag)) return std::nullopt;
    const ByteView rest = reader.rest();
    return ControlHeader{uint16_t((*w0 >> 16) & 0x7FFF), *w1, *w2, *w3, Bytes(rest.begin(), rest.end())};
}

std::optional<Handshake> Handshake::parse(ByteView contents) {
    ByteReader reader(contents);
    uint32_t words[8];
    for (uint32_t& word : words) {
        const auto value = reader.readUInt32();
        if (!value) return std::nullopt;
        word = *value;
    }
    const auto peer = reader.read(16);
    if (!peer) return std::nullopt;
    Handshake h;
    h.version = words[0];
    h.encryption = uint16_t(words[1] >> 16);
    h.extensionField = uint16_t(words[1] & 0xFFFF);
    h.initialSequence = words[2] & sequenceMask;
    h.mtu = words[3];
    h.flowWindow = words[4];
    h.type = words[5];
    h.socketID = words[6];
    h.cookie = words[7];
    h.peerIP.assign(peer->begin(), peer->end());
    while (const auto blockHeader = reader.readUInt32()) {
        const auto blockContents = reader.read(size_t(*blockHeader & 0xFFFF) * 4);
        if (!blockContents) break;
        h.extensions.push_back(Extension{uint16_t(*blockHeader >> 16), Bytes(blockContents->begin(), blockContents->end())});
    }
    return h;
}

Bytes Handshake::encoded() const {
    Bytes out;
    out.reserve(handshakeFixedSize + 64);
    appendBE(out, version);
    appendBE(out, (uint32_t(encryption) << 16) | extensionField);
    appendBE(out, initialSequence);
    appendBE(out, mtu);
    appendBE(out, flowWindow);
    appendBE(out, type);
    appendBE(out, socketID);
    appendBE(out, cookie);
    Bytes peer = peerIP;
    peer.resize(16, 0);
    out.insert(out.end(), peer.begin(), peer.end());
    for (const Extension& block : extensions) {
        const uint32_t words = uint32_t((block.contents.size() + 3) / 4);
        appendBE(out, (uint32_t(block.type) << 16) | (words & 0xFFFF));
        appendPadded(out, block.contents);
    }
    return out;
}

std::optional<ByteView> Handshake::extension(uint16_t blockType) const {
    for (const Extension& block : extensions) {
        if (block.type == blockType) return ByteView(block.contents);
    }
    return std::nullopt;
}

Bytes handshakeOptions(int64_t latencyMs) {
    const uint32_t latency = uint32_t(std::clamp<int64_t>(latencyMs, 0, 65535));
    Bytes out;
    appendBE(out, srtVersion);
    appendBE(out, srtOptionFlags);
    appendBE(out, (latency << 16) | latency);
    return out;
}

std::optional<int> negotiatedLatency(ByteView handshakeResponse) {
    const auto word = beUInt32(handshakeResponse, 8);
    if (!word) return std::nullopt;
    return int(std::max(*word >> 16, *word & 0xFFFF));
}

Bytes streamIDExtension(std::string_view text) {
    const std::string prefix = characterPrefix(text, streamIDCharacters);
    Bytes out;
    appendPadded(out, ByteView(reinterpret_cast<const uint8_t*>(prefix.data()), prefix.size()));
    return wordSwapped(out);
}

std::string streamID(ByteView fromExtension) {
    Bytes bytes = wordSwapped(fromExtension.first(fromExtension.size() / 4 * 4));
    while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
    return decodeUTF8(bytes);
}

Bytes wordSwapped(ByteView bytes) {
    Bytes out(bytes.begin(), bytes.end());
    for (size_t i = 0; i + 4 <= out.size(); i += 4) {
        std::reverse(out.begin() + ptrdiff_t(i), out.begin() + ptrdiff_t(i + 4));
    }
    return out;
}

Bytes encodeLossList(std::span<const LossRun> runs) {
    Bytes out;
    out.reserve(runs.size() * 8);
    for (const LossRun& run : runs) {
        if (run.first == run.last) {
            appendBE(out, run.first);
        } else {
            appendBE(out, run.first | rangeFlag);
            appendBE(out, run.last);
        }
    }
    return out;
}

std::vector<LossRange> lossList(ByteView contents) {
    std::vector<LossRange> ranges;
    ByteReader reader(contents);
    while (auto word = reader.readUInt32()) {
        const uint32_t v = *word & sequenceMask;
        if (!(*word & rangeFlag)) {
            ranges.push_back({v, v});
            continue;
        }
        const auto end = reader.readUInt32();
        if (!end) {
            ranges.push_back({v, v});
            break;
        }
        const int64_t d = sequenceDistance(v, *end & sequenceMask);
        if (d >= 0) ranges.push_back({v, int64_t(v) + d});
    }
    return ranges;
}

std::string rejectionDescription(uint32_t t) {
    static const std::map<uint32_t, const char*> texts = {
        {1002, "the receiver refused the connection"},
        {1003, "the receiver is out of resources"},
        {1004, "the receiver rejected the connection as incorrect"},
        {1005, "the receiver's listen backlog is full"},
        {1007, "the receiver is closing"},
        {1008, "the receiver's SRT version is too old"},
        {1010, "the passphrase doesn't match the receiver's"},
        {1011, "the receiver needs a passphrase (or doesn't use one) and the two ends disagree"},
        {1012, "the receiver doesn't accept message mode"},
        {1013, "the receiver uses a different congestion control (it isn't in live mode)"},
        {1014, "the receiver uses a packet filter this sender doesn't"},
        {1016, "the receiver timed out"},
    };
    static const std::map<uint32_t, const char*> streamIDNames = {
        {400, "bad request"}, {401, "unauthorized"}, {403, "forbidden"},
        {404, "not found"},   {405, "bad mode"},     {406, "unacceptable"},
        {409, "conflict: the stream is already being sent"},
        {423, "locked"},      {503, "unavailable"},  {504, "timed out"},
    };
    if (auto it = texts.find(t); it != texts.end()) return it->second;
    if (t >= 2000 && t < 3000) {
        const uint32_t code = t - 2000;
        const auto name = streamIDNames.find(code);
        return fmt::format("the server refused the stream ID ({}{})", code,
                           name == streamIDNames.end() ? std::string() : " " + std::string(name->second));
    }
    if (t < 3000) return fmt::format("the receiver refused the connection (reason {})", int64_t(t) - 1000);
    return fmt::format("the receiver refused the stream (its own code {})", t - 3000);
}

}  // namespace velmorant::SRT
