/*
 * Turns stream states, transitions, marker categories and destinations into the words or symbol
 * names shown for them. The switches have no default label, so a compiler that warns about
 * unhandled enumerators can point out a newly added one; until it gets a case, it yields an empty
 * text.
 */
#include "ui/kit/model/DisplayTitles.h"

#include "format/UIFormat.h"

namespace velmorant {

std::string title(const StreamState& state) {
    switch (state.kind) {
        case StreamState::Kind::live: return "Live";
        case StreamState::Kind::reconnecting: return "Reconnecting (" + std::to_string(state.attempt) + ")";
        case StreamState::Kind::failed: return "Stream error";
        case StreamState::Kind::waiting: return "Waiting for a receiver";
        case StreamState::Kind::offline: return "Offline";
        // The escape is one ellipsis character, which takes three bytes in UTF-8, so the byte
        // length of this text is not its width in characters.
        case StreamState::Kind::connecting: return "Connecting\u2026";
    }
    return "";
}

std::string title(const TransitionStyle& style) {
    switch (style.kind) {
        case TransitionStyle::Kind::cut: return "Cut";
        case TransitionStyle::Kind::fade: return "Fade " + UIFormat::delay(style.seconds);
        case TransitionStyle::Kind::dissolve: return "Cross Dissolve " + UIFormat::delay(style.seconds);
    }
    return "";
}

// The result points to a string literal: it stays valid for the whole run, must not be freed and
// is never null.
const char* symbol(MarkerCategory category) {
    switch (category) {
        case MarkerCategory::goal: return "flag.fill";
        case MarkerCategory::bigMoment: return "star.fill";
        case MarkerCategory::shot: return "target";
        case MarkerCategory::foul: return "hand.raised.fill";
        case MarkerCategory::interview: return "mic.fill";
        case MarkerCategory::misc: return "tag.fill";
        case MarkerCategory::problem: return "exclamationmark.triangle.fill";
    }
    return "";
}

std::string displayName(StreamDestinationKind destination) { return destinationLabel(destination); }

}  // namespace velmorant
