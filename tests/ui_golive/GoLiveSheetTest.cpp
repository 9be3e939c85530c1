/*
 * Opens the go-live sheet as a window-modal child of a shown window and drives it with keys and
 * clicks while the fake model changes underneath. Tests copy a status from the model, edit it and
 * set it back, then read the sheet without processing events in between, so they rely on the sheet
 * updating during the set call. Results are read from the sheet's widgets, its rejected signal,
 * and the model's presented flag and sidebar.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ViewTestSupport.h"
#include "control/DeckCue.h"
#include "ui/golive/GoLiveSheet.h"

namespace velmorant {
namespace {

/// The sheet's title as assistive tools read it: a heading with these words.
void expectHeading(const QDialog* sheet, const char* face, const QString& words) {
    const QWidget* content = sheet->findChild<QWidget*>(face);
    // A failed ASSERT returns from this helper only; the test that called it goes on.
    ASSERT_NE(content, nullptr) << face;
    const QLabel* title = content->findChild<QLabel*>("title");
    ASSERT_NE(title, nullptr) << face;
    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(title));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->role(), QAccessible::Heading) << face;
    EXPECT_EQ(heading->text(QAccessible::Name), words) << face;
}

struct SheetFixture : testing::Test {
    test::FakeAppState model;
    // Members are destroyed in reverse order, so the window, and a sheet still parented to it,
    // goes while the model exists.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    // The baseline is a configured stream and a capturing input with a locked signal, which gives
    // the confirmation without warnings. Tests then change the condition they are about.
    void SetUp() override {
        StreamStatus stream = model->stream();
        stream.isConfigured = true;
        model->stream.set(stream);
        EngineStatus engine = model->engine();
        engine.captureState = CaptureState::capturing();
        engine.signal = SignalStatus::locked(model->settings().mockFormat());
        engine.deviceID = CaptureDeviceID{CaptureManufacturer{}, "pattern"};
        model->engine.set(engine);
        window->resize(600, 500);
        window->show();
    }
    // QDialog::open returns at once, unlike exec, so the test keeps control, and processEvents
    // lets the showing take effect. The window owns the sheet; tests may delete it earlier, which
    // also removes it from its parent.
    GoLiveSheet* open() {
        auto* sheet = new GoLiveSheet(*model, window.get());
        sheet->setWindowModality(Qt::WindowModal);
        sheet->open();
        QApplication::processEvents();
        return sheet;
    }
    // Leaves captureState at capturing, so the signal is the one thing that changes.
    void setSignal(bool on) {
        EngineStatus engine = model->engine();
        engine.signal = on ? SignalStatus::locked(model->settings().mockFormat()) : SignalStatus::noSignal();
        model->engine.set(engine);
    }
};

TEST_F(SheetFixture, ReturnGoesLiveOnlyFromTheRedButton) {
    // The fixture's open() does not set this flag, and the later checks need it true to see
    // whether Return clears it or leaves it.
    model->streamsModel.isGoLiveSheetPresented.set(true);
    GoLiveSheet* sheet = open();
    ASSERT_TRUE(sheet->showsConfirmation());
    EXPECT_TRUE(sheet->goLiveButton()->isVisible());
    EXPECT_TRUE(sheet->goLiveButton()->isDefault());
    EXPECT_TRUE(test::near(test::buttonFace(*sheet->goLiveButton()), QColor(192, 0, 19), 12));
    EXPECT_FALSE(sheet->goLiveAnywayButton()->isVisible());
    EXPECT_EQ(sheet->goLiveButton()->toolTip(), "Go Live. Start streaming Program to YouTube Live.");
    expectHeading(sheet, "GoLiveConfirmation", "Go Live?");
    expectHeading(sheet, "StreamNotConfiguredContent", "Set Up the Stream First");

    // No signal: "Go Live Anyway", which Return does not press.
    setSignal(false);
    EXPECT_EQ(sheet->shownWarnings(), std::vector<std::string>{"signal"});
    EXPECT_FALSE(sheet->goLiveButton()->isVisible());
    EXPECT_TRUE(sheet->goLiveAnywayButton()->isVisible());
    EXPECT_FALSE(sheet->goLiveAnywayButton()->isDefault());
    // In a QDialog a focused button with autoDefault takes Return even if it was not the default
    // before. With it off here and on Cancel, Return has neither of them to press.
    EXPECT_FALSE(sheet->goLiveAnywayButton()->autoDefault());
    EXPECT_FALSE(sheet->cancelButton()->autoDefault());
    // Focus on the button is the hardest case: Return must do nothing even here.
    sheet->goLiveAnywayButton()->setFocus();
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_TRUE(model->streamsModel.isGoLiveSheetPresented());
    EXPECT_TRUE(sheet->isVisible());

    // The signal comes back while the sheet is open: the red default button returns.
    setSignal(true);
    EXPECT_TRUE(sheet->shownWarnings().empty());
    EXPECT_TRUE(sheet->goLiveButton()->isVisible());
    EXPECT_TRUE(sheet->goLiveButton()->isDefault());
    // Return confirms: without a preset the model only closes the sheet.
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_FALSE(model->streamsModel.isGoLiveSheetPresented());
    delete sheet;
}

TEST_F(SheetFixture, EscapeCancelsAndTheSummaryFollowsTheModel) {
    GoLiveSheet* sheet = open();
    ASSERT_NE(sheet->rowValue("Input"), nullptr);
    // rowValue gives null for a row that is absent, and the Mode row appears once the stream is a
    // mock.
    EXPECT_EQ(sheet->rowValue("Mode"), nullptr);
    StreamStatus stream = model->stream();
    stream.isMock = true;
    stream.audioBitrate = 128'000;
    model->stream.set(stream);
    ASSERT_NE(sheet->rowValue("Mode"), nullptr);
    EXPECT_EQ(sheet->rowValue("Audio")->text(), "48 kHz \u00b7 128 kbps");
    EXPECT_EQ(sheet->rowValue("Viewers see")->text(), "Program \u00b7 Input, no delay");
    // Having no delay is marked in the caution ink, looked up for the sheet's own colour scheme.
    EXPECT_EQ(sheet->rowValue("Viewers see")->palette().color(QPalette::WindowText),
              Theme::inkColor(Theme::Role::caution, colorSchemeOf(sheet)));
    bool rejected = false;
    QObject::connect(sheet, &QDialog::rejected, [&] { rejected = true; });
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(rejected);
    delete sheet;
}

// The setup button writes the sidebar only when it is not on stream yet. Already there, Return
// closes the sheet with 0 writes; from the dashboard, a click gives exactly 1.
TEST_F(SheetFixture, NotConfiguredSendsToTheStreamSetup) {
    StreamStatus stream = model->stream();
    stream.isConfigured = false;
    model->stream.set(stream);
    model->sidebar.set(SidebarItem::stream);
    int sidebarWrites = 0;
    Connection spy = model->sidebar.connect([&](const auto&) { ++sidebarWrites; });
    GoLiveSheet* sheet = open();
    EXPECT_FALSE(sheet->showsConfirmation());
    EXPECT_TRUE(sheet->setUpStreamButton()->isDefault());
    // The prominent bordered style: filled with the accent.
    EXPECT_TRUE(test::near(test::buttonFace(*sheet->setUpStreamButton()),
                           sheet->setUpStreamButton()->palette().color(QPalette::Highlight), 12));
    bool rejected = false;
    QObject::connect(sheet, &QDialog::rejected, [&] { rejected = true; });
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_TRUE(rejected);
    EXPECT_EQ(sidebarWrites, 0);

    model->sidebar.set(SidebarItem::dashboard);
    // Starts the count over, so that the test's own change of the sidebar is not included.
    sidebarWrites = 0;
    GoLiveSheet* again = open();
    again->setUpStreamButton()->click();
    EXPECT_EQ(model->sidebar(), SidebarItem::stream);
    EXPECT_EQ(sidebarWrites, 1);
    delete sheet;
    delete again;
}

TEST_F(SheetFixture, TheBuildingChoiceFollowsTheOperatorAndTheModel) {
    model->settings().programDelayEnabled.set(true);
    model->settings().programDelaySeconds.set(30);
    ProgramDelayStatus delay = model->programDelay();
    // A hold that waits for frames is the state in which the sheet treats the delay as still
    // building.
    delay.state = ProgramDelayState::hold(HoldReason::waitingForFrames);
    model->programDelay.set(delay);
    GoLiveSheet* sheet = open();
    ASSERT_TRUE(sheet->buildingSection()->isVisibleTo(sheet));
    EXPECT_TRUE(sheet->buildingLabel()->text().startsWith("Your 30 s delay is still building"));
    // No holding media: the frozen frame, the holding option off, the chooser row shown.
    EXPECT_TRUE(sheet->option(BuildingChoice::firstFrame)->isChecked());
    EXPECT_FALSE(sheet->option(BuildingChoice::holdingMedia)->isEnabled());
    EXPECT_EQ(sheet->option(BuildingChoice::holdingMedia)->text(), "A holding slide (none chosen yet)");
    EXPECT_TRUE(sheet->noHoldingRow()->isVisibleTo(sheet));

    // Start Now chosen (or refused, when the build is too short, in which case it stays off).
    QRadioButton* startNow = sheet->option(BuildingChoice::startNow);
    // Whether Start Now is offered depends on how much has been built, so both outcomes are
    // accepted. If refused, it must explain itself in the caption and leave the frozen frame
    // chosen.
    if (startNow->isEnabled()) {
        startNow->click();
        EXPECT_TRUE(startNow->isChecked());
        // The choice has to reach the summary row too, not just the radio button.
        EXPECT_TRUE(sheet->rowValue("Viewers see")->text().startsWith("Program \u00b7 Delay, "));
    } else {
        EXPECT_TRUE(sheet->startNowCaption()->text().startsWith("The show now: "));
        EXPECT_TRUE(sheet->option(BuildingChoice::firstFrame)->isChecked());
    }
    // The build ends: the section goes.
    delay.state = ProgramDelayState::off();
    // The settings still ask for a 30 s delay, so the section must follow the delay's state and
    // not the setting.
    model->programDelay.set(delay);
    EXPECT_FALSE(sheet->buildingSection()->isVisibleTo(sheet));
    delete sheet;
}

}  // namespace
}  // namespace velmorant
