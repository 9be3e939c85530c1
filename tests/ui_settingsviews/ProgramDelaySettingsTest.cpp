// The Program Delay page over a test model: the delay changed only through the model's
// operations (a raise that would freeze viewers waits for its answer), the typed delay and its
// invalid line, the switch's lock and questions (answered by clicking, never `exec()`), the
// emergency choice, and no redraw for model announcements that change nothing it shows.
#include <string>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include "../ui_delay/DelayTestModel.h"
#include "PageTestSupport.h"
#include "app/AppServices.h"
#include "app/support/FakeServices.h"
#include "control/RecordingActions.h"
#include "settings/AppSettings.h"
#include "ui/delay/DelayQuestion.h"
#include "ui/kit/SettingsRows.h"
#include "ui/settingsviews/ProgramDelaySettings.h"
#include "ui/settingsviews/SettingsControls.h"

namespace velmorant {
namespace {

using test::DelayTestModel;
using DelayPage = ProgramDelaySettings;

// Tests the Program Delay page by acting on its controls and comparing what it shows with what the
// model has stored. A pick, typed value or click goes to the model's operations; where viewers
// would notice the change, the page first opens a question and stores nothing until it is
// answered. The tests reach that question through the page and click its buttons, so no nested
// event loop runs. Controls show the stored setting and not the last click, which is why many
// checks look at both after a refusal.
QString shownLabel(const DelayPage::ChoicePicker* picker) {
    return picker->currentIndex() < 0 ? QString() : picker->itemText(picker->currentIndex());
}

// Sets the index and then emits activated, as a user's choice would, since a changed index alone
// does not stand for a pick.
void pick(DelayPage::ChoicePicker* picker, const QString& label) {
    const int index = picker->findText(label);
    ASSERT_GE(index, 0) << label.toStdString();
    picker->setCurrentIndex(index);
    picker->activated(index);
}


// Clears the field with a key press and not by setting its text, so the page sees edits as from a
// keyboard. Nothing is committed: the caller presses Return.
void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

TEST(ProgramDelaySettingsTest, ThePickerShowsTheStoredDelayAndPicksThroughTheModel) {
    DelayTestModel m;
    m.settings().programDelaySeconds.set(20);
    DelayPage page(m.state);
    EXPECT_EQ(shownLabel(page.delayPicker()), "20 s");
    // For 20 the list has a Custom item and for 1800 it has none, but in both cases the stored
    // delay is what shows as chosen.
    EXPECT_GE(page.delayPicker()->findText("Custom"), 0);
    m.settings().programDelaySeconds.set(1800);
    // 1800 s is 30 full minutes, shown as minutes and seconds; shorter delays such as 45 show
    // plain seconds.
    EXPECT_EQ(shownLabel(page.delayPicker()), "30:00");
    EXPECT_LT(page.delayPicker()->findText("Custom"), 0);

    // Nothing runs: the pick applies at once.
    pick(page.delayPicker(), "45 s");
    EXPECT_EQ(m.settings().programDelaySeconds(), 45);
    EXPECT_EQ(shownLabel(page.delayPicker()), "45 s");
}

TEST(ProgramDelaySettingsTest, ARaiseThatFreezesViewersWaitsForRaiseDelay) {
    DelayTestModel m;
    // On air 30 s behind. Going to 45 needs material that is not there yet, so viewers would see a
    // freeze; the model gives its length below.
    m.setDelay(ProgramDelayState::onAir(), 30);
    m.setOnAir(true);
    DelayPage page(m.state);
    const auto freeze = m.state.delayRaiseFreezeSeconds(45);
    ASSERT_TRUE(freeze);

    pick(page.delayPicker(), "45 s");
    QMessageBox* question = page.raiseQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text().toStdString(), m.state.delayRaiseConfirmationTitle(*freeze));
    EXPECT_EQ(question->informativeText().toStdString(), m.state.delayRaiseConfirmationMessage(*freeze, 45));
    // The raise waits in pendingRaise while the setting keeps 30, so a question left open changes
    // nothing on air.
    EXPECT_EQ(m.settings().programDelaySeconds(), 30);
    EXPECT_EQ(page.pendingRaise(), 45);
    EXPECT_EQ(shownLabel(page.delayPicker()), "30 s") << "the picker shows the stored delay while it waits";
    ASSERT_NE(question, nullptr);
    // Cancel must also drop the pending 45, or a later answer could apply a raise that was
    // refused.
    questionButton(question, "Cancel")->click();
    EXPECT_EQ(m.settings().programDelaySeconds(), 30);
    EXPECT_FALSE(page.pendingRaise());

    pick(page.delayPicker(), "45 s");
    // Closing the question counts as Cancel, never as consent.
    page.raiseQuestion()->reject();  // Escape or closing the window
    EXPECT_EQ(m.settings().programDelaySeconds(), 30);
    EXPECT_FALSE(page.pendingRaise());

    // Two refusals have left nothing behind: the same pick asks again, and this time the raise is
    // stored.
    pick(page.delayPicker(), "45 s");
    ASSERT_NE(page.raiseQuestion(), nullptr);
    questionButton(page.raiseQuestion(), "Raise Delay")->click();
    EXPECT_EQ(m.settings().programDelaySeconds(), 45);
    EXPECT_FALSE(page.pendingRaise());
}

TEST(ProgramDelaySettingsTest, TheCustomEntry) {
    DelayTestModel m;
    // The delay is off here, yet a typed value is still stored for when it is turned on.
    m.settings().programDelayEnabled.set(false);
    DelayPage page(m.state);
    page.show();
    QLineEdit* field = page.customField();
    typeInto(field, "2:30");
    QTest::keyClick(field, Qt::Key_Return);
    // 2 × 60 + 30 = 150.
    EXPECT_EQ(m.settings().programDelaySeconds(), 150);
    // An accepted entry empties the field; a refused one, below, stays for correction.
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(page.customInvalid());

    typeInto(field, "  ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(page.customInvalid()) << "a blank field does nothing";

    const std::string huge(10000, '9');
    // Beyond plain nonsense, these cover the edges of number parsing: 1e309 is too large for a
    // double, inf and nan can be read as numbers without being usable, and -0 equals zero. None
    // may reach the setting.
    for (const std::string& bad : {std::string("abc"), std::string("0"), std::string("1e309"), std::string("inf"),
                                   std::string("nan"), std::string("-0"), std::string("::"), huge}) {
        // A pasted wall of digits arrives at once; the rest is typed.
        if (bad.size() > 100)
            field->setText(QString::fromStdString(bad));
        else
            typeInto(field, QString::fromStdString(bad));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(page.customInvalid()) << bad.substr(0, 20);
        EXPECT_TRUE(page.customLine()->isVisibleTo(&page));
        EXPECT_EQ(page.customLineText()->text(), DelayPage::invalidCustomText);
        EXPECT_EQ(field->text().toStdString(), bad) << "the field keeps the text";
        // Still the 150 from the first entry: a refused text neither changes nor resets the delay.
        EXPECT_EQ(m.settings().programDelaySeconds(), 150);
    }
    // One more character is enough; the page does not wait for Return before it takes the
    // complaint away.
    QTest::keyClicks(field, "1");  // editing removes the line at once
    EXPECT_FALSE(page.customInvalid());
    EXPECT_FALSE(page.customLine()->isVisibleTo(&page));

    typeInto(field, "1:99");  // read as 159 s
    QTest::keyClick(field, Qt::Key_Return);
    // 1 × 60 + 99 = 159: the seconds after the colon may go above 59.
    EXPECT_EQ(m.settings().programDelaySeconds(), 159);
}

TEST(ProgramDelaySettingsTest, ADelayUnderMinimumDelayShowsThatTheMinimumGoverns) {
    DelayTestModel m;
    DelayPage page(m.state);
    EXPECT_FALSE(page.minimumGovernsCaution()->isVisibleTo(&page));
    // 10 is under the minimum of 15, so the minimum decides how far behind Program runs and the
    // page has to say so.
    m.settings().programDelaySeconds.set(10);
    m.settings().minimumSafetySeconds.set(15);
    EXPECT_TRUE(page.minimumGovernsCaution()->isVisibleTo(&page));
    // The 15.5 s shown is the minimum of 15 plus half a second.
    EXPECT_EQ(page.minimumGovernsCaution()->text(),
              "Minimum Delay is 15 s: Program never plays closer to live than that, so it runs 15.5 s behind. Lower "
              "Minimum Delay for a shorter delay.");
    // With the minimum at 5 the delay of 10 counts again, and the caution leaves without any click
    // on the page.
    m.settings().minimumSafetySeconds.set(5);
    EXPECT_FALSE(page.minimumGovernsCaution()->isVisibleTo(&page));
}

TEST(ProgramDelaySettingsTest, ALockedSwitchIsDisabledAndALateClickDoesNothing) {
    DelayTestModel m;
    DelayPage page(m.state);
    // A live stream is what locks the switch, as the model confirms on the next line.
    m.state.stream.mutate([](StreamStatus& s) { s.state = StreamState::live(Date{}); });
    ASSERT_TRUE(m.state.delaySwitchLockedByStream());
    EXPECT_FALSE(page.delaySwitch()->isEnabled());
    EXPECT_TRUE(page.switchCaution()->isVisibleTo(&page));
    EXPECT_EQ(page.switchCaution()->text(), "The delay stays on while streaming. End the stream first (Ctrl+Shift+E).");
    EXPECT_EQ(page.delaySwitch()->toolTip(),
              "Program Delay. Stays on while the stream carries Program; end the stream first (Ctrl+Shift+E).");

    // Qt ignores click() on a disabled button, so the switch is enabled by force to let the click
    // through. The page must then refuse it by itself.
    page.delaySwitch()->setEnabled(true);  // a click that arrives anyway
    page.delaySwitch()->click();
    EXPECT_TRUE(m.settings().programDelayEnabled());
    // The click flips the check mark before the page can answer, so the page has to set it back to
    // the stored value.
    EXPECT_TRUE(page.delaySwitch()->isChecked());
    EXPECT_EQ(page.offQuestion(), nullptr);
}

TEST(ProgramDelaySettingsTest, TurningOffAsksByAirStateAndTellsTheEngines) {
    DelayTestModel m;
    auto services = std::make_shared<FakeServices>();
    // The services log what the engines are told, which is checked once the delay is really turned
    // off.
    m.state.services.set(services);
    m.setDelay(ProgramDelayState::onAir(), 30);
    m.setOnAir(true);
    DelayPage page(m.state);
    ASSERT_TRUE(m.state.delayOffNeedsConfirmation());
    page.delaySwitch()->click();
    ASSERT_NE(page.offQuestion(), nullptr);
    EXPECT_EQ(page.offQuestion()->text(), "Turn off the delay while on air?");
    EXPECT_EQ(page.offQuestion()->informativeText().toStdString(), m.state.delayOffMessage());
    EXPECT_TRUE(page.delaySwitch()->isChecked()) << "the switch shows the setting while it asks";
    ASSERT_NE(page.offQuestion(), nullptr);
    questionButton(page.offQuestion(), "Cancel")->click();
    EXPECT_TRUE(m.settings().programDelayEnabled());
    // An answered question is forgotten, so the next click opens a new one.
    EXPECT_EQ(page.offQuestion(), nullptr);

    // Off air but held: it still asks, titled without "on air".
    m.setOnAir(false);
    // A hold keeps material back even off air, so turning the delay off still needs an answer.
    m.setDelay(ProgramDelayState::hold(HoldReason::operatorPause), 30);
    page.delaySwitch()->click();
    ASSERT_NE(page.offQuestion(), nullptr);
    EXPECT_EQ(page.offQuestion()->text(), "Turn off the delay?");
    // Clears what earlier steps logged, so the comparison below sees just what this answer causes.
    services->clearCalls();
    ASSERT_NE(page.offQuestion(), nullptr);
    questionButton(page.offQuestion(), "Turn Off Delay")->click();
    EXPECT_FALSE(m.settings().programDelayEnabled());
    EXPECT_FALSE(page.delaySwitch()->isChecked());
    // The engines hear of the change exactly once, and not at all while the question is open.
    EXPECT_EQ(services->calls(), std::vector<std::string>{"programDelayEnabledChanged()"});
    EXPECT_FALSE(page.note());
}

TEST(ProgramDelaySettingsTest, TurningOnWhileItRewindsViewersAsksFirst) {
    DelayTestModel m;
    // Live and recording with the delay off: turning it on would show viewers again what they have
    // just seen.
    m.setLiveOnAirRecording(2000);
    ASSERT_TRUE(m.state.delayOnRewindsViewers());
    DelayPage page(m.state);
    // The caution is there before any click and names the stored delay of 30 s.
    EXPECT_EQ(page.switchCaution()->text(), "On air: turning the delay on takes viewers back 30 s.");
    page.delaySwitch()->click();
    ASSERT_NE(page.onQuestion(), nullptr);
    EXPECT_EQ(page.onQuestion()->text(), "Turn on the delay while on air?");
    EXPECT_FALSE(m.settings().programDelayEnabled());
    // The switch goes back to off while the question is open, since nothing has been stored.
    EXPECT_FALSE(page.delaySwitch()->isChecked());
    ASSERT_NE(page.onQuestion(), nullptr);
    // Agreeing stores the setting, and the check mark follows it.
    questionButton(page.onQuestion(), "Turn On Delay")->click();
    EXPECT_TRUE(m.settings().programDelayEnabled());
    EXPECT_TRUE(page.delaySwitch()->isChecked());
}

TEST(ProgramDelaySettingsTest, SafetyMediaEditingAndEmergencyControls) {
    DelayTestModel m;
    AppSettings& s = m.settings();
    DelayPage page(m.state);
    page.show();

    pick(page.warningPicker(), "45 s");
    EXPECT_EQ(s.delayWarningSeconds(), 45);
    // Choosing a warning time leaves the minimum alone, even though the two are compared.
    EXPECT_EQ(s.minimumSafetySeconds(), 15);
    EXPECT_FALSE(page.warningCaution()->isVisibleTo(&page));
    pick(page.minimumPicker(), "1:00");
    EXPECT_EQ(s.minimumSafetySeconds(), 60);
    // The warning at 45 s is now below the minimum of 60 s, so the page cautions; with 45 against
    // 15 it did not.
    EXPECT_TRUE(page.warningCaution()->isVisibleTo(&page));

    s.delayChangesBySpeed.set(true);
    // The speed picker matters only when the delay is changed by speed, so it shows and hides with
    // that setting.
    EXPECT_TRUE(page.speedPicker()->isVisibleTo(&page));
    s.delayChangesBySpeed.set(false);
    EXPECT_FALSE(page.speedPicker()->isVisibleTo(&page));
    EXPECT_FALSE(page.mediaFooter()->text().contains("With Change the delay by speed"));
    s.delaySpeedPercent.set(4);
    EXPECT_EQ(page.speedPicker()->currentIndex(), -1) << "a stored value outside the list shows no entry";
    // Showing no entry must not replace the stored 4 with one from the list.
    EXPECT_EQ(s.delaySpeedPercent(), 4);

    NumberRow* fade = page.audioFadeRow();
    test::commitTyped(fade, "300");
    // 300 is above the row's limit, so 250 is stored and the field is rewritten to match,
    // formatted for its own locale.
    EXPECT_EQ(s.editAudioFadeMs(), 250);
    EXPECT_EQ(fade->field()->text(), NumberRow::format(250, fade->field()->locale()));

    // A removed emergency asset keeps a choice for the stored value and writes nothing.
    const EmergencyFallback gone = EmergencyFallback::media(Uuid::random());
    s.emergencyFallback.set(gone);
    ASSERT_TRUE(m.state.emergencyFallbackMediaIsMissing());
    EXPECT_EQ(shownLabel(page.emergencyPicker()), "Removed media");
    EXPECT_TRUE(page.emergencyCaution()->isVisibleTo(&page));
    // The choice survives although its asset is missing, so showing the page cannot quietly change
    // what airs in an emergency.
    EXPECT_EQ(s.emergencyFallback(), gone);

    MediaAsset asset;
    // Markup and an ampersand in the name: the entry has to carry them as typed and not treat them
    // as formatting.
    asset.name = "<b>A&B</b>";
    m.state.mediaModel.mediaDocument.forceSet(MediaDocument{{asset}});
    pick(page.emergencyPicker(), "Media: <b>A&B</b>");
    // The entry is found by its label, but the asset's ID is what gets stored.
    EXPECT_EQ(s.emergencyFallback(), EmergencyFallback::media(asset.id));
    EXPECT_FALSE(page.emergencyCaution()->isVisibleTo(&page));
    pick(page.emergencyPicker(), "Black");
    EXPECT_EQ(s.emergencyFallback(), EmergencyFallback::black());
}

TEST(ProgramDelaySettingsTest, TheDelayOperationsGoToTheActionsOfItsSources) {
    DelayTestModel m;  // delay on at 30 s, not running
    std::vector<std::string> calls;
    // These actions note their names in calls and leave the model as it is, which separates what
    // the page asks for from what it would change itself.
    test::RecordingActions actions(calls);
    const ProgramDelaySettingsSources model = ProgramDelaySettingsSources::of(m.state);
    // Everything but the first member comes from the model's usual sources, so the page reads real
    // state while its requests go to the recorder.
    DelayPage page({actions, model.delay, model.engine, model.status, model.program, model.recording, model.media,
                    model.settings, model.watch, model.holding});
    page.show();

    pick(page.minimumPicker(), "1:00");
    EXPECT_EQ(calls, std::vector<std::string>{"setMinimumSafetyKeepingHold"});
    EXPECT_EQ(m.settings().minimumSafetySeconds(), 15) << "the page stores no minimum of its own";
    ASSERT_GE(page.minimumPicker()->indexOf(QVariant(15.0)), 0);
    // Nothing was stored, so the picker must not keep showing 1:00; it returns to the entry whose
    // value is 15.
    EXPECT_EQ(page.minimumPicker()->currentIndex(), page.minimumPicker()->indexOf(QVariant(15.0)))
        << "the pick snaps back to the stored minimum";

    // Nothing runs, so turning off asks nothing: the action is asked and the switch keeps
    // showing the setting.
    calls.clear();
    page.delaySwitch()->click();
    EXPECT_EQ(page.offQuestion(), nullptr);
    // One request by name and no direct write. The setting, and with it the check mark, stays on
    // because the recorder did nothing.
    EXPECT_EQ(calls, std::vector<std::string>{"setProgramDelayEnabledKeepingBuffer"});
    EXPECT_TRUE(m.settings().programDelayEnabled());
    EXPECT_TRUE(page.delaySwitch()->isChecked());
}

TEST(ProgramDelaySettingsTest, AnnouncementsThatChangeNothingShownRedrawNothing) {
    DelayTestModel m;
    DelayPage page(m.state);
    page.show();
    // applied() rises when the page redraws, so equal values before and after mean no redraw.
    const int before = page.applied();
    const MediaDocument document = m.state.mediaModel.mediaDocument();
    for (int i = 0; i < 100; ++i) {
        // The count differs on every pass, so each change is truly announced, but the page shows
        // nothing that depends on it.
        m.state.engine.mutate([&](EngineStatus& status) { status.segmentCount = i + 1; });
        m.state.mediaModel.mediaDocument.forceSet(document);  // always announced
    }
    EXPECT_EQ(page.applied(), before);
    m.settings().operatorMode.set(true);
    // A setting the page does show raises the count by exactly one, which proves that the counter
    // was live during the loop.
    EXPECT_EQ(page.applied(), before + 1);
    EXPECT_TRUE(page.toggle("Operator mode")->isChecked());
}

}  // namespace
}  // namespace velmorant
