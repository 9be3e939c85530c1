#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include "DeckTestSupport.h"
#include "ViewTestSupport.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsStore.h"
#include "ui/deck/DeckResizeHandle.h"
#include "ui/deck/DeckSurface.h"
#include "ui/deck/StageTimelineDivider.h"
#include "ui/kit/FadingSnapshot.h"
#include "ui/status/StatusBar.h"
#include "ui/stage/LiveMonitor.h"
#include "ui/stage/ProgramMonitor.h"
#include "ui/stage/VideoSurfaceHost.h"

namespace velmorant {
namespace {

using Keys = DeckStoredSizes;

DeckSurface::Options placeholders() {
    DeckSurface::Options options;
    options.placeholderPictures = true;
    return options;
}

/// Laid out at its size, as in a window.
void show(DeckSurface& deck, int width, int height) {
    deck.resize(width, height);
    deck.show();
}

double storedIn(test::FakeAppState& model, const char* key) {
    return model->settings().defaults()->object(key)->get<double>();
}

TEST(DeckSurface, TheDockedMixerFollowsItsKeysWhoeverWritesThem) {
    test::FakeAppState model;
    model->settings().defaults()->set(Keys::mixerPlacementKey, "docked");
    DeckSurface deck(*model, placeholders());
    show(deck, 1600, 900);
    ASSERT_FALSE(deck.mixer()->isHidden());
    EXPECT_EQ(deck.mixer()->width(), 380);

    deck.mixer()->titleButton()->click();  // the mixer's own collapse
    EXPECT_EQ(deck.mixer()->width(), 38) << "the deck narrows the column at once";
    model->settings().defaults()->set(Keys::mixerCollapsedKey, false);
    EXPECT_EQ(deck.mixer()->width(), 380);

    deck.mixer()->hideButton()->click();
    EXPECT_TRUE(deck.mixer()->isHidden());
    EXPECT_EQ(deck.mixerHandle(), nullptr);
    model->settings().defaults()->set(Keys::mixerPlacementKey, "docked");  // a menu or a workspace
    EXPECT_FALSE(deck.mixer()->isHidden());
    for (const char* other : {"window", "bogus"}) {
        model->settings().defaults()->set(Keys::mixerPlacementKey, other);
        EXPECT_TRUE(deck.mixer()->isHidden()) << other;
    }
}

TEST(DeckSurface, MixerHandleDragClickAndAccessibility) {
    test::FakeAppState model;
    model->settings().defaults()->set(Keys::mixerPlacementKey, "docked");
    DeckSurface deck(*model, placeholders());
    show(deck, 1600, 900);
    DeckResizeHandle* handle = deck.mixerHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(deck.mixer()->width(), 380);
    EXPECT_EQ(handle->toolTip(), "Drag to resize the Audio Mixer.");

    test::drag(handle, {{-10, 0}, {-50, 0}});
    EXPECT_EQ(storedIn(model, Keys::mixerWidthKey), 430);
    EXPECT_EQ(deck.mixer()->width(), 430);
    EXPECT_FALSE(deck.sizing().mixerDragStart());
    EXPECT_TRUE(handle->toolTip().endsWith(". Double-click for the automatic size."));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(handle);
    EXPECT_EQ(accessible->text(QAccessible::Value), "Set by you");

    test::doubleClick(handle);
    EXPECT_EQ(storedIn(model, Keys::mixerWidthKey), 380);
    EXPECT_EQ(accessible->text(QAccessible::Value), "Automatic");
    test::doubleClick(handle);  // already automatic: stores 380 again
    EXPECT_EQ(storedIn(model, Keys::mixerWidthKey), 380);

    accessible->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(storedIn(model, Keys::mixerWidthKey), 404);
    EXPECT_EQ(deck.mixer()->width(), 404);
}

TEST(DeckSurface, CollapsedOrUndockedMixerHasNoHandle) {
    struct Case {
        const char* placement;
        bool collapsed;
        bool mixerShown;
    };
    for (const Case c : {Case{"docked", true, true}, Case{"window", false, false}, Case{"hidden", false, false},
                         Case{"sideways", false, false}}) {
        test::FakeAppState model;
        model->settings().defaults()->set(Keys::mixerPlacementKey, c.placement);
        model->settings().defaults()->set(Keys::mixerCollapsedKey, c.collapsed);
        DeckSurface deck(*model, placeholders());
        show(deck, 1600, 900);
        EXPECT_EQ(deck.mixerHandle(), nullptr) << c.placement;
        EXPECT_EQ(deck.mixer()->isVisibleTo(&deck), c.mixerShown) << c.placement;
        const int timelineRight = deck.timeline()->geometry().right() + 1;
        EXPECT_EQ(timelineRight, c.mixerShown ? 1600 - 16 - 38 - 12 : 1600 - 16) << c.placement;
    }
}

TEST(DeckSurface, AnyWriterOfTheInputsHeightResizesTheBarAtOnce) {
    test::FakeAppState model;
    DeckSurface deck(*model, placeholders());
    show(deck, 1400, 1000);
    ASSERT_EQ(deck.inputsBar()->height(), 72);
    const auto gapBelow = [&] { return deck.bracketBand()->y() - (deck.inputsBar()->y() + deck.inputsBar()->height()); };
    const int gap = gapBelow();
    // A workspace, the size menu or another window writes the store itself.
    model->settings().defaults()->set(Keys::inputsHeightKey, 120.0);
    EXPECT_EQ(deck.inputsBar()->height(), 120);
    EXPECT_EQ(gapBelow(), gap) << "the rows below move with it";
    model->settings().defaults()->remove(Keys::inputsHeightKey);
    EXPECT_EQ(deck.inputsBar()->height(), 72);
    EXPECT_EQ(gapBelow(), gap);
}

TEST(DeckSurface, StageDividerAndInputsHandleResizeTheirAreas) {
    test::FakeAppState model;
    DeckSurface deck(*model, placeholders());
    show(deck, 1400, 1000);
    const double stageBefore = deck.deckLayout().stageHeight;
    const int timelineBefore = deck.timeline()->height();
    EXPECT_FALSE(deck.divider()->isCustom());
    test::drag(deck.divider(), {{0, -5}, {0, -12}, {0, -40}});
    EXPECT_EQ(storedIn(model, Keys::stageHeightKey), stageBefore - 40);
    EXPECT_EQ(deck.stage()->height(), std::lround(stageBefore - 40));
    EXPECT_TRUE(deck.divider()->isCustom());
    EXPECT_EQ(deck.environment().stageLimit, stageBefore - 40);
    // The fixed rows follow the stage up; the timeline grows by as much.
    EXPECT_EQ(deck.inputsBar()->y(), std::lround(12 + stageBefore - 40 + 12));
    EXPECT_NEAR(deck.timeline()->height(), timelineBefore + 40, 1);

    EXPECT_EQ(deck.inputsBar()->height(), 72);
    test::drag(deck.inputsHandle(), {{0, 30}});
    EXPECT_EQ(storedIn(model, Keys::inputsHeightKey), 102);
    EXPECT_EQ(deck.inputsBar()->height(), 102);
    EXPECT_EQ(deck.inputsBar()->tileHeight(), 102) << "the bar reads the same key by the same rule";
    QAccessible::queryAccessibleInterface(deck.divider())->actionInterface()->doAction("Size the stage automatically");
    EXPECT_EQ(storedIn(model, Keys::stageHeightKey), 0);
    EXPECT_FALSE(deck.divider()->isCustom());
}

TEST(DeckSurface, OperatorModeRemovesTheStatusBarAndRaisesTheStageLimit) {
    for (bool reduceMotion : {false, true}) {
        test::ScopedAccessibility accessibility({.reduceMotion = reduceMotion});
        test::FakeAppState model;
        DeckSurface deck(*model, placeholders());
        show(deck, 1400, 1000);
        ASSERT_NE(deck.statusBar(), nullptr);
        EXPECT_EQ(deck.statusBar()->graphicsEffect(), nullptr) << "the bar draws plainly until it fades";
        const double barHeight = deck.deckLayout().statusBarHeight;
        EXPECT_GT(barHeight, 0);
        const double limit = deck.deckLayout().stageLimit;
        const double bandHeight = deck.deckLayout().bracketBand.height();
        const QRect timelineWas = deck.timeline()->geometry();
        model->settings().operatorMode.set(true);
        ASSERT_EQ(deck.rowsMotion() != nullptr, !reduceMotion);
        if (!reduceMotion) {
            // The rows move to the new layout over 0.15 s, from where they stood.
            ASSERT_EQ(deck.rowsMotion()->state(), QAbstractAnimation::Running);
            EXPECT_EQ(deck.rowsMotion()->duration(), 150);
            EXPECT_EQ(deck.timeline()->geometry(), timelineWas);
            deck.rowsMotion()->setCurrentTime(75);
            EXPECT_GT(deck.timeline()->geometry().bottom(), timelineWas.bottom());
            EXPECT_LT(deck.timeline()->geometry().bottom() + 1, 1000 - 12);
            deck.rowsMotion()->setCurrentTime(150);
        }
        EXPECT_EQ(deck.statusBar(), nullptr);
        EXPECT_EQ(deck.deckLayout().statusBarHeight, 0);
        // The band drops its detail row in Operator Mode; the stage gains that room too.
        const double bandSaved = bandHeight - deck.deckLayout().bracketBand.height();
        EXPECT_GE(bandSaved, 0);
        EXPECT_EQ(deck.deckLayout().stageLimit, limit + barHeight + bandSaved);
        EXPECT_EQ(deck.timeline()->geometry().bottom() + 1, 1000 - 12);
        model->settings().operatorMode.set(false);
        ASSERT_NE(deck.statusBar(), nullptr);
        EXPECT_TRUE(deck.statusBar()->isVisibleTo(&deck));
        EXPECT_EQ(deck.deckLayout().stageLimit, limit);
        EXPECT_EQ(deck.rowsMotion() && deck.rowsMotion()->state() == QAbstractAnimation::Running, !reduceMotion);
        if (deck.rowsMotion()) deck.rowsMotion()->setCurrentTime(150);
        EXPECT_EQ(deck.timeline()->geometry(), deck.deckLayout().timeline.toRect()) << "the move ends on the layout";
        // It fades back in through an effect that is gone once the fade ends.
        EXPECT_EQ(deck.statusBar()->graphicsEffect() != nullptr, !reduceMotion);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !deck.statusBar()->graphicsEffect(); }));
    }
}

TEST(DeckSurface, TheStatusBarFadesOutWhereItStoodWhenOperatorModeComesOn) {
    for (bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        test::ScopedAccessibility accessibility({.reduceMotion = reduceMotion});
        test::FakeAppState model;
        DeckSurface deck(*model, placeholders());
        show(deck, 1400, 1000);
        StatusBar* bar = deck.statusBar();
        ASSERT_NE(bar, nullptr);
        const QRect stood = bar->geometry();
        model->settings().operatorMode.set(true);
        EXPECT_FALSE(bar->isVisibleTo(&deck)) << "out of the layout at once";
        const auto snapshots = FadingSnapshot::fadingOver(&deck);
        if (reduceMotion) {
            EXPECT_TRUE(snapshots.empty());
            continue;
        }
        ASSERT_EQ(snapshots.size(), 1u);
        EXPECT_EQ(snapshots.front()->geometry(), stood);
        EXPECT_EQ(snapshots.front()->animation()->duration(), 150);
        snapshots.front()->animation()->setCurrentTime(150);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(FadingSnapshot::fadingOver(&deck).empty());
    }
}

TEST(DeckSurface, ALayoutSettlesWithoutAskingForAnother) {
    test::FakeAppState model;
    model->settings().defaults()->set(Keys::mixerPlacementKey, "docked");
    DeckSurface deck(*model, placeholders());
    show(deck, 1400, 900);
    QApplication::processEvents();
    const int settled = deck.layoutCount();
    const DeckLayoutEnv environment = deck.environment();
    QApplication::processEvents();
    EXPECT_EQ(deck.layoutCount(), settled);
    // Across the compact width: the input tiles change height, the rows follow in the same pass.
    deck.resize(1100, 900);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_LE(deck.layoutCount(), settled + 2);
    EXPECT_TRUE(deck.environment().compact);
    EXPECT_EQ(deck.inputsBar()->height(), 58);
    EXPECT_NE(deck.environment(), environment);
}

TEST(DeckSurface, AWindowKeepsTheSmallestDeckAndTheStageItsLeastHeight) {
    test::FakeAppState model;
    QMainWindow window;
    auto* deck = new DeckSurface(*model, placeholders());
    window.setCentralWidget(deck);
    window.resize(1400, 1000);
    window.show();
    QApplication::processEvents();
    // Asked for less, the window keeps the deck's smallest size (that of the compact deck it
    // then is): the rows never overlap.
    window.resize(300, 200);
    QApplication::processEvents();
    const QSize smallest = deck->minimumSizeHint();
    EXPECT_TRUE(deck->environment().compact);
    EXPECT_GE(smallest.width(), deck->statusBar()->minimumSizeHint().width());
    EXPECT_GE(deck->width(), smallest.width());
    EXPECT_GE(deck->height(), smallest.height());
    EXPECT_GE(deck->deckLayout().stageLimit, 160);
    const DeckLayout& layout = deck->deckLayout();
    // Top to bottom without overlap: stage, tiles, band, strip, timeline, status bar.
    EXPECT_LE(layout.stage.bottom(), layout.inputs.top());
    EXPECT_LE(layout.inputs.bottom(), layout.bracketBand.top());
    EXPECT_LE(layout.bracketBand.bottom(), layout.commandStrip.top());
    EXPECT_LE(layout.commandStrip.bottom(), layout.timeline.top());
    EXPECT_LE(layout.timeline.bottom(), layout.statusBar.top());
    EXPECT_GE(layout.timeline.height(), 0);
}

TEST(DeckSurface, OpenTabUsesTheCallerOrWritesTheSidebarOnlyWhenItDiffers) {
    test::FakeAppState model;
    int notified = 0;
    const Connection listening = model->sidebar.connect([&](SidebarItem) { ++notified; });
    {
        DeckSurface deck(*model, placeholders());
        deck.openTab(ShelfTab::clips);
        EXPECT_EQ(model->sidebar(), SidebarItem::clips);
        EXPECT_EQ(notified, 1);
        deck.openTab(ShelfTab::clips);
        EXPECT_EQ(notified, 1) << "already showing clips: nothing written";
        deck.statusBar()->openTab(ShelfTab::diagnostics);
        EXPECT_EQ(model->sidebar(), SidebarItem::diagnostics);
    }
    std::vector<ShelfTab> opened;
    DeckSurface::Options options = placeholders();
    options.onOpenTab = [&](ShelfTab tab) { opened.push_back(tab); };
    DeckSurface deck(*model, options);
    deck.statusBar()->openTab(ShelfTab::stream);
    EXPECT_EQ(opened, std::vector<ShelfTab>{ShelfTab::stream});
    EXPECT_EQ(model->sidebar(), SidebarItem::diagnostics);
}

TEST(DeckSurface, PushesTheDeckValuesAndShowsThePicturesPlaceholders) {
    test::FakeAppState model;
    model->settings().defaults()->set(Keys::inputsHeightKey, 500);
    bool recording = false;
    DeckSurface::Options options = placeholders();
    options.hasRecording = [&] { return recording; };
    DeckSurface deck(*model, options);
    for (int width : {1000, 1400}) {
        show(deck, width, 900);
        EXPECT_EQ(deck.stage()->deckEnvironment(), deck.environment());
        EXPECT_EQ(deck.environment().compact, width < 1120);
        EXPECT_EQ(deck.environment().stageWidth, width - 32);
        EXPECT_EQ(deck.inputsBar()->height(), 200);
    }
    const double limit = deck.deckLayout().stageLimit;
    recording = true;
    deck.refresh();
    EXPECT_EQ(deck.deckLayout().stageLimit, std::max(160.0, limit - 32));

    // The Program monitor shows its snapshot placeholder colour.
    const QImage image = deck.grab().toImage();
    QWidget* picture = deck.stage()->program()->surface();
    const QRect program(picture->mapTo(&deck, QPoint(0, 0)), picture->size());
    ASSERT_FALSE(program.isEmpty());
    const QPoint probe = program.topLeft() + QPoint(6, 6);
    EXPECT_TRUE(test::near(QColor(image.pixel(probe)), VideoSurfaceHost::placeholderFor(MonitorChannel::program).fill, 2));
    EXPECT_EQ(deck.accessibleName(), "Deck");
}

TEST(DeckSurface, TheStageLimitFollowsTheModelsRecording) {
    // As the window builds it: no recording query of its own, so the model's is read.
    test::FakeAppState model;
    DeckSurface deck(*model, placeholders());
    show(deck, 1400, 900);
    // What the timeline leaves the stage, with the rows as last laid out.
    auto limitWith = [&](double timelineRoom) {
        const DeckLayout& laid = deck.deckLayout();
        return std::max(160.0, 900 - (laid.fixedRowsHeight + 48 + timelineRoom + laid.statusBarHeight));
    };
    EXPECT_EQ(deck.deckLayout().stageLimit, limitWith(158));
    EngineStatus status = model->engine();
    status.frameRate = FrameRate{1, 25};
    status.hasFrames = true;
    status.seriesID = Uuid::random();
    model->engine.set(status);
    EXPECT_EQ(deck.deckLayout().stageLimit, limitWith(190)) << "the timeline takes 190 with a recording";
    EXPECT_GT(deck.deckLayout().stageLimit, 160);
    status.hasFrames = false;
    status.seriesID.reset();
    model->engine.set(status);
    EXPECT_EQ(deck.deckLayout().stageLimit, limitWith(158));
}

}  // namespace
}  // namespace velmorant
