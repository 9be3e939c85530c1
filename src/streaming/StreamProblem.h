#pragma once
// Where a stream failure lies, judged from its text, for the stream's health display.
#include <optional>
#include <string_view>

namespace velmorant {

enum class StreamProblem { destination, network, encoder };

/// "destination", "network", "encoder".
std::string_view toString(StreamProblem problem);
std::optional<StreamProblem> streamProblemFromString(std::string_view text);

/// A text beginning "Server rejected the stream", "Invalid RTMP URL" or "RTMP handshake
/// failed" is `destination`; else one beginning "Encoder" is `encoder`; else `network`.
StreamProblem streamProblemOf(std::string_view message);

/// How an alert names the problem: "Destination refused the stream", "Network problem",
/// "Encoder problem".
const char* problemWords(StreamProblem problem);
/// What the operator can do about it, ending an alert's detail. A destination that refuses a
/// stream that has been live since it started may still hold the earlier connection
/// (`afterLive`); otherwise its key or address is the likely cause.
const char* problemHint(StreamProblem problem, bool afterLive);

}  // namespace velmorant
