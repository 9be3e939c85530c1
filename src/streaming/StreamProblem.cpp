/*
 * Sorts a stream's failure text into one of three problems and supplies the fixed words and advice
 * shown for each. The sorting looks only at how the text begins and is case-sensitive, so
 * rewording an error message can move it to another problem. No state is kept between calls.
 */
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
    // Compares against toString(), so the two directions cannot disagree; "Network" with a capital
    // gives none. A new enumerator must be added to this list too, or its name will not be read
    // back.
    for (StreamProblem problem : {StreamProblem::destination, StreamProblem::network, StreamProblem::encoder})
        if (toString(problem) == text) return problem;
    return std::nullopt;
}

StreamProblem streamProblemOf(std::string_view message) {
    for (std::string_view prefix : {"Server rejected the stream", "Invalid RTMP URL", "RTMP handshake failed"})
        if (message.starts_with(prefix)) return StreamProblem::destination;
    if (message.starts_with("Encoder")) return StreamProblem::encoder;
    // The fallback for text that matches no prefix, the empty message included.
    return StreamProblem::network;
}

const char* problemWords(StreamProblem problem) {
    switch (problem) {
        case StreamProblem::destination: return "Destination refused the stream";
        case StreamProblem::network: return "Network problem";
        case StreamProblem::encoder: return "Encoder problem";
    }
    return "Network problem";
}

const char* problemHint(StreamProblem problem, bool afterLive) {
    switch (problem) {
        case StreamProblem::destination:
            // afterLive changes the advice for this problem only; the other two ignore it.
            return afterLive ? "The destination may still hold the earlier connection. Velmorant Vazaro keeps trying; "
                               "recording carries on."
                             : "Check the stream key and the server address for this destination (Stream inspector), "
                               "then Go Live again.";
        case StreamProblem::network:
            return "Velmorant Vazaro keeps trying. Check this computer's internet connection; recording carries on.";
        case StreamProblem::encoder:
            return "The video encoder could not start. Try a lower resolution or turn off hardware encoding for this "
                   "destination.";
    }
    return "";
}

}  // namespace velmorant
