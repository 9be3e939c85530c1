// The overlay bar and its tiles over a test model: what a tile shows for each kind of slot, its
// look grabbed offscreen, its menu read as actions and triggered, clicks reaching the services,
// and the title editor opened from the menu.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/model/Theme.h"
#include "ui/overlays/OverlayBar.h"
#include "ui/overlays/OverlayTile.h"
#include "ui/overlays/TitleEditorSheet.h"

namespace velmorant {
namespace {

MediaAsset asset(const std::string& name, MediaKind kind, bool missing = false) {
    MediaAsset a;
    a.name = name;
    a.kind = kind;
    a.missing = missing;
    return a;
}

void setAssets(AppState& state, std::vector<MediaAsset> assets) {
    state.mediaModel.mediaDocument.mutate([&](MediaDocument& d) { d.assets = std::move(assets); });
}

void onAir(AppState& state, bool on) {
    state.program.mutate([&](ProgramStatus& s) { s.outputWindowShowing = on; });
}

TitleContent titleOf(std::string line1, std::string line2 = "", TitleTemplate layout = TitleTemplate::lowerThird,
                     TitleAccent accent = TitleAccent::blue) {
    TitleContent t;
    t.template_ = layout;
    t.line1 = std::move(line1);
    t.line2 = std::move(line2);
    t.accent = accent;
    return t;
}

/// The menu's entries by text (separators left out); submenus by their title.
std::map<QString, QAction*> entries(QMenu& menu) {
    std::map<QString, QAction*> found;
    for (QAction* action : menu.actions())
        if (!action->isSeparator()) found[action->text()] = action;
    return found;
}

QStringList texts(QMenu* menu) {
    QStringList list;
    for (QAction* action : menu->actions()) list << action->text();
    return list;
}

struct BarFixture {
    test::FakeAppState model;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    OverlayBar bar{*model};
    MediaAsset logo = asset("Logo", MediaKind::image);
    MediaAsset sting = asset("Sting", MediaKind::video);
    BarFixture() {
        model->services.set(services);
        setAssets(*model, {logo, sting, asset("Music", MediaKind::audio), asset("Gone", MediaKind::image, true)});
        bar.show();
        QApplication::processEvents();
        services->clearCalls();
    }
    OverlayTileLook look(int n) { return OverlayTileLook::derive(*model, n); }
};

TEST(OverlayTile, WhatEachKindOfSlotShows) {
    BarFixture f;
    // Empty.
    OverlayTileLook look = f.look(1);
    EXPECT_EQ(look.symbol, "square.dashed");
    EXPECT_FALSE(look.name);
    EXPECT_EQ(look.accessibleName, "Overlay 1, empty");
    EXPECT_EQ(look.accessibleValue, "Off");
    EXPECT_EQ(look.help, "Overlay 1 is empty. Right-click to choose a Media still or video, or a title.");
    EXPECT_EQ(f.bar.tile(1)->shownNameLines(), QStringList{"Empty"});

    // A still, off.
    f.model->setOverlay(2, OverlayContent::media(f.logo.id));
    look = f.look(2);
    EXPECT_EQ(look.symbol, "photo");
    EXPECT_EQ(look.name, "Logo");
    EXPECT_EQ(look.help, "Click to put Logo over Program (on air at once). Right-click to change it.");
    EXPECT_FALSE(look.badge);

    // On, and Program on air.
    onAir(*f.model, true);
    f.model->overlaysOn.set({2});
    look = f.look(2);
    EXPECT_EQ(look.badge, "ON AIR");
    EXPECT_EQ(look.accessibleValue, "On air");
    EXPECT_EQ(look.help, "Overlay 2 (Logo) is on air over Program. Click to take it off.");
    onAir(*f.model, false);
    EXPECT_EQ(f.look(2).badge, "ON");

    // A video, a title, an asset gone from the library and one whose file is missing.
    f.model->setOverlay(3, OverlayContent::media(f.sting.id));
    EXPECT_EQ(f.look(3).symbol, "film");
    f.model->setOverlay(3, OverlayContent::title(titleOf("  Ann Lee ", "Host")));
    EXPECT_EQ(f.look(3).symbol, "textformat");
    EXPECT_EQ(f.look(3).name, "Ann Lee \u2014 Host");
    f.model->setOverlay(3, OverlayContent::title(titleOf(" \t ", "\t")));
    EXPECT_EQ(f.look(3).name, "Empty title");
    f.model->setOverlay(4, OverlayContent::media(Uuid::random()));
    EXPECT_EQ(f.look(4).symbol, "film");
    EXPECT_EQ(f.look(4).name, "Missing from Media");
    setAssets(*f.model, {asset("Logo", MediaKind::image, true)});
    f.model->setOverlay(4, OverlayContent::media(f.model->mediaModel.mediaDocument().assets[0].id));
    EXPECT_EQ(f.look(4).name, "Logo (missing)");
    EXPECT_EQ(f.look(4).symbol, "photo");

    // A name from a file is shown in the tip as it stands, never read as markup.
    setAssets(*f.model, {asset("<b>Logo</b> & Co", MediaKind::image)});
    f.model->setOverlay(4, OverlayContent::media(f.model->mediaModel.mediaDocument().assets[0].id));
    QApplication::processEvents();
    EXPECT_EQ(test::shownToolTip(f.bar.tile(4)->toolTip()),
              "Click to put <b>Logo</b> & Co over Program (on air at once). Right-click to change it.");

    // The accessible element reads the same.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(f.bar.tile(1));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), "Overlay 1, empty");
    EXPECT_EQ(element->text(QAccessible::Value), "Off");
}

TEST(OverlayTile, GrabbedFillsAndBorders) {
    BarFixture f;
    f.model->setOverlay(2, OverlayContent::media(f.logo.id));
    OverlayTile* empty = f.bar.tile(1);
    OverlayTile* tile = f.bar.tile(2);
    // The empty tile's border is dashed: along its top edge the line comes and goes.
    QImage image = test::grabbed(*empty);
    int changes = 0;
    for (int x = 10; x < image.width() - 10; ++x)
        changes += QColor(image.pixel(x, 0)).lightness() != QColor(image.pixel(x + 1, 0)).lightness();
    EXPECT_GT(changes, 6);
    image = test::grabbed(*tile);
    changes = 0;
    for (int x = 10; x < image.width() - 10; ++x)
        changes += QColor(image.pixel(x, 0)).lightness() != QColor(image.pixel(x + 1, 0)).lightness();
    EXPECT_EQ(changes, 0);

    onAir(*f.model, true);
    f.model->overlaysOn.set({2});
    image = test::grabbed(*tile);
    EXPECT_TRUE(test::near(image.pixel(image.width() - 3, image.height() - 4), Theme::onAir()));
    EXPECT_EQ(tile->inkColor(), QColor(Qt::white));
}

TEST(OverlayTile, MediaNamesShowInTheMenuAsTheyAre) {
    BarFixture f;
    const MediaAsset qa = asset("Q&A", MediaKind::image), rock = asset("Rock & Roll", MediaKind::video);
    setAssets(*f.model, {qa, rock});
    auto menu = f.bar.tile(1)->makeMenu();
    auto items = entries(*menu);
    // What the menu shows: its text with mnemonics taken out.
    QAction* still = items.at("Media Still")->menu()->actions().at(0);
    EXPECT_EQ(still->iconText(), "Q&A");
    EXPECT_EQ(items.at("Media Video")->menu()->actions().at(0)->iconText(), "Rock & Roll");
    still->trigger();
    EXPECT_EQ(f.model->overlaySetting(1).content, OverlayContent::media(qa.id));
}

TEST(OverlayTile, TheMenuFollowsTheSlot) {
    BarFixture f;
    {
        auto menu = f.bar.tile(1)->makeMenu();
        auto items = entries(*menu);
        EXPECT_FALSE(items.at("Put On Air")->isEnabled());
        EXPECT_FALSE(items.at("Clear")->isEnabled());
        EXPECT_TRUE(items.count("New Title\u2026"));
        EXPECT_FALSE(items.count("Edit Title\u2026"));
        EXPECT_TRUE(items.at("Fade On and Off")->isChecked());
        // Audio assets and missing assets are in neither list.
        EXPECT_EQ(texts(items.at("Media Still")->menu()), QStringList{"Logo"});
        EXPECT_EQ(texts(items.at("Media Video")->menu()), QStringList{"Sting"});
        items.at("Media Still")->menu()->actions()[0]->trigger();
        EXPECT_EQ(f.model->overlaySetting(1).content, OverlayContent::media(f.logo.id));
    }
    {
        f.model->overlaysOn.set({1});
        f.services->clearCalls();
        auto menu = f.bar.tile(1)->makeMenu();
        auto items = entries(*menu);
        ASSERT_TRUE(items.count("Take Off Air"));
        EXPECT_TRUE(items.at("Take Off Air")->isEnabled());
        EXPECT_FALSE(items.at("Clear")->isEnabled());
        items.at("Take Off Air")->trigger();
        EXPECT_EQ(f.services->calls(), std::vector<std::string>{"toggleOverlay(1)"});
        f.model->overlaysOn.set({});
    }
    {
        auto menu = f.bar.tile(1)->makeMenu();
        auto items = entries(*menu);
        items.at("Fade On and Off")->trigger();
        EXPECT_FALSE(f.model->overlaySetting(1).fades);
        EXPECT_TRUE(items.at("Clear")->isEnabled());
        items.at("Clear")->trigger();
        EXPECT_FALSE(f.model->overlaySetting(1).content);
    }
    {
        setAssets(*f.model, {asset("Music", MediaKind::audio)});
        auto menu = f.bar.tile(1)->makeMenu();
        auto items = entries(*menu);
        QMenu* stills = items.at("Media Still")->menu();
        ASSERT_EQ(stills->actions().size(), 1);
        EXPECT_EQ(stills->actions()[0]->text(), "No stills in Media: add PNGs (with transparency) in the Media inspector");
        EXPECT_FALSE(stills->actions()[0]->isEnabled());
        EXPECT_EQ(texts(items.at("Media Video")->menu()), QStringList{"No videos in Media"});
    }
}

TEST(OverlayTile, NewTitleOnASlotOffAirStoresTheEmptyTitleFirstAndOnAirWaitsForSave) {
    BarFixture f;
    f.model->setOverlay(1, OverlayContent::media(f.logo.id));
    f.model->setOverlay(2, OverlayContent::media(f.logo.id));
    f.model->overlaysOn.set({2});

    // Off air: the slot holds the empty title before the editor opens, and keeps it on Cancel.
    entries(*f.bar.tile(1)->makeMenu()).at("New Title\u2026")->trigger();
    EXPECT_EQ(f.model->overlaySetting(1).content, OverlayContent::title(TitleContent{}));
    ASSERT_NE(f.bar.titleSheet(), nullptr);
    EXPECT_EQ(f.bar.editingTitle(), 1);
    EXPECT_EQ(f.bar.titleSheet()->number(), 1);
    f.bar.titleSheet()->reject();
    EXPECT_FALSE(f.bar.editingTitle());
    EXPECT_EQ(f.model->overlaySetting(1).content, OverlayContent::title(TitleContent{}));

    // On air: viewers keep the logo until Save.
    f.services->clearCalls();
    entries(*f.bar.tile(2)->makeMenu()).at("New Title\u2026")->trigger();
    EXPECT_EQ(f.model->overlaySetting(2).content, OverlayContent::media(f.logo.id));
    EXPECT_TRUE(f.services->calls().empty());
    TitleEditorSheet* sheet = f.bar.titleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), TitleContent{});
    EXPECT_EQ(sheet->layoutPicker()->currentIndex(), 0);
    sheet->reject();
    EXPECT_EQ(f.model->overlaySetting(2).content, OverlayContent::media(f.logo.id));
    entries(*f.bar.tile(2)->makeMenu()).at("New Title\u2026")->trigger();
    QTest::keyClicks(f.bar.titleSheet()->line1Field(), "Ann");
    f.bar.titleSheet()->save();
    EXPECT_EQ(f.model->overlaySetting(2).content, OverlayContent::title(titleOf("Ann")));
}

TEST(OverlayTile, EditTitleOpensTheEditorWithoutChangingTheSlot) {
    BarFixture f;
    const TitleContent title = titleOf("Ann", "Host", TitleTemplate::centre);
    f.model->setOverlay(3, OverlayContent::title(title));
    f.services->clearCalls();
    auto menu = f.bar.tile(3)->makeMenu();
    auto items = entries(*menu);
    ASSERT_TRUE(items.count("Edit Title\u2026"));
    EXPECT_FALSE(items.count("New Title\u2026"));
    items.at("Edit Title\u2026")->trigger();
    ASSERT_NE(f.bar.titleSheet(), nullptr);
    EXPECT_EQ(f.bar.titleSheet()->title(), title);
    EXPECT_EQ(f.model->overlaySetting(3).content, OverlayContent::title(title));
    EXPECT_TRUE(f.services->calls().empty());
}

TEST(OverlayTile, AClickTogglesThroughTheServicesAndWithoutThemDoesNothing) {
    BarFixture f;
    QTest::mouseClick(f.bar.tile(3), Qt::LeftButton);
    EXPECT_EQ(f.services->calls(), std::vector<std::string>{"toggleOverlay(3)"});
    f.model->services.set(nullptr);
    QTest::mouseClick(f.bar.tile(3), Qt::LeftButton);
    entries(*f.bar.tile(3)->makeMenu()).at("Put On Air")->trigger();
    EXPECT_EQ(f.services->calls().size(), 1u);
}

TEST(OverlayTile, CompactTilesAreNarrowerAndKeepTheNameToOneLine) {
    BarFixture f;
    f.model->setOverlay(1, OverlayContent::title(titleOf("A rather long first line", "and a second line too")));
    OverlayTile* tile = f.bar.tile(1);
    tile->resize(tile->sizeHint());
    EXPECT_EQ(tile->width(), 104);
    EXPECT_EQ(tile->shownNameLines().size(), 2);
    f.bar.setCompact(true);
    tile->resize(tile->sizeHint());
    EXPECT_EQ(tile->width(), 82);
    const QStringList lines = tile->shownNameLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QChar(0x2026)));
}

}  // namespace
}  // namespace velmorant
