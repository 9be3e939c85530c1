/*
 * Derives the button's title and tooltip from two flags. Operator mode replaces only the tooltip;
 * the title still follows drawerPresented, which is tested on its own.
 */
#include "ui/frame/model/InspectorButton.h"

#include "ui/kit/model/ShortcutText.h"

namespace velmorant {

InspectorButton::ViewState InspectorButton::derive(const InspectorButton& in) {
    ViewState view;
    view.title = in.drawerPresented ? "Hide Inspector" : "Show Inspector";
    if (in.operatorMode)
        view.help = "Operator mode is on. Click to exit it and show the inspector (" + shortcutText("Ctrl+Shift+O") + ").";
    else
        view.help = view.title + " (" + shortcutText("Ctrl+Alt+0") + ")";
    return view;
}

}  // namespace velmorant
