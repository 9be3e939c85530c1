#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingCommands.h"
#include "ui/menus/model/MediaMenu.h"

namespace velmorant {
namespace {

using test::RecordingCommands;

const MenuItem& item(const MenuSpec& menu, const std::string& id) {
    const MenuItem* found = findItem(menu, id);
    EXPECT_NE(found, nullptr) << id;
    static const MenuItem none;
    return found ? *found : none;
}

TEST(MediaMenu, ItemsInOrderWithTheirShortcuts) {
    RecordingCommands commands;
    const MenuSpec menu = MediaMenu::derive({}, commands);
    EXPECT_EQ(menu.title, "Media");
    EXPECT_EQ(test::titles(menu.items),
              (std::vector<std::string>{"Play Pre-Show", "Play Post-Show", "Play Holding Media", "—", "Play on Program",
                                        "Next Item", "Previous Item", "Stop Media", "—", "Add Media\u2026",
                                        "Add from YouTube\u2026", "Edit Holding Playlist", "Media Library", "—",
                                        "Show Output Window"}));
    EXPECT_EQ(item(menu, "media.preShow").shortcut, "Ctrl+Shift+P");
    EXPECT_EQ(item(menu, "media.add").shortcut, "Ctrl+Shift+I");
    EXPECT_EQ(item(menu, "media.outputWindow").shortcut, "Ctrl+Shift+F");
    // The Media tab's chord belongs to the View menu; this item only names it.
    EXPECT_EQ(item(menu, "media.library").shortcut, "");
    EXPECT_EQ(item(menu, "media.library").help, "Media Library (Ctrl+Alt+2)");
    EXPECT_EQ(item(menu, "media.add").help, "Add Media\u2026 (Ctrl+Shift+I). Adds videos, images or whole folders to Media.");
}

TEST(MediaMenu, AnEmptyPreShowRefusesWhileAnEmptyPostShowIsDisabled) {
    RecordingCommands commands;
    const MenuSpec empty = MediaMenu::derive({.preShowEmpty = true, .postShowEmpty = true}, commands);
    EXPECT_TRUE(item(empty, "media.preShow").enabled);
    EXPECT_FALSE(item(empty, "media.postShow").enabled);
    item(empty, "media.preShow").choose();
    EXPECT_EQ(commands.calls,
              std::vector<std::string>{"refuse(The pre-show is empty / Add media to it in the Media inspector (Ctrl+Alt+2).)"});
    EXPECT_EQ(item(empty, "media.preShow").help,
              "Play the pre-show on Program now (Ctrl+Shift+P). If you're live, viewers see it right away.");

    commands.calls.clear();
    const MenuSpec full = MediaMenu::derive({.preShowEmpty = false, .postShowEmpty = false}, commands);
    EXPECT_TRUE(item(full, "media.postShow").enabled);
    item(full, "media.preShow").choose();
    item(full, "media.postShow").choose();
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"playPreShow", "playPostShow"}));
}

TEST(MediaMenu, HoldingMediaPlaysOnlyWhileTheDelayBuildsAndItIsNotOnProgram) {
    struct Case {
        bool building, has, onAir, enabled;
        std::string help;
    } cases[] = {
        {true, true, false, true,
         "Play Holding Media. Shows the holding slide on Program until the delay is ready, then the show."},
        {true, false, false, false,
         "Play Holding Media. Shows the holding slide on Program until the delay is ready, then the show."},
        {true, true, true, false, "The holding media is on Program."},
        {false, true, true, false, "The holding media is on Program."},
        {false, true, false, false, "Play Holding Media works while the delay builds."},
    };
    RecordingCommands commands;
    for (const Case& c : cases) {
        const MenuSpec menu = MediaMenu::derive({.delayBuilding = c.building, .hasHoldingMedia = c.has, .holdingOnAir = c.onAir},
                                                commands);
        EXPECT_EQ(item(menu, "media.holding").enabled, c.enabled) << c.building << c.has << c.onAir;
        EXPECT_EQ(item(menu, "media.holding").help, c.help);
    }
}

TEST(MediaMenu, PlayTitleAndOutputWindowFollowTheModel) {
    EXPECT_EQ(MediaMenu::playTitle(false, true), "Play on Program");
    EXPECT_EQ(MediaMenu::playTitle(true, false), "Play Media");
    EXPECT_EQ(MediaMenu::playTitle(true, true), "Pause Media");
    RecordingCommands commands;
    // The help goes with the title the player's state gives.
    struct Case {
        bool onProgram, playing;
        const char* title;
        const char* help;
    };
    for (const Case& c : {Case{false, true, "Play on Program", "Play on Program. Viewers see it at once if you're on air."},
                          Case{true, false, "Play Media", "Play Media on Program."},
                          Case{true, true, "Pause Media", "Pause Media. Viewers see the paused frame."}}) {
        const MenuSpec menu = MediaMenu::derive({.mediaOnProgram = c.onProgram, .mediaPlaying = c.playing}, commands);
        EXPECT_EQ(item(menu, "media.playPause").title, c.title);
        EXPECT_EQ(item(menu, "media.playPause").help, c.help) << c.title;
    }
    const MenuSpec showing = MediaMenu::derive({.outputWindowShowing = true}, commands);
    EXPECT_EQ(item(showing, "media.outputWindow").title, "Hide Output Window");
    EXPECT_EQ(item(showing, "media.outputWindow").help,
              "Hide Output Window (Ctrl+Shift+F). People in the room stop seeing Program.");
    const MenuSpec hidden = MediaMenu::derive({}, commands);
    EXPECT_EQ(item(hidden, "media.outputWindow").help,
              "Show Output Window (Ctrl+Shift+F). People in the room become viewers.");
    for (const char* id : {"media.playPause", "media.next", "media.previous", "media.stop", "media.add",
                           "media.youTube", "media.holdingPlaylist", "media.outputWindow"})
        item(hidden, id).choose();
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"deckMediaPlayPause", "mediaNext", "mediaPrevious", "stopMedia",
                                                        "addMedia", "requestAddFromYouTube", "showHoldingPlaylistInMedia",
                                                        "toggleOutputWindow"}));
}

}  // namespace
}  // namespace velmorant
