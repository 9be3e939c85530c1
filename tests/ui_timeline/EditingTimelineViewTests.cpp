// The editing timeline view in the deck over a test model: its heights with and without a
// recording, silent lanes, empty states and help texts, zoom changes and requests, the archive's
// window, receipts in the footer, the learned tips, and a status tick that lays nothing out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include "AppearanceSteps.h"
#include "TimelineTestModel.h"
#include "app/support/FakeServices.h"
#include "control/DeckSpeech.h"
#include "delay/ProgramTimeline.h"
#include "timeline/TimelineDataSource.h"
#include "timeline/TimelineThumbnailService.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/OpacityFade.h"
#include "ui/kit/model/Theme.h"
#include "ui/timeline/EditReceipt.h"
#include "ui/timeline/EditingTimelineView.h"
#include "ui/timeline/TimelineBar.h"
#include "ui/timeline/TimelineCanvas.h"
#include "ui/timeline/TimelineGutter.h"
#include "ui/timeline/TimelineHint.h"
#include "ui/timeline/TimelineHoverReadout.h"
#include "ui/timeline/model/TimelineInteraction.h"
#include "ui/timeline/model/TimelineNavigator.h"
#include "ui/timeline/model/TimelineViewport.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

const FrameRate fps30(1, 30);

/// Moves a running fade to its end.
void toEnd(OpacityFade* fade) {
    if (fade->isRunning()) fade->animation()->setCurrentTime(fade->animation()->duration());
}

double opacityOf(const QWidget* widget) {
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

/// Installs accessibility values for the life of the object.
class ScopedReduceMotion {
public:
    explicit ScopedReduceMotion(bool reduce = true) {
        AccessibilitySettings::Values values;
        values.reduceMotion = reduce;
        AccessibilitySettings::install(std::make_shared<SettableAccessibilitySettings>(values));
    }
    ~ScopedReduceMotion() { AccessibilitySettings::install(nullptr); }
};

class EditingTimelineViewTest : public ::testing::Test {
protected:
    void SetUp() override { DeckSpeech::shared().reset(); }

    void makeView() {
        view = std::make_unique<EditingTimelineView>(*model, speech);
        view->setActiveCheck([this] { return active; });
        view->resize(1200, 220);
        view->show();
        QCoreApplication::processEvents();
    }
    /// An edit list in the services, and Program on the edited delay; the list is returned.
    std::shared_ptr<ProgramTimeline> editedDelay() {
        auto services = std::make_shared<FakeServices>();
        auto timeline = std::make_shared<ProgramTimeline>(fps30);
        services->timeline = timeline;
        model->services.set(services);
        return timeline;
    }
    void onTheEditedDelay() {
        ProgramStatus program = model->program();
        program.source = ProgramSource::editedDelay;
        model->program.set(program);
    }
    /// Removes frames 4000…4120 and tells the delay's status, which makes a receipt.
    void removeFourSeconds(ProgramTimeline& timeline, std::string reason = "") {
        EditDecision edit;
        edit.id = Uuid::random();
        edit.action = EditAction::remove();
        edit.sourceStart = 4000;
        edit.sourceEnd = 4120;
        edit.reason = std::move(reason);
        timeline.apply(edit);
        model->programDelay.mutate([&](ProgramDelayStatus& delay) {
            delay.removedFrames = timeline.removedFrames();
            delay.editCount = timeline.editCount();
            delay.canUndo = true;
        });
    }
    /// A recording at 30 fps with the delay on air: Program at `program`, live at `live`.
    void live(int64_t program, int64_t live) {
        model->settings().programDelayEnabled.set(true);
        model->engine.mutate([&](EngineStatus& engine) {
            engine.hasFrames = true;
            engine.frameRate = fps30;
            engine.liveFrame = live;
            engine.oldestFrame = 0;
            engine.seriesID = series;
            engine.deviceID = CaptureDeviceID{CaptureManufacturer{}, "cam"};
            engine.captureState = CaptureState::capturing();
        });
        model->programDelay.mutate([&](ProgramDelayStatus& delay) {
            delay.programFrame = program;
            delay.liveFrame = live;
            delay.state = ProgramDelayState::onAir();
        });
        ClocksSnapshot clocks = model->clocks.snapshot();
        clocks.liveFrame = live;
        clocks.oldestFrame = 0;
        clocks.programFrame = program;
        clocks.delayFrames = live - program;
        model->clocks.apply(clocks);
        model.drain();
    }

    test::FakeAppState model;
    DeckSpeech speech;
    Uuid series = Uuid::random();
    bool active = true;
    std::unique_ptr<EditingTimelineView> view;
};

TEST_F(EditingTimelineViewTest, heightsAndTheBarFollowTheRecording) {
    makeView();
    EXPECT_EQ(view->minimumSizeHint().height(), 158);
    EXPECT_TRUE(view->bar()->isHidden());
    EXPECT_FALSE(view->emptyState()->isHidden());
    EXPECT_EQ(view->emptyState()->text(), "Select an input to begin.");
    live(3000, 4800);
    QCoreApplication::processEvents();
    toEnd(view->emptyStateFade());
    EXPECT_EQ(view->minimumSizeHint().height(), 190);
    EXPECT_FALSE(view->bar()->isHidden());
    EXPECT_TRUE(view->emptyState()->isHidden());
    EXPECT_EQ(view->bar()->height(), 28);
}

TEST_F(EditingTimelineViewTest, theBarAndTheEmptyStateFadeInAndOutAndAtOnceWithReduceMotion) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        std::optional<ScopedReduceMotion> reduced;
        if (reduce) reduced.emplace();
        model = test::FakeAppState();
        makeView();
        OpacityFade* bar = view->barFade();
        OpacityFade* empty = view->emptyStateFade();
        EXPECT_EQ(bar->animation()->duration(), 150);
        EXPECT_EQ(empty->animation()->duration(), 150);

        // The recording arrives: the bar fades in, the empty state fades out.
        live(3000, 4800);
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->isRunning(), !reduce);
        EXPECT_EQ(empty->isRunning(), !reduce);
        EXPECT_FALSE(view->bar()->isHidden()) << "shown at once, as it fades in";
        EXPECT_EQ(view->emptyState()->isHidden(), reduce) << "still there while it fades out";
        if (!reduce) {
            bar->animation()->setCurrentTime(75);
            empty->animation()->setCurrentTime(75);
            EXPECT_GT(opacityOf(view->bar()), 0.0);
            EXPECT_LT(opacityOf(view->bar()), 1.0);
            EXPECT_GT(opacityOf(view->emptyState()), 0.0);
            EXPECT_LT(opacityOf(view->emptyState()), 1.0);
        }
        toEnd(bar);
        toEnd(empty);
        EXPECT_FALSE(view->bar()->isHidden());
        EXPECT_EQ(opacityOf(view->bar()), 1.0);
        EXPECT_TRUE(view->emptyState()->isHidden());
        EXPECT_EQ(view->bar()->geometry(), QRect(0, 0, view->width(), EditingTimelineView::barHeight));

        // The recording goes: the bar keeps its row until it has faded out, then the canvas
        // area takes the top.
        model->engine.mutate([](EngineStatus& engine) {
            engine.hasFrames = false;
            engine.seriesID.reset();
        });
        model.drain();
        QCoreApplication::processEvents();
        ASSERT_FALSE(model->hasRecording());
        EXPECT_EQ(bar->isRunning(), !reduce);
        EXPECT_EQ(view->bar()->isHidden(), reduce);
        EXPECT_EQ(view->emptyState()->isHidden(), false) << "the empty state is shown at once as it fades in";
        toEnd(bar);
        toEnd(empty);
        EXPECT_TRUE(view->bar()->isHidden());
        EXPECT_EQ(opacityOf(view->emptyState()), 1.0);
        EXPECT_EQ(view->findChild<QWidget*>("canvasArea")->y(), 0);
        view.reset();
    }
}

TEST_F(EditingTimelineViewTest, theEmptyStateFollowsTheAppearanceAppliedAfterItWasBuilt) {
    // The window's appearance is applied once the deck is built, and again when the operator
    // changes it: the empty state's ground and ink follow each time.
    makeView();
    QLabel* empty = view->emptyState();
    const struct {
        const char* name;
        QColor window, base;
        ColorScheme scheme;
    } appearances[] = {{"dark", QColor(45, 45, 48), QColor(30, 30, 32), ColorScheme::dark},
                       {"light", QColor(239, 239, 239), Qt::white, ColorScheme::light},
                       {"dark again", QColor(45, 45, 48), QColor(30, 30, 32), ColorScheme::dark}};
    for (const auto& a : appearances) {
        SCOPED_TRACE(a.name);
        QPalette palette;
        palette.setColor(QPalette::Window, a.window);
        palette.setColor(QPalette::Base, a.base);
        view->setPalette(palette);
        QCoreApplication::processEvents();
        EXPECT_TRUE(empty->autoFillBackground());
        EXPECT_EQ(empty->palette().color(empty->backgroundRole()), a.base);
        EXPECT_EQ(empty->palette().color(QPalette::WindowText), Theme::secondary(a.scheme));
    }
}

TEST_F(EditingTimelineViewTest, theFooterAndTheLaneNamesFollowTheAppearanceAppliedAfterTheyWereBuilt) {
    live(3000, 4800);
    model->engine.mutate([](EngineStatus& engine) { engine.seriesStartDate = Date{} + std::chrono::hours(9); });
    model->sidebar.set(SidebarItem::programDelay);
    ProgramStatus program = model->program();
    program.source = ProgramSource::editedDelay;
    model->program.set(program);
    model->delayEditsModel.editIn.set(3500);
    model->delayEditsModel.editOut.set(3600);
    model.drain();
    makeView();
    view->interaction().setHoverFrame(3550);
    ASSERT_FALSE(view->hoverReadout()->isHidden());
    ASSERT_TRUE(view->footerHint()->shownHint());
    ASSERT_FALSE(view->footerHint()->shownHint()->isWarning);
    ASSERT_FALSE(view->selectionLabel()->text().isEmpty());
    EditReceipt receipt;
    receipt.id = Uuid::random();
    receipt.headline = "Removed 4.0 s";
    receipt.delayNow = "26.0 s";
    view->receiptRow()->setReceipt(receipt);
    for (const test::AppearanceStep& a : test::appearanceSteps) {
        SCOPED_TRACE(a.name);
        view->setPalette(a.palette());
        QCoreApplication::processEvents();
        const auto ink = [](const QWidget* widget) { return widget->palette().color(QPalette::WindowText); };
        EXPECT_EQ(ink(view->footerHint()), Theme::secondary(a.scheme));
        EXPECT_EQ(ink(view->selectionLabel()), Theme::inkColor(Theme::Role::caution, a.scheme));
        EXPECT_EQ(ink(view->hoverReadout()), Theme::secondary(a.scheme));
        EXPECT_EQ(ink(view->gutter()->laneWidget(0)), Theme::secondary(a.scheme));
        EXPECT_EQ(test::symbolInk(view->receiptRow()->symbol()->pixmap()), Theme::secondary(a.scheme).rgb());
    }
}

TEST_F(EditingTimelineViewTest, emptyStatesFromTheLiveEngine) {
    makeView();
    model->engine.mutate([](EngineStatus& engine) { engine.deviceID = CaptureDeviceID{CaptureManufacturer{}, "cam"}; });
    EXPECT_EQ(view->emptyState()->text(), "The timeline fills as Velmorant Vazaro records the input.");
    model->engine.mutate([](EngineStatus& engine) { engine.captureState = CaptureState::starting(); });
    EXPECT_EQ(view->emptyState()->text(), "Waiting for the first frames from the input.");
    model->engine.mutate([](EngineStatus& engine) { engine.captureState = CaptureState::error("gone"); });
    EXPECT_EQ(view->emptyState()->text(), "The timeline fills as Velmorant Vazaro records the input.");
}

TEST_F(EditingTimelineViewTest, helpTextFollowsTheToolOnlyInProgramFocus) {
    makeView();
    EXPECT_EQ(view->helpText().rfind("To cut a mistake before it airs", 0), 0u);
    model->editTool.set(EditTool::range);
    EXPECT_EQ(view->helpText(), "Drag across the mistake after the Program line, where it has not aired yet.");
    model->editTool.set(EditTool::blade);
    EXPECT_EQ(view->helpText(), "Click to add a cut point. Blade removes nothing.");
    model->sidebar.set(SidebarItem::replay);
    EXPECT_EQ(view->helpText(), "Drag to move the playhead · I and O set clip points · S saves a clip.");
}

TEST_F(EditingTimelineViewTest, silentLanesCollapseUntilExpandedForTheSeries) {
    model->timelineData = std::make_shared<TimelineDataSource>(fps30);
    live(3000, 4800);
    model->meters.resetSeries(1);
    makeView();
    EXPECT_EQ(view->silentLanes(), (std::array<bool, 2>{true, true}));
    QToolButton* a1 = view->gutter()->button(0);
    ASSERT_NE(a1, nullptr);
    QTest::mouseClick(a1, Qt::LeftButton);
    EXPECT_EQ(view->expandedSilentLanes(), std::set<int>{0});
    // A new series starts with every silent lane collapsed.
    model->engine.mutate([](EngineStatus& engine) { engine.seriesID = Uuid::random(); });
    EXPECT_TRUE(view->expandedSilentLanes().empty());
    // An open archive shows both lanes whatever the meters say.
    ArchiveStatus archive;
    archive.seriesID = Uuid::random();
    archive.format.frameRate = fps30;
    archive.range = {0, 999};
    model->replayModel.archive.set(archive);
    EXPECT_EQ(view->silentLanes(), (std::array<bool, 2>{false, false}));
}

TEST_F(EditingTimelineViewTest, theBarsFramingFollowsTheDeckFocus) {
    live(3000, 4800);
    model->sidebar.set(SidebarItem::programDelay);
    makeView();
    TimelineBar& bar = *view->bar();
    ASSERT_EQ(bar.mode(), TimelineFramingMode::upNext);
    EXPECT_TRUE(bar.framingButton(TimelineFraming::upNext)->isChecked());

    // Vazaro focus has no Up Next: the bar and its window picker read Latest.
    model->sidebar.set(SidebarItem::replay);
    EXPECT_EQ(bar.mode(), TimelineFramingMode::latest);
    EXPECT_EQ(bar.windowPicker()->mode(), TimelineFramingMode::latest);
    EXPECT_FALSE(bar.framingButton(TimelineFraming::upNext)->isChecked());
    EXPECT_FALSE(bar.framingButton(TimelineFraming::upNext)->isEnabled());
    EXPECT_TRUE(bar.framingButton(TimelineFraming::live)->isChecked());

    model->sidebar.set(SidebarItem::programDelay);
    EXPECT_EQ(bar.mode(), TimelineFramingMode::upNext);
    EXPECT_TRUE(bar.framingButton(TimelineFraming::upNext)->isChecked());
}

TEST_F(EditingTimelineViewTest, aZoomChangeInUpNextLeavesItAtTheSameProportion) {
    live(3000, 4800);
    model->delayEditsModel.timelineZoomSeconds.set(120);
    makeView();
    const auto range = TimelineViewport::upNextRange(TimelineFramingInputs::of(*model, nullptr));
    ASSERT_TRUE(range);
    const double span = double(range->upperBound - range->lowerBound) / 30;
    model->delayEditsModel.timelineZoomSeconds.set(60);
    EXPECT_NEAR(model->delayEditsModel.timelineZoomSeconds(), span / 2, 1e-9);
    EXPECT_FALSE(model->delayEditsModel.timelineFollowsLive());
}

TEST_F(EditingTimelineViewTest, aZoomChangeInLatestChangesNothingElse) {
    live(3000, 4800);
    model->delayEditsModel.timelineZoomSeconds.set(120);
    makeView();
    view->selectFraming(TimelineFraming::live);
    model->delayEditsModel.timelineZoomSeconds.set(60);
    EXPECT_EQ(model->delayEditsModel.timelineZoomSeconds(), 60);
    EXPECT_TRUE(model->delayEditsModel.timelineFollowsLive());
}

TEST_F(EditingTimelineViewTest, zoomRequestsReachOnlyTheActiveWindowAndOnlyWithTheirTypes) {
    live(3000, 4800);
    makeView();
    const double before = model->delayEditsModel.timelineZoomSeconds();
    active = false;
    TimelineZoomRequest::post(2);
    EXPECT_EQ(model->delayEditsModel.timelineZoomSeconds(), before);
    EXPECT_TRUE(model->delayEditsModel.timelineFollowsLive());
    active = true;
    const std::vector<QVariantMap> ignored{
        {{"factor", QString("2")}},
        {{"factor", 2}},
        {{"factor", std::nan("")}},
        {{"factor", INFINITY}},
        {{"fitBuffer", 1}},
        {{"fitBuffer", false}},
        {{"fitbuffer", true}},
        {},
    };
    for (const QVariantMap& request : ignored) {
        view->zoomRequested(request);
        EXPECT_EQ(model->delayEditsModel.timelineZoomSeconds(), before);
        EXPECT_TRUE(model->delayEditsModel.timelineFollowsLive());
    }
    TimelineZoomRequest::post(2);
    EXPECT_FALSE(model->delayEditsModel.timelineFollowsLive());
    const double zoomed = model->delayEditsModel.timelineZoomSeconds();
    EXPECT_LT(zoomed, before);

    // Zoom, then fit: ends where a fit alone ends.
    view->selectFraming(TimelineFraming::upNext);
    view->zoomRequested({{"fitBuffer", true}});
    const double fitted = model->delayEditsModel.timelineZoomSeconds();
    view->selectFraming(TimelineFraming::upNext);
    view->zoomRequested({{"factor", 4.0}, {"fitBuffer", true}});
    EXPECT_EQ(model->delayEditsModel.timelineZoomSeconds(), fitted);
}

TEST_F(EditingTimelineViewTest, anArchivePlacesItsWindowAndClearsThePointerBookkeeping) {
    live(3000, 4800);
    makeView();
    auto open = [&](FrameRange range) {
        ArchiveStatus archive;
        archive.seriesID = Uuid::random();
        archive.format.frameRate = fps30;
        archive.range = range;
        view->interaction().dragStartFrame = 12;
        view->interaction().pressedMarker = ReplayMarker{};
        model->replayModel.archive.set(archive);
    };
    open({0, 999});  // shorter than the 60-second window
    EXPECT_EQ(view->interaction().archiveRightEdge(), std::nullopt);
    EXPECT_FALSE(view->interaction().dragStartFrame);
    EXPECT_FALSE(view->interaction().pressedMarker);
    open({100, 9999});
    EXPECT_EQ(view->interaction().archiveRightEdge(), 100 + 1800 - 90);
    model->replayModel.archive.set(std::nullopt);
    EXPECT_EQ(view->interaction().archiveRightEdge(), std::nullopt);

    // Leaving the screen forgets the last thumbnail request.
    view->interaction().lastThumbKey = "key";
    view->hide();
    EXPECT_TRUE(view->interaction().lastThumbKey.empty());
}

TEST_F(EditingTimelineViewTest, leavingTheScreenEmptiesTheThumbnailsOfTheTimelineDataHeldThen) {
    const auto withThumbnail = [] {
        auto data = std::make_shared<TimelineDataSource>(fps30);
        data->thumbnails = TimelineThumbnailService::create(nullptr, nullptr, VideoColorspace::rec709, 48, 1 << 20);
        data->thumbnails->store(PixelBuffer::create(PixelFormat::bgra, 85, 48), 5);
        return data;
    };
    const auto first = withThumbnail();
    model->timelineData = first;
    makeView();
    // The data the model holds when the view leaves the screen, not the one it held when made.
    const auto second = withThumbnail();
    model->timelineData = second;
    view->hide();
    EXPECT_EQ(second->thumbnails->imageNear(5, 0), nullptr);
    EXPECT_NE(first->thumbnails->imageNear(5, 0), nullptr);

    // Without timeline data there is nothing to let go.
    model->timelineData = nullptr;
    view->show();
    view->interaction().lastThumbKey = "key";
    view->hide();
    EXPECT_TRUE(view->interaction().lastThumbKey.empty());
}

TEST_F(EditingTimelineViewTest, aRemovalShowsItsReceiptInTheFooterAndTeachesTheTip) {
    ScopedReduceMotion reduce;
    auto timeline = editedDelay();
    live(3000, 4800);
    onTheEditedDelay();
    makeView();
    EXPECT_EQ(view->footerStack()->currentIndex(), 1);

    removeFourSeconds(*timeline, "Crowd");
    ASSERT_TRUE(view->receipts().receipt());
    EXPECT_EQ(view->footerStack()->currentIndex(), 0);
    EXPECT_TRUE(view->receiptRow()->plainText().startsWith("Removed 4.0 s · Delay now "));
    EXPECT_FALSE(view->receiptRow()->undoButton()->isHidden());
    EXPECT_TRUE(view->interfaceSettings().removeLearned());

    // Dismissed: back to the selection text and hint.
    view->receipts().dismissIfCurrent(view->receipts().receipt()->id);
    EXPECT_EQ(view->footerStack()->currentIndex(), 1);

    // A new clip export marks the clip tip learned; fewer exports change nothing.
    EXPECT_FALSE(view->interfaceSettings().clipLearned());
    model->replayModel.pendingExports.mutate([](auto& pending) { pending.push_back(ClipExportRequest{}); });
    EXPECT_TRUE(view->interfaceSettings().clipLearned());
}

TEST_F(EditingTimelineViewTest, theReceiptFadesThroughAnEffectThatIsGoneWhenEachFadeEnds) {
    ScopedReduceMotion motion(false);
    auto timeline = editedDelay();
    live(3000, 4800);
    onTheEditedDelay();
    makeView();
    removeFourSeconds(*timeline);
    ASSERT_TRUE(view->receipts().receipt());
    EXPECT_LT(opacityOf(view->receiptRow()), 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->receiptRow()->graphicsEffect(); }));
    EXPECT_EQ(view->footerStack()->currentIndex(), 0);

    // Dismissed while shown: it fades out, then the footer goes back to the hint, without an effect.
    view->receipts().dismissIfCurrent(view->receipts().receipt()->id);
    EXPECT_NE(view->receiptRow()->graphicsEffect(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->footerStack()->currentIndex() == 1; }));
    EXPECT_EQ(view->receiptRow()->graphicsEffect(), nullptr);
}

TEST_F(EditingTimelineViewTest, theFooterHintShowsWholeWhenTheFooterHasRoomAndIsCutOnlyWhenNot) {
    live(3000, 4800);
    makeView();
    view->resize(1148, 220);
    QCoreApplication::processEvents();
    auto* hint = view->findChild<TimelineFooterHint*>("TimelineFooterHint");
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->shownHint());
    const QString whole = QString::fromStdString(hint->shownHint()->text);
    ASSERT_GT(hint->fontMetrics().horizontalAdvance(whole), 1148 / 3) << "a hint longer than a third of the footer";
    EXPECT_EQ(hint->shownText(), whole);
    // Centred in the footer's group.
    const QWidget* group = hint->parentWidget();
    const QRect inGroup = hint->geometry();
    EXPECT_LE(std::abs(inGroup.left() - (group->width() - inGroup.right() - 1)), 2);

    view->resize(300, 220);
    QCoreApplication::processEvents();
    EXPECT_TRUE(hint->shownText().endsWith(QChar(0x2026)));
    EXPECT_LE(hint->width(), 300);
}

TEST_F(EditingTimelineViewTest, aStatusTickThatChangesNothingLaysNothingOut) {
    live(3000, 4800);
    makeView();
    QCoreApplication::processEvents();
    const int areaLayouts = view->areaLayouts();
    const int barPlacements = view->bar()->barLayout()->placements();
    const int pickerUpdates = view->bar()->windowPicker()->updates();
    const QString pickerText = view->bar()->windowPicker()->text();
    for (int tick = 0; tick < 20; ++tick) {
        ClocksSnapshot clocks = model->clocks.snapshot();
        clocks.programFrame = 3000 + tick;
        clocks.liveFrame = 4800 + tick;
        model->clocks.apply(clocks);
        model->programDelay.forceSet(model->programDelay());
        model->engine.forceSet(model->engine());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(view->areaLayouts(), areaLayouts);
    EXPECT_EQ(view->bar()->barLayout()->placements(), barPlacements);
    EXPECT_EQ(view->bar()->windowPicker()->updates(), pickerUpdates);
    EXPECT_EQ(view->bar()->windowPicker()->text(), pickerText);
}

}  // namespace
}  // namespace velmorant
