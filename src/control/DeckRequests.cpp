/*
 * Passes two kinds of request from posting code to whoever is connected, each kind over its own
 * process-wide signal that post and observe reach through a function in the unnamed namespace.
 */
#include "control/DeckRequests.h"

#include "control/DiagnosticsFocusInbox.h"

namespace velmorant {

namespace {

// Built on first use, so a post or observe made during another file's static initialization still
// finds a constructed signal.
Signal<bool>& delayPopoverRequests() {
    static Signal<bool> requests;
    return requests;
}

Signal<const std::string&>& diagnosticsFocusRequests() {
    static Signal<const std::string&> requests;
    return requests;
}

}  // namespace

void DelayPopoverRequest::post(bool program) { delayPopoverRequests().emit(program); }
Connection DelayPopoverRequest::observe(std::function<void(bool)> listener) {
    return delayPopoverRequests().connect(std::move(listener));
}

void DiagnosticsFocusRequest::post(const std::string& stat) {
    // The inbox keeps the request for a pane that is not on screen yet.
    DiagnosticsFocusInbox::shared().post(stat, DiagnosticsFocusInbox::Clock::now());
    diagnosticsFocusRequests().emit(stat);
}
Connection DiagnosticsFocusRequest::observe(std::function<void(const std::string&)> listener) {
    return diagnosticsFocusRequests().connect(std::move(listener));
}

}  // namespace velmorant
