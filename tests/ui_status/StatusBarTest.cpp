// The status bar and its chips over a test model: the lamps it shows, the three row styles, the
// warning's minute on a manual clock, the chips' actions, spoken labels and the plain form, and a
// clock tick that repaints only the value it changes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "LibraryAssets.h"
#include "ViewTestSupport.h"
#include "app/MediaModel.h"
#include "app/Workspace.h"
#include "control/DeckRequests.h"
#include "delay/EmergencyFallback.h"
#include "media/MediaAsset.h"
#include "settings/AppSettings.h"
#include "ui/status/LampValues.h"
#include "ui/status/LampView.h"
#include "ui/status/StatusBar.h"
#include "ui/status/WorkspacePicker.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Theme.h"
#include "support/PaintsSettle.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;

class StatusBarTest : public testing::Test {
protected:
    void SetUp() override { model->settings().defaults()->set(StatusBar::showAllKey, false); }
    std::unique_ptr<StatusBar> makeBar(bool plain = false) {
        auto bar = std::make_unique<StatusBar>(*model, [this](ShelfTab tab) { opened.push_back(tab); }, plain);
        bar->setOpenSettings([this] { ++settingsOpened; });
        bar->setClock([this] { return now; });
        return bar;
    }
    /// What a chip's live value reads of the test model.
    LampValueSources values() { return {model->clocks, *model, *model, *model}; }
    static std::vector<StatusLampID> ids(const StatusBar& bar) {
        std::vector<StatusLampID> out;
        for (const Lamp& lamp : bar.lamps()) out.push_back(lamp.id);
        return out;
    }
    void setDropped(int64_t count) {
        DiagnosticsSnapshot snapshot = model->diagnostics();
        snapshot.droppedFrames = count;
        model->diagnostics.set(snapshot);
    }
    void capture() {
        EngineStatus engine = model->engine();
        engine.deviceID = CaptureDeviceID{};
        engine.captureState = CaptureState::capturing();
        engine.signal = SignalStatus::locked(CaptureFormat::commonFormats().front());
        engine.isRecording = true;
        model->engine.set(engine);
    }
    void setRecorded(double seconds) {
        ClocksSnapshot clocks = model->clocks.snapshot();
        clocks.recordedSeconds = seconds;
        model->clocks.apply(clocks);
    }
    static QString accessibleText(QWidget* widget, QAccessible::Text kind) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face ? face->text(kind) : QString();
    }

    test::FakeAppState model;
    std::vector<ShelfTab> opened;
    int settingsOpened = 0;
    StatusBar::Clock::time_point now = StatusBar::Clock::time_point(1000s);
};

TEST_F(StatusBarTest, ShowsTheLampsThatMatterAndAllOfThemOnRequest) {
    auto bar = makeBar();
    using enum StatusLampID;
    EXPECT_EQ(ids(*bar), (std::vector{recording, disk, program, input}));
    EXPECT_EQ(bar->chip(program)->lamp().value, "Delay off");
    EXPECT_EQ(bar->chip(input)->lamp().value, "Not selected");

    model->settings().defaults()->set(StatusBar::showAllKey, true);
    EXPECT_EQ(ids(*bar), (std::vector{recording, disk, dropped, audio, program, input, stream, output}));
    model->settings().programDelayEnabled.set(true);
    EXPECT_EQ(bar->chip(program)->lamp().value, "Waits for recording");
    model->settings().defaults()->set(StatusBar::showAllKey, false);
    EXPECT_EQ(bar->chip(program), nullptr);
}

TEST_F(StatusBarTest, FitsThreeRowStylesToTheWidth) {
    model->settings().defaults()->set(StatusBar::showAllKey, true);
    model->replayModel.pendingExports.set(std::vector<ClipExportRequest>(1));
    auto bar = makeBar();
    bar->show();
    const StatusBar::RowStyle titles = StatusBar::rowStyles[0], noTitles = StatusBar::rowStyles[1],
                              essential = StatusBar::rowStyles[2];
    ASSERT_GT(bar->widthFor(titles), bar->widthFor(noTitles));
    ASSERT_GT(bar->widthFor(noTitles), bar->widthFor(essential));

    struct Width {
        int width;
        StatusBar::RowStyle style;
    };
    for (const Width& w : {Width{bar->widthFor(titles), titles}, Width{bar->widthFor(titles) - 1, noTitles},
                           Width{bar->widthFor(noTitles) - 1, essential}}) {
        SCOPED_TRACE(w.width);
        bar->resize(w.width, bar->sizeHint().height());
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->rowStyle(), w.style);
        const QImage image = bar->grab().toImage();
        EXPECT_EQ(image.width(), w.width);
        for (LampView* chip : bar->chips()) {
            SCOPED_TRACE(StatusLampIDs::rawValue(chip->lamp().id).data());
            EXPECT_EQ(chip->titleLabel()->isVisibleTo(chip), w.style.titles);
            const bool valueShown = chip->staticValueLabel()->isVisibleTo(chip) ||
                                    (chip->valueLabel() && chip->valueLabel()->isVisibleTo(chip));
            EXPECT_EQ(valueShown, w.style.allValues || chip->lamp().essential);
        }
    }
    // In the narrowest row the recording, Program and input lamps keep their values, and so does
    // the drive while it warns (the test model has no drive); the neutral audio lamp, the outputs
    // and the exports show symbols only.
    for (StatusLampID id : {StatusLampID::recording, StatusLampID::program, StatusLampID::input, StatusLampID::disk})
        EXPECT_TRUE(bar->chip(id)->staticValueLabel()->isVisibleTo(bar->chip(id)));
    EXPECT_EQ(bar->chip(StatusLampID::disk)->lamp().value, "Drive missing");
    for (StatusLampID id : {StatusLampID::audio, StatusLampID::output, StatusLampID::exports})
        EXPECT_FALSE(bar->chip(id)->staticValueLabel()->isVisibleTo(bar->chip(id)));
}

TEST_F(StatusBarTest, DroppedWarningHoldsAMinuteFromTheLatestRise) {
    setDropped(5);
    auto bar = makeBar();
    model->settings().defaults()->set(StatusBar::showAllKey, true);
    EXPECT_EQ(bar->droppedRoseAt(), std::nullopt) << "the count at start is no rise";

    const auto t0 = now;
    setDropped(9);
    EXPECT_EQ(bar->droppedRoseAt(), t0);
    EXPECT_EQ(bar->chip(StatusLampID::dropped)->lamp().tone, LampTone::caution);
    EXPECT_TRUE(bar->warningTimer().isActive());

    now = t0 + 30s;
    setDropped(12);
    EXPECT_EQ(bar->droppedRoseAt(), t0 + 30s);
    now = t0 + 60s;
    bar->expireDroppedWarning();
    EXPECT_EQ(bar->droppedRoseAt(), t0 + 30s) << "a minute from the first rise is not enough";
    now = t0 + 89s;
    setDropped(3);  // a fall changes nothing
    bar->expireDroppedWarning();
    EXPECT_EQ(bar->droppedRoseAt(), t0 + 30s);
    now = t0 + 90s;
    bar->expireDroppedWarning();
    EXPECT_EQ(bar->droppedRoseAt(), std::nullopt);
    EXPECT_FALSE(bar->warningTimer().isActive());
    EXPECT_EQ(bar->chip(StatusLampID::dropped)->lamp().tone, LampTone::neutral);

    bar->setDroppedRoseAt(now - 61s);
    EXPECT_EQ(bar->droppedRoseAt(), std::nullopt) << "a stale moment is cleared at once";
}

TEST_F(StatusBarTest, TheEmergencyLampFollowsTheFallbackAndItsMedia) {
    // During an emergency cut with the input on Program, the Program lamp's help says what
    // viewers see: the fallback picture once it is a media item in the library, the input
    // while the fallback freezes or its picture has gone missing.
    model->settings().programDelayEnabled.set(true);
    ProgramDelayStatus delay = model->programDelay();
    delay.state = ProgramDelayState::hold(HoldReason::emergency);
    model->programDelay.set(delay);
    MediaAsset slate = test::libraryAsset("Slate", MediaKind::image);
    model->mediaModel.mediaDocument.forceSet(MediaDocument{{slate}, {}});
    auto bar = makeBar();
    const auto help = [&] { return bar->chip(StatusLampID::program)->lamp().help; };
    const std::string inputNote = "Only the delayed program is held; viewers still see Input.";
    ASSERT_TRUE(bar->chip(StatusLampID::program));
    EXPECT_EQ(help().rfind(inputNote, 0), 0u) << help();

    model->settings().emergencyFallback.set(EmergencyFallback::media(slate.id));
    EXPECT_EQ(help().rfind("Viewers see the fallback.", 0), 0u) << help();

    slate.missing = true;
    model->mediaModel.mediaDocument.forceSet(MediaDocument{{slate}, {}});
    EXPECT_EQ(help().rfind(inputNote, 0), 0u) << help();
}

TEST_F(StatusBarTest, ChipsCarryOutTheirActions) {
    auto bar = makeBar();
    bar->show();

    // Program: Settings at the delay page.
    QTest::mouseClick(bar->chip(StatusLampID::program)->button(), Qt::LeftButton);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(model->settings().defaults()->object("settingsSection"), nlohmann::json("programDelay"));
    // Input without a device: the input selection sheet.
    QTest::mouseClick(bar->chip(StatusLampID::input)->button(), Qt::LeftButton);
    EXPECT_TRUE(model->isDeviceSheetPresented());
    // Disk: the Recordings tab.
    QTest::mouseClick(bar->chip(StatusLampID::disk)->button(), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector{ShelfTab::recordings});
    // The Settings button.
    QTest::mouseClick(bar->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(settingsOpened, 2);
    EXPECT_EQ(bar->settingsButton()->toolTip(), "Settings (Ctrl+,)");
}

TEST_F(StatusBarTest, TheWorkspacePickerStandsBeforeTheSettingsButtonOnTheStoredWorkspace) {
    for (const bool plain : {false, true}) {
        WorkspaceSwitcher::select(allWorkspaces.back(), &*model);
        const auto bar = makeBar(plain);
        bar->resize(1600, bar->sizeHint().height());
        bar->show();
        QCoreApplication::processEvents();
        WorkspacePicker* picker = bar->workspacePicker();
        ASSERT_NE(picker, nullptr) << plain;
        EXPECT_TRUE(picker->isVisible()) << plain;
        EXPECT_EQ(picker->selected(), allWorkspaces.back()) << plain;
        // Trailing: after every chip, just before Settings.
        EXPECT_LT(picker->geometry().right(), bar->settingsButton()->geometry().left()) << plain;
        for (LampView* chip : bar->chips()) EXPECT_LT(chip->geometry().right(), picker->geometry().left()) << plain;
        // Choosing a workspace elsewhere moves its selection.
        WorkspaceSwitcher::select(allWorkspaces.front(), &*model);
        EXPECT_EQ(picker->selected(), allWorkspaces.front()) << plain;
    }
}

TEST_F(StatusBarTest, DiagnosticsChipPostsItsFocusRequestLaterEvenWhenGone) {
    std::vector<std::string> posted;
    const Connection watching = DiagnosticsFocusRequest::observe([&](const std::string& stat) { posted.push_back(stat); });
    StatusLampSources sources;
    auto* chip = new LampView(*model, model->settings(), *model, values(), StatusLamps::droppedLamp(sources), true, true,
                              {[this](ShelfTab tab) { opened.push_back(tab); }, {}}, false);
    chip->button()->click();
    EXPECT_EQ(opened, std::vector{ShelfTab::diagnostics}) << "the tab opens at once";
    EXPECT_TRUE(posted.empty()) << "the request waits";
    delete chip;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !posted.empty(); }, 10000));
    EXPECT_EQ(posted, std::vector<std::string>{"dropped"});
}

TEST_F(StatusBarTest, RecordingMenuClosesBeforeTheStopRuns) {
    capture();
    model->mainWindowsOpen.set(1);
    StreamStatus stream = model->stream();
    stream.state = StreamState::live(Date());
    model->stream.set(stream);  // on air: the stop asks first
    auto bar = makeBar();
    bar->show();
    LampView* chip = bar->chip(StatusLampID::recording);
    ASSERT_EQ(chip->lamp().action, Lamp::Action::recordingMenu());
    EXPECT_EQ(accessibleText(chip->button(), QAccessible::Description), "Shows Stop Recording and Show Recordings");

    chip->button()->click();
    ASSERT_TRUE(chip->showsRecordingMenu());
    QMenu* menu = chip->recordingMenu();
    ASSERT_NE(menu, nullptr);
    chip->button()->click();
    EXPECT_TRUE(chip->showsRecordingMenu()) << "a click sets the menu, it does not toggle it";
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Stop Recording");
    EXPECT_EQ(actions[0]->toolTip(),
              "Stop Recording (Ctrl+Shift+R). Ends this recording; the delay and replay stop with it.");
    EXPECT_EQ(actions[1]->text(), "Show Recordings");

    std::optional<bool> menuShownAtStop;
    const Connection asking = model->isStopCaptureConfirmPresented.connect(
        [&](bool asked) {
            if (asked) menuShownAtStop = menu->isVisible() || chip->showsRecordingMenu();
        });
    actions[0]->trigger();
    ASSERT_TRUE(menuShownAtStop.has_value());
    EXPECT_FALSE(*menuShownAtStop);

    chip->button()->click();
    actions[1]->trigger();
    EXPECT_FALSE(chip->showsRecordingMenu());
    EXPECT_EQ(opened, std::vector{ShelfTab::recordings});
}

TEST_F(StatusBarTest, TheRecordingMenuSymbolsFollowASwitchOfAppearance) {
    capture();
    auto bar = makeBar();
    bar->show();
    LampView* chip = bar->chip(StatusLampID::recording);
    ASSERT_NE(chip, nullptr);
    chip->button()->click();
    QMenu* menu = chip->recordingMenu();
    ASSERT_NE(menu, nullptr);
    menu->hide();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark, ColorScheme::light}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, scheme == ColorScheme::dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xEC, 0xEC, 0xEC));
        bar->setPalette(palette);
        ASSERT_EQ(colorSchemeOf(chip), scheme);
        const QColor ink = Theme::primary(scheme);
        for (QAction* action : menu->actions()) {
            const QImage image = action->icon().pixmap(QSize(16, 16)).toImage();
            bool found = false;
            for (int y = 0; y < image.height() && !found; ++y)
                for (int x = 0; x < image.width() && !found; ++x)
                    found = image.pixelColor(x, y).alpha() > 200 && test::near(image.pixelColor(x, y), ink, 40);
            EXPECT_TRUE(found) << action->text().toStdString();
        }
    }
}

TEST_F(StatusBarTest, TheSettingsGearFollowsASwitchOfAppearance) {
    auto bar = makeBar();
    bar->show();
    auto* gear = bar->findChild<QToolButton*>("settings");
    ASSERT_NE(gear, nullptr);
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, scheme == ColorScheme::dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xEC, 0xEC, 0xEC));
        bar->setPalette(palette);
        ASSERT_EQ(colorSchemeOf(gear), scheme);
        // The ink is translucent: compare the colour of the gear's most opaque pixel.
        QColor ink = Theme::secondary(scheme);
        ink.setAlpha(255);
        const QImage image = gear->icon().pixmap(QSize(16, 16)).toImage();
        QColor densest(Qt::transparent);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > densest.alpha()) densest = image.pixelColor(x, y);
        ASSERT_GT(densest.alpha(), 0);
        densest.setAlpha(255);
        EXPECT_TRUE(test::near(densest, ink, 40)) << densest.name().toStdString();
    }
}

TEST_F(StatusBarTest, ChipsSpeakTheirLabelsAndHints) {
    auto bar = makeBar();
    bar->resize(bar->widthFor(StatusBar::rowStyles[2]), bar->sizeHint().height());
    bar->show();
    ASSERT_FALSE(bar->rowStyle().titles);
    QAbstractButton* program = bar->chip(StatusLampID::program)->button();
    EXPECT_EQ(accessibleText(program, QAccessible::Name), "Program: Delay off") << "the title is read though hidden";
    EXPECT_EQ(accessibleText(program, QAccessible::Description), "Opens Settings");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(program)->role(), QAccessible::Button);
    EXPECT_EQ(accessibleText(bar->chip(StatusLampID::input)->button(), QAccessible::Description), "Opens input selection");
    EXPECT_EQ(bar->accessibleName(), "Status bar");

    // A moving lamp without its own text is read as it draws.
    capture();
    setRecorded(5);
    bar->resize(4000, bar->sizeHint().height());
    QCoreApplication::processEvents();
    QAbstractButton* recording = bar->chip(StatusLampID::recording)->button();
    EXPECT_EQ(accessibleText(recording, QAccessible::Name), "Recording 0:00:05");
    setRecorded(66);
    EXPECT_EQ(accessibleText(recording, QAccessible::Name), "Recording 0:01:06");
}

TEST_F(StatusBarTest, PlainChipsAreNoButtonsButKeepTheirTooltips) {
    auto bar = makeBar(true);
    bar->show();
    ASSERT_FALSE(bar->chips().empty());
    for (LampView* chip : bar->chips()) {
        EXPECT_EQ(chip->button(), nullptr);
        EXPECT_FALSE(chip->toolTip().isEmpty());
        EXPECT_NE(QAccessible::queryAccessibleInterface(chip)->role(), QAccessible::Button);
    }
    QTest::mouseClick(bar->chip(StatusLampID::input), Qt::LeftButton);
    EXPECT_FALSE(model->isDeviceSheetPresented());
}

TEST_F(StatusBarTest, ValueAndTitleInksFollowToneAndContrast) {
    const auto ink = [](QLabel* label) { return label->palette().color(QPalette::WindowText); };
    StatusLampSources sources;
    Lamp neutral = StatusLamps::outputLamp(sources);
    Lamp caution = neutral;
    caution.tone = LampTone::caution;
    {
        test::ScopedAccessibility standard;
        LampView plainNeutral(*model, model->settings(), *model, values(), neutral, true, true, {}, false);
        const ColorScheme scheme = colorSchemeOf(&plainNeutral);
        EXPECT_EQ(ink(plainNeutral.staticValueLabel()), Theme::secondary(scheme));
        LampView warning(*model, model->settings(), *model, values(), caution, true, true, {}, false);
        EXPECT_EQ(ink(warning.staticValueLabel()), Theme::primary(scheme));
        EXPECT_EQ(ink(warning.titleLabel()), Theme::secondary(scheme));
    }
    test::ScopedAccessibility contrast({.increaseContrast = true});
    LampView chip(*model, model->settings(), *model, values(), neutral, true, true, {}, false);
    const ColorScheme scheme = colorSchemeOf(&chip);
    EXPECT_EQ(ink(chip.staticValueLabel()), Theme::primary(scheme));
    EXPECT_EQ(ink(chip.titleLabel()), Theme::primary(scheme));
}

TEST_F(StatusBarTest, AClockTickRepaintsOnlyTheValue) {
    capture();
    auto bar = makeBar();
    bar->resize(1400, bar->sizeHint().height());
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    LampView* chip = bar->chip(StatusLampID::recording);
    ASSERT_NE(chip->valueLabel(), nullptr);
    ASSERT_TRUE(test::paintsSettle(*bar));
    const int barPaints = bar->paints(), chipPaints = chip->paints(), rebuilds = bar->rebuilds();
    const QRect chipGeometry = chip->geometry();
    for (int tick = 1; tick <= 5; ++tick) {
        const int leafPaints = chip->valueLabel()->paints();
        setRecorded(10 + tick);
        QTest::qWait(1);
        QCoreApplication::processEvents();
        EXPECT_EQ(chip->valueLabel()->text(), LampValueText::recording(10 + tick));
        EXPECT_LE(chip->valueLabel()->paints(), leafPaints + 1);
    }
    EXPECT_EQ(bar->rebuilds(), rebuilds);
    EXPECT_EQ(bar->paints(), barPaints);
    EXPECT_EQ(chip->paints(), chipPaints);
    EXPECT_EQ(chip->geometry(), chipGeometry);
}

}  // namespace
}  // namespace velmorant
