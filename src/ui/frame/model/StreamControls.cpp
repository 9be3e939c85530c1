/*
 * Turns a snapshot of the main stream and the confirm setting into the texts, inks and buttons of
 * the toolbar's stream group. `read` copies the model into plain inputs, and `derive` maps those
 * to a view state without going back to the model. The running time stays out of that state: the
 * live case leaves its text empty, and `StreamLiveText` builds it from the elapsed seconds. The
 * shortcuts named here are display text; nothing in this code binds the keys.
 */
#include "ui/frame/model/StreamControls.h"

#include "app/StreamingState.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/DisplayTitles.h"

namespace velmorant {

namespace {

using Kind = StreamState::Kind;
using Status = StreamControls::Status;

std::string streamKey() { return shortcutText("Ctrl+Alt+4"); }

}  // namespace

std::string StreamLiveText::text(double elapsedSeconds, const std::string& destination) {
    return "Live " + UIFormat::streamClock(elapsedSeconds) + " \u00B7 " + destination;
}

std::string StreamLiveText::accessibleText(double elapsedSeconds, const std::string& destination) {
    return "Stream, live for " + UIFormat::spokenDuration(elapsedSeconds) + ", " + destination;
}

StreamControls::ViewState StreamControls::derive(const StreamControls& inputs) {
    ViewState view;
    view.destinationName = displayName(inputs.destination);
    const std::string& name = view.destinationName;
    const std::string key = streamKey();
    // Fields a case leaves alone keep the defaults of `ViewState`: primary ink, no spinner, no
    // buttons, empty texts.
    switch (inputs.state.kind) {
        case Kind::offline:
            // The configured flag counts only while offline. Go Live is offered in this branch
            // alone, so a stream that is not set up gets no start button.
            if (inputs.isConfigured) {
                view.status = Status::destination;
                view.statusText = name;
                view.statusInk = ToolbarInk::secondary;
                view.statusHelp = "Stream (" + key + "). Streams to " + name + "; opens the stream settings in the inspector.";
                view.statusAccessible = "Stream, ready, " + name;
                view.goLive = true;
            } else {
                view.status = Status::setUp;
                view.statusText = "Set Up Stream\u2026";
                view.statusHelp = "Set Up Stream\u2026 (" + key + "). Choose where to stream and paste the stream key.";
                view.statusAccessible = view.statusText;
            }
            break;
        // The three kinds share the spinner and End Stream, so an attempt can be ended before it
        // is live.
        case Kind::connecting:
        case Kind::waiting:
        case Kind::reconnecting:
            view.status = Status::progress;
            view.spinner = true;
            view.endStream = true;
            view.statusHelp = "Stream (" + key + "). Opens the stream status in the inspector.";
            if (inputs.state.kind == Kind::connecting) {
                view.statusText = "Connecting\u2026";
                view.statusAccessible = "Stream, connecting";
            } else if (inputs.state.kind == Kind::waiting) {
                view.statusText = "Waiting for a receiver\u2026";
                // Waiting is not a problem in itself, so the ink turns to caution only when the
                // health reports one; reconnecting is shown in caution either way.
                view.statusInk = inputs.hasProblem ? ToolbarInk::caution : ToolbarInk::primary;
                view.statusAccessible = "Stream, waiting for a receiver";
            } else {
                view.statusText = "Reconnecting\u2026";
                view.statusInk = ToolbarInk::caution;
                view.statusAccessible = "Stream, reconnecting";
            }
            break;
        case Kind::live:
            // The status text and its spoken form stay empty on purpose: a clock in them would
            // make the derived state differ every second.
            view.status = Status::live;
            view.endStream = true;
            view.statusHelp = "Stream (" + key + "). Live on " + name + "; opens the stream status in the inspector.";
            break;
        case Kind::failed:
            view.status = Status::failed;
            view.statusText = "Stream failed";
            view.statusInk = ToolbarInk::caution;
            view.statusHelp = "Stream failed (" + key + "). Opens the stream status in the inspector.";
            view.statusAccessible = view.statusText;
            view.reconnect = true;
            view.endStream = true;
            break;
    }
    // Built after the switch from the button flags, so a button that is not offered has an empty
    // help text.
    if (view.goLive)
        view.goLiveHelp = "Go Live (" + shortcutText("Ctrl+Shift+G") + "). Asks first, then streams Program to " + name + ".";
    if (view.reconnect) view.reconnectHelp = "Reconnect. Tries the failed stream again.";
    if (view.endStream) {
        // The same rule as the model's End Stream: it asks exactly while a stream is under way.
        const bool asks = inputs.confirmBeforeStopStream && inputs.state.isActive();
        // The setting alone does not decide: with it on but the state not active, the text says
        // that the stream ends at once.
        view.endStreamHelp = "End Stream (" + shortcutText("Ctrl+Shift+E") + "). " +
                             (asks ? "Asks first, then ends the broadcast for viewers."
                                   : "Ends the broadcast for viewers at once.");
    }
    return view;
}

StreamControls StreamControls::read(const StreamingState& streaming, const AppSettings& settings) {
    const StreamStatus& stream = streaming.stream();
    StreamControls inputs;
    inputs.state = stream.state;
    inputs.destination = stream.destination;
    inputs.isConfigured = stream.isConfigured;
    // Only the presence of a problem is kept, as the toolbar changes an ink and does not name it.
    inputs.hasProblem = stream.health.problem.has_value();
    inputs.confirmBeforeStopStream = settings.confirmBeforeStopStream();
    return inputs;
}

}  // namespace velmorant
