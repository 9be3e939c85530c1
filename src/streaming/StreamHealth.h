#pragma once
// How a stream is doing: the grade of its connection, the conditions worth a warning, the
// figures refreshed about once a second, and the watch that holds a warning back until it has
// lasted long enough to tell the operator.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Json.h"
#include "streaming/SRTStatistics.h"
#include "streaming/StreamProblem.h"
#include "streaming/StreamState.h"

namespace velmorant {

/// Best first.
enum class StreamConnectionQuality { excellent, good, poor, bad, offline };
/// "Excellent", "Good", "Poor", "Bad", "Offline".
std::string_view toString(StreamConnectionQuality quality);
std::optional<StreamConnectionQuality> streamConnectionQualityFromString(std::string_view text);
/// The worse of two grades of excellent … bad.
StreamConnectionQuality worse(StreamConnectionQuality a, StreamConnectionQuality b);

enum class StreamWarning { connection, droppedFrames, encoderOverload, network, audio, bitrate };
/// "CONNECTION PROBLEM", "DROPPING FRAMES", "ENCODER OVERLOAD", "NETWORK UNSTABLE",
/// "AUDIO PROBLEM", "BITRATE BELOW TARGET".
std::string_view toString(StreamWarning warning);
std::optional<StreamWarning> streamWarningFromString(std::string_view text);

struct StreamHealth {
    StreamConnectionQuality quality = StreamConnectionQuality::offline;
    /// Bits per second that left in the last window.
    double measuredBitrate = 0;
    /// The preset's video and audio bit rates together.
    double targetBitrate = 0;
    /// Video packets sent per second in the last window.
    double encoderFPS = 0;
    double targetFPS = 0;
    /// Video packets handed to the link since start.
    int64_t framesSent = 0;
    /// Pictures the encoder dropped plus pictures the service did not send.
    int64_t framesDropped = 0;
    int64_t pendingBytes = 0;
    /// SRT links only: round-trip time, latency in force, share of packets resent in percent.
    std::optional<double> latencyMs;
    std::optional<int64_t> srtLatencyMs;
    std::optional<double> resentPercent;
    bool audioOK = false;
    double audioPacketsPerSecond = 0;
    /// Reconnects scheduled since start, and SRT callers lost while live.
    int64_t reconnects = 0;
    std::vector<StreamWarning> warnings;
    std::optional<StreamProblem> problem;
    std::optional<std::string> problemDetail;
    int64_t encoderRestarts = 0;

    bool operator==(const StreamHealth&) const = default;
};

/// What one health window measured, for `updatedHealth`.
struct StreamHealthWindow {
    StreamState state;
    double seconds = 1;
    uint64_t bytes = 0;
    int64_t videoPackets = 0;
    int64_t audioPackets = 0;
    int64_t framesSent = 0;
    int64_t framesDropped = 0;
    int64_t pendingBytes = 0;
    /// The preset's video bit rate, 1 without a preset.
    double videoBitrate = 1;
    /// Pictures in the video encoder's hands.
    int encoderPending = 0;
    /// The link's SRT counters now, and at the start of the window.
    std::optional<SRTStatistics> srt;
    SRTStatistics srtBase;
};

/// `current` with the figures, grade and warnings of one window; the targets, reconnects,
/// problem and encoder restarts stay as they were, and so do the SRT figures without SRT counters.
StreamHealth updatedHealth(StreamHealth current, const StreamHealthWindow& window);

/// Holds each warning back until it has lasted `after` seconds, then reports it once per run.
/// Times are monotonic seconds, so a change of the wall clock neither fires nor hides a warning.
struct StreamWarningWatch {
    double after = 5;
    std::map<StreamWarning, double> since;
    std::set<StreamWarning> reported;

    /// The warnings that became due at this call, in the order given; `now` in monotonic seconds.
    std::vector<StreamWarning> update(const std::vector<StreamWarning>& warnings, double now);
    /// Forgets every warning seen and reported.
    void reset() {
        since.clear();
        reported.clear();
    }
};

}  // namespace velmorant
