// The stage monitors' context menus offer their own source full screen on every display, and the
// Preview copy follows what the Preview monitor shows until that monitor is gone.
#include <gtest/gtest.h>

#include <memory>

#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include "OutputsTestSupport.h"
#include "ViewTestSupport.h"
#include "ui/outputs/ConfidenceMonitors.h"
#include "ui/outputs/StageConfidenceEntries.h"
#include "ui/stage/LiveMonitor.h"
#include "ui/stage/MediaCueBars.h"
#include "ui/stage/PreviewMonitor.h"
#include "ui/stage/ProgramMonitor.h"

namespace velmorant {
namespace {

/// The texts of the context menu `widget` opens, read while it is open and then closed.
QStringList contextMenuTexts(QWidget& widget) {
    QStringList texts;
    // The timer must be set before the event is sent. The menu runs its own event loop and holds
    // up sendEvent until it closes, and the timer fires inside that loop. Reading the texts and
    // closing the menu there lets sendEvent return while the captured list still exists.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions()) texts << action->text();
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), widget.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&widget, &event);
    return texts;
}

TEST(StageConfidenceEntries, EachMonitorOffersItsOwnSourceAndTheMenuActs) {
    test::FakeAppState state;
    FakeScreenDirectory screens({test::laptop(), test::hdmi()});
    ConfidenceMonitors monitors(screens);
    // Held by pointer because the test destroys this monitor halfway and goes on using the
    // registry.
    auto preview = std::make_unique<PreviewMonitor>(*state, false, true);
    LiveMonitor live(*state, *state, *state, *state, state->clocks, state->settings(), monitorPictures(*state),
                     new LiveMediaBar(*state, std::nullopt, false), false, true);
    ProgramMonitor program(*state, false, std::nullopt, true);
    // The registry is empty at this point. The call adds the entries to the three monitors' menus
    // and also gives the registry the function that reads the Preview monitor's inputs.
    attachStageConfidenceEntries(*preview, live, program, monitors, state->settings(), *state, *state,
                                 monitorPictures(*state));

    // The list holds one text only, as the close entry is left out while no display shows the
    // source.
    EXPECT_EQ(contextMenuTexts(*preview), QStringList{"Show Preview Full Screen On"});
    EXPECT_EQ(contextMenuTexts(live), QStringList{"Show Live Full Screen On"});
    // This menu is built without being opened, so it needs no timer. It has to stay alive while
    // its actions are used below.
    const std::unique_ptr<QMenu> menu = program.makeMenu();
    QAction* show = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Show Program Full Screen On") show = action;
    ASSERT_NE(show, nullptr) << "after the Program menu's own items";
    ASSERT_NE(show->menu(), nullptr);
    ASSERT_EQ(show->menu()->actions().size(), 2);
    // The entries follow the order of the displays, so index 1 is HDMI-1. Triggering it opens a
    // real window through the registry.
    show->menu()->actions()[1]->trigger();
    EXPECT_EQ(monitors.source("HDMI-1"), ConfidenceSource::program);
    // A menu made anew is needed here, because its entries depend on what is shown when it is
    // built. The close entry now comes last.
    EXPECT_EQ(program.makeMenu()->actions().back()->text(), "Close Program Full Screen");

    // The Preview copy follows the monitor: the switcher's Preview once the monitor shows it.
    ASSERT_TRUE(monitors.previewInputs);
    EXPECT_EQ(monitors.previewInputs(), (PreviewMonitorInputs{false, false}));
    // The state is copied, changed and set as a whole, so listeners get one change with both
    // fields in place.
    SwitcherState switcher = state->switcher();
    switcher.isClocked = true;
    switcher.previewID = Uuid::random();
    state->switcher.set(switcher);
    PreviewMonitor::Extras extras;
    // The monitor also has to be told that the switcher can switch. With a clocked switcher, a
    // Preview source and this flag, the second input goes from false to true.
    extras.switcherCanSwitch = true;
    preview->setExtras(extras);
    EXPECT_EQ(monitors.previewInputs(), (PreviewMonitorInputs{false, true}));
    // The registry still holds its function after the monitor is gone. The function must notice
    // that and give default inputs instead of reading a destroyed widget.
    preview.reset();
    EXPECT_EQ(monitors.previewInputs(), PreviewMonitorInputs{}) << "the registry outlives the deck window";
}

TEST(StageConfidenceEntries, ThePreviewCopyFollowsACueWithoutASwitcherChange) {
    test::FakeAppState state;
    FakeScreenDirectory screens({test::laptop(), test::hdmi()});
    ConfidenceMonitors monitors(screens);
    // Declared after the registry and so destroyed before it, while both confidence windows are
    // still open.
    PreviewMonitor preview(*state, false, true);
    LiveMonitor live(*state, *state, *state, *state, state->clocks, state->settings(), monitorPictures(*state),
                     new LiveMediaBar(*state, std::nullopt, false), false, true);
    ProgramMonitor program(*state, false, std::nullopt, true);
    attachStageConfidenceEntries(preview, live, program, monitors, state->settings(), *state, *state,
                                 monitorPictures(*state));
    ASSERT_TRUE(monitors.show(ConfidenceSource::preview, "HDMI-1", *state, monitorPictures(*state)));
    // The Live window is there for comparison: it sees the same state changes but must not follow
    // the cue.
    ASSERT_TRUE(monitors.show(ConfidenceSource::live, "eDP-1", *state, monitorPictures(*state)));
    // The reference to the view stays good because its window is not replaced. The picture inside
    // can be exchanged when the channel changes, so picture() is called again for each check.
    ConfidenceView& copy = monitors.window("HDMI-1")->view();
    EXPECT_EQ(copy.picture().channel(), MonitorChannel::live);

    // Media cued in Preview: the switcher does not change, the copy shows the media preview.
    state->mediaPreviewCue.set(MediaCue{Uuid::random(), std::nullopt, 0, "Opener", false});
    EXPECT_EQ(copy.picture().channel(), MonitorChannel::mediaPreview);
    EXPECT_EQ(monitors.window("eDP-1")->view().picture().channel(), MonitorChannel::live) << "Live stays live";
    // Clearing the cue has to be noticed in the same way, and takes the copy from the media
    // preview back to Live.
    state->mediaPreviewCue.set(std::nullopt);
    EXPECT_EQ(copy.picture().channel(), MonitorChannel::live);
}

}  // namespace
}  // namespace velmorant
