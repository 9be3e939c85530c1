// What the operator is told about the streams: the alerts of the main stream's and the extra
// destinations' states, of lasting warnings, and the Go Live log line.
#include <gtest/gtest.h>

#include "StreamPresets.h"
#include "streaming/StreamProblem.h"
#include "streamservice/StreamAlerts.h"

namespace velmorant {
namespace {

using Severity = StreamsAlert::Severity;
using test::presetOf;

TEST(StreamAlerts, MainStreamStatesRaiseTheirAlertsOnce) {
    StreamHealth refused;
    refused.problem = StreamProblem::destination;
    refused.problemDetail = "Server rejected the stream";
    const StreamHealth quiet;
    struct Case {
        StreamState state, previous;
        const StreamHealth* health;
        bool afterLive;
        std::optional<StreamAlerts::Alert> expected;
    };
    const std::string network =
        "Velmorant Vazaro keeps trying. Check this computer's internet connection; recording carries on.";
    const std::string checkKey =
        "Check the stream key and the server address for this destination (Stream inspector), then Go Live again.";
    const Case cases[] = {
        {StreamState::live({}), StreamState::reconnecting(2), &quiet, true,
         StreamAlerts::Alert{Severity::info, "Stream reconnected", ""}},
        {StreamState::live({}), StreamState::connecting(), &quiet, false, std::nullopt},
        {StreamState::reconnecting(1), StreamState::live({}), &quiet, true,
         StreamAlerts::Alert{Severity::warning, "Stream connection lost", "Reconnecting\u2026 " + network}},
        {StreamState::reconnecting(1), StreamState::live({}), nullptr, true,
         StreamAlerts::Alert{Severity::warning, "Stream connection lost", "Reconnecting\u2026 " + network}},
        {StreamState::reconnecting(2), StreamState::reconnecting(1), &quiet, true, std::nullopt},
        // The first attempt reported again, with the next attempt's reason: still one outage.
        {StreamState::reconnecting(1), StreamState::reconnecting(1), &refused, true, std::nullopt},
        {StreamState::reconnecting(1), StreamState::connecting(), &refused, false,
         StreamAlerts::Alert{Severity::warning, "Destination refused the stream",
                             "Server rejected the stream. Reconnecting\u2026 " + checkKey}},
        {StreamState::reconnecting(1), StreamState::live({}), &refused, true,
         StreamAlerts::Alert{Severity::warning, "Destination refused the stream",
                             "Server rejected the stream. Reconnecting\u2026 The destination may still hold the "
                             "earlier connection. Velmorant Vazaro keeps trying; recording carries on."}},
        {StreamState::failed("Destination refused the stream 3 times: bad key"), StreamState::reconnecting(3), &quiet,
         true,
         StreamAlerts::Alert{Severity::critical, "Stream stopped: destination refused the stream",
                             "Destination refused the stream 3 times: bad key. " + checkKey}},
        {StreamState::failed("Connection timed out"), StreamState::reconnecting(3), &quiet, true,
         StreamAlerts::Alert{Severity::critical, "Stream stopped: network problem",
                             "Connection timed out. " + network}},
        {StreamState::waiting(9000), StreamState::offline(), &quiet, false, std::nullopt},
        {StreamState::offline(), StreamState::live({}), &quiet, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state.label() + " after " + c.previous.label());
        EXPECT_EQ(StreamAlerts::mainStream(c.state, c.previous, c.health, c.afterLive), c.expected);
    }
}

TEST(StreamAlerts, ExtraDestinationAlertsNameTheDestination) {
    using StreamAlerts::Alert;
    EXPECT_EQ(StreamAlerts::extraStream("Backup", StreamState::reconnecting(1), StreamState::live({})),
              (Alert{Severity::warning, "Backup lost its connection",
                     "Reconnecting\u2026 The other destinations are not affected."}));
    EXPECT_EQ(StreamAlerts::extraStream("Backup", StreamState::reconnecting(2), StreamState::reconnecting(1)),
              std::nullopt);
    EXPECT_EQ(StreamAlerts::extraStream("Backup", StreamState::reconnecting(1), StreamState::reconnecting(1)),
              std::nullopt);
    EXPECT_EQ(StreamAlerts::extraStream("Backup", StreamState::live({}), StreamState::reconnecting(3)),
              (Alert{Severity::info, "Backup reconnected", ""}));
    EXPECT_EQ(StreamAlerts::extraStream("Backup", StreamState::live({}), StreamState::connecting()), std::nullopt);
    EXPECT_EQ(StreamAlerts::extraStream("Backup", StreamState::failed("Encoder could not open"), StreamState::live({})),
              (Alert{Severity::critical, "Backup stream error", "Encoder could not open"}));
}

TEST(StreamAlerts, GoLiveLineWritesTheBitrateInItsShortestForm) {
    const std::pair<int64_t, std::string> bitrates[] = {
        {6'000'000, "6.0"}, {4'500'000, "4.5"}, {12'000'000, "12.0"}, {2'500'000, "2.5"}, {750'000, "0.75"}};
    for (const auto& [bits, text] : bitrates) EXPECT_EQ(StreamAlerts::megabits(bits), text) << bits;
    EXPECT_EQ(StreamAlerts::goLiveLine(presetOf(StreamDestinationKind::customRTMP, "Main")), "GO LIVE: Custom RTMP 1080p59.94 6.0 Mbps (network)");
    StreamPreset srt = presetOf(StreamDestinationKind::srt, "Relay");
    srt.frameRate = FrameRate{1001, 30000};
    srt.height = 720;
    srt.videoBitrate = 4'500'000;
    EXPECT_EQ(StreamAlerts::goLiveLine(srt), "GO LIVE: SRT 720p29.97 4.5 Mbps (network)");
}

TEST(StreamAlerts, LastingWarningsExceptConnectionRaiseTheirAlert) {
    EXPECT_EQ(StreamAlerts::lastingWarning(StreamWarning::connection), std::nullopt);
    const std::pair<StreamWarning, std::string> titles[] = {
        {StreamWarning::droppedFrames, "Stream is dropping pictures"},
        {StreamWarning::encoderOverload, "Stream encoder is overloaded"},
        {StreamWarning::network, "Stream: the connection is struggling"},
        {StreamWarning::audio, "Stream has a sound problem"},
        {StreamWarning::bitrate, "Stream bitrate is below its target"}};
    for (const auto& [warning, title] : titles) {
        const auto alert = StreamAlerts::lastingWarning(warning);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title, title);
        EXPECT_EQ(alert->severity, Severity::warning);
    }
}

}  // namespace
}  // namespace velmorant
