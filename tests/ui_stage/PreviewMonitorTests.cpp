// The slates (the buttons and their confirmations, the variants at small sizes) and the Preview
// monitor widget: its spoken mode changes, its slate buttons and its switcher surfaces.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "ViewTestSupport.h"
#include "control/RecordingActions.h"
#include "ui_stage_model/SlateSamples.h"
#include "program/SwitcherInputSetting.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/TranslucentSurface.h"
#include "ui/stage/FitChooser.h"
#include "ui/stage/PreviewMonitor.h"
#include "ui/stage/VideoSurfaceHost.h"
#include "ui/switching/StagePieces.h"

namespace velmorant {
namespace {

// The view is a child of `host` and dies with it, so a pointer taken from a fixture is good only
// while that fixture lives. The constructor shows the host and processes events before it returns,
// which lets a test read the chosen variant and the buttons right away.
struct SlateFixture {
    QWidget host;
    MonitorSlateView* view;
    explicit SlateFixture(MonitorSlate slate, bool compact = false, QSize size = {640, 360}) {
        // The slate came in by value and is moved on, so a test can change its own copy and build
        // a second fixture from it.
        view = new MonitorSlateView(std::move(slate), compact, &host);
        // Nothing here gives the host a layout, so host and view are each sized by hand. Both
        // sizes are set before the show, and the first events processed already work with the
        // final size.
        host.resize(size);
        view->resize(size);
        host.show();
        QApplication::processEvents();
    }
};

// Three actions go in and two buttons must come out; the size check proves that the third has
// none. The second button is the one clicked, so its counter also shows that buttons keep the
// order of the actions.
TEST(MonitorSlateView, ShowsTwoButtonsAndTheBarOnlyWithProgress) {
    // The actions hold a reference to these counters, so the array is declared before the fixture
    // and outlives it.
    int runs[3] = {0, 0, 0};
    std::vector<MonitorSlate::Action> three;
    for (int i = 0; i < 3; ++i)
        three.push_back({"Action " + std::to_string(i), std::nullopt, true, i == 0, std::nullopt, [&runs, i] { ++runs[i]; }});
    MonitorSlate slate = slateWith(three);
    // A progress above 1 must still read as a full bar: 1.5 is expected as 1000 below, not as
    // 1500.
    slate.progress = 1.5;
    SlateFixture fixture(slate);
    EXPECT_EQ(fixture.view->variant(), 0);
    auto buttons = fixture.view->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(runs[1], 1);
    EXPECT_EQ(runs[2], 0);
    ASSERT_NE(fixture.view->progressBar(), nullptr);
    EXPECT_EQ(fixture.view->progressBar()->value(), 1000);
    ASSERT_NE(fixture.view->messageLabel(), nullptr);

    SlateFixture bare(slateWith());
    // Without progress the bar is absent, not merely hidden: the accessor gives null.
    EXPECT_EQ(bare.view->progressBar(), nullptr);
    // Compact: the full variant leaves the message out even with room for it.
    SlateFixture compact(slateWith(), true);
    EXPECT_EQ(compact.view->variant(), 0);
    EXPECT_EQ(compact.view->messageLabel(), nullptr);
}

// The two slates differ in the fourth field of the action, the prominent flag. Both buttons go
// through the same loop, and the flag decides what each pixel test expects.
TEST(MonitorSlateView, AProminentActionIsFilledWithTheAccentAndThePlainOneBordered) {
    SlateFixture fixture(slateWith({{"Play Holding Media", std::nullopt, true, false, std::nullopt, {}},
                                    {"Go To Program", std::nullopt, true, true, std::nullopt, {}}}));
    const auto buttons = fixture.view->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    for (QPushButton* button : buttons) {
        // The title tells the buttons apart, so the loop does not depend on their order.
        const bool prominent = button->text() == "Go To Program";
        SCOPED_TRACE(prominent);
        const QImage image = test::grabbed(*button);
        // Above the title, inside the rounded face.
        const QColor face = image.pixelColor(image.width() / 2, 3);
        const QColor accent = button->palette().color(QPalette::Highlight);
        // One comparison covers both cases: within 12 of the accent for the prominent button, and
        // further away than that for the plain one.
        EXPECT_EQ(test::near(face, accent, 12), prominent) << face.name().toStdString();
        if (!prominent) continue;
        // Some pixel of the title is white.
        bool inked = false;
        // The scan stops at the first hit. The tolerance of 30 lets a stroke softened by
        // antialiasing count as white.
        for (int x = 0; x < image.width() && !inked; ++x)
            for (int y = 0; y < image.height() && !inked; ++y) inked = test::near(image.pixelColor(x, y), Qt::white, 30);
        EXPECT_TRUE(inked);
    }
}

// Each case gives the host a window palette, then reads the colours back from the buttons and from
// the slate view. The buttons must follow the window, while the slate's own text and background
// stay the same in both cases.
TEST(MonitorSlateView, ButtonsKeepTheWindowsColoursAndTextIsLightOnTheWell) {
    // The slate puts light text on its dark well; its buttons must stay the window's own, so
    // their labels read in either appearance.
    struct Case {
        const char* name;
        QColor button, buttonText;
    } cases[] = {{"dark", QColor(45, 45, 48), QColor(235, 235, 235)}, {"light", QColor(239, 239, 239), Qt::black}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPalette window;
        window.setColor(QPalette::Button, c.button);
        window.setColor(QPalette::ButtonText, c.buttonText);
        SlateFixture fixture(slateWith({{"Select Input", std::nullopt, true, false, std::nullopt, {}},
                                        {"Open Project", std::nullopt, true, false, std::nullopt, {}}}));
        // The palette is set after the view was built, so it has to reach the buttons through the
        // parent chain. A slate palette that also covered the button roles would stop it there.
        fixture.host.setPalette(window);
        QApplication::processEvents();
        const auto buttons = fixture.view->buttons();
        ASSERT_EQ(buttons.size(), 2u);
        for (QPushButton* button : buttons) {
            EXPECT_EQ(button->palette().color(QPalette::Button), c.button) << button->text().toStdString();
            EXPECT_EQ(button->palette().color(QPalette::ButtonText), c.buttonText) << button->text().toStdString();
        }
        // The dark scheme's primary colour is expected in the light case too, because the well
        // behind the text is dark in both.
        EXPECT_EQ(fixture.view->palette().color(QPalette::WindowText), Theme::primary(ColorScheme::dark));
        EXPECT_EQ(fixture.view->palette().color(QPalette::Window), Theme::well());
    }
}

// One action is taken through each way out of its question: confirmed, cancelled and closed. The
// counter must rise only for the first, and a disabled action must not open the question at all.
TEST(MonitorSlateView, ConfirmationRunsOnlyOnItsConfirmButton) {
    int runs = 0;
    MonitorSlate::Action stop{"Stop", "Stops it.", true, true, MonitorSlate::Confirm{"Stop now?", "Stop", "Cancel"},
                              [&] { ++runs; }};
    SlateFixture fixture(slateWith({stop}));
    QPushButton* button = fixture.view->buttons().at(0);
    EXPECT_EQ(button->toolTip(), "Stops it.");

    QTest::mouseClick(button, Qt::LeftButton);
    // The result is an optional index, so the first action gives 0 and not "none". The later
    // checks with EXPECT_FALSE look for an empty optional.
    EXPECT_EQ(fixture.view->confirming(), 0);
    EXPECT_EQ(runs, 0);
    // Only this click may raise the counter; the click on the action's button has just opened the
    // question.
    QTest::mouseClick(fixture.view->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(fixture.view->confirming());

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(fixture.view->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(fixture.view->confirming());
    // Dismissed any other way (the popup closed by a click outside it): nothing runs.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(fixture.view->confirmation());
    fixture.view->confirmation()->close();
    // Events are processed before the state is read, so handling of the close that was put off
    // until the event loop has run too.
    QApplication::processEvents();
    EXPECT_FALSE(fixture.view->confirming());
    EXPECT_EQ(runs, 1);

    // The first fixture was given a copy, so this change reaches only the slate built on the next
    // line.
    stop.isEnabled = false;
    SlateFixture disabled(slateWith({stop}));
    QPushButton* off = disabled.view->buttons().at(0);
    EXPECT_FALSE(off->isEnabled());
    // A disabled QPushButton takes no click, so neither the question nor the action may follow.
    QTest::mouseClick(off, Qt::LeftButton);
    EXPECT_FALSE(disabled.view->confirming());
    EXPECT_EQ(runs, 1);
}

// Variants are numbered from the fullest, 0, to the smallest, 4. As the height falls from 360 to 8
// the number may stay or rise, but a drop would mean that a smaller space got a fuller slate.
TEST(MonitorSlateView, ShortRectanglesFallBackToTheOneLineLabel) {
    MonitorSlate slate = slateWith({{"Start Recording", std::nullopt, true, true, std::nullopt, {}}});
    SlateFixture fixture(slate);
    int previous = fixture.view->variant();
    for (int height : {360, 140, 90, 60, 40, 8}) {
        fixture.view->resize(640, height);
        QApplication::processEvents();
        EXPECT_GE(fixture.view->variant(), previous) << height;
        previous = fixture.view->variant();
    }
    EXPECT_EQ(fixture.view->variant(), 4);
    // The search starts at the chosen widget because the other candidates exist at the same time
    // and could hold labels of their own.
    auto* label = fixture.view->content()->chosenWidget()->findChild<QLabel*>("slateLabel");
    ASSERT_NE(label, nullptr);
    // This asks whether the label would be seen once the host is, so the result does not depend on
    // the host's own state on the screen.
    EXPECT_TRUE(label->isVisibleTo(&fixture.host));
    EXPECT_EQ(label->text(), "Ready to record");
}

TEST(MonitorSlateView, ACardFloatsOnRoundedCornersOf12) {
    MonitorSlate card = slateWith();
    // The style is set before the fixture is made, since the view receives its slate in the
    // constructor.
    card.style = MonitorSlate::Style::card;
    SlateFixture fixture(card);
    auto* surface = fixture.view->findChild<HUDSurface*>();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->cornerRadius(), 12);
}

// The candidates are inspected directly, so variants 1 to 3 are checked without resizing the view
// until each one is chosen.
TEST(MonitorSlateView, TheTightVariantsTitleIsAHeadingAndItsSymbolIsHidden) {
    SlateFixture fixture(slateWith());
    const auto& candidates = fixture.view->content()->candidates();
    for (size_t variant : {1u, 2u, 3u}) {
        SCOPED_TRACE(variant);
        auto* title = candidates[variant]->findChild<QLabel*>("slateTitle");
        ASSERT_NE(title, nullptr);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(title);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Heading);
    }
    // The symbol is drawn for the eye only: assistive technology reads the title.
    int symbols = 0;
    for (QLabel* label : candidates[1]->findChildren<QLabel*>()) {
        // A label without a pixmap carries text and is passed over, which leaves the drawn
        // symbols.
        if (label->pixmap().isNull()) continue;
        ++symbols;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->role(), QAccessible::NoRole);
    }
    // The count keeps the loop honest: with no symbol found, the role check above would never have
    // run and the test would still pass.
    EXPECT_EQ(symbols, 1);
}

using Mode = PreviewMonitor::Mode;

// The first half covers speech, which waits for the event loop and compares the focus with the
// last one spoken. The second half covers the scrub value, which belongs to one cue and goes when
// another takes its place.
TEST(PreviewMonitor, SpeaksARealModeChangeOnceAndClearsTheScrubOnANewCue) {
    test::FakeAppState model;
    std::vector<std::string> said;
    PreviewMonitor monitor(*model, false, true);
    monitor.setSpeech([&](const std::string& text) { said.push_back(text); });
    model->deckFocus.set(DeckFocus::replay);  // before it appears: never spoken
    monitor.resize(480, 300);
    monitor.show();
    QApplication::processEvents();
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(monitor.spokenFocus(), DeckFocus::replay);

    // The focus leaves and returns before any event is processed. At the time of the comparison it
    // is again the replay, so nothing is said.
    model->deckFocus.set(DeckFocus::program);
    model->deckFocus.set(DeckFocus::replay);
    QApplication::processEvents();
    EXPECT_TRUE(said.empty());
    // Now the change is still there when events run. The second pass would bring out a repeated
    // announcement, and the list must hold exactly one.
    model->deckFocus.set(DeckFocus::program);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(said, std::vector<std::string>{"Edit mode"});

    PreviewMonitor::Extras extras;
    extras.mediaPreviewCue = MediaCue{Uuid::random(), {}, 0, "A", false};
    monitor.setExtras(extras);
    monitor.setScrub(12.5);
    // Only the asset ID is filled in here and the cue stays the same, so the scrub value of 12.5
    // has to survive this update.
    extras.mediaPreviewAssetID = extras.mediaPreviewCue->assetID;
    monitor.setExtras(extras);
    EXPECT_EQ(monitor.scrub(), 12.5);
    extras.mediaPreviewCue = MediaCue{Uuid::random(), {}, 0, "B", false};
    monitor.setExtras(extras);
    // The scrub is an optional, so this asks for no value at all; a scrub to 0 would still count
    // as one.
    EXPECT_FALSE(monitor.scrub());
    EXPECT_EQ(monitor.viewState().mode, Mode::media);
}

// The engine loses its device before the monitor is built, so the slate is there from the first
// draw. Its first button must already reach the model, without a later model change to wire it up.
TEST(PreviewMonitor, SlateButtonsActOnTheModelFromTheFirstDraw) {
    test::FakeAppState model;
    EngineStatus engine = model->engine();
    engine.deviceID.reset();
    model->engine.set(engine);
    PreviewMonitor monitor(*model, false, true);
    monitor.resize(640, 400);
    monitor.show();
    QApplication::processEvents();
    ASSERT_TRUE(monitor.viewState().slate);
    MonitorSlateView* slate = monitor.frame()->slateView();
    ASSERT_NE(slate, nullptr);
    EXPECT_EQ(monitor.frame()->accessibleName(), "Preview, Live input. No Input Selected");
    const auto buttons = slate->buttons();
    ASSERT_FALSE(buttons.empty());
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_TRUE(model->isDeviceSheetPresented());
}

// The monitor is never shown and no events are processed, so each check also relies on the model's
// changes reaching the monitor within the `set` call.
TEST(PreviewMonitor, ANewSwitcherPreviewInputGetsANewSurfaceAndTheDelayAModePicker) {
    test::FakeAppState model;
    PreviewMonitor monitor(*model, false, true);
    PreviewMonitor::Extras extras;
    extras.switcherCanSwitch = true;
    monitor.setExtras(extras);
    const Uuid a = Uuid::random(), b = Uuid::random();
    SwitcherState switcher;
    switcher.isClocked = true;
    switcher.inputs = {SwitcherInputState{a, 1, "Wide"}, SwitcherInputState{b, 2, "Close"}};
    switcher.previewID = a;
    model->switcher.set(switcher);
    ASSERT_EQ(monitor.viewState().mode, Mode::switcher);
    EXPECT_EQ(monitor.frame()->header().subtitle, "Input 1 \u00B7 Wide");
    // QPointer turns null when its object is deleted. That proves the old surface is gone, where
    // comparing addresses could be misled by a new object at the same place.
    QPointer<VideoSurfaceHost> first = monitor.surface();
    EXPECT_EQ(first->channel(), MonitorChannel::switcherPreview);
    switcher.previewID = b;
    model->switcher.set(switcher);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(monitor.surface()->channel(), MonitorChannel::switcherPreview);
    EXPECT_EQ(monitor.frame()->header().subtitle, "Input 2 \u00B7 Close");

    EXPECT_EQ(monitor.frame()->titleAccessory(), nullptr);
    model->settings().programDelayEnabled.set(true);
    ASSERT_NE(monitor.frame()->titleAccessory(), nullptr);
    EXPECT_EQ(monitor.frame()->titleAccessory()->objectName(), "ModePicker");
    EXPECT_EQ(monitor.viewState().mode, Mode::switcher);  // the deck is parked
}

// The note must drop its title before either it or the mode picker is squeezed, and take it back
// when there is room again.
TEST(PreviewMonitor, TheNotOnAirNoteShowsItsIconAloneOnlyWhenTheHeaderLacksRoom) {
    test::FakeAppState model;
    model->settings().programDelayEnabled.set(true);
    PreviewMonitor monitor(*model, false, true);
    monitor.resize(640, 400);
    monitor.show();
    QApplication::processEvents();
    auto* note = monitor.findChild<QToolButton*>("notOnAir");
    ASSERT_NE(note, nullptr);
    ASSERT_FALSE(note->isHidden());
    ASSERT_NE(monitor.frame()->titleAccessory(), nullptr) << "the mode picker shares the header";
    EXPECT_EQ(note->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // Compares each real width with the size hint. The accessory is fetched on each call, so a
    // picker that has been replaced is not read through an old pointer.
    const auto unsqueezed = [&] {
        for (auto* button : monitor.frame()->titleAccessory()->findChildren<QToolButton*>()) {
            if (button->width() < button->sizeHint().width()) return false; }
        return note->width() >= note->sizeHint().width();
    };
    EXPECT_TRUE(unsqueezed());
    // 290: too narrow for the note's title beside the mode picker, wide enough for its icon.
    for (int width : {290, 640}) {
        monitor.resize(width, 400);
        // A change of button style alters its size hint and can ask for another layout, so one
        // pass may not reach the final widths.
        for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
        // The equality works both ways: icon alone at 290, and the title back at 640.
        EXPECT_EQ(note->toolButtonStyle() == Qt::ToolButtonIconOnly, width == 290) << width;
        EXPECT_TRUE(unsqueezed()) << width;
        EXPECT_EQ(note->accessibleName(), "Preview is not on air") << "the icon alone still says it";
    }
}

// The same widget serves both places. The pointer found in review is read again over media, so the
// picture must be moved there and not created anew.
TEST(PreviewMonitor, TheLivePictureInPictureSitsAtTheChipRowsEndAndOverMediaInTheTopCorner) {
    test::FakeAppState model;
    PreviewMonitor monitor(*model, false, true);
    PreviewMonitor::Extras extras;
    extras.deckIsParked = false;  // review: the chips and the picture-in-picture show
    monitor.setExtras(extras);
    monitor.resize(800, 500);
    monitor.show();
    const auto settle = [] {
        for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    };
    settle();
    ASSERT_EQ(monitor.viewState().mode, Mode::review);
    QWidget* overlay = monitor.frame()->overlay();
    auto* pip = overlay->findChild<QWidget*>("LivePiP");
    auto* chip = overlay->findChild<QWidget*>("HeadTimecodeChip");
    ASSERT_FALSE(pip->isHidden());
    ASSERT_FALSE(chip->isHidden());
    // The chip row's trailing end, on the bottom edge with the chips.
    EXPECT_EQ(pip->geometry().right(), overlay->width() - 1 - 8);
    // QRect's right() and bottom() name the last pixel inside. With an overlay 784 wide and a
    // margin of 8, the right edge is therefore 784 - 1 - 8 = 775.
    EXPECT_EQ(pip->geometry().bottom(), chip->geometry().bottom());
    EXPECT_GT(pip->geometry().left(), chip->geometry().right());

    extras.mediaPreviewCue = MediaCue{Uuid::random(), {}, 0, "Clip", false};
    monitor.setExtras(extras);
    settle();
    ASSERT_EQ(monitor.viewState().mode, Mode::media);
    ASSERT_FALSE(pip->isHidden());
    EXPECT_EQ(pip->geometry().topLeft(), QPoint(8, 8));
}

// The monitor gets the model's sources with two replaced: the actions, which write their names to
// `calls`, and the angle choice, which goes to `chosen`. A button that bypassed its sources would
// leave these lists empty.
TEST(PreviewMonitor, ItsButtonsAndItsAngleChoiceActThroughItsSources) {
    test::FakeAppState model;
    std::vector<std::string> calls;
    test::RecordingActions actions(calls);
    std::vector<std::optional<Uuid>> chosen;
    const PreviewMonitorSources m = PreviewMonitorSources::of(*model);
    // The sources are filled by position, so this list has to follow the order of the struct's
    // fields: the replaced actions stand first and the angle callback last.
    const PreviewMonitorSources sources{actions,       m.status,     m.switcher,   m.engine,     m.recording,
                                        m.switching,   m.players,    m.streaming,  m.outputs,    m.program,
                                        m.media,       m.sections,   m.window,     m.replay,     m.delayEdits,
                                        m.mediaModel,  m.settings,   m.clocks,     m.pictures,
                                        [&](const std::optional<Uuid>& angle) { chosen.push_back(angle); }};
    model->settings().replayIncludesProgram.set(true);
    model->settings().switcherPrimaryRecordsForReplay.set(true);
    // Input 1 is picked for replay and recorded on its own: a camera angle.
    const Uuid cam = SwitcherInputSetting::primaryID;
    model->replayModel.replayAngles.set({{cam, 1, "Cam"}});
    SwitcherState switcher;
    switcher.inputs = {SwitcherInputState{cam, 1, "Cam"}};
    model->switcher.set(switcher);
    PreviewMonitor monitor(sources, false, true);

    QWidget* trailing = monitor.frame()->headerTrailing();
    // click() works on a button that is not on screen, which matters because this monitor is never
    // shown.
    trailing->findChild<QToolButton*>("clearPreview")->click();
    trailing->findChild<QToolButton*>("closeArchive")->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"clearMediaPreview", "closeArchive"}));

    auto* picker = trailing->findChild<ReplayAnglePicker*>("ReplayAnglePicker");
    ASSERT_NE(picker, nullptr);
    // The menu is never opened here, so the test has it filled by hand before looking for the
    // angle's line.
    picker->rebuildMenu();
    QAction* line = nullptr;
    for (QAction* action : picker->angleMenu()->actions())
        if (action->text() == "1 Cam (Meta+1)") line = action;
    ASSERT_NE(line, nullptr);
    line->trigger();
    EXPECT_EQ(chosen, std::vector<std::optional<Uuid>>{cam});
    EXPECT_EQ(model->replayAngle(), std::nullopt) << "the model's own choice is not used";

    // In Vazaro mode the picker shows while the model offers an angle, and only then.
    PreviewMonitor::Extras engaged;
    engaged.deckIsParked = false;
    monitor.setExtras(engaged);
    model->deckFocus.set(DeckFocus::replay);
    ASSERT_EQ(monitor.viewState().mode, Mode::replay);
    EXPECT_TRUE(monitor.viewState().showsAnglePicker);
    EXPECT_FALSE(picker->isHidden());
    // With no angle left to offer, the picker must hide at once; no events are processed before
    // the checks.
    model->replayModel.replayAngles.set({});
    EXPECT_FALSE(monitor.viewState().showsAnglePicker);
    EXPECT_TRUE(picker->isHidden());
}

}  // namespace
}  // namespace velmorant
