/*
 * Builds the Media menu from a snapshot of the playlists, the delay, the Program player and the
 * output window. The snapshot settles the wording and which items are enabled, and the triggers
 * reach the commands through a pointer when an item is chosen. Two items depend on the snapshot
 * for being enabled, the post-show and the holding media. The pre-show item stays enabled and
 * carries its empty flag into the trigger, which then explains the refusal.
 */
#include "ui/menus/model/MediaMenu.h"

#include "app/MediaPlayButton.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant::MediaMenu {

// Title and help both come from `MediaPlayButton`, so the menu keeps the wording defined there.
// Pass both functions the same two flags, or the help will describe another state than the title.
std::string playTitle(bool mediaOnProgram, bool playing) { return MediaPlayButton::title(mediaOnProgram, playing); }

std::string playHelp(bool mediaOnProgram, bool playing) { return MediaPlayButton::help(mediaOnProgram, playing); }

MenuSpec derive(const MediaMenuInputs& in, MenuCommands& commands) {
    // Copied into each trigger, so `commands` must outlive the menu. `in` is not captured and may
    // be gone once the menu is built.
    MenuCommands* const c = &commands;
    MenuSpec menu{"Media", {}};
    auto& items = menu.items;
    // Never disabled: an empty pre-show says why it cannot play (decided when the menu was built).
    const bool preShowEmpty = in.preShowEmpty;
    items.push_back(MenuItem::action(
        "media.preShow", "Play Pre-Show", "Ctrl+Shift+P",
        "Play the pre-show on Program now (" + shortcutText("Ctrl+Shift+P") +
            "). If you're live, viewers see it right away.",
        [c, preShowEmpty] {
            // The return ends the trigger after the refusal, so `playPreShow` is not reached. The
            // flag is the copy from the build: media added since then counts only after the menu
            // is built again.
            if (preShowEmpty)
                return c->actions().postRefusal("The pre-show is empty", "Add media to it in the Media inspector (" +
                                                                    shortcutText(ShelfTabs::keyHint(ShelfTab::media)) + ").");
            c->playPreShow();
        }));
    // Unlike the pre-show, an empty post-show disables its item, so the trigger needs no refusal
    // of its own.
    items.push_back(MenuItem::action("media.postShow", "Play Post-Show", "",
                                     "Play the post-show on Program now. If you're live, viewers see it right away.",
                                     [c] { c->playPostShow(); }, !in.postShowEmpty));
    // The order of the tests matters: holding media on Program is reported first, even while the
    // delay still builds. The last text is left for when neither holds.
    std::string holdingHelp = in.holdingOnAir    ? "The holding media is on Program."
                              : in.delayBuilding ? "Play Holding Media. Shows the holding slide on Program until the delay "
                                                   "is ready, then the show."
                                                 : "Play Holding Media works while the delay builds.";
    // Needs all three conditions: with the delay building and holding media present the item is
    // enabled, and once that media is on Program it is disabled, as there is nothing more to
    // start.
    items.push_back(MenuItem::action("media.holding", "Play Holding Media", "", std::move(holdingHelp),
                                     [c] { c->actions().playHoldingMedia(); },
                                     in.delayBuilding && in.hasHoldingMedia && !in.holdingOnAir));
    items.push_back(MenuItem::separator());
    // The title shows the state at the build, but the trigger passes no state along: whether to
    // play, pause or put media on Program is left to the command.
    items.push_back(MenuItem::action("media.playPause", playTitle(in.mediaOnProgram, in.mediaPlaying), "",
                                     playHelp(in.mediaOnProgram, in.mediaPlaying), [c] { c->deckMediaPlayPause(); }));
    // These three transport items stay enabled whatever the inputs say, even with no media on
    // Program.
    items.push_back(MenuItem::action("media.next", "Next Item", "", "", [c] { c->mediaNext(); }));
    items.push_back(MenuItem::action("media.previous", "Previous Item", "", "", [c] { c->mediaPrevious(); }));
    items.push_back(MenuItem::action("media.stop", "Stop Media", "", "", [c] { c->stopMedia(); }));
    items.push_back(MenuItem::separator());
    items.push_back(MenuItem::action("media.add", "Add Media\u2026", "Ctrl+Shift+I",
                                     "Add Media\u2026 (" + shortcutText("Ctrl+Shift+I") +
                                         "). Adds videos, images or whole folders to Media.",
                                     [c] { c->addMedia(); }));
    items.push_back(MenuItem::action(
        "media.youTube", "Add from YouTube\u2026", "",
        "Add from YouTube\u2026 Downloads a video into Media. Only add videos you have the rights to broadcast.",
        [c] { c->actions().requestAddFromYouTube(); }));
    items.push_back(MenuItem::action(
        "media.holdingPlaylist", "Edit Holding Playlist", "",
        "Edit Holding Playlist. Opens Media on the slide or video viewers see while the delay builds.",
        [c] { c->actions().showHoldingPlaylistInMedia(); }));
    // The View menu's Media item carries the shortcut; this one only names it.
    items.push_back(MenuItem::action("media.library", "Media Library", "",
                                     "Media Library (" + shortcutText(ShelfTabs::keyHint(ShelfTab::media)) + ")",
                                     [c] { c->open(ShelfTab::media); }));
    items.push_back(MenuItem::separator());
    const std::string outputKeys = shortcutText("Ctrl+Shift+F");
    // One id serves both titles, which keeps the QAction and its shortcut across rebuilds. The
    // command is a toggle and is not told which title was showing.
    items.push_back(MenuItem::action(
        "media.outputWindow", in.outputWindowShowing ? "Hide Output Window" : "Show Output Window", "Ctrl+Shift+F",
        in.outputWindowShowing ? "Hide Output Window (" + outputKeys + "). People in the room stop seeing Program."
                               : "Show Output Window (" + outputKeys + "). People in the room become viewers.",
        [c] { c->actions().toggleOutputWindow(); }));
    return menu;
}

}  // namespace velmorant::MediaMenu
