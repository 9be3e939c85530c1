// The tile widget offscreen: its border, picture and note drawn, its clicks, its accessibility
// and its picture store re-targeted.
#include <gtest/gtest.h>

#include <cmath>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "TileTestSupport.h"
#include "VideoPictures.h"
#include "ViewTestSupport.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Theme.h"
#include "ui/tiles/InputTile.h"

namespace velmorant {
namespace {

// Counts how often each action ran. Tests assign `{}` to start again from zero between steps.
struct Calls {
    int preview = 0, settings = 0, cut = 0, fade = 0;
};

// The actions keep a reference to `calls`, so the counters must outlive the tile. The tests
// declare them before it for that reason.
InputTileActions counting(Calls& calls) {
    InputTileActions actions;
    actions.onPreview = [&calls] { ++calls.preview; };
    actions.onSettings = [&calls] { ++calls.settings; };
    actions.onCut = [&calls] { ++calls.cut; };
    actions.onFade = [&calls] { ++calls.fade; };
    return actions;
}

// Sets the three states that decide the border. `hasStore` is set by hand while `store` stays
// null, so a test that needs a real picture adds its own store.
InputTileValues valuesFor(bool live, bool preview, bool onAir) {
    InputTileValues v;
    v.facts.input = test::tileInput(3, "Wide");
    v.facts.isLive = live, v.facts.isPreview = preview, v.facts.liveOnAir = onAir;
    // A picture store with a black picture and a signal, so no note covers the middle.
    v.facts.hasStore = v.facts.hasSignal = true;
    v.maxWidth = 160;
    return v;
}

// Lays a translucent colour over an opaque base, channel by channel, and returns an opaque colour
// to compare with grabbed pixels. At alpha 0.35 over black, each channel keeps 35 % of its value.
QColor over(QColor color, const QColor& base) {
    const double a = color.alphaF();
    return QColor::fromRgbF(float(color.redF() * a + base.redF() * (1 - a)), float(color.greenF() * a + base.greenF() * (1 - a)),
                            float(color.blueF() * a + base.blueF() * (1 - a)));
}

TEST(InputTileWidget, TallyBorderColourAndWidthFollowTheState) {
    // The expected colours depend on the colour scheme, so it is read from a tile rather than
    // assumed.
    InputTile probeTile({});
    const ColorScheme scheme = colorSchemeOf(&probeTile);
    QColor quiet = Theme::secondary(scheme);
    quiet.setAlphaF(0.35f);
    struct Case {
        const char* what;
        bool live, preview, onAir;
        QColor color;
        double width;
        bool ring;
    };
    // Live wins over Preview when both are set. `onAir` matters only to a Live input: the Preview
    // row has it true and still expects the Preview colour.
    const Case cases[] = {
        {"live on air", true, false, true, Theme::onAir(), 3, true},
        {"live and preview on air", true, true, true, Theme::onAir(), 3, true},
        {"live off air", true, false, false, Theme::primary(scheme), 3, true},
        {"preview", false, true, true, Theme::program(), 2.5, false},
        {"neither", false, false, false, over(quiet, Qt::black), 1, false},
    };
    // One tile through every state: what it drew for the last state must not stay.
    InputTile tile({});
    tile.resize(160, 90);
    for (const Case& c : cases) {
        tile.setValues(valuesFor(c.live, c.preview, c.onAir));
        const QImage image = tile.grab().toImage();
        ASSERT_EQ(image.size(), QSize(160, 90));
        // The stroke lies inside the tile: its whole rows from the top edge, then what is below.
        for (int y = 0; y < int(c.width); ++y)
            EXPECT_TRUE(test::near(image.pixelColor(80, y), c.color, 24))
                << c.what << " row " << y << " " << image.pixelColor(80, y).name().toStdString();
        // `ceil` gives the first row the stroke does not touch: 3 for a width of 2.5 as for 3. Row
        // 2 of the 2.5 stroke is only half covered, so neither check reads it. Dark colours are
        // left out because they could match the black picture.
        if (c.color.lightness() > 60)
            EXPECT_FALSE(test::near(image.pixelColor(80, int(std::ceil(c.width))), c.color, 24)) << c.what << ": wider";
        // Below the border: the white ring of the Live input, else the picture's black.
        const QColor inside = image.pixelColor(80, 3);
        if (c.ring) EXPECT_TRUE(test::near(inside, QColor(140, 140, 140), 24)) << c.what << " " << inside.name().toStdString();
        else EXPECT_LT(inside.green(), 60) << c.what;
        // The middle: the badges sit along the top edge and the name bar along the bottom.
        EXPECT_LT(image.pixelColor(80, 45).green(), 20) << c.what << ": the picture area is black";
    }
}

TEST(InputTileWidget, SnapshotRunsShowFlatGreyForAPicture) {
    InputTile tile({});
    InputTileValues v = valuesFor(false, false, false);
    auto store = std::make_shared<VideoFrameStore>();
    // The store holds a white frame on purpose: if the flat picture let it through, the middle
    // would be near 255 instead of 46.
    store->publish(test::whiteFrame(320, 180));
    v.store = store;
    v.flatPicture = true;
    tile.setValues(v);
    tile.resize(160, 90);
    EXPECT_FALSE(tile.tick()) << "no live picture is drawn";
    const QImage image = tile.grab().toImage();
    EXPECT_TRUE(test::near(image.pixelColor(80, 45), QColor(46, 46, 46), 3)) << image.pixelColor(80, 45).name().toStdString();
}

TEST(InputTileWidget, ClicksPreviewDoubleClicksOpenSettingsRightClicksOpenTheMenu) {
    Calls calls;
    InputTile tile({});
    tile.setValues(valuesFor(false, false, false));
    tile.setActions(counting(calls));
    int menus = 0;
    // The hook receives ownership of the menu, counts it if there is one and destroys it on
    // return, so nothing stays open.
    tile.presentMenu = [&menus](std::unique_ptr<QMenu> menu) { menus += menu != nullptr; };
    tile.resize(160, 90);
    tile.show();

    QTest::mouseClick(&tile, Qt::LeftButton, Qt::ShiftModifier, {80, 45});
    EXPECT_EQ(calls.preview, 1) << "a click previews, whatever the modifier";
    EXPECT_EQ(calls.settings, 0);

    calls = {};
    QTest::mouseDClick(&tile, Qt::LeftButton, {}, {80, 45});
    EXPECT_GE(calls.preview, 1) << "the double click's first click has previewed already";
    EXPECT_EQ(calls.settings, 1);

    calls = {};
    QTest::mouseClick(&tile, Qt::RightButton, {}, {80, 45});
    // The context menu request is an event of its own, apart from the click, so it is sent
    // explicitly. The check below accepts more than one menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(80, 45), tile.mapToGlobal(QPoint(80, 45)));
    QApplication::sendEvent(&tile, &event);
    EXPECT_EQ(calls.preview, 0) << "a right click does not preview";
    EXPECT_GE(menus, 1);
}

TEST(InputTileWidget, AccessibleAsOneButtonWithNamedActions) {
    Calls calls;
    InputTile tile({});
    // Live but off air and also on Preview, with `heard` added, so that the spoken value has to
    // list three states in order.
    InputTileValues v = valuesFor(true, true, false);
    v.facts.heard = true;
    tile.setValues(v);
    tile.setActions(counting(calls));
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&tile);
    ASSERT_NE(a11y, nullptr);
    EXPECT_EQ(a11y->role(), QAccessible::Button);
    EXPECT_EQ(a11y->childCount(), 0);
    EXPECT_EQ(a11y->text(QAccessible::Name), "Input 3, Wide");
    EXPECT_EQ(a11y->text(QAccessible::Value), "Live, Preview, heard");
    EXPECT_EQ(a11y->text(QAccessible::Description), "Puts it in Preview. Double-click opens Input Settings.");
    QAccessibleActionInterface* actions = a11y->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(), "Input Settings",
                                                   "Cut to Live", "Transition to Live"}));
    // Runs each action by the name it is offered under. Every counter must end at exactly 1, so a
    // name that does nothing, or two names that reach the same callback, would show.
    for (const QString& name : actions->actionNames()) actions->doAction(name);
    EXPECT_EQ(calls.preview, 1);
    EXPECT_EQ(calls.settings, 1);
    EXPECT_EQ(calls.cut, 1);
    EXPECT_EQ(calls.fade, 1);
    EXPECT_EQ(tile.toolTip().toStdString(), "Input 3: Wide. Live: this is what records and goes through the delay.");
}

TEST(InputTileWidget, ANewStoreDrawsItsPictureEvenWithTheSameSequence) {
    InputTile tile({});
    tile.resize(160, 90);
    auto white = std::make_shared<VideoFrameStore>();
    white->publish(test::whiteFrame(320, 180));
    auto grey = std::make_shared<VideoFrameStore>();
    grey->publish(test::greyFrame(320, 180));
    // The premise of the test: with equal sequence numbers, a tile that compared only those would
    // take the grey store for the picture it has already drawn.
    ASSERT_EQ(white->sequence(), grey->sequence());

    InputTileValues v = valuesFor(false, false, false);
    v.store = white;
    tile.setValues(v);
    // `tick` returns true only when it drew something, so the first call draws the white frame and
    // the next one finds nothing new.
    ASSERT_TRUE(tile.tick());
    EXPECT_GT(test::level(tile.surface().image(), 80, 45), 240);
    EXPECT_FALSE(tile.tick()) << "nothing new: no draw";

    v.facts.heard = true;  // another update, the same store
    tile.setValues(v);
    EXPECT_FALSE(tile.surface().needsRedraw);
    EXPECT_FALSE(tile.tick());

    v.store = grey;
    tile.setValues(v);
    // Changing the store marks the surface for redraw, and that mark makes the next `tick` draw
    // although the sequence has not moved.
    EXPECT_TRUE(tile.surface().needsRedraw);
    ASSERT_TRUE(tile.tick());
    EXPECT_LT(test::level(tile.surface().image(), 80, 45), 160) << "the new store's picture shows";
}

TEST(InputTileWidget, LookAgainOnlyForAFailedCaptureInputAndItLooksOnce) {
    int looks = 0, previews = 0;
    InputTileModel model;
    model.lookForDevices = [&looks] { ++looks; };
    InputTile tile(model);
    InputTileActions actions;
    actions.onPreview = [&previews] { ++previews; };
    tile.setActions(actions);
    InputTileValues v = valuesFor(false, false, false);
    // The failure text is enough to bring up the button, even though the values still report a
    // store and a signal.
    v.facts.input.failure = "Disconnected";
    tile.setValues(v);
    tile.resize(160, 90);
    tile.show();
    ASSERT_TRUE(tile.lookAgainButton()->isVisible());
    EXPECT_EQ(tile.lookAgainButton()->toolTip(), "Look for Wide's device again (a cable replugged, a network source back).");
    QTest::mouseClick(tile.lookAgainButton(), Qt::LeftButton);
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(previews, 1) << "a click on a control in the tile is a click on the tile";

    // The failure is the same, but a replay input has no device to look for, so the button goes.
    v.facts.input = test::replayInput(4);
    v.facts.input.failure = "Disconnected";
    tile.setValues(v);
    EXPECT_FALSE(tile.lookAgainButton()->isVisible());
}

}  // namespace
}  // namespace velmorant
