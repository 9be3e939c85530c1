#include "app/BypassNotes.h"

#include "app/AppState.h"
#include "program/ProgramSourceName.h"

namespace velmorant {

std::optional<std::string> removeBypassNote(const AppState& state) {
    if (!state.settings().programDelayEnabled() || state.program().source != ProgramSource::live) return std::nullopt;
    return "Input is on Program, so this already went out live. Removing it changes only the delayed program. "
           "Back to Delay (Ctrl+L) first.";
}

std::optional<std::string> killBypassNote(const AppState& state) {
    const ProgramSource source = state.program().source;
    if (source == ProgramSource::editedDelay) return std::nullopt;
    const std::string name = programSourceName(source);
    return name + " is on Program, so this removes the seconds from the delayed program only and viewers keep seeing " +
           name + ". Back to Delay (Ctrl+L) first.";
}

}  // namespace velmorant
