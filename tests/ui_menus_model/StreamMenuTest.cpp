/*
 * Checks the Stream menu by deriving it for a given stream state and choosing its items against a
 * recording commands object. Running is set on the commands and configured in the inputs, while
 * offline goes to both. Go Live and End Stream turn out to be requests or refusals when chosen,
 * whereas the enabling of Reconnect and the title of the last item are fixed on derivation.
 */
#include <gtest/gtest.h>

#include "RecordingCommands.h"
#include "ui/menus/model/StreamMenu.h"

namespace velmorant {
namespace {

using test::RecordingCommands;
using test::titles;
using Calls = std::vector<std::string>;

TEST(StreamMenu, GoLiveAndEndStreamRefuseByTheStateWhenChosen) {
    struct Case {
        std::string name;
        bool running, offline, configured;
        Calls goLive, end;
    };
    const std::string alreadyLive =
        "refuse(Already live / The stream is running. End Stream (Ctrl+Shift+E) first to start a new one.)";
    // A failed stream is neither running nor offline, so both a new start and End Stream go
    // through. An unconfigured one opens the sheet instead of requesting a start.
    const std::vector<Case> cases{
        {"running", true, false, true, {alreadyLive}, {"endStreamRequested"}},
        {"offline", false, true, true, {"goLiveRequested"}, {"refuse(Not streaming / Go Live (Ctrl+Shift+G) starts a stream.)"}},
        {"failed", false, false, true, {"goLiveRequested"}, {"endStreamRequested"}},
        {"not configured", false, true, false, {"presentGoLiveSheet"},
         {"refuse(Not streaming / Go Live (Ctrl+Shift+G) starts a stream.)"}},
    };
    for (const Case& c : cases) {
        RecordingCommands commands;
        commands.running = c.running;
        commands.offline = c.offline;
        const MenuSpec menu = StreamMenu::derive({.offline = c.offline, .configured = c.configured}, commands);
        EXPECT_EQ(commands.choose(findItem(menu, "stream.goLive")), c.goLive) << c.name;
        EXPECT_EQ(commands.choose(findItem(menu, "stream.endStream")), c.end) << c.name;
        // Follows offline alone, so a failed stream can be reconnected too.
        EXPECT_EQ(findItem(menu, "stream.reconnect")->enabled, !c.offline) << c.name;
    }
}

TEST(StreamMenu, TheLastItemLeadsToTheStreamTab) {
    RecordingCommands commands;
    MenuSpec menu = StreamMenu::derive({.offline = true, .configured = false}, commands);
    EXPECT_EQ(titles(menu.items),
              (std::vector<std::string>{"Go Live\u2026", "End Stream\u2026", "Reconnect", "—", "Set Up Stream\u2026"}));
    EXPECT_EQ(findItem(menu, "stream.settings")->help,
              "Set Up Stream\u2026 (Ctrl+Alt+4). Choose where to stream and paste the stream key.");
    EXPECT_EQ(commands.choose(findItem(menu, "stream.settings")), Calls{"open(Stream)"});
    // Derived again, since the title and the hint about the stream key depend on the inputs.
    menu = StreamMenu::derive({.offline = false, .configured = true}, commands);
    EXPECT_EQ(findItem(menu, "stream.settings")->title, "Stream Settings\u2026");
    EXPECT_EQ(findItem(menu, "stream.settings")->help, "Stream Settings\u2026 (Ctrl+Alt+4)");
}

}  // namespace
}  // namespace velmorant
