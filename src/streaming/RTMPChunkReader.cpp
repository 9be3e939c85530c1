/*
 * Turns received bytes into whole RTMP messages, keeping one state per chunk stream id so that
 * interleaved messages can grow side by side. Each feed appends to one buffer and parses chunks
 * from it until one is incomplete; consumed_ marks how far parsing has come. A chunk changes
 * stream state only when all its bytes are present, so an incomplete one is simply parsed again
 * from its first byte on the next feed. Passing the held-bytes limit drops everything and ends
 * reading for good.
 */
#include "streaming/RTMPChunkReader.h"

#include <algorithm>

namespace velmorant {

namespace {

// Indexed by chunk format: 11 bytes are timestamp 3, length 3, type 1 and stream id 4; format 1
// drops the stream id, format 2 keeps only the timestamp, format 3 has nothing.
constexpr size_t messageHeaderSize[4] = {11, 7, 3, 0};
constexpr uint32_t extendedTimestampMarker = 0xFFFFFF;
constexpr uint8_t setChunkSizeType = 1;

uint32_t be(const uint8_t* bytes, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

}  // namespace

int RTMPChunkReader::clampedChunkSize(uint32_t announced) {
    return int(std::clamp<uint32_t>(announced, 1, maximumChunkSize));
}

std::vector<RTMPChunkReader::Message> RTMPChunkReader::feed(ByteView bytes) {
    bytesReceived_ += bytes.size();
    std::vector<Message> messages;
    if (failure_) return messages;
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    for (;;) {
        Message completed;
        const Parse result = parseChunk(completed);
        if (result == Parse::needMore) break;
        if (result == Parse::message) {
            // Applied before the next parseChunk, because the chunks that follow in this same
            // buffer are already cut to the new size.
            if (completed.type == setChunkSizeType && completed.payload.size() >= 4)
                chunkSize = clampedChunkSize(be(completed.payload.data(), 4));
            messages.push_back(std::move(completed));
        }
        if (held_ > maximumHeldBytes) break;
    }
    // Erased once per feed and not once per chunk, so the unread tail is moved only once.
    buffer_.erase(buffer_.begin(), buffer_.begin() + ptrdiff_t(consumed_));
    consumed_ = 0;
    if (heldBytes() > maximumHeldBytes)
        fail("the server sent more than 4 MiB of unfinished messages");
    return messages;
}

void RTMPChunkReader::fail(std::string reason) {
    failure_ = std::move(reason);
    buffer_ = {};
    streams_.clear();
    held_ = 0;
}

RTMPChunkReader::Parse RTMPChunkReader::parseChunk(Message& completed) {
    const uint8_t* data = buffer_.data() + consumed_;
    const size_t available = buffer_.size() - consumed_;
    if (available == 0) return Parse::needMore;

    // Basic header.
    const uint8_t fmt = data[0] >> 6;
    size_t position = 1;
    uint32_t csid = data[0] & 0x3F;
    if (csid == 0) {
        if (available < 2) return Parse::needMore;
        csid = uint32_t(data[1]) + 64;
        position = 2;
    } else if (csid == 1) {
        if (available < 3) return Parse::needMore;
        // The low byte comes first: second byte 2 and third byte 1 give 256 + 2 + 64 = 322.
        csid = uint32_t(data[2]) * 256 + data[1] + 64;
        position = 3;
    }

    // Message header, read into locals: the stream's state changes only once the whole
    // chunk is here.
    if (available < position + messageHeaderSize[fmt]) return Parse::needMore;
    auto found = streams_.find(csid);
    // An unknown id reads these defaults instead of getting a map entry, which is made only once
    // its chunk is complete.
    static const StreamState fresh;
    const StreamState& current = found == streams_.end() ? fresh : found->second;
    uint32_t timestampField = 0;
    int64_t length = current.length;
    uint8_t type = current.type;
    uint32_t streamID = current.streamID;
    bool extended = current.extended;
    if (fmt <= 2) {
        timestampField = be(data + position, 3);
        if (fmt <= 1) {
            length = be(data + position + 3, 3);
            type = data[position + 6];
        }
        if (fmt == 0) {
            const uint8_t* id = data + position + 7;
            streamID = uint32_t(id[0]) | uint32_t(id[1]) << 8 | uint32_t(id[2]) << 16 | uint32_t(id[3]) << 24;
        }
        position += messageHeaderSize[fmt];
        extended = timestampField == extendedTimestampMarker;
        if (extended) {
            if (available < position + 4) return Parse::needMore;
            timestampField = be(data + position, 4);
            position += 4;
        }
    } else if (extended) {
        // The repeated extended timestamp of a continuation: consumed, not used.
        if (available < position + 4) return Parse::needMore;
        position += 4;
    }

    // A new length while a message is partly gathered throws the partial message away.
    const bool discard = fmt <= 1 && !current.buffer.empty() && length != current.length;
    const size_t gathered = discard ? 0 : current.buffer.size();
    // With length 300 and chunk size 128 the chunks carry 128, 128 and 44 bytes.
    const size_t remaining = size_t(std::max<int64_t>(length - int64_t(gathered), 0));
    const size_t payloadSize = std::min(remaining, size_t(std::max(chunkSize, 1)));
    if (available < position + payloadSize) return Parse::needMore;

    // The whole chunk is here: commit it.
    StreamState& state = found == streams_.end() ? streams_[csid] : found->second;
    if (discard) {
        held_ -= state.buffer.size();
        state.buffer.clear();
    }
    state.length = length;
    state.type = type;
    state.streamID = streamID;
    state.extended = extended;
    // An empty buffer means this chunk starts a message; later chunks of the same message leave
    // its time alone. Format 0 at 1000, then a format 1 message with delta 40, then a format 3
    // message give 1000, 1040 and 1080.
    if (state.buffer.empty()) {
        if (fmt == 0) {
            state.timestamp = timestampField;
            state.delta = 0;
        } else if (fmt <= 2) {
            state.delta = timestampField;
            state.timestamp += timestampField;  // modular
        } else {
            state.timestamp += state.delta;
        }
    }
    state.buffer.insert(state.buffer.end(), data + position, data + position + payloadSize);
    // held_ stays equal to the sum of all stream buffers, so each append, discard and completion
    // adjusts it.
    held_ += payloadSize;
    consumed_ += position + payloadSize;
    // A message of length 0 passes here at once and is given with an empty payload.
    if (int64_t(state.buffer.size()) < state.length) return Parse::chunk;

    held_ -= state.buffer.size();
    completed.csid = csid;
    completed.type = state.type;
    completed.timestamp = state.timestamp;
    completed.streamID = state.streamID;
    completed.payload = std::move(state.buffer);
    // The buffer must be truly empty after the move, since emptiness marks the start of the next
    // message.
    state.buffer = {};
    return Parse::message;
}

}  // namespace velmorant
