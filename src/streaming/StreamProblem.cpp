#include "streaming/StreamProblem.h"

namespace velmorant {

std::string_view toString(StreamProblem problem) {
    switch (problem) {
    case StreamProblem::destination: return "destination";
    case StreamProblem::network: return "network";
    case StreamProblem::encoder: return "encoder";
    }
    return {};
}

std::optional<StreamProblem> streamProblemFromString(std::string_view text) {
    for (StreamProblem problem : {StreamProblem::destination, StreamProblem::network, StreamProblem::encoder})
        if (toString(problem) == text) return problem;
    return std::nullopt;
}

StreamProblem streamProblemOf(std::string_view message) {
    for (std::string_view prefix : {"Server rejected the stream", "Invalid RTMP URL", "RTMP handshake failed"})
        if (message.starts_with(prefix)) return StreamProblem::destination;
    if (message.starts_with("Encoder")) return StreamProblem::encoder;
    return StreamProblem::network;
}

}  // namespace velmorant
