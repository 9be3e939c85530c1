/*
 * Turns the displays and the sources they show into menu texts and toggle states, without touching
 * any widget. Toggles keep the order of the display list.
 */
#include "ui/outputs/model/ConfidenceMenuRules.h"

namespace velmorant::ConfidenceMenuRules {

ViewState derive(ConfidenceSource source, const std::vector<ConfidenceDisplay>& displays,
                 const std::map<std::string, ConfidenceSource>& shown) {
    const std::string name(title(source));
    ViewState state;
    state.menuTitle = "Show " + name + " Full Screen On";
    state.help =
        "A full-screen copy for the people around you (Esc on that display closes it). It is not an audience: "
        "nothing turns red for it.";
    bool anyShows = false;
    for (auto& display : displays) {
        Toggle toggle;
        toggle.displayID = display.id;
        toggle.label = display.name;
        // Both suffixes can apply: a main display "Desk" with the output window reads "Desk (this
        // display) — Output Window" and is disabled.
        if (display.isMain) toggle.label += " (this display)";
        if (display.hasOutputWindow) toggle.label += " — Output Window";
        auto found = shown.find(display.id);
        // A display showing another source is unchecked, just like one showing nothing.
        toggle.checked = found != shown.end() && found->second == source;
        toggle.enabled = !display.hasOutputWindow;
        state.toggles.push_back(std::move(toggle));
    }
    // Looks through `shown`, not the toggles, so the close entry also appears for a display
    // missing from `displays`.
    for (auto& [id, shownSource] : shown) anyShows = anyShows || shownSource == source;
    if (anyShows) state.closeTitle = "Close " + name + " Full Screen";
    return state;
}

}  // namespace velmorant::ConfidenceMenuRules
