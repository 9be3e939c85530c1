// The safety rail: its help while the delay is off, Hold and Resume, the kill buttons and the
// Emergency button with their notes, and the emergency pulse.
#include "ui/delay/SafetyRail.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "DelayTestModel.h"
#include "app/AppServices.h"
#include "app/MediaModel.h"
#include "app/support/FakeServices.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/BandModelWatch.h"
#include "media/MediaAsset.h"
#include "ui/delay/DeckButton.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant {
namespace {

using test::DelayTestModel;

// Builds a SafetyRail over a test model and fake services, then checks its texts, widths, focus
// and pulse, and the calls its buttons record. Model state set before the rail is built tests how
// it starts; changes made afterwards test that it follows without being rebuilt. Expected
// shortcuts go through shortcutText, so they are spelled the way the rail spells them. The rail is
// a local without a parent and goes away before the model it refers to.
struct SafetyRailTest : testing::Test {
    DelayTestModel m;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    // Motion starts out allowed, so the pulse test does not depend on the machine's own setting.
    test::ScopedAccessibility accessibility{{.reduceMotion = false}};
    SafetyRailTest() {
        m.state.services.forceSet(services);
        // With confirmation on, a kill click could ask first, and the test that expects one
        // killLast call from one click would not hold.
        m.settings().killRequiresConfirmation.set(false);
    }
    // Collects the two single buttons and the kill buttons at indices 0 to 3, so a check on shared
    // help covers them together.
    std::vector<QWidget*> controls(SafetyRail& rail) {
        std::vector<QWidget*> all{rail.holdButton(), rail.emergencyButton()};
        for (size_t i = 0; i < 4; ++i) all.push_back(rail.killButton(i));
        return all;
    }
};

TEST_F(SafetyRailTest, OffEveryControlSaysWhyFromAnEnabledRail) {
    struct Case {
        bool enabled;
        std::string help, caption;
    };
    // The delay state keeps the model's starting value in both rows; the setting alone decides
    // which reason is given. A new rail is built for each row, so neither depends on updates left
    // by the other.
    for (const Case& c : {Case{false, "Turn on Program Delay (the switch in the delay band) to use Hold, Kill and Emergency.",
                               "Delay off"},
                          Case{true, "Hold, Kill and Emergency work once recording starts (" +
                                         shortcutText("Ctrl+Shift+R") + ").",
                               "Waits for recording"}}) {
        m.settings().programDelayEnabled.set(c.enabled);
        SafetyRail rail(m.state, m.state, m.state, m.state.delayEditsModel, m.settings(), m.state.mediaModel,
                    bandModelWatch(m.state));
        SCOPED_TRACE(c.caption);
        EXPECT_TRUE(rail.isEnabled()) << "the rail shows the help; its controls are disabled";
        EXPECT_FALSE(rail.controls()->isEnabled());
        EXPECT_EQ(rail.toolTip().toStdString(), c.help);
        for (QWidget* w : controls(rail)) EXPECT_EQ(w->toolTip().toStdString(), c.help);
        EXPECT_EQ(rail.killCaption()->text().toStdString(), c.caption);
        // The caption is in the subheadline type, as wide as its widest text in that type.
        EXPECT_EQ(rail.killCaption()->font().pointSizeF(), Fonts::subheadline().pointSizeF());
        // The width is reserved for the longest caption even while the shorter "Delay off" is
        // shown, so a change of caption does not shift the buttons beside it.
        EXPECT_GE(rail.killCaption()->minimumWidth(),
                  QFontMetrics(Fonts::subheadline()).horizontalAdvance("Waits for recording"));
        EXPECT_EQ(rail.accessibleName().toStdString(), "Safety Rail. " + c.help);
        // The short caption gives up the reason and reads the same in both rows.
        rail.setShortCaption(true);
        EXPECT_EQ(rail.killCaption()->text(), "Kill");
    }
}

TEST_F(SafetyRailTest, OnlyAnOperatorOrEmergencyHoldOffersResumeAtTheSameWidthKeepingFocus) {
    m.setSource(ProgramSource::live);
    // A safety hold is not the operator's to end, so the button keeps offering Hold here.
    m.setDelay(ProgramDelayState::hold(HoldReason::safety), 30);
    SafetyRail rail(m.state, m.state, m.state, m.state.delayEditsModel, m.settings(), m.state.mediaModel,
                    bandModelWatch(m.state));
    rail.show();
    rail.activateWindow();
    // A widget has keyboard focus only in the active window, so the focus check further down would
    // mean nothing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rail));
    DeckButton* hold = rail.holdButton();
    EXPECT_EQ(hold->text(), "Hold");
    // Taken while the button says Hold, to compare once it says Resume; the row must not move
    // under the pointer.
    const int width = hold->width();
    QTest::mouseClick(hold, Qt::LeftButton);
    // Must be an ASSERT: calling back() on an empty list below would be undefined.
    ASSERT_FALSE(m.alerts().empty()) << "Hold was asked for, and warned that viewers see Input";
    EXPECT_EQ(m.alerts().back().title, "Viewers still see Input");

    // Focus is given before the label changes, so finding it afterwards shows that the same button
    // was relabelled and was not disabled or replaced on the way.
    hold->setFocus();
    m.setSource(ProgramSource::editedDelay);
    m.setDelay(ProgramDelayState::hold(HoldReason::operatorPause), 30);
    EXPECT_EQ(hold->text(), "Resume");
    EXPECT_EQ(hold->look().fill, Theme::caution());
    EXPECT_EQ(hold->toolTip().toStdString(), "Resume Program (H or " + shortcutText("Ctrl+Shift+H") + ")");
    EXPECT_EQ(hold->width(), width);
    EXPECT_TRUE(hold->hasFocus());
    EXPECT_EQ(rail.accessibleName(), "Safety Rail. Program on hold");

    // The flag and the hold reason are both set, as the emergency has two traces in the model;
    // Resume must then end the emergency itself and not just the hold.
    m.state.delayEditsModel.isEmergencyActive.set(true);
    m.setDelay(ProgramDelayState::hold(HoldReason::emergency), 30);
    EXPECT_EQ(hold->text(), "Resume");
    services->clearCalls();
    QTest::mouseClick(hold, Qt::LeftButton);
    EXPECT_EQ(services->count("clearEmergency"), 1u) << "Resume clears the emergency";
}

TEST_F(SafetyRailTest, KillButtonsCarryTheirKeysAndTheBypassNoteAndKillExactly) {
    m.setDelay(ProgramDelayState::onAir(), 30);
    SafetyRail rail(m.state, m.state, m.state, m.state.delayEditsModel, m.settings(), m.state.mediaModel,
                    bandModelWatch(m.state));
    // In button order: index i goes with digit i + 1, so the 10 s button is index 2 and has
    // Meta+Ctrl+3.
    const double lengths[] = {2, 5, 10, 15};
    for (size_t i = 0; i < 4; ++i) {
        const std::string n = std::to_string(int(lengths[i]));
        const std::string key = shortcutText("Meta+Ctrl+" + std::to_string(i + 1));
        EXPECT_EQ(SafetyRailTexts::killKey(lengths[i]), key);
        EXPECT_EQ(rail.killButton(i)->toolTip().toStdString(),
                  "Kill the Last " + n + " Seconds (" + key + "). Viewers never see the last " + n +
                      " s of live input. The full recording keeps it.");
    }
    // A length without a button has no key. NaN compares unequal to every length, so it must end
    // up here too.
    EXPECT_EQ(SafetyRailTexts::killKey(7), std::nullopt);
    EXPECT_EQ(SafetyRailTexts::killKey(std::nan("")), std::nullopt);
    EXPECT_EQ(rail.killCaption()->text(), "Kill last");
    // All four as wide as the widest.
    EXPECT_EQ(rail.killButton(0)->sizeHint().width(), rail.killButton(3)->sizeHint().width());

    // With the input on Program, the promise that viewers never see those seconds no longer fits,
    // so the help ends in the model's bypass note. The note is read from the model to keep its
    // wording in one place.
    m.setSource(ProgramSource::live);
    const auto note = m.state.killBypassNote();
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(rail.killButton(1)->toolTip().toStdString(),
              "Kill the Last 5 Seconds (" + shortcutText("Meta+Ctrl+2") + "). " + *note);
    services->clearCalls();
    rail.show();
    QTest::mouseClick(rail.killButton(1), Qt::LeftButton);
    // The bypass changes the help but does not block the kill: index 1 still sends its 5 s.
    EXPECT_EQ(services->calls(), std::vector<std::string>{"killLast(5)"});
}

TEST_F(SafetyRailTest, ActiveEmergencyIsRedAndPulsesOnlyWhileShownAndMotionIsAllowed) {
    m.setDelay(ProgramDelayState::hold(HoldReason::emergency), 30);
    m.state.delayEditsModel.isEmergencyActive.set(true);
    // The emergency is active before the rail exists, so the label and colour must come from its
    // first reading of the model, not from a later change.
    SafetyRail rail(m.state, m.state, m.state, m.state.delayEditsModel, m.settings(), m.state.mediaModel,
                    bandModelWatch(m.state));
    DeckButton* emergency = rail.emergencyButton();
    EXPECT_EQ(emergency->text(), "Clear Emergency");
    EXPECT_FALSE(emergency->pulseRunning()) << "not shown yet";
    rail.show();
    EXPECT_TRUE(emergency->pulseRunning());
    const QImage image = test::grabbed(*emergency);
    // The pixel is taken near the right edge at mid height, clear of the corners.
    EXPECT_TRUE(test::near(image.pixelColor(image.width() - 6, image.height() / 2), QColor(192, 0, 19)));
    rail.hide();
    EXPECT_FALSE(emergency->pulseRunning()) << "no timer while hidden";
    rail.show();
    // Reduced motion is switched on while the button is visible and must stop a pulse that is
    // already running.
    accessibility.set({.reduceMotion = true});
    EXPECT_FALSE(emergency->pulseRunning());
    // Motion is allowed again first; otherwise the pulse would already be stopped and the next
    // check would not show that ending the emergency stops it.
    accessibility.set({.reduceMotion = false});
    m.state.delayEditsModel.isEmergencyActive.set(false);
    EXPECT_FALSE(emergency->pulseRunning());
    EXPECT_EQ(emergency->text(), "Emergency");
}

// The Emergency help names what viewers get from the fallback's media as the library has it now:
// media removed from the library leaves a frozen frame, and the help says so at once.
TEST_F(SafetyRailTest, EmergencyHelpFollowsTheFallbackMediaInTheLibrary) {
    m.setDelay(ProgramDelayState::onAir(), 30);
    MediaAsset slate;
    slate.id = Uuid::random();
    slate.name = "Slate";
    slate.kind = MediaKind::image;
    m.state.mediaModel.mediaDocument.forceSet(MediaDocument{{slate}, {}});
    // The setting holds the asset's id, not the asset, so the help has to look the slate up in the
    // library.
    m.settings().emergencyFallback.set(EmergencyFallback::media(slate.id));
    SafetyRail rail(m.state, m.state, m.state, m.state.delayEditsModel, m.settings(), m.state.mediaModel,
                    bandModelWatch(m.state));
    const std::string cut = "Emergency Cut (" + shortcutText("Ctrl+Shift+X") + "). Viewers see ";
    EXPECT_EQ(rail.emergencyButton()->toolTip().toStdString(), cut + "the emergency media at once.");
    // The slate leaves the library while the setting still names its id. The same rail must notice
    // this through the library document alone.
    m.state.mediaModel.mediaDocument.forceSet(MediaDocument{});
    EXPECT_EQ(rail.emergencyButton()->toolTip().toStdString(),
              cut + "a frozen frame (the emergency media was removed) at once.");
    // The slate returns with the same id, so the unchanged setting finds it again.
    m.state.mediaModel.mediaDocument.forceSet(MediaDocument{{slate}, {}});
    EXPECT_EQ(rail.emergencyButton()->toolTip().toStdString(), cut + "the emergency media at once.");
}

}  // namespace
}  // namespace velmorant
