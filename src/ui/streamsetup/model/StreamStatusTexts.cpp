/*
 * Turns stream records into the texts, symbols, colour roles and buttons that the Stream pane
 * shows. The functions here keep no state: a derive call builds a fresh value from its arguments,
 * and fields it leaves alone keep the defaults declared in the header. The main status row takes
 * its wording from streamStatusWord, while extra destinations use the shorter stateWord. Both
 * switch on the state's kind, so a new kind needs a case in each word function and in the switches
 * that pick symbols and roles.
 */
#include "ui/streamsetup/model/StreamStatusTexts.h"

#include <fmt/format.h>

#include "capture/TimeFormatter.h"
#include "format/UIFormat.h"
#include "ui/kit/model/DisplayTitles.h"

namespace velmorant {

using Kind = StreamState::Kind;
using Role = Theme::Role;

// Only the live case reads elapsedSeconds, and only when isActive is true. A hidden pane therefore
// gets the constant "Live", and its derived row stays equal from one second to the next.
std::string streamStatusWord(const StreamState& state, bool isConfigured, double elapsedSeconds, bool isActive) {
    switch (state.kind) {
        case Kind::live: return isActive ? "Live " + UIFormat::streamClock(elapsedSeconds) : "Live";
        case Kind::reconnecting: return "Reconnecting…";
        case Kind::failed: return "Stream failed";
        case Kind::waiting: return "Waiting for a receiver…";
        case Kind::offline: return isConfigured ? "Ready" : "Not configured";
        case Kind::connecting: return "Connecting…";
    }
    // Reached only when kind matches no case above; the caller then gets an empty word.
    return {};
}

StreamStatusRowsState StreamStatusRowsState::derive(const StreamStatus& status, double elapsedSeconds, bool isActive) {
    StreamStatusRowsState s;
    const Kind kind = status.state.kind;
    // Setup is asked for only while offline. An unconfigured stream in another state keeps the
    // symbol and action of that state and shows no hint.
    const bool needsSetup = !status.isConfigured && kind == Kind::offline;
    switch (kind) {
        case Kind::live: s.symbol = "dot.radiowaves.left.and.right"; s.symbolRole = Role::onAir; break;
        case Kind::reconnecting:
        case Kind::waiting:
        case Kind::connecting: s.symbol = "arrow.triangle.2.circlepath"; s.symbolRole = Role::caution; break;
        case Kind::failed: s.symbol = "exclamationmark.octagon.fill"; s.symbolRole = Role::destructive; break;
        case Kind::offline:
            if (status.isConfigured) {
                s.symbol = "checkmark.circle.fill";
                s.symbolRole = Role::program;
            } else {
                // symbolRole stays empty here, which the header defines as the secondary colour.
                s.symbol = "circle.dashed";
            }
            break;
    }
    s.live = kind == Kind::live;
    s.pulse = s.live;
    s.word = streamStatusWord(status.state, status.isConfigured, elapsedSeconds, isActive);
    // The word is coloured for fewer kinds than the symbol. Waiting and connecting get a caution
    // symbol, but their word keeps the primary text colour because wordRole stays empty.
    if (kind == Kind::live) s.wordRole = Role::onAir;
    if (kind == Kind::reconnecting) s.wordRole = Role::caution;
    if (kind == Kind::failed) s.wordRole = Role::destructive;
    if (needsSetup) s.hint = "Choose where to stream and paste the stream key.";

    s.destination = displayName(status.destination);
    if (!status.eventName.empty()) s.destination += " · " + status.eventName;
    // The g format drops trailing zeros, so 6.0 reads "6 Mbps" and 4.5 reads "4.5 Mbps".
    s.video = status.resolutionName + " · " + fmt::format("{:g}", status.videoBitrateMbps) + " Mbps";
    s.audio = "48 kHz · " + std::to_string(status.audioBitrate / 1000) + " kbps";

    // Failure is tested before isActive(), so a failed stream offers reconnect or stop whatever
    // isActive() answers for it.
    if (kind == Kind::failed) {
        s.action = Action::reconnectOrStop;
        s.failureLine = "Connection lost: " + status.state.failure;
    } else if (status.state.isActive()) {
        s.action = Action::endStream;
    } else {
        s.action = needsSetup ? Action::setUp : Action::goLive;
    }
    return s;
}

namespace {
const char* warningText(StreamWarning warning) {
    switch (warning) {
        case StreamWarning::connection: return "Connection problem";
        case StreamWarning::droppedFrames: return "Dropping frames";
        case StreamWarning::encoderOverload: return "Encoder overloaded";
        case StreamWarning::network: return "Network unstable";
        case StreamWarning::audio: return "Audio problem";
        case StreamWarning::bitrate: return "Bitrate below target";
    }
    // An empty string rather than null, because the caller builds a std::string from the result
    // and that must not be given a null pointer.
    return "";
}

std::optional<Role> roleOfQuality(StreamConnectionQuality quality) {
    switch (quality) {
        case StreamConnectionQuality::excellent:
        case StreamConnectionQuality::good: return Role::program;
        case StreamConnectionQuality::poor: return Role::caution;
        case StreamConnectionQuality::bad: return Role::destructive;
        // No role means the connection dot is unlit and the row's value takes the secondary
        // colour.
        case StreamConnectionQuality::offline: return std::nullopt;
    }
    return std::nullopt;
}
}  // namespace

StreamHealthRowsState StreamHealthRowsState::derive(const StreamState& state, const StreamHealth& h) {
    StreamHealthRowsState s;
    // The default value already has offline set to true and no rows, so the pane shows just its
    // explanatory line. Past this point the figures are filled in for any other kind, including
    // failed.
    if (state.kind == Kind::offline) return s;
    s.offline = false;
    s.qualityRole = roleOfQuality(h.quality);
    s.rows.push_back({"Connection", std::string(toString(h.quality)), s.qualityRole});
    // Rates are divided by a million for display: 5,870,000 measured against a target of 6,000,000
    // reads "5.87 / 6 Mbps".
    s.rows.push_back(
        {"Bitrate", fmt::format("{:.2f} / {:g} Mbps", h.measuredBitrate / 1'000'000, h.targetBitrate / 1'000'000), {}});

    // 64-bit counters go through fmt, never a printf specifier that may not match their width.
    const int64_t total = h.framesSent + h.framesDropped;
    double percent = 0;
    std::optional<Role> droppedRole;
    // Before the first frame is counted the total is 0. Skipping the division then keeps the row
    // at "0.00 % (0)" instead of showing a NaN.
    if (total > 0) {
        const double ratio = double(h.framesDropped) / double(total);
        percent = ratio * 100;
        // The limit itself is not flagged. 10 dropped out of 1000 shows 1.00 % without a role,
        // while 11 out of 1000 shows 1.10 % in the caution role.
        if (ratio > 0.01) droppedRole = Role::caution;
    }
    s.rows.push_back({"Dropped frames", fmt::format("{:.2f} % ({})", percent, h.framesDropped), droppedRole});
    s.rows.push_back({"Encoder frame rate", fmt::format("{:.2f} / {:.2f}", h.encoderFPS, h.targetFPS), {}});
    s.rows.push_back({"Backlog", TimeFormatter::bytes(h.pendingBytes), {}});
    // An absent round trip keeps its row and shows a dash, whereas the SRT latency and resent rows
    // below are left out when they have no value. The number of rows can thus change between two
    // calls.
    s.rows.push_back({"Round trip", h.latencyMs ? fmt::format("{:.0f} ms", *h.latencyMs) : "—", {}});
    if (h.srtLatencyMs) s.rows.push_back({"SRT latency", fmt::format("{} ms", *h.srtLatencyMs), {}});
    // Here the limit is included: exactly 5.0 is already marked caution.
    if (h.resentPercent)
        s.rows.push_back({"Resent", fmt::format("{:.1f} %", *h.resentPercent),
                          *h.resentPercent >= 5.0 ? std::optional<Role>(Role::caution) : std::nullopt});
    // Missing audio counts as an error only while live. In other states, such as connecting, the
    // row shows a neutral dash.
    if (h.audioOK)
        s.rows.push_back({"Audio", "Good", Role::program});
    else if (state.kind == Kind::live)
        s.rows.push_back({"Audio", "No audio", Role::destructive});
    else
        s.rows.push_back({"Audio", "—", {}});
    s.rows.push_back({"Reconnects", fmt::format("{}", h.reconnects), {}});
    for (StreamWarning warning : h.warnings) s.warnings.emplace_back(warningText(warning));
    return s;
}

std::string AlsoStreamToRow::stateWord(const StreamState& state) {
    switch (state.kind) {
        case Kind::live: return "Live";
        case Kind::reconnecting: return "Reconnecting…";
        case Kind::failed: return "Failed";
        case Kind::waiting: return "Waiting for a receiver…";
        case Kind::offline: return "Off";
        case Kind::connecting: return "Connecting…";
    }
    return {};
}

// Builds one row per extra, in the order given. The main stream's state matters only for whether
// an idle extra may be started by itself.
std::vector<AlsoStreamToRow> AlsoStreamToRow::derive(const std::vector<ExtraStreamStatus>& extras, const StreamState& main) {
    std::vector<AlsoStreamToRow> rows;
    rows.reserve(extras.size());
    for (const ExtraStreamStatus& extra : extras) {
        AlsoStreamToRow row;
        row.id = extra.id;
        row.name = extra.name;
        // The parentheses are needed, because + binds tighter than the conditional operator.
        row.detail = displayName(extra.destination) + (extra.isConfigured ? "" : " · no stream key");
        row.tickTooltip = "Also stream to " + extra.name + ". Go Live starts it with the main destination.";
        row.ticked = extra.isIncluded;
        row.word = stateWord(extra.state);
        switch (extra.state.kind) {
            case Kind::live: row.wordRole = Role::onAir; break;
            case Kind::reconnecting: row.wordRole = Role::caution; break;
            case Kind::failed: row.wordRole = Role::destructive; break;
            default: break;
        }
        // The extra's own activity comes first, so a running extra can be stopped even when the
        // main stream is not active. If neither is active, the row keeps Button::none and the tick
        // is what decides whether it joins.
        if (extra.state.isActive()) {
            row.button = Button::stop;
            row.buttonEnabled = true;
            row.buttonTooltip = "Stop. Ends the stream to " + extra.name + " only; the other destinations keep streaming.";
        } else if (main.isActive()) {
            row.button = Button::start;
            // Without configuration the start button still appears but is disabled, and its
            // tooltip says what has to be entered first.
            row.buttonEnabled = extra.isConfigured;
            row.buttonTooltip = extra.isConfigured
                                    ? "Start. Streams Program to " + extra.name + " as well, now."
                                    : "Start. Choose " + extra.name + " as the preset above and enter its stream key first.";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace velmorant
