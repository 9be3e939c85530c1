// The General page: its toggles write their settings and flags at once, the tips toggle brings
// every learned hint back, "Show the inputs" restarts the monitor after storing, and the Program
// transition picker shows no entry for a value it does not offer.
#include <gtest/gtest.h>
#include <QCheckBox>

#include "ViewTestSupport.h"
#include "settings/SettingsReaders.h"
#include "ui/settingsviews/GeneralSettings.h"
#include "ui/settingsviews/SettingsControls.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

// Reads a flag as it is stored. A key without a readable flag gives no value, which is not equal
// to `false`, so comparing with `false` below demands that false was really written.
std::optional<bool> flag(AppState& state, const char* key) {
    return SettingsReaders::flag(state.settings().defaults()->object(key));
}

TEST(GeneralSettingsTest, TurningTipsBackOnForgetsWhatWasLearnedTurningThemOffDoesNot) {
    test::FakeAppState state;
    auto& defaults = *state->settings().defaults();
    // Both hints count as learned before the page is built, so the first click has something to
    // leave alone and the second something to reset.
    defaults.set(GeneralSettings::tipsRemoveLearnedKey, true);
    defaults.set(GeneralSettings::tipsClipLearnedKey, true);
    GeneralSettings page(*state, state->settings());
    QCheckBox* tips = page.toggle("Show timeline tips");
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->isChecked()) << "tips show by default";

    tips->click();
    // Turning the tips off writes this one flag; the two learned ones must stay true.
    EXPECT_EQ(flag(*state, GeneralSettings::tipsShowKey), false);
    EXPECT_EQ(flag(*state, GeneralSettings::tipsRemoveLearnedKey), true);
    EXPECT_EQ(flag(*state, GeneralSettings::tipsClipLearnedKey), true);

    tips->click();
    EXPECT_EQ(flag(*state, GeneralSettings::tipsShowKey), true);
    // The learned flags are stored as false and not removed, since a removed key would read as no
    // value and fail here.
    EXPECT_EQ(flag(*state, GeneralSettings::tipsRemoveLearnedKey), false);
    EXPECT_EQ(flag(*state, GeneralSettings::tipsClipLearnedKey), false);
}

TEST(GeneralSettingsTest, ShowTheInputsStoresTheSettingBeforeTheMonitorRestarts) {
    test::FakeAppState state;
    GeneralSettings page(*state, state->settings());
    QCheckBox* inputs = page.toggle("Show the inputs");
    ASSERT_NE(inputs, nullptr);
    // Without engine services only the setting changes.
    const bool before = state->settings().monitorInputsWhenIdle();
    inputs->click();
    EXPECT_EQ(state->settings().monitorInputsWhenIdle(), !before);

    auto services = std::make_shared<FakeServices>();
    // Gets one entry for each change of the setting: true if no call to the services had been
    // recorded by then.
    std::vector<bool> seenAtRestart;
    state->services.set(services);
    // Forgets the calls made while the services were put in, which would otherwise look like a
    // restart that came too early.
    services->clearCalls();
    // The restart must see the new value: record it when the restart is asked for.
    const Connection watch = state->settings().monitorInputsWhenIdle.connect([&](bool) {
        // Runs inside the write of the setting. If the restart were asked for first, the list of
        // calls would no longer be empty and this would record false.
        seenAtRestart.push_back(services->calls().empty());
    });
    inputs->click();
    // The second click undoes the first, so the setting is back at its starting value.
    EXPECT_EQ(state->settings().monitorInputsWhenIdle(), before);
    EXPECT_EQ(services->calls(), std::vector<std::string>{"restartMonitor()"});
    // A single true also shows that one click changes the setting just once.
    EXPECT_EQ(seenAtRestart, std::vector<bool>{true}) << "the setting was written before the restart";
}

TEST(GeneralSettingsTest, TogglesWriteTheirSettingsAndFollowChangesMadeElsewhere) {
    test::FakeAppState state;
    AppSettings& s = state->settings();
    GeneralSettings page(*state, state->settings());
    // Pairs a toggle's title, by which the page finds it, with a function that reads the stored
    // value behind it. The readers go past the page to the store, so a toggle that changes only
    // its own look fails.
    struct Case {
        const char* title;
        std::function<bool()> read;
    };
    const std::vector<Case> cases{
        {"Start recording automatically", [&] { return s.autoStartCapture(); }},
        {"Resume recording when the input reconnects", [&] { return s.resumeOnReconnect(); }},
        {"Keep the recording in the timeline after Stop", [&] { return s.keepRecordingAfterStop(); }},
        {"Show all meter channels", [&] { return flag(*state, GeneralSettings::metersShowAllKey).value_or(false); }},
        {"Always show all status items", [&] { return flag(*state, GeneralSettings::statusShowAllKey).value_or(false); }},
    };
    for (const Case& c : cases) {
        // Adds the title to each failure message, since all the toggles share the checks below.
        SCOPED_TRACE(c.title);
        QCheckBox* toggle = page.toggle(c.title);
        ASSERT_NE(toggle, nullptr);
        // Read before the click, so the loop needs no knowledge of the defaults. A display flag
        // that was never stored counts as off.
        const bool before = c.read();
        EXPECT_EQ(toggle->isChecked(), before);
        toggle->click();
        EXPECT_EQ(c.read(), !before);
    }
    // The other direction: the setting is written behind the page's back and the toggle must
    // follow.
    s.autoStartCapture.set(!s.autoStartCapture());
    EXPECT_EQ(page.toggle("Start recording automatically")->isChecked(), s.autoStartCapture());
    // When this flag starts unset, the loop's click has left it on, so writing false is a change
    // that the toggle has to pick up.
    s.defaults()->set(GeneralSettings::metersShowAllKey, false);
    EXPECT_FALSE(page.toggle("Show all meter channels")->isChecked());
}

TEST(GeneralSettingsTest, TheTransitionPickerOffersFourPresetsAndLeavesAnotherValueAlone) {
    test::FakeAppState state;
    AppSettings& s = state->settings();
    // A fade of 1 second matches no entry: the only fade offered lasts 0.5 seconds, and the entry
    // of 1 second is a dissolve. Both the kind and the length have to agree.
    s.programTransition.set(TransitionStyle::fade(1));
    GeneralSettings page(*state, state->settings());
    auto* picker = page.transitionPicker();
    ASSERT_EQ(picker->count(), 4);
    EXPECT_EQ(picker->itemText(0), "Cut");
    EXPECT_EQ(picker->itemText(1), "Fade 0.5 s");
    EXPECT_EQ(picker->itemText(2), "Cross Dissolve 0.5 s");
    EXPECT_EQ(picker->itemText(3), "Cross Dissolve 1 s");
    // No entry is selected, and the next line shows that the stored transition was not replaced by
    // a similar one.
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(s.programTransition(), TransitionStyle::fade(1));

    // Sending the signal does not move the picker by itself, so the index checked below shows that
    // the page followed the newly stored setting.
    Q_EMIT picker->activated(2);
    EXPECT_EQ(s.programTransition(), TransitionStyle::dissolve(0.5));
    EXPECT_EQ(picker->currentIndex(), 2);
}

}  // namespace
}  // namespace velmorant
