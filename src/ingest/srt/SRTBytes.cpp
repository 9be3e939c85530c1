/*
 * Reads and writes big-endian words with a bounds check before each access.
 */
#include "ingest/srt/SRTBytes.h"

namespace velmorant::SRT {

std::optional<uint32_t> beUInt32(ByteView bytes, size_t at) {
    // `at` is compared first because the unsigned subtraction would wrap if it were past the end.
    // With 10 bytes, 6 is the last offset that gives a word.
    if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           uint32_t(bytes[at + 3]);
}

void appendBE(Bytes& bytes, uint32_t value) {
    bytes.push_back(uint8_t(value >> 24));
    bytes.push_back(uint8_t(value >> 16));
    bytes.push_back(uint8_t(value >> 8));
    bytes.push_back(uint8_t(value));
}

std::optional<uint32_t> ByteReader::readUInt32() {
    auto value = beUInt32(bytes_, offset_);
    if (value) offset_ += 4;
    return value;
}

std::optional<ByteView> ByteReader::read(size_t count) {
    if (remaining() < count) return std::nullopt;
    ByteView part = bytes_.subspan(offset_, count);
    offset_ += count;
    return part;
}

}  // namespace velmorant::SRT
