#pragma once
// The View, Window and Help menus: the inspector and its tabs, the Audio Mixer, the layout and
// the tab windows; Minimize and Zoom; help, shortcuts, the checklist, news, the website and the
// diagnostics log. Pure: values in, MenuSpec out.
#include <optional>
#include <string>

#include "ui/menus/model/MenuCommands.h"
#include "ui/menus/model/MenuSpec.h"

namespace velmorant {

struct ViewMenuInputs {
    /// A deck window is focused.
    bool hasShell = false;
    /// Its inspector is shown.
    bool drawerPresented = false;
    std::string mixerPlacement = "hidden";
    /// The stored workspace text ("deck.workspace"); none when absent.
    std::optional<std::string> workspace;
    /// The stored input tile height ("deck.inputs.height"), 0 when absent or unreadable.
    double inputTileHeight = 0;
};

namespace SupportLinks {
/// The product's website and its questions and answers.
inline constexpr const char* website = "https://velmorant.example/";
inline constexpr const char* help = "https://velmorant.example/#faq";
inline constexpr const char* host = "velmorant.example";
}  // namespace SupportLinks

namespace ViewMenus {
/// The Audio Mixer item's step: a docked or windowed mixer hides, anything else docks.
void toggleMixer(MenuCommands& commands);
MenuSpec view(const ViewMenuInputs& in, MenuCommands& commands);
MenuSpec window(MenuCommands& commands);
MenuSpec help(const ViewMenuInputs& in, MenuCommands& commands);
}  // namespace ViewMenus

}  // namespace velmorant
