#pragma once
// What the Stream pane's status, health and extra-destination rows show, derived from plain
// copies of the model's records: texts, roles, which action fits. No widgets, no clock reads
// (the elapsed time is an input), so tables test them directly.
#include <optional>
#include <string>
#include <vector>

#include "app/StreamStatus.h"
#include "base/Uuid.h"
#include "streaming/StreamHealth.h"
#include "streaming/StreamState.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

/// The main stream's state in a word; "Live 1:02:05" while live (just "Live" in a hidden pane,
/// which does not read the clock).
std::string streamStatusWord(const StreamState& state, bool isConfigured, double elapsedSeconds, bool isActive);

struct StreamStatusRowsState {
    enum class Action { setUp, goLive, endStream, reconnectOrStop };

    std::string symbol;
    /// None: the secondary colour.
    std::optional<Theme::Role> symbolRole;
    bool pulse = false;
    std::string word;
    /// None: the primary text colour.
    std::optional<Theme::Role> wordRole;
    /// "Choose where to stream and paste the stream key." while not set up; else empty.
    std::string hint;
    std::string destination;
    std::string video;
    std::string audio;
    Action action = Action::setUp;
    /// "Connection lost: " and the failure, only with `reconnectOrStop`.
    std::string failureLine;
    bool live = false;

    bool operator==(const StreamStatusRowsState&) const = default;

    static StreamStatusRowsState derive(const StreamStatus& status, double elapsedSeconds, bool isActive);
};

/// One labelled value; no role: the secondary colour.
struct HealthRow {
    std::string title;
    std::string value;
    std::optional<Theme::Role> role;
    bool operator==(const HealthRow&) const = default;
};

struct StreamHealthRowsState {
    static constexpr const char* offlineLine =
        "Bitrate, dropped frames and round trip appear here while the stream runs.";

    /// Only the explanatory line.
    bool offline = true;
    /// "Connection" first (its value the quality's word), then the figures.
    std::vector<HealthRow> rows;
    /// The dot of the "Connection" row: lit in its role, or unlit and secondary.
    std::optional<Theme::Role> qualityRole;
    /// One line per warning, in the order received.
    std::vector<std::string> warnings;

    bool operator==(const StreamHealthRowsState&) const = default;

    static StreamHealthRowsState derive(const StreamState& state, const StreamHealth& health);
};

struct AlsoStreamToRow {
    enum class Button { none, start, stop };

    Uuid id;
    std::string name;
    /// "YouTube Live", and " · no stream key" when it cannot stream.
    std::string detail;
    std::string tickTooltip;
    bool ticked = false;
    std::string word;
    std::optional<Theme::Role> wordRole;
    Button button = Button::none;
    bool buttonEnabled = false;
    std::string buttonTooltip;

    bool operator==(const AlsoStreamToRow&) const = default;

    static std::string stateWord(const StreamState& state);
    static std::vector<AlsoStreamToRow> derive(const std::vector<ExtraStreamStatus>& extras, const StreamState& main);
};

}  // namespace velmorant
