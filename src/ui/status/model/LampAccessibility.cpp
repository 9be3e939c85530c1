/*
 * Builds the spoken texts of a lamp from its finished description, with the lamp's own wording
 * ahead of the general one.
 */
#include "ui/status/model/LampAccessibility.h"

#include "ui/kit/model/ShelfTab.h"

namespace velmorant {

std::string LampAccessibility::label(const Lamp& lamp) {
    if (lamp.accessibility) return *lamp.accessibility;
    if (lamp.title) return *lamp.title + ": " + lamp.value;
    return lamp.value;
}

std::string LampAccessibility::hint(const Lamp& lamp) {
    switch (lamp.action.kind) {
        case Lamp::Action::Kind::tab:
            // The lamp's own hint is used for this action and for the device sheet; the other
            // actions keep their fixed text.
            return lamp.hint.value_or("Opens " + std::string(ShelfTabs::title(lamp.action.tab)) + " in the inspector");
        case Lamp::Action::Kind::settings: return "Opens Settings";
        case Lamp::Action::Kind::diagnostics: return "Opens Diagnostics in the inspector";
        case Lamp::Action::Kind::deviceSheet: return lamp.hint.value_or("Opens input selection");
        case Lamp::Action::Kind::recordingMenu: return "Shows Stop Recording and Show Recordings";
    }
    // Reached for a kind outside the enum.
    return {};
}

}  // namespace velmorant
