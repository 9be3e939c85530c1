#pragma once
// Byte buffers of the SRT wire format: big-endian words written and read with bounds checks.
// Every reader of a datagram goes through these, so no input can make a read run past its end.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmorant::SRT {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

/// The big-endian 32-bit value of the 4 bytes at `at`, or none when fewer than 4 bytes are there.
std::optional<uint32_t> beUInt32(ByteView bytes, size_t at);
/// Appends `value` as 4 big-endian bytes.
void appendBE(Bytes& bytes, uint32_t value);

/// A cursor over a received buffer. Each read either gives whole data or none and then leaves
/// the cursor where it was.
class ByteReader {
public:
    explicit ByteReader(ByteView bytes) : bytes_(bytes) {}

    size_t remaining() const { return bytes_.size() - offset_; }
    size_t offset() const { return offset_; }

    std::optional<uint32_t> readUInt32();
    /// The next `count` bytes, or none when fewer remain.
    std::optional<ByteView> read(size_t count);
    /// All bytes not read yet.
    ByteView rest() const { return bytes_.subspan(offset_); }

private:
    ByteView bytes_;
    size_t offset_ = 0;
};

}  // namespace velmorant::SRT
