/*
 * Turns stream states and warnings into alerts for the operator and formats the go-live line. The
 * two state functions compare the new state with the previous one: going live is reported only
 * after reconnecting, an outage only at its first attempt, and a failure each time it is passed
 * in. Nothing is remembered here, so the caller must hand over the true previous state and call
 * once per change to avoid repeats.
 */
#include "streamservice/StreamAlerts.h"
#include "format/AlertTitles.h"

#include <charconv>

#include "streaming/StreamProblem.h"

namespace velmorant::StreamAlerts {

namespace {

using Severity = StreamsAlert::Severity;

constexpr const char* reconnectingText = "Reconnecting\u2026 ";

std::string lowered(std::string text) {
    // Changes ASCII letters only, whatever the locale; the bytes of multi-byte UTF-8 characters
    // pass through untouched.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

}  // namespace

std::optional<Alert> mainStream(const StreamState& state, const StreamState& previous, const StreamHealth* health,
                                bool afterLive) {
    switch (state.kind) {
        case StreamState::Kind::live:
            // A first start that succeeds raises no alert.
            if (previous.kind != StreamState::Kind::reconnecting) return std::nullopt;
            return Alert{Severity::info, "Stream reconnected", ""};
        case StreamState::Kind::reconnecting: {
            // One alert an outage: the first attempt's state can be reported again while the
            // next attempt is already under way, with that attempt's reason in the health.
            if (state.attempt != 1 || previous.kind == StreamState::Kind::reconnecting) return std::nullopt;
            // Without health, or without a problem in it, the outage is put down to the network.
            const StreamProblem problem =
                health && health->problem ? *health->problem : StreamProblem::network;
            std::string detail;
            // With the detail "Timed out" the text becomes "Timed out. Reconnecting…" followed by
            // the hint; without one it starts at "Reconnecting…".
            if (health && health->problemDetail) detail = *health->problemDetail + ". ";
            detail += reconnectingText;
            detail += problemHint(problem, afterLive);
            return Alert{Severity::warning,
                         problem == StreamProblem::destination ? AlertTitles::destinationRefused
                                                               : "Stream connection lost",
                         std::move(detail)};
        }
        case StreamState::Kind::failed: {
            // The failure may already begin with the alert's own words. streamProblemOf() does not
            // know that beginning and would answer network, so it is tested first.
            const std::string_view refused = problemWords(StreamProblem::destination);
            const StreamProblem problem = state.failure.starts_with(refused) ? StreamProblem::destination
                                                                             : streamProblemOf(state.failure);
            // Lowered to read on after the colon: "Stream stopped: encoder problem". The false
            // below selects, for a refused destination, the advice to check key and address
            // instead of the text about retrying.
            return Alert{Severity::critical, "Stream stopped: " + lowered(problemWords(problem)),
                         state.failure + ". " + problemHint(problem, false)};
        }
        case StreamState::Kind::waiting:
        case StreamState::Kind::offline:
        case StreamState::Kind::connecting: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Alert> extraStream(const std::string& name, const StreamState& state, const StreamState& previous) {
    switch (state.kind) {
        case StreamState::Kind::live:
            if (previous.kind != StreamState::Kind::reconnecting) return std::nullopt;
            return Alert{Severity::info, name + " reconnected", ""};
        case StreamState::Kind::reconnecting:
            // The same rule of one alert per outage as for the main stream. No health is passed
            // in, so the alert gives no reason.
            if (state.attempt != 1 || previous.kind == StreamState::Kind::reconnecting) return std::nullopt;
            return Alert{Severity::warning, name + " lost its connection",
                         std::string(reconnectingText) + "The other destinations are not affected."};
        case StreamState::Kind::failed: return Alert{Severity::critical, name + " stream error", state.failure};
        case StreamState::Kind::waiting:
        case StreamState::Kind::offline:
        case StreamState::Kind::connecting: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Alert> lastingWarning(StreamWarning warning) {
    switch (warning) {
        // Raises nothing here; a lost connection is reported from the state change by the
        // functions above.
        case StreamWarning::connection: return std::nullopt;
        case StreamWarning::droppedFrames:
            return Alert{Severity::warning, "Stream is dropping pictures",
                         "Pictures are being left out of the stream. Check the network and the encoder in Stream."};
        case StreamWarning::encoderOverload:
            return Alert{Severity::warning, "Stream encoder is overloaded",
                         "This computer is not encoding the stream fast enough. A smaller size or a lower frame rate "
                         "in Stream needs less."};
        case StreamWarning::network:
            return Alert{Severity::warning, "Stream: the connection is struggling",
                         "Less is getting out than the stream needs, so viewers may see it stall. Lower the bitrate "
                         "in Stream, or check the network."};
        case StreamWarning::audio:
            return Alert{Severity::warning, "Stream has a sound problem",
                         "Sound is not reaching the stream as it should. Check Stream."};
        case StreamWarning::bitrate:
            return Alert{Severity::warning, "Stream bitrate is below its target",
                         "The stream is going out at well under the bitrate set, with data waiting. The network is "
                         "the limit."};
    }
    return std::nullopt;
}

std::string megabits(int64_t bitsPerSecond) {
    char buffer[64];
    // to_chars writes the shortest text that reads back to the same number, with a point in any
    // locale. It adds no terminating zero, so the string is built up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, double(bitsPerSecond) / 1'000'000.0);
    std::string text(buffer, result.ptr);
    // Whole numbers gain a decimal: 6000000 gives "6" and then "6.0", while 4500000 is already
    // "4.5". The letters keep exponent forms intact: 100000000000 gives "1e+05", which must not
    // become "1e+05.0".
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

std::string goLiveLine(const StreamPreset& preset) {
    // The rate shown is the preset's video bitrate alone; audio is not added.
    return std::string("GO LIVE: ") + destinationLabel(preset.destination) + " " + preset.resolutionName() + " " +
           megabits(preset.videoBitrate) + " Mbps (network)";
}

}  // namespace velmorant::StreamAlerts
