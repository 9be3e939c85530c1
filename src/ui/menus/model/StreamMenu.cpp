/*
 * Builds the Stream menu from two flags, offline and configured, and ties its items to
 * MenuCommands. Go Live and End Stream are not disabled here when they do not apply; they check
 * the stream's state when chosen and post a refusal that names the other item's keys. Reconnect is
 * instead enabled or disabled from the snapshot.
 */
#include "ui/menus/model/StreamMenu.h"

#include "ui/kit/model/ShortcutText.h"

namespace velmorant::StreamMenu {

MenuSpec derive(const StreamMenuInputs& in, MenuCommands& commands) {
    MenuCommands* const c = &commands;
    // Worked out once, because the help of one item and the refusal of the other show the same
    // keys. The closures copy the strings they need.
    const std::string goLiveKeys = shortcutText("Ctrl+Shift+G"), endKeys = shortcutText("Ctrl+Shift+E"),
                      tabKeys = shortcutText(ShelfTabs::keyHint(ShelfTab::stream));
    MenuSpec menu{"Stream", {}};
    MenuItem goLive;
    goLive.id = "stream.goLive";
    goLive.title = "Go Live\u2026";
    goLive.shortcut = "Ctrl+Shift+G";
    goLive.help = "Go Live (" + goLiveKeys + "). Asks first, then streams Program.";
    // The running state is read at the time of choosing, but `configured` is the value from the
    // build. The running check comes first, so a live stream leads to the refusal whether or not a
    // destination is set up.
    goLive.trigger = [c, configured = in.configured, endKeys] {
        if (c->streamRunning())
            return c->actions().postRefusal("Already live", "The stream is running. End Stream (" + endKeys + ") first to start a new one.");
        // Without a destination there is nothing to check yet: the sheet sets one up.
        configured ? c->actions().goLiveRequested() : c->presentGoLiveSheet();
    };
    MenuItem end;
    end.id = "stream.endStream";
    end.title = "End Stream\u2026";
    end.shortcut = "Ctrl+Shift+E";
    end.help = "End Stream (" + endKeys + "). Ends the broadcast for viewers.";
    // Refuses only when the stream is offline at that moment; in any other state the request goes
    // through.
    end.trigger = [c, goLiveKeys] {
        if (c->streamOffline()) return c->actions().postRefusal("Not streaming", "Go Live (" + goLiveKeys + ") starts a stream.");
        c->actions().endStreamRequested();
    };
    MenuItem reconnect;
    reconnect.id = "stream.reconnect";
    reconnect.title = "Reconnect";
    reconnect.enabled = !in.offline;
    reconnect.trigger = [c] { c->actions().deckReconnectStream(); };
    MenuItem settings;
    settings.id = "stream.settings";
    // Title and help change with the setup, but the id stays the same and both forms open the same
    // tab.
    settings.title = in.configured ? "Stream Settings\u2026" : "Set Up Stream\u2026";
    settings.help = in.configured ? "Stream Settings\u2026 (" + tabKeys + ")"
                                  : "Set Up Stream\u2026 (" + tabKeys + "). Choose where to stream and paste the stream key.";
    settings.trigger = [c] { c->open(ShelfTab::stream); };
    // The order of this list is the order in the menu.
    menu.items = {std::move(goLive), std::move(end), std::move(reconnect), MenuItem::separator(), std::move(settings)};
    return menu;
}

}  // namespace velmorant::StreamMenu
