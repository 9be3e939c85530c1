#pragma once
// What the stream group of the main toolbar shows: the state of the main stream and the one or
// two actions that fit it (set up, go live, reconnect, end), decided from plain inputs, and the
// running-time text of a live stream.
#include <string>

#include "streaming/StreamPreset.h"
#include "streaming/StreamState.h"
#include "ui/frame/model/ToolbarStyle.h"

namespace velmorant {

class AppSettings;
struct StreamingState;

/// The running-time text of a live stream.
struct StreamLiveText {
    /// "Live 0:12:05 · YouTube Live".
    static std::string text(double elapsedSeconds, const std::string& destination);
    /// "Stream, live for 12 minutes, 5 seconds, YouTube Live".
    static std::string accessibleText(double elapsedSeconds, const std::string& destination);
};

struct StreamControls {
    StreamState state;
    StreamDestinationKind destination = StreamDestinationKind::youtube;
    bool isConfigured = false;
    /// The stream's health reports a problem.
    bool hasProblem = false;
    bool confirmBeforeStopStream = true;

    /// The button that tells the state and opens the stream tab.
    enum class Status { destination, setUp, progress, live, failed };

    struct ViewState {
        Status status = Status::setUp;
        std::string destinationName;
        /// The status button's text (empty for the live button, whose text runs with the clock).
        std::string statusText;
        ToolbarInk statusInk = ToolbarInk::primary;
        std::string statusHelp;
        /// Empty for the live button, which speaks its running text.
        std::string statusAccessible;
        bool spinner = false;
        bool goLive = false;
        bool reconnect = false;
        bool endStream = false;
        std::string goLiveHelp;
        std::string endStreamHelp;
        std::string reconnectHelp;
        bool operator==(const ViewState&) const = default;
    };

    static ViewState derive(const StreamControls& inputs);
    /// The inputs from the model: the main stream and the confirm setting.
    static StreamControls read(const StreamingState& streaming, const AppSettings& settings);
};

}  // namespace velmorant
