#pragma once
// Reassembles RTMP messages from the chunk stream a server sends after the handshake, fed in
// pieces of any size. Takes any bytes (a fuzz entry point): its memory is bounded by what it
// was fed and by `maximumHeldBytes`, never by a length or count read from the wire.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "streaming/AMF0.h"

namespace velmorant {

class RTMPChunkReader {
public:
    /// One completed message.
    struct Message {
        uint32_t csid = 0;
        uint8_t type = 0;
        uint32_t timestamp = 0;
        uint32_t streamID = 0;
        Bytes payload;
        bool operator==(const Message&) const = default;
    };

    /// Bytes that unfinished messages (and a chunk not yet complete) may hold in all. A
    /// server past it is broken or hostile: the reader stops with a failure.
    static constexpr size_t maximumHeldBytes = 4 * 1024 * 1024;
    static constexpr uint32_t maximumChunkSize = 0xFFFFFF;

    /// The peer's chunk payload size; 0 or less means one byte per chunk.
    int chunkSize = 128;

    /// Takes received bytes; gives the messages they complete, in order. Bytes that do not
    /// finish a chunk are kept for the next call. A set chunk size message applies to the
    /// chunks after it at once, in the same call.
    std::vector<Message> feed(ByteView bytes);

    /// Every byte ever fed (what the connection's acknowledgements count).
    uint64_t bytesReceived() const { return bytesReceived_; }
    /// Why the reader stopped reading, once it has; it then ignores what it is fed.
    const std::optional<std::string>& failure() const { return failure_; }
    /// Bytes held now in unfinished messages and in an unfinished chunk.
    size_t heldBytes() const { return held_ + (buffer_.size() - consumed_); }

    /// A chunk size a peer announced, as the reader uses it: 0 becomes 1, and anything above
    /// 16,777,215 becomes 16,777,215.
    static int clampedChunkSize(uint32_t announced);

private:
    struct StreamState {
        uint32_t timestamp = 0;
        uint32_t delta = 0;
        int64_t length = 0;
        uint8_t type = 0;
        uint32_t streamID = 0;
        bool extended = false;
        Bytes buffer;
    };
    enum class Parse { message, chunk, needMore };

    Parse parseChunk(Message& completed);
    void fail(std::string reason);

    Bytes buffer_;
    size_t consumed_ = 0;
    std::unordered_map<uint32_t, StreamState> streams_;
    uint64_t bytesReceived_ = 0;
    size_t held_ = 0;
    std::optional<std::string> failure_;
};

}  // namespace velmorant
