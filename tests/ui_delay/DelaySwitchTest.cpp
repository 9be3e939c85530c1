// The delay switch over a test model: the lock, both questions answered by clicking their
// buttons (never `exec()`), the note as an alert, its help texts and its three looks.
#include "ui/delay/DelaySwitch.h"

#include <gtest/gtest.h>

#include <QTest>

#include "DelayTestModel.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"
#include "ui/delay/DelayQuestion.h"
#include "ui/delay/model/DelayModelWatch.h"

namespace velmorant {
namespace {

using test::DelayTestModel;

void click(QMessageBox* box, const char* button) {
    ASSERT_NE(box, nullptr);
    QAbstractButton* found = questionButton(box, QString::fromUtf8(button));
    ASSERT_NE(found, nullptr) << button;
    found->click();
}

TEST(DelaySwitch, IsLockedOnlyWhileTheMainStreamCarriesTheDelayedProgram) {
    DelayTestModel m;
    DelaySwitch view(delaySwitchFeed(m.state));
    EXPECT_TRUE(view.isEnabled());
    m.state.stream.mutate([](StreamStatus& s) { s.state = StreamState::live(Date{}); });
    EXPECT_TRUE(m.state.delaySwitchLockedByStream());
    EXPECT_FALSE(view.isEnabled());
    EXPECT_EQ(view.toolTip().toStdString(),
              "Program Delay. Stays on while the stream carries Program; end the stream first (Ctrl+Shift+E).");
    view.flip();  // a stale flip while locked changes nothing and asks nothing
    EXPECT_TRUE(m.settings().programDelayEnabled());
    EXPECT_EQ(view.offQuestion(), nullptr);

    // On the live input the stream does not lock it, and off air with no hold it does not ask.
    m.setSource(ProgramSource::live);
    EXPECT_TRUE(view.isEnabled());
    view.flip();
    EXPECT_FALSE(m.settings().programDelayEnabled());
    EXPECT_FALSE(view.isChecked());
}

TEST(DelaySwitch, TurningOnWhileItRewindsViewersAsksWithTheMessageOfThatMoment) {
    DelayTestModel m;
    m.setLiveOnAirRecording(200);  // 8 s at 25 fps
    DelaySwitch view(delaySwitchFeed(m.state));

    QTest::mouseClick(&view, Qt::LeftButton);
    QMessageBox* question = view.onQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_FALSE(view.isChecked());  // the switch shows the setting until it is answered
    EXPECT_EQ(question->text().toStdString(), "Turn on the delay while on air?");
    const std::string asked =
        "Viewers jump back to the first recorded frame and see it frozen until 22 s more has recorded, then see the "
        "recording again from there.";
    EXPECT_EQ(question->informativeText().toStdString(), asked);
    ClocksSnapshot clocks = m.state.clocks.snapshot();
    clocks.liveFrame = 500;  // recording goes on: the question keeps its message
    m.state.clocks.apply(clocks);
    m.setOnAir(true);
    m.state.stream.mutate([](StreamStatus& s) { s.presetName = "changed"; });
    EXPECT_EQ(question->informativeText().toStdString(), asked);

    click(question, "Cancel");
    EXPECT_FALSE(m.settings().programDelayEnabled());
    EXPECT_TRUE(m.alerts().empty());

    // Confirmed with a buffer too short for the delay: turned on once, with the note as an alert.
    m.settings().bufferDurationSeconds.set(15);
    view.flip();
    click(view.onQuestion(), "Turn On Delay");
    EXPECT_TRUE(m.settings().programDelayEnabled());
    EXPECT_TRUE(view.isChecked());
    ASSERT_EQ(m.alerts().size(), 1u);
    EXPECT_EQ(m.alerts()[0].severity, OperatorAlert::Severity::info);
    EXPECT_EQ(m.alerts()[0].title, "Program Delay is on");
    const auto raised = AppSettings::guardedBufferSeconds(30, 15);
    ASSERT_TRUE(raised);
    EXPECT_EQ(m.alerts()[0].detail,
              "Recording buffer raised to " + UIFormat::seconds(*raised) + " so the delay always has footage.");
}

TEST(DelaySwitch, TurningOnWithoutANoteOrWithoutRecordingNeitherAsksNorAlerts) {
    DelayTestModel m;
    m.settings().programDelayEnabled.set(false);
    m.setSource(ProgramSource::live);
    m.setOnAir(true);  // on air, but nothing records: nothing to rewind
    DelaySwitch view(delaySwitchFeed(m.state));
    view.flip();
    EXPECT_EQ(view.onQuestion(), nullptr);
    EXPECT_TRUE(m.settings().programDelayEnabled());
    EXPECT_TRUE(m.alerts().empty());
}

TEST(DelaySwitch, TheTurnOffQuestionFollowsTheModelWhileItShows) {
    DelayTestModel m;
    m.setDelay(ProgramDelayState::onAir(), 30);
    m.setOnAir(true);
    DelaySwitch view(delaySwitchFeed(m.state));
    view.flip();
    QMessageBox* question = view.offQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text().toStdString(), "Turn off the delay while on air?");
    EXPECT_EQ(question->informativeText().toStdString(),
              "Viewers see the live input at once, with no delay and none of your edits. Hold and Emergency stop "
              "working.");

    // Off air and held by the operator while it shows.
    m.setOnAir(false);
    m.setDelay(ProgramDelayState::hold(HoldReason::operatorPause), 30);
    EXPECT_EQ(question->text().toStdString(), "Turn off the delay?");
    EXPECT_EQ(question->informativeText().toStdString(),
              "Program switches to the live input, with no delay and none of your edits. The hold ends, and Hold and "
              "Emergency stop working.");

    click(question, "Cancel");
    EXPECT_TRUE(m.settings().programDelayEnabled());
    view.flip();  // a hold asks even off air
    click(view.offQuestion(), "Turn Off Delay");
    EXPECT_FALSE(m.settings().programDelayEnabled());
    EXPECT_TRUE(m.alerts().empty());  // turning off never notes
}

TEST(DelaySwitch, ThreeLooksAndThreeHelpTexts) {
    DelayTestModel m;
    DelaySwitch view(delaySwitchFeed(m.state));
    EXPECT_EQ(view.accessibleName(), "Program Delay");
    const QImage on = test::grabbed(view);
    EXPECT_EQ(view.toolTip().toStdString(),
              "Program Delay is on: Program runs behind the input so mistakes can be removed before they air. Click to "
              "turn it off.");
    m.settings().programDelayEnabled.set(false);
    const QImage off = test::grabbed(view);
    EXPECT_EQ(view.toolTip().toStdString(),
              "Program Delay is off: Program is the switcher as it happens. Click to run Program 30 s behind the "
              "input.");
    m.settings().programDelayEnabled.set(true);
    m.state.stream.mutate([](StreamStatus& s) { s.state = StreamState::live(Date{}); });
    const QImage locked = test::grabbed(view);
    EXPECT_NE(on, off);
    EXPECT_NE(on, locked);
    EXPECT_NE(off, locked);
}

}  // namespace
}  // namespace velmorant
