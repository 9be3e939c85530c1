/*
 * Drives a real shelf drawer over a fake app model and checks its panes, tab buttons and count
 * badge. A click on a tab either switches the drawer itself or, when a select callback is set,
 * only reports the choice, and setTab() then makes the switch. Panes are created on first showing
 * and afterwards hidden, not destroyed. Changes to the model must reach the buttons as soon as
 * they are set, since the tests read them without running the event loop in between.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "ViewTestSupport.h"
#include "app/WindowRegistry.h"
#include "ui/shelf/ShelfDrawer.h"
#include "ui/playlists/ClipBrowserView.h"
#include "ui/recordings/RecordingsView.h"
#include "ui/shelf/TabBadge.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

// A random id keeps two requests apart even if their names are equal.
ClipExportRequest exportNamed(const std::string& name) {
    ClipExportRequest request;
    request.id = Uuid::random();
    request.name = name;
    return request;
}

// The drawer's callbacks capture this fixture and write to its members. Tests hold the drawer in a
// local variable, so it is destroyed before the model and these members are.
struct DrawerFixture : testing::Test {
    test::FakeAppState model;
    std::vector<std::string> opened;
    std::optional<ShelfTab> selected;

    // With selectItself the select callback stays empty and the drawer changes tab on its own.
    // Without it a click only lands in selected.
    std::unique_ptr<ShelfDrawer> drawer(ShelfTab tab, bool selectItself = true) {
        ShelfDrawer::Environment environment;
        environment.openWindow = [this](std::string_view id) { opened.emplace_back(id); };
        if (!selectItself) environment.select = [this](ShelfTab chosen) { selected = chosen; };
        auto made = std::make_unique<ShelfDrawer>(*model, tab, std::move(environment));
        made->resize(440, 600);
        // Showing is needed for the tests: isVisible() is false for a child whose window is not
        // shown, whatever the drawer did with its panes.
        made->show();
        return made;
    }
};

TEST_F(DrawerFixture, PanesAreBuiltOnceWhenFirstShownAndKeptHidden) {
    auto shelf = drawer(ShelfTab::stream);
    // Only the stream pane exists.
    EXPECT_EQ(shelf->panes().size(), 1u);
    ShelfPane* stream = shelf->pane(ShelfTab::stream);
    ASSERT_NE(stream, nullptr);
    // The stream tab shows its setup form, not a placeholder.
    EXPECT_EQ(dynamic_cast<PlaceholderPane*>(stream), nullptr);
    EXPECT_EQ(stream->objectName(), "StreamSetupForm");
    EXPECT_EQ(shelf->pane(ShelfTab::clips), nullptr) << "not built before it is shown";
    EXPECT_EQ(shelf->accessibleName(), "Stream inspector");

    // No select callback is set here, so the click alone must switch the tab, build the second
    // pane and rename the drawer.
    QTest::mouseClick(shelf->tabBar()->button(ShelfTab::clips), Qt::LeftButton);
    EXPECT_EQ(shelf->tab(), ShelfTab::clips);
    EXPECT_EQ(shelf->accessibleName(), "Clips inspector");
    EXPECT_EQ(shelf->panes().size(), 2u);
    ShelfPane* clips = shelf->pane(ShelfTab::clips);
    ASSERT_NE(clips, nullptr);
    // The clips tab shows the clips pane, not a placeholder.
    EXPECT_EQ(dynamic_cast<PlaceholderPane*>(clips), nullptr);
    EXPECT_NE(clips->findChild<ClipBrowserView*>(), nullptr);
    // The hidden stream pane: invisible, disabled, inactive and out of the accessibility tree.
    EXPECT_FALSE(stream->isVisible());
    EXPECT_FALSE(stream->isEnabled());
    EXPECT_FALSE(stream->isActive());
    EXPECT_TRUE(clips->isVisible());
    EXPECT_TRUE(clips->isEnabled());
    EXPECT_TRUE(clips->isActive());
    // Assistive tools read this state and not the widget flags, so the hidden pane is checked
    // through the accessibility interface as well.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(stream)->state().invisible);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(clips)->state().invisible);
    // A click where the hidden pane lies reaches the shown one.
    const QPoint middle = clips->mapTo(shelf.get(), clips->rect().center());
    // childAt() returns the deepest widget at the point, which may be a child of the pane. That is
    // why an ancestor match counts too.
    QWidget* hit = shelf->childAt(middle);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == clips || clips->isAncestorOf(hit));

    // Going back must return the same pane object. A rebuilt pane would lose what the user had
    // entered or scrolled to.
    shelf->setTab(ShelfTab::stream);
    EXPECT_EQ(shelf->pane(ShelfTab::stream), stream);
    EXPECT_EQ(shelf->panes().size(), 2u);
    EXPECT_TRUE(stream->isVisible());
    EXPECT_TRUE(stream->isActive());
    EXPECT_FALSE(clips->isVisible());
    EXPECT_FALSE(clips->isEnabled());
}

TEST_F(DrawerFixture, TheRecordingsTabShowsTheRecordingsPane) {
    // The counter is shared by all tests in the process, so only the difference across this
    // drawer's construction means anything.
    const int placeholdersBefore = PlaceholderPane::constructions(ShelfTab::recordings);
    auto shelf = drawer(ShelfTab::recordings);
    ShelfPane* pane = shelf->pane(ShelfTab::recordings);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(PlaceholderPane::constructions(ShelfTab::recordings), placeholdersBefore);
    auto* recordings = pane->findChild<RecordingsView*>();
    ASSERT_NE(recordings, nullptr);
    EXPECT_TRUE(recordings->isVisible());
    EXPECT_EQ(recordings->header()->titleLabel()->text(), "Recordings");
}

TEST_F(DrawerFixture, AllFivePanesLiveAtOnceWithExactlyOneActive) {
    auto shelf = drawer(ShelfTab::media);
    // Media is built with the drawer and the first four tabs add the rest. The second visit to
    // clips must reuse its pane, so the total stays five.
    for (ShelfTab tab : {ShelfTab::diagnostics, ShelfTab::clips, ShelfTab::recordings, ShelfTab::stream, ShelfTab::clips})
        shelf->setTab(tab);
    ASSERT_EQ(shelf->panes().size(), 5u);
    int active = 0;
    // Counting over all panes also catches an earlier pane that was left active, which a check of
    // the clips pane alone would miss.
    for (ShelfPane* pane : shelf->panes()) active += pane->isActive() ? 1 : 0;
    EXPECT_EQ(active, 1);
    EXPECT_TRUE(shelf->pane(ShelfTab::clips)->isActive());
    EXPECT_EQ(shelf->pane(ShelfTab::stream)->accessibleName(), "Stream setup and status");
}

TEST_F(DrawerFixture, TheWindowDecidesTheSelectionAndOpenInWindowOpensTheSelectedTab) {
    // Passing false sets the select callback, so this drawer asks and does not switch.
    auto shelf = drawer(ShelfTab::clips, false);
    ShelfTabBar* bar = shelf->tabBar();
    QTest::mouseClick(bar->button(ShelfTab::diagnostics), Qt::LeftButton);
    EXPECT_EQ(selected, ShelfTab::diagnostics);
    // Until the window selects, the clips tab stays the selected one, also on the buttons.
    EXPECT_EQ(shelf->tab(), ShelfTab::clips);
    // A checkable button could toggle itself on a click, so both buttons are checked to still
    // follow the drawer's tab and not the mouse.
    EXPECT_TRUE(bar->button(ShelfTab::clips)->isChecked());
    EXPECT_FALSE(bar->button(ShelfTab::diagnostics)->isChecked());
    // The test plays the window's part here and makes the selection.
    shelf->setTab(ShelfTab::media);
    EXPECT_TRUE(bar->button(ShelfTab::media)->isChecked());
    QTest::mouseClick(bar->openInWindowButton(), Qt::LeftButton);
    // Exactly one entry, the raw name of the selected tab. The diagnostics tab clicked earlier was
    // never selected and must not turn up here.
    EXPECT_EQ(opened, std::vector<std::string>{"media"});
    EXPECT_EQ(bar->openInWindowButton()->accessibleName(), "Open Media in Window");
    EXPECT_EQ(bar->openInWindowButton()->toolTip(),
              "Open in Window. Shows Media in its own window, for example on a second display.");
    EXPECT_EQ(bar->row()->accessibleName(), "Inspector tabs");
    EXPECT_EQ(bar->height(), ShelfTabBar::barHeight);
}

TEST_F(DrawerFixture, TheOpenInWindowSymbolFollowsTheAppearance) {
    auto shelf = drawer(ShelfTab::clips);
    QToolButton* open = shelf->tabBar()->openInWindowButton();
    // The colour of the symbol's most opaque pixel.
    auto drawnIn = [&] {
        // The fixed 32-bit format gives each pixel a plain alpha value. Edge pixels are partly
        // transparent through smoothing, so the most opaque one is taken as the ink colour.
        const QImage image = open->icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        QRgb most = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > qAlpha(most)) most = image.pixel(x, y);
        // Alpha is dropped here and rgb() does the same for the theme colour, so only the hue and
        // brightness are compared.
        return QColor(most).rgb();
    };
    for (AppearanceMode mode : {AppearanceMode::dark, AppearanceMode::light}) {
        // The palette changes on a drawer that already exists, so the icon must be redrawn on the
        // change and not only at construction.
        shelf->setPalette(WindowRegistry::palette(mode).value_or(QPalette()));
        const ColorScheme scheme = mode == AppearanceMode::dark ? ColorScheme::dark : ColorScheme::light;
        EXPECT_EQ(drawnIn(), Theme::secondary(scheme).rgb()) << int(mode);
    }
}

TEST_F(DrawerFixture, TabButtonsFollowTheModel) {
    auto shelf = drawer(ShelfTab::clips);
    ShelfTabBar* bar = shelf->tabBar();
    EXPECT_EQ(bar->button(ShelfTab::clips)->toolTip(), "Clips (Ctrl+Alt+1)");
    EXPECT_EQ(bar->button(ShelfTab::clips)->accessibleName(), "Clips");
    // Two pending exports change the tooltip, the spoken description and the badge together. The
    // short suffix is added to the tooltip, and the longer phrase goes to assistive tools.
    model->replayModel.pendingExports.set({exportNamed("a"), exportNamed("b")});
    EXPECT_EQ(bar->button(ShelfTab::clips)->toolTip(), "Clips (Ctrl+Alt+1) \u00B7 2 exporting");
    EXPECT_EQ(bar->button(ShelfTab::clips)->accessibleDescription(), "2 exports in progress");
    EXPECT_TRUE(bar->button(ShelfTab::clips)->badge()->isVisible());

    MediaStatus media;
    media.player.isPlaying = true;
    model->media.set(media);
    EXPECT_EQ(bar->button(ShelfTab::media)->toolTip(), "Media (Ctrl+Alt+2) \u00B7 Playing");
    // Setting the status back must clear all three again, as a stale mark would claim that media
    // is still playing.
    media.player.isPlaying = false;
    model->media.set(media);
    EXPECT_EQ(bar->button(ShelfTab::media)->toolTip(), "Media (Ctrl+Alt+2)");
    EXPECT_EQ(bar->button(ShelfTab::media)->accessibleDescription(), "");
    EXPECT_FALSE(bar->button(ShelfTab::media)->badge()->isVisible());

    StreamStatus live;
    live.state = StreamState::live(Date{});
    model->stream.set(live);
    EXPECT_EQ(bar->button(ShelfTab::stream)->accessibleDescription(), "Live");
    // Reconnecting follows live directly, so this also proves that the live mark is taken away and
    // not merely absent from the start.
    StreamStatus reconnecting;
    reconnecting.state = StreamState::reconnecting(1);
    model->stream.set(reconnecting);
    EXPECT_FALSE(bar->button(ShelfTab::stream)->badge()->isVisible());
    for (ShelfTab quiet : {ShelfTab::recordings, ShelfTab::diagnostics})
        EXPECT_FALSE(bar->button(quiet)->badge()->isVisible());
}

TEST(TabBadge, TheCountCapsuleIsTheReplayInkInBothAppearancesAndGrowsWithItsNumber) {
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        TabBadge badge;
        badge.setPalette(WindowRegistry::palette(mode).value_or(QPalette()));
        // A single digit gives the smallest capsule, the base for the comparison with a long
        // number below.
        badge.setMark(TabStatus::Count{1});
        const QSize one = badge.sizeHint();
        EXPECT_GE(one.width(), 14);
        EXPECT_GE(one.height(), 14);
        const QImage image = test::grabbed(badge);
        // Inside the capsule's leading end, clear of the white digit.
        const QPoint probe(2, image.height() / 2);
        // A tolerance of 3 allows for small rendering differences. The expected colour is the same
        // for both appearances.
        EXPECT_TRUE(test::near(image.pixelColor(probe), QColor(0x00, 0x64, 0x6E), 3))
            << int(mode) << " " << image.pixelColor(probe).name().toStdString();
        badge.setMark(TabStatus::Count{4000});
        // More digits widen the badge but leave its height alone, so the tab row does not change
        // height as the count grows.
        EXPECT_GT(badge.sizeHint().width(), one.width());
        EXPECT_EQ(badge.sizeHint().height(), one.height());
        badge.setMark(TabStatus::None{});
        EXPECT_TRUE(badge.isHidden());
    }
}

}  // namespace
}  // namespace velmorant
