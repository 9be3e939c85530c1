// The slates (the buttons and their confirmations, the variants at
// small sizes), the Preview monitor's rules (mode, header, tally, slate, header controls, what
// lies over the picture) and its spoken mode changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "ViewTestSupport.h"
#include "ui_stage_model/SlateSamples.h"
#include "app/AppServices.h"
#include "app/support/FakeServices.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Theme.h"
#include "ui/stage/FitChooser.h"
#include "ui/stage/PreviewMonitor.h"
#include "ui/stage/VideoSurfaceHost.h"

namespace velmorant {
namespace {

struct SlateFixture {
    test::FakeAppState model;
    QWidget host;
    MonitorSlateView* view;
    explicit SlateFixture(MonitorSlate slate, bool compact = false, QSize size = {640, 360}) {
        view = new MonitorSlateView(std::move(slate), compact, &*model, &host);
        host.resize(size);
        view->resize(size);
        host.show();
        QApplication::processEvents();
    }
};

TEST(MonitorSlateView, ShowsTwoButtonsAndTheBarOnlyWithProgress) {
    int runs[3] = {0, 0, 0};
    std::vector<MonitorSlate::Action> three;
    for (int i = 0; i < 3; ++i)
        three.push_back({"Action " + std::to_string(i), std::nullopt, true, i == 0, std::nullopt, [&runs, i] { ++runs[i]; }});
    MonitorSlate slate = slateWith(three);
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
    EXPECT_EQ(bare.view->progressBar(), nullptr);
    // Compact: the full variant leaves the message out even with room for it.
    SlateFixture compact(slateWith(), true);
    EXPECT_EQ(compact.view->variant(), 0);
    EXPECT_EQ(compact.view->messageLabel(), nullptr);
}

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
        fixture.host.setPalette(window);
        QApplication::processEvents();
        const auto buttons = fixture.view->buttons();
        ASSERT_EQ(buttons.size(), 2u);
        for (QPushButton* button : buttons) {
            EXPECT_EQ(button->palette().color(QPalette::Button), c.button) << button->text().toStdString();
            EXPECT_EQ(button->palette().color(QPalette::ButtonText), c.buttonText) << button->text().toStdString();
        }
        EXPECT_EQ(fixture.view->palette().color(QPalette::WindowText), Theme::primary(ColorScheme::dark));
        EXPECT_EQ(fixture.view->palette().color(QPalette::Window), Theme::well());
    }
}

TEST(MonitorSlateView, ConfirmationRunsOnlyOnItsConfirmButton) {
    int runs = 0;
    MonitorSlate::Action stop{"Stop", "Stops it.", true, true, MonitorSlate::Confirm{"Stop now?", "Stop", "Cancel"},
                              [&] { ++runs; }};
    SlateFixture fixture(slateWith({stop}));
    QPushButton* button = fixture.view->buttons().at(0);
    EXPECT_EQ(button->toolTip(), "Stops it.");

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(fixture.view->confirming(), 0);
    EXPECT_EQ(runs, 0);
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
    QApplication::processEvents();
    EXPECT_FALSE(fixture.view->confirming());
    EXPECT_EQ(runs, 1);

    stop.isEnabled = false;
    SlateFixture disabled(slateWith({stop}));
    QPushButton* off = disabled.view->buttons().at(0);
    EXPECT_FALSE(off->isEnabled());
    QTest::mouseClick(off, Qt::LeftButton);
    EXPECT_FALSE(disabled.view->confirming());
    EXPECT_EQ(runs, 1);
}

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
    auto* label = fixture.view->content()->chosenWidget()->findChild<QLabel*>("slateLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisibleTo(&fixture.host));
    EXPECT_EQ(label->text(), "Ready to record");
}

// ---- The Preview monitor's rules

using Mode = PreviewMonitor::Mode;

PreviewMonitor::Inputs recording() {
    PreviewMonitor::Inputs in;
    in.hasDevice = true;
    in.deviceName = "Camera";
    in.inputName = "SDI 1";
    in.captureState = CaptureState::capturing();
    in.signal = SignalStatus::Kind::locked;
    return in;
}

TEST(PreviewMonitor, ModeTitleTallyAndPicture) {
    const Uuid asset = Uuid::random(), input = Uuid::random();
    struct Case {
        const char* name;
        std::function<void(PreviewMonitor::Inputs&)> set;
        Mode mode;
        MonitorTally tally;
        MonitorChannel channel;
        std::string subtitle, value;
    } cases[] = {
        {"parked", [](auto&) {}, Mode::live, MonitorTally::preview, MonitorChannel::live, "Live input", ""},
        {"media beats archive",
         [&](auto& in) {
             in.deckFocus = DeckFocus::replay, in.archiveName = "Tuesday";
             in.mediaPreviewCue = MediaCue{asset, {}, 0, "Intro", false};
         },
         Mode::media, MonitorTally::preview, MonitorChannel::mediaPreview, "Media \u00B7 Intro",
         "Media in Preview, not on air"},
        {"archive", [](auto& in) { in.deckFocus = DeckFocus::replay, in.archiveName = "Tuesday"; }, Mode::archive,
         MonitorTally::replay, MonitorChannel::replay, "Archive \u2014 Tuesday", ""},
        {"delay on, switcher not shown unless parked",
         [&](auto& in) {
             in.programDelayEnabled = true, in.deckIsParked = false, in.switcherPreviewOnMonitor = true;
         },
         Mode::review, MonitorTally::review, MonitorChannel::review, "Editing", ""},
        {"delay on, parked: switcher",
         [&](auto& in) {
             in.programDelayEnabled = true, in.switcherPreviewOnMonitor = true, in.switcherPreviewID = input;
             in.switcherPreviewInput = SwitcherInputState{input, 3, "Wide"};
         },
         Mode::switcher, MonitorTally::preview, MonitorChannel::switcherPreview, "Input 3 \u00B7 Wide",
         "Switcher input in Preview, not recorded until you cut to it"},
        {"switcher input missing", [&](auto& in) { in.switcherPreviewOnMonitor = true, in.switcherPreviewID = input; },
         Mode::switcher, MonitorTally::preview, MonitorChannel::switcherPreview, "Input 0 \u00B7 ", ""},
        {"parked Vazaro", [](auto& in) { in.deckFocus = DeckFocus::replay; }, Mode::live, MonitorTally::preview,
         MonitorChannel::live, "Live input", ""},
        {"replay on program, off air",
         [](auto& in) {
             in.deckFocus = DeckFocus::replay, in.deckIsParked = false, in.programSource = ProgramSource::replay;
         },
         Mode::replay, MonitorTally::replay, MonitorChannel::replay, "Vazaro", "On program, off air"},
        {"replay on program, on air",
         [](auto& in) {
             in.deckFocus = DeckFocus::replay, in.deckIsParked = false, in.programSource = ProgramSource::replay;
             in.programIsOnAir = true;
         },
         Mode::replay, MonitorTally::onAir, MonitorChannel::replay, "Vazaro", "On air"},
    };
    for (const Case& c : cases) {
        PreviewMonitor::Inputs in = recording();
        c.set(in);
        const auto v = PreviewMonitor::derive(in, false);
        EXPECT_EQ(v.mode, c.mode) << c.name;
        EXPECT_EQ(v.tally, c.tally) << c.name;
        EXPECT_EQ(v.channel, c.channel) << c.name;
        EXPECT_EQ(v.header.subtitle, c.subtitle) << c.name;
        if (c.mode != Mode::switcher || !std::string(c.name).starts_with("switcher input"))
            EXPECT_EQ(v.accessibilityValue, c.value) << c.name;
        EXPECT_EQ(v.header.subtitleLeaf.has_value(), c.mode == Mode::replay) << c.name;
        EXPECT_EQ(v.videoIdentity.has_value(), c.mode == Mode::switcher) << c.name;
    }
}

TEST(PreviewMonitor, ChipsPictureInPictureAndSubtitleSymbol) {
    PreviewMonitor::Inputs review = recording();
    review.deckIsParked = false;
    auto v = PreviewMonitor::derive(review, false);
    EXPECT_TRUE(v.showsTransportChip && v.transportCaution && v.showsChipCluster && v.showsLivePiP);

    auto live = PreviewMonitor::derive(recording(), false);
    EXPECT_FALSE(live.showsTransportChip);
    EXPECT_FALSE(live.showsLivePiP);

    // A slate hides the timecode cluster but not the picture-in-picture.
    PreviewMonitor::Inputs stopped = review;
    stopped.deckIsParked = true;
    stopped.captureState = CaptureState::error("Disk full");
    auto slated = PreviewMonitor::derive(stopped, false);
    EXPECT_TRUE(slated.slate.has_value());
    EXPECT_FALSE(slated.showsChipCluster);
    PreviewMonitor::Inputs replaying = review;
    replaying.deckFocus = DeckFocus::replay;
    EXPECT_TRUE(PreviewMonitor::derive(replaying, false).showsLivePiP);

    PreviewMonitor::Inputs image = recording();
    image.mediaPreviewCue = MediaCue{Uuid::random(), {}, 0, "Logo", true};
    auto still = PreviewMonitor::derive(image, false);
    EXPECT_EQ(still.header.subtitleSymbol, "photo");
    EXPECT_EQ(still.header.subtitleSymbolRole, Theme::Role::media);
    EXPECT_FALSE(still.showsScrubBar);
    image.mediaPreviewCue->isImage = false;
    EXPECT_EQ(PreviewMonitor::derive(image, false).header.subtitleSymbol, "film");
    EXPECT_TRUE(PreviewMonitor::derive(image, false).showsScrubBar);
}

TEST(PreviewMonitor, Slates) {
    const Uuid asset = Uuid::random();
    struct Case {
        const char* name;
        std::function<void(PreviewMonitor::Inputs&)> set;
        std::optional<std::string> title, message;
        std::vector<std::string> actions;
    } cases[] = {
        {"recording, locked", [](auto&) {}, std::nullopt, std::nullopt, {}},
        {"recording, signal unknown", [](auto& in) { in.signal = SignalStatus::Kind::unknown; }, "No Signal",
         "Camera \u00B7 SDI 1 is connected but sending no picture. Check the cable and that the source is on.", {}},
        {"no device",
         [](auto& in) { in.hasDevice = false; },
         "No Input Selected",
         "Select the device your camera or switcher is plugged into, or open a saved project.",
         {"Select Input\u2026", "Open Project\u2026"}},
        {"starting", [](auto& in) { in.captureState = CaptureState::starting(); }, "Starting Recording\u2026",
         std::nullopt, {}},
        {"reconnecting", [](auto& in) { in.captureState = CaptureState::reconnecting(); }, "Reconnecting to Camera\u2026",
         std::nullopt, {}},
        {"error", [](auto& in) { in.captureState = CaptureState::error("x"); }, "Recording Stopped", "x",
         {"Start Recording"}},
        {"idle, monitor opening",
         [](auto& in) { in.captureState = CaptureState::idle(), in.monitorState = CaptureState::starting(); },
         "Opening Camera\u2026", std::nullopt, {}},
        {"idle, monitor no signal",
         [](auto& in) {
             in.captureState = CaptureState::idle(), in.monitorState = CaptureState::capturing();
             in.monitorSignal = SignalStatus::Kind::noSignal;
         },
         "No Signal", "Camera is connected but sending no picture. Check the cable and that the source is on.", {}},
        {"idle, monitor locked",
         [](auto& in) {
             in.captureState = CaptureState::idle(), in.monitorState = CaptureState::capturing();
             in.monitorSignal = SignalStatus::Kind::locked;
         },
         std::nullopt, std::nullopt, {}},
        {"idle", [](auto& in) { in.captureState = CaptureState::idle(); }, "Ready to record",
         "Start recording to see Camera.", {"Start Recording"}},
        {"review mode, whatever the engine says",
         [](auto& in) { in.deckIsParked = false, in.hasDevice = false; }, std::nullopt, std::nullopt, {}},
        {"media without a device: loading",
         [&](auto& in) { in.hasDevice = false, in.mediaPreviewCue = MediaCue{asset, {}, 0, "Intro", false}; },
         "Loading Intro\u2026", std::nullopt, {}},
        {"media loaded, unplayable",
         [&](auto& in) {
             in.mediaPreviewCue = MediaCue{asset, {}, 0, "Intro", false};
             in.mediaPreviewAssetID = asset, in.mediaPreviewUnplayable = true;
         },
         "Can't Play Intro", "The file is missing or can't be read, so it can't be taken. Esc clears Preview.", {}},
        {"media loaded",
         [&](auto& in) {
             in.mediaPreviewCue = MediaCue{asset, {}, 0, "Intro", false};
             in.mediaPreviewAssetID = asset;
         },
         std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        PreviewMonitor::Inputs in = recording();
        c.set(in);
        const auto slate = PreviewMonitor::derive(in, false).slate;
        EXPECT_EQ(slate ? std::optional(slate->title) : std::nullopt, c.title) << c.name;
        if (!slate) continue;
        EXPECT_EQ(slate->message, c.message) << c.name;
        std::vector<std::string> titles;
        for (const auto& action : slate->actions) titles.push_back(action.title);
        EXPECT_EQ(titles, c.actions) << c.name;
        EXPECT_TRUE(slate->dimsVideo);
        EXPECT_EQ(slate->style, MonitorSlate::Style::slate);
    }
    PreviewMonitor::Inputs image = recording();
    image.mediaPreviewCue = MediaCue{asset, {}, 0, "Logo", true};
    EXPECT_EQ(PreviewMonitor::derive(image, false).slate->systemImage, "photo");
}

TEST(PreviewMonitor, HeaderControlsAndBadge) {
    PreviewMonitor::Inputs replay = recording();
    replay.deckFocus = DeckFocus::replay, replay.deckIsParked = false, replay.programSource = ProgramSource::replay;
    replay.hasReplayAngleChoices = true;
    struct Case {
        TallyBadge::Kind kind;
        bool onAir;
        std::string title;
        TallyBadge::Kind shown;
    } cases[] = {
        {TallyBadge::Kind::waiting, false, "Off Air", TallyBadge::Kind::noOutput},
        {TallyBadge::Kind::waiting, true, "On Air", TallyBadge::Kind::onAir},
        {TallyBadge::Kind::safetyHold, false, "Hold \u00B7 Safety", TallyBadge::Kind::safetyHold},
        {TallyBadge::Kind::emergency, true, "Emergency Cut", TallyBadge::Kind::emergency},
    };
    for (const Case& c : cases) {
        PreviewMonitor::Inputs in = replay;
        in.tallyKind = c.kind, in.programIsOnAir = c.onAir, in.emergencyBadgeTitle = "Emergency Cut";
        const auto v = PreviewMonitor::derive(in, true);
        ASSERT_TRUE(v.badge);
        EXPECT_EQ(v.badge->title, c.title);
        EXPECT_EQ(v.badge->kind, c.shown);
        EXPECT_TRUE(v.badge->compact);
        EXPECT_TRUE(v.showsAnglePicker);
        EXPECT_FALSE(v.showsNotOnAir);
    }
    PreviewMonitor::Inputs archive = replay;
    archive.archiveName = "Tuesday";
    EXPECT_FALSE(PreviewMonitor::derive(archive, false).showsAnglePicker);
    EXPECT_TRUE(PreviewMonitor::derive(archive, false).showsCloseArchive);
    replay.hasReplayAngleChoices = false;
    EXPECT_FALSE(PreviewMonitor::derive(replay, false).showsAnglePicker);
    EXPECT_TRUE(PreviewMonitor::derive(recording(), false).showsNotOnAir);
}

TEST(PreviewMonitor, ReplaySubtitleOfAnyOffset) {
    EXPECT_EQ(PreviewMonitor::replaySubtitle(-65.4), "Vazaro \u22121:05");
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(PreviewMonitor::replaySubtitle(bad), "Vazaro --:--");
}

TEST(PreviewMonitor, HeaderButtonsNeedServicesAndAnArchive) {
    test::FakeAppState model;
    PreviewMonitor::clearPreview(*model);
    PreviewMonitor::closeArchive(*model);  // no services: nothing, and no crash
    auto services = std::make_shared<FakeServices>();
    model->services.set(services);
    PreviewMonitor::closeArchive(*model);
    EXPECT_TRUE(services->calls().empty());
    ArchiveStatus archive;
    archive.name = "Tuesday";
    model->replayModel.archive.set(archive);
    PreviewMonitor::closeArchive(*model);
    PreviewMonitor::clearPreview(*model);
    EXPECT_EQ(services->calls(), (std::vector<std::string>{"detachArchive()", "leaveReplay(true)", "clearMediaPreview()"}));
}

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

    model->deckFocus.set(DeckFocus::program);
    model->deckFocus.set(DeckFocus::replay);
    QApplication::processEvents();
    EXPECT_TRUE(said.empty());
    model->deckFocus.set(DeckFocus::program);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(said, std::vector<std::string>{"Edit mode"});

    PreviewMonitor::Extras extras;
    extras.mediaPreviewCue = MediaCue{Uuid::random(), {}, 0, "A", false};
    monitor.setExtras(extras);
    monitor.setScrub(12.5);
    extras.mediaPreviewAssetID = extras.mediaPreviewCue->assetID;
    monitor.setExtras(extras);
    EXPECT_EQ(monitor.scrub(), 12.5);
    extras.mediaPreviewCue = MediaCue{Uuid::random(), {}, 0, "B", false};
    monitor.setExtras(extras);
    EXPECT_FALSE(monitor.scrub());
    EXPECT_EQ(monitor.viewState().mode, Mode::media);
}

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

}  // namespace
}  // namespace velmorant
