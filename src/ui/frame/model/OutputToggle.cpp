/*
 * Decides between three conditions of the output toggle from two facts: whether the window is
 * showing and whether the settings want it. read gathers both with the display names, and derive
 * turns them into texts, symbol and ink. The check follows the setting while the words follow the
 * window, so the two can differ.
 */
#include "ui/frame/model/OutputToggle.h"

#include "app/ProgramState.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/outputs/model/ScreenDirectory.h"

namespace velmorant {

OutputToggle::ViewState OutputToggle::derive(const OutputToggle& in) {
    ViewState view;
    // A set previewOn replaces both facts at once, so true gives "Output On" and false gives
    // "Output"; the waiting condition can't come from a preview.
    const bool showing = in.previewOn.value_or(in.showing);
    const bool wanted = in.previewOn.value_or(in.wanted);
    view.checked = wanted;
    const std::string display = OutputDisplayName::current(in.outputDisplayID, in.displays);
    const std::string keys = shortcutText("Ctrl+Shift+F");
    // Showing wins over wanted: a window on screen is on, whatever the setting says.
    if (showing) {
        view.condition = Condition::showing;
        view.title = "Output On";
        view.symbol = "display";
        view.prominent = true;
        view.help = "Hide Output Window (" + keys + "). People in the room stop seeing Program.";
        view.accessibleValue = "On";
    } else if (wanted) {
        // Reached with wanted true and showing false: the toggle stays checked, but the caution
        // ink tells that nobody sees Program there yet.
        view.condition = Condition::waiting;
        view.title = "Output Waiting";
        view.symbol = "display.trianglebadge.exclamationmark";
        view.ink = ToolbarInk::caution;
        view.help = "The Output Window is on, but " + display +
                    " is not connected: it appears when the display returns. Click to turn it off.";
        view.accessibleValue = "Waiting for its display";
    } else {
        view.title = "Output";
        view.symbol = "display";
        view.help = "Show Output Window (" + keys + "). Shows Program full screen on " + display +
                    "; people in the room become viewers.";
        view.accessibleValue = "Off";
    }
    return view;
}

OutputToggle OutputToggle::read(const ProgramState& program, const AppSettings& settings,
                                const ScreenDirectory& screens) {
    // previewOn stays empty here, so the real facts decide.
    OutputToggle in;
    in.showing = program.program().outputWindowShowing;
    in.wanted = settings.showOutputWindow();
    in.outputDisplayID = settings.outputDisplayID();
    in.displays = screens.displayNames();
    return in;
}

}  // namespace velmorant
