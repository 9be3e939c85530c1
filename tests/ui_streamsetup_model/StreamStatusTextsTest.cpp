// The Stream pane's status, health and extra-destination rows as derived from plain records.
#include <gtest/gtest.h>

#include "ui/kit/model/SymbolGlyphs.h"
#include "ui/streamsetup/model/StreamStatusTexts.h"

namespace velmorant {
namespace {

using Action = StreamStatusRowsState::Action;
using Role = Theme::Role;
using Kind = StreamState::Kind;

StreamStatus status(StreamState state, bool configured) {
    StreamStatus s;
    s.state = std::move(state);
    s.isConfigured = configured;
    s.destination = StreamDestinationKind::youtube;
    s.resolutionName = "1080p30";
    s.videoBitrateMbps = 6.0;
    s.audioBitrate = 160000;
    return s;
}

TEST(StreamStatusRows, SymbolWordHintAndActionFollowStateAndSetUp) {
    struct Case {
        StreamState state;
        bool configured;
        std::string symbol;
        std::optional<Role> symbolRole;
        bool pulse;
        std::string word;
        std::optional<Role> wordRole;
        bool hint;
        Action action;
    };
    const Case cases[] = {
        {StreamState::offline(), false, "circle.dashed", std::nullopt, false, "Not configured", std::nullopt, true, Action::setUp},
        {StreamState::connecting(), false, "arrow.triangle.2.circlepath", Role::caution, false, "Connecting…", std::nullopt, false,
         Action::endStream},
        {StreamState::offline(), true, "checkmark.circle.fill", Role::program, false, "Ready", std::nullopt, false, Action::goLive},
        {StreamState::failed(""), true, "exclamationmark.octagon.fill", Role::destructive, false, "Stream failed",
         Role::destructive, false, Action::reconnectOrStop},
        {StreamState::failed("timeout"), false, "exclamationmark.octagon.fill", Role::destructive, false, "Stream failed",
         Role::destructive, false, Action::reconnectOrStop},
        // Waiting: primary ink for the word, a caution symbol that does not pulse.
        {StreamState::waiting(9000), true, "arrow.triangle.2.circlepath", Role::caution, false, "Waiting for a receiver…",
         std::nullopt, false, Action::endStream},
        {StreamState::reconnecting(3), true, "arrow.triangle.2.circlepath", Role::caution, false, "Reconnecting…", Role::caution,
         false, Action::endStream},
        {StreamState::live(Date()), true, "dot.radiowaves.left.and.right", Role::onAir, true, "Live 0:00:10", Role::onAir, false,
         Action::endStream},
    };
    for (const Case& c : cases) {
        const auto s = StreamStatusRowsState::derive(status(c.state, c.configured), 10, true);
        SCOPED_TRACE(c.word);
        EXPECT_EQ(s.symbol, c.symbol);
        EXPECT_TRUE(SymbolIcon::glyph(s.symbol).has_value()) << "drawn as the fallback glyph: " << s.symbol;
        EXPECT_EQ(s.symbolRole, c.symbolRole);
        EXPECT_EQ(s.pulse, c.pulse);
        EXPECT_EQ(s.word, c.word);
        EXPECT_EQ(s.wordRole, c.wordRole);
        EXPECT_EQ(!s.hint.empty(), c.hint);
        EXPECT_EQ(s.action, c.action);
    }
    EXPECT_EQ(StreamStatusRowsState::derive(status(StreamState::failed(""), true), 0, true).failureLine, "Connection lost: ");
    EXPECT_EQ(StreamStatusRowsState::derive(status(StreamState::failed("Server closed"), true), 0, true).failureLine,
              "Connection lost: Server closed");
    EXPECT_EQ(StreamStatusRowsState::derive(status(StreamState::offline(), false), 0, true).hint,
              "Choose where to stream and paste the stream key.");
}

TEST(StreamStatusRows, FactTextsAndTheLiveClock) {
    StreamStatus s = status(StreamState::offline(), true);
    EXPECT_EQ(StreamStatusRowsState::derive(s, 0, true).audio, "48 kHz · 160 kbps");
    s.audioBitrate = 127999;
    EXPECT_EQ(StreamStatusRowsState::derive(s, 0, true).audio, "48 kHz · 127 kbps");
    EXPECT_EQ(StreamStatusRowsState::derive(s, 0, true).video, "1080p30 · 6 Mbps");
    s.videoBitrateMbps = 4.5;
    EXPECT_EQ(StreamStatusRowsState::derive(s, 0, true).video, "1080p30 · 4.5 Mbps");
    s.videoBitrateMbps = 6.0;
    s.resolutionName = "";
    EXPECT_EQ(StreamStatusRowsState::derive(s, 0, true).video, " · 6 Mbps");
    EXPECT_EQ(StreamStatusRowsState::derive(s, 0, true).destination, "YouTube Live");
    s.eventName = "Sunday service";
    s.destination = StreamDestinationKind::srt;
    EXPECT_EQ(StreamStatusRowsState::derive(s, 0, true).destination, "SRT · Sunday service");

    const StreamState live = StreamState::live(Date());
    struct Clock {
        double seconds;
        bool active;
        std::string word;
    };
    for (const Clock& c : {Clock{3725.4, true, "Live 1:02:05"}, Clock{0, true, "Live 0:00:00"}, Clock{59.9, true, "Live 0:00:59"},
                           Clock{36000, true, "Live 10:00:00"}, Clock{-4, true, "Live 0:00:00"}, Clock{3725.4, false, "Live"}})
        EXPECT_EQ(streamStatusWord(live, true, c.seconds, c.active), c.word) << c.seconds << " " << c.active;
}

StreamHealth health() {
    StreamHealth h;
    h.quality = StreamConnectionQuality::good;
    h.measuredBitrate = 4'321'000;
    h.targetBitrate = 4'500'000;
    h.encoderFPS = 29.97;
    h.targetFPS = 30;
    h.framesSent = 990;
    h.framesDropped = 10;
    h.pendingBytes = 0;
    h.audioOK = true;
    return h;
}

const HealthRow* find(const StreamHealthRowsState& s, const std::string& title) {
    for (const HealthRow& row : s.rows)
        if (row.title == title) return &row;
    return nullptr;
}

TEST(StreamHealthRows, OfflineShowsOnlyTheExplanatoryLine) {
    const auto s = StreamHealthRowsState::derive(StreamState::offline(), health());
    EXPECT_TRUE(s.offline);
    EXPECT_TRUE(s.rows.empty());
    EXPECT_TRUE(s.warnings.empty());
}

TEST(StreamHealthRows, ValuesAndTheirRoles) {
    struct Dropped {
        int64_t sent, dropped;
        std::string text;
        std::optional<Role> role;
    };
    for (const Dropped& d : {Dropped{0, 0, "0.00 % (0)", std::nullopt}, Dropped{990, 10, "1.00 % (10)", std::nullopt},
                             Dropped{989, 11, "1.10 % (11)", Role::caution},
                             // A 64-bit count prints whole.
                             Dropped{0, 5'000'000'000, "100.00 % (5000000000)", Role::caution}}) {
        StreamHealth h = health();
        h.framesSent = d.sent;
        h.framesDropped = d.dropped;
        const auto derived = StreamHealthRowsState::derive(StreamState::live(Date()), h);
        const HealthRow* row = find(derived, "Dropped frames");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->value, d.text);
        EXPECT_EQ(row->role, d.role) << d.text;
    }

    struct Resent {
        std::optional<double> percent;
        std::optional<std::string> text;
        std::optional<Role> role;
    };
    for (const Resent& r : {Resent{4.99, "5.0 %", std::nullopt}, Resent{5.0, "5.0 %", Role::caution},
                            Resent{std::nullopt, std::nullopt, std::nullopt}}) {
        StreamHealth h = health();
        h.resentPercent = r.percent;
        const auto derived = StreamHealthRowsState::derive(StreamState::live(Date()), h);
        const HealthRow* row = find(derived, "Resent");
        ASSERT_EQ(row != nullptr, r.text.has_value());
        if (!row) continue;
        EXPECT_EQ(row->value, *r.text);
        EXPECT_EQ(row->role, r.role);
    }

    StreamHealth h = health();
    auto s = StreamHealthRowsState::derive(StreamState::live(Date()), h);
    EXPECT_EQ(find(s, "Round trip")->value, "—");
    EXPECT_EQ(find(s, "Bitrate")->value, "4.32 / 4.5 Mbps");
    EXPECT_EQ(find(s, "Encoder frame rate")->value, "29.97 / 30.00");
    EXPECT_EQ(find(s, "SRT latency"), nullptr);
    EXPECT_EQ(find(s, "Connection")->value, "Good");
    EXPECT_EQ(s.qualityRole, Role::program);
    h.latencyMs = 42.6;
    h.srtLatencyMs = 120;
    h.reconnects = 3;
    s = StreamHealthRowsState::derive(StreamState::live(Date()), h);
    EXPECT_EQ(find(s, "Round trip")->value, "43 ms");
    EXPECT_EQ(find(s, "SRT latency")->value, "120 ms");
    EXPECT_EQ(find(s, "Reconnects")->value, "3");
    std::vector<std::string> titles;
    for (const HealthRow& row : s.rows) titles.push_back(row.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Connection", "Bitrate", "Dropped frames", "Encoder frame rate", "Backlog",
                                                "Round trip", "SRT latency", "Audio", "Reconnects"}));

    struct Audio {
        StreamState state;
        std::string text;
        std::optional<Role> role;
    };
    h.audioOK = false;
    for (const Audio& a : {Audio{StreamState::connecting(), "—", std::nullopt}, Audio{StreamState::failed("x"), "—", std::nullopt},
                           Audio{StreamState::live(Date()), "No audio", Role::destructive}}) {
        const auto derived = StreamHealthRowsState::derive(a.state, h);
        const HealthRow* row = find(derived, "Audio");
        EXPECT_EQ(row->value, a.text);
        EXPECT_EQ(row->role, a.role);
    }
    h.quality = StreamConnectionQuality::offline;
    s = StreamHealthRowsState::derive(StreamState::failed("x"), h);
    EXPECT_FALSE(s.offline);
    EXPECT_EQ(find(s, "Connection")->value, "Offline");
    EXPECT_EQ(s.qualityRole, std::nullopt);
}

TEST(StreamHealthRows, WarningsFollowInTheOrderReceived) {
    StreamHealth h = health();
    h.warnings = {StreamWarning::bitrate, StreamWarning::network};
    EXPECT_EQ(StreamHealthRowsState::derive(StreamState::live(Date()), h).warnings,
              (std::vector<std::string>{"Bitrate below target", "Network unstable"}));
}

ExtraStreamStatus extra(std::string name, StreamState state, bool configured) {
    ExtraStreamStatus e;
    e.id = Uuid::random();
    e.name = std::move(name);
    e.destination = StreamDestinationKind::customRTMP;
    e.state = std::move(state);
    e.isConfigured = configured;
    return e;
}

TEST(AlsoStreamTo, RowsByTheirStateAndTheMainStream) {
    using Button = AlsoStreamToRow::Button;
    struct Case {
        ExtraStreamStatus extra;
        StreamState main;
        std::string detail, word;
        std::optional<Role> role;
        Button button;
        bool enabled;
        std::string tooltip;
    };
    const Case cases[] = {
        {extra("Backup", StreamState::offline(), false), StreamState::live(Date()), "Custom RTMP · no stream key", "Off",
         std::nullopt, Button::start, false, "Start. Choose Backup as the preset above and enter its stream key first."},
        {extra("Backup", StreamState::failed("x"), true), StreamState::live(Date()), "Custom RTMP", "Failed", Role::destructive,
         Button::start, true, "Start. Streams Program to Backup as well, now."},
        {extra("Backup", StreamState::live(Date()), true), StreamState::failed("x"), "Custom RTMP", "Live", Role::onAir,
         Button::stop, true, "Stop. Ends the stream to Backup only; the other destinations keep streaming."},
        {extra("Backup", StreamState::offline(), true), StreamState::offline(), "Custom RTMP", "Off", std::nullopt, Button::none,
         false, ""},
        {extra("Backup", StreamState::reconnecting(2), true), StreamState::offline(), "Custom RTMP", "Reconnecting…",
         Role::caution, Button::stop, true, "Stop. Ends the stream to Backup only; the other destinations keep streaming."},
    };
    for (const Case& c : cases) {
        const auto rows = AlsoStreamToRow::derive({c.extra}, c.main);
        ASSERT_EQ(rows.size(), 1u);
        SCOPED_TRACE(c.tooltip);
        EXPECT_EQ(rows[0].detail, c.detail);
        EXPECT_EQ(rows[0].word, c.word);
        EXPECT_EQ(rows[0].wordRole, c.role);
        EXPECT_EQ(rows[0].button, c.button);
        EXPECT_EQ(rows[0].buttonEnabled, c.enabled);
        EXPECT_EQ(rows[0].buttonTooltip, c.tooltip);
        EXPECT_EQ(rows[0].tickTooltip, "Also stream to Backup. Go Live starts it with the main destination.");
    }
    EXPECT_EQ(AlsoStreamToRow::stateWord(StreamState::waiting(1)), "Waiting for a receiver…");
    EXPECT_EQ(AlsoStreamToRow::stateWord(StreamState::connecting()), "Connecting…");
}

}  // namespace
}  // namespace velmorant
