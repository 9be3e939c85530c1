// The toolbar's stream group by the main stream's state, and its live text, without widgets.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "ui/frame/model/StreamControls.h"

namespace velmorant {
namespace {

using Status = StreamControls::Status;
using namespace std::chrono_literals;

// Each state decides the text, its ink and which buttons are offered. Go Live appears only for a
// stream that is off and set up; Reconnect only for a failed one. End Stream is offered in every
// state but off, so a failed stream can be either retried or ended.
TEST(StreamControls, TheClusterByState) {
    const Date since = Date{} + 1000h;
    struct Case {
        const char* what;
        StreamState state;
        bool configured;
        Status status;
        // Empty for the live state, as is the spoken text: the running time changes constantly and
        // is made by StreamLiveText.
        const char* text;
        ToolbarInk ink;
        bool goLive, reconnect, endStream, spinner;
        const char* accessible;
    } cases[] = {
        {"off, not set up", StreamState::offline(), false, Status::setUp, "Set Up Stream\u2026", ToolbarInk::primary, false,
         false, false, false, "Set Up Stream\u2026"},
        {"off, set up", StreamState::offline(), true, Status::destination, "Custom RTMP", ToolbarInk::secondary, true, false,
         false, false, "Stream, ready, Custom RTMP"},
        {"connecting", StreamState::connecting(), true, Status::progress, "Connecting\u2026", ToolbarInk::primary, false,
         false, true, true, "Stream, connecting"},
        {"waiting", StreamState::waiting(9000), true, Status::progress, "Waiting for a receiver\u2026", ToolbarInk::primary,
         false, false, true, true, "Stream, waiting for a receiver"},
        {"reconnecting, any attempt", StreamState::reconnecting(7), true, Status::progress, "Reconnecting\u2026",
         ToolbarInk::caution, false, false, true, true, "Stream, reconnecting"},
        {"live", StreamState::live(since), true, Status::live, "", ToolbarInk::primary, false, false, true, false, ""},
        {"failed", StreamState::failed("Server refused the key"), true, Status::failed, "Stream failed", ToolbarInk::caution,
         false, true, true, false, "Stream failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamControls inputs;
        inputs.state = c.state;
        // The same destination is used for each case, yet its name shows only when the stream is
        // off and set up. Without the setup the text asks for it instead.
        inputs.destination = StreamDestinationKind::customRTMP;
        inputs.isConfigured = c.configured;
        const auto view = StreamControls::derive(inputs);
        EXPECT_EQ(view.status, c.status);
        EXPECT_EQ(view.statusText, c.text);
        EXPECT_EQ(view.statusInk, c.ink);
        EXPECT_EQ(view.goLive, c.goLive);
        EXPECT_EQ(view.reconnect, c.reconnect);
        EXPECT_EQ(view.endStream, c.endStream);
        EXPECT_EQ(view.spinner, c.spinner);
        EXPECT_EQ(view.statusAccessible, c.accessible);
        // The failure's own text stays out of the toolbar.
        EXPECT_EQ(view.statusText.find("refused"), std::string::npos);
    }
}

// One set of inputs is changed step by step, so each help text is derived from what the earlier
// steps left in place.
TEST(StreamControls, HelpTexts) {
    StreamControls inputs;
    inputs.destination = StreamDestinationKind::youtube;
    inputs.isConfigured = true;
    auto view = StreamControls::derive(inputs);
    EXPECT_EQ(view.statusHelp,
              "Stream (Ctrl+Alt+4). Streams to YouTube Live; opens the stream settings in the inspector.");
    EXPECT_EQ(view.goLiveHelp, "Go Live (Ctrl+Shift+G). Asks first, then streams Program to YouTube Live.");
    inputs.isConfigured = false;
    EXPECT_EQ(StreamControls::derive(inputs).statusHelp,
              "Set Up Stream\u2026 (Ctrl+Alt+4). Choose where to stream and paste the stream key.");
    // The stream is still marked as not configured. Once it is live the state decides the help,
    // and the request to set it up no longer appears.
    inputs.state = StreamState::live(Date{});
    EXPECT_EQ(StreamControls::derive(inputs).statusHelp,
              "Stream (Ctrl+Alt+4). Live on YouTube Live; opens the stream status in the inspector.");
    inputs.state = StreamState::failed("x");
    view = StreamControls::derive(inputs);
    EXPECT_EQ(view.statusHelp, "Stream failed (Ctrl+Alt+4). Opens the stream status in the inspector.");
    EXPECT_EQ(view.reconnectHelp, "Reconnect. Tries the failed stream again.");
}

// The help has to match what the button will do, so it follows both the setting and the state. A
// failed stream has no running broadcast to protect and says "at once" even with the confirmation
// on.
TEST(StreamControls, EndStreamSaysItAsksFirstExactlyWhenItWill) {
    const std::string asks = "End Stream (Ctrl+Shift+E). Asks first, then ends the broadcast for viewers.";
    const std::string atOnce = "End Stream (Ctrl+Shift+E). Ends the broadcast for viewers at once.";
    for (bool confirm : {true, false}) {
        // Off is left out because End Stream is not offered there. The five states with both
        // settings give ten combinations, of which four ask first.
        for (const StreamState& state : {StreamState::live(Date{}), StreamState::reconnecting(1), StreamState::waiting(1),
                                          StreamState::connecting(), StreamState::failed("x")}) {
            StreamControls inputs;
            inputs.state = state;
            inputs.confirmBeforeStopStream = confirm;
            const bool expectAsk = confirm && state.kind != StreamState::Kind::failed;
            EXPECT_EQ(StreamControls::derive(inputs).endStreamHelp, expectAsk ? asks : atOnce)
                << state.label() << " confirm " << confirm;
        }
    }
}

// Waiting for a receiver is normal by itself and has the primary ink. Only the problem flag turns
// it to caution; the state stays the same.
TEST(StreamControls, WaitingTurnsCautionWhenHealthReportsAProblem) {
    StreamControls inputs;
    inputs.state = StreamState::waiting(9000);
    inputs.destination = StreamDestinationKind::srt;
    EXPECT_EQ(StreamControls::derive(inputs).statusInk, ToolbarInk::primary);
    inputs.hasProblem = true;
    EXPECT_EQ(StreamControls::derive(inputs).statusInk, ToolbarInk::caution);
}

TEST(StreamLiveText, RunningTimeAndSpokenLabel) {
    // 725 seconds are 12 minutes (720) and 5 seconds. The written form keeps the zero hour, while
    // the spoken one leaves it out.
    EXPECT_EQ(StreamLiveText::text(725, "YouTube Live"), "Live 0:12:05 \u00B7 YouTube Live");
    EXPECT_EQ(StreamLiveText::accessibleText(725, "YouTube Live"), "Stream, live for 12 minutes, 5 seconds, YouTube Live");
    // The fraction is cut off: 3725.9 seconds read 1:02:05, not 1:02:06.
    EXPECT_EQ(StreamLiveText::text(3725.9, "SRT"), "Live 1:02:05 \u00B7 SRT");
    EXPECT_EQ(StreamLiveText::text(59, "SRT"), "Live 0:00:59 \u00B7 SRT");
    // A start ahead of the clock gives a negative time, which is held at zero.
    EXPECT_EQ(StreamLiveText::text(-4, "SRT"), "Live 0:00:00 \u00B7 SRT");
    // A clock that is not a number reads as nothing run yet, an infinite one as unknown.
    EXPECT_EQ(StreamLiveText::text(std::nan(""), "SRT"), "Live 0:00:00 \u00B7 SRT");
    // Infinity cannot be split into hours, minutes and seconds, so dashes stand in for the digits.
    EXPECT_EQ(StreamLiveText::text(std::numeric_limits<double>::infinity(), "SRT"), "Live --:-- \u00B7 SRT");
    // The spoken form still names a unit at zero, so the sentence is never left without a time.
    EXPECT_EQ(StreamLiveText::accessibleText(std::nan(""), "SRT"), "Stream, live for 0 seconds, SRT");
}

}  // namespace
}  // namespace velmorant
