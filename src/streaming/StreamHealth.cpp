#include "streaming/StreamHealth.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace velmorant {

namespace {

constexpr std::array qualityTexts{"Excellent", "Good", "Poor", "Bad", "Offline"};
constexpr std::array warningTexts{"CONNECTION PROBLEM", "DROPPING FRAMES", "ENCODER OVERLOAD",
                                  "NETWORK UNSTABLE",   "AUDIO PROBLEM",   "BITRATE BELOW TARGET"};

StreamConnectionQuality backlogQuality(double backlogSeconds) {
    if (backlogSeconds < 0.3) return StreamConnectionQuality::excellent;
    if (backlogSeconds < 1) return StreamConnectionQuality::good;
    if (backlogSeconds < 2) return StreamConnectionQuality::poor;
    return StreamConnectionQuality::bad;
}

StreamConnectionQuality resentQuality(double resentPercent) {
    if (resentPercent < 1) return StreamConnectionQuality::excellent;
    if (resentPercent < 5) return StreamConnectionQuality::good;
    if (resentPercent < 15) return StreamConnectionQuality::poor;
    return StreamConnectionQuality::bad;
}

}  // namespace

std::string_view toString(StreamConnectionQuality quality) { return qualityTexts[size_t(quality)]; }

std::optional<StreamConnectionQuality> streamConnectionQualityFromString(std::string_view text) {
    for (size_t i = 0; i < qualityTexts.size(); ++i)
        if (text == qualityTexts[i]) return StreamConnectionQuality(i);
    return std::nullopt;
}

StreamConnectionQuality worse(StreamConnectionQuality a, StreamConnectionQuality b) { return std::max(a, b); }

std::string_view toString(StreamWarning warning) { return warningTexts[size_t(warning)]; }

std::optional<StreamWarning> streamWarningFromString(std::string_view text) {
    for (size_t i = 0; i < warningTexts.size(); ++i)
        if (text == warningTexts[i]) return StreamWarning(i);
    return std::nullopt;
}

StreamHealth updatedHealth(StreamHealth health, const StreamHealthWindow& window) {
    const double seconds = window.seconds;
    health.measuredBitrate = double(window.bytes) * 8 / seconds;
    health.encoderFPS = double(window.videoPackets) / seconds;
    health.framesSent = window.framesSent;
    health.framesDropped = window.framesDropped;
    health.pendingBytes = window.pendingBytes;
    health.audioPacketsPerSecond = double(window.audioPackets) / seconds;
    health.audioOK = health.audioPacketsPerSecond > 30;

    const bool live = window.state.kind == StreamState::Kind::live;
    const double backlog = double(window.pendingBytes) / std::max(window.videoBitrate * 0.125, 1.0);
    health.quality = live ? backlogQuality(backlog) : StreamConnectionQuality::offline;

    std::optional<double> resentPercent;
    if (window.srt) {
        const double packets = double(window.srt->packetsSent - window.srtBase.packetsSent);
        const double resent = double(window.srt->packetsRetransmitted - window.srtBase.packetsRetransmitted);
        resentPercent = packets < 1 ? 0 : std::max(resent, 0.0) / packets * 100;
        health.latencyMs = window.srt->roundTripMs;
        health.srtLatencyMs = window.srt->latencyMs;
        health.resentPercent = resentPercent;
        if (live) health.quality = worse(health.quality, resentQuality(*resentPercent));
    }

    health.warnings.clear();
    if (live) {
        if (backlog > 1 || (resentPercent && *resentPercent >= 5)) health.warnings.push_back(StreamWarning::network);
        const int64_t total = health.framesDropped + health.framesSent;
        if (total > 0 && double(health.framesDropped) / double(total) > 0.01)
            health.warnings.push_back(StreamWarning::droppedFrames);
        if (window.encoderPending >= 4) health.warnings.push_back(StreamWarning::encoderOverload);
        if (!(health.audioPacketsPerSecond > 30)) health.warnings.push_back(StreamWarning::audio);
        if (health.measuredBitrate > 0 && health.measuredBitrate < 0.6 * window.videoBitrate && backlog > 0.5)
            health.warnings.push_back(StreamWarning::bitrate);
    } else if (window.state.kind == StreamState::Kind::reconnecting) {
        health.warnings.push_back(StreamWarning::connection);
    }
    return health;
}

std::vector<StreamWarning> StreamWarningWatch::update(const std::vector<StreamWarning>& warnings, double now) {
    const auto present = [&](StreamWarning w) { return std::find(warnings.begin(), warnings.end(), w) != warnings.end(); };
    for (auto it = since.begin(); it != since.end();) {
        if (present(it->first)) {
            ++it;
            continue;
        }
        reported.erase(it->first);
        it = since.erase(it);
    }
    std::vector<StreamWarning> due;
    for (StreamWarning warning : warnings) {
        if (reported.count(warning)) continue;
        const auto found = since.find(warning);
        if (found == since.end()) {
            since[warning] = now;
        } else if (now - found->second >= after) {
            reported.insert(warning);
            due.push_back(warning);
        }
    }
    return due;
}

}  // namespace velmorant
