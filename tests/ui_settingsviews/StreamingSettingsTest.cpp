// The Streaming page: it follows the main stream as it changes, the Go Live transition picker
// shows no entry for a stored value it does not offer (and writes nothing), the Development
// section appears only under test, and the inspector button leaves Operator mode for the stream
// tab.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "PageTestSupport.h"
#include "StreamStatuses.h"
#include "ViewTestSupport.h"
#include "ui/kit/SettingsRows.h"
#include "ui/settingsviews/SettingsControls.h"
#include "ui/settingsviews/StreamingSettings.h"

namespace velmorant {
namespace {

using test::streamTo;

TEST(StreamingSettingsTest, ThePageFollowsTheMainStreamAsItChanges) {
    test::FakeAppState state;
    // A preset without a name and a destination without a saved key: the name row stays empty,
    // while the key row says so in words.
    state->stream.set(streamTo(StreamDestinationKind::customRTMP, false, ""));
    StreamingSettings page(state->settings(), *state, *state, false);
    ASSERT_NE(page.secretTitle(), nullptr);
    EXPECT_EQ(page.presetValue()->text(), QString());
    EXPECT_EQ(page.secretTitle()->text(), "Stream key");
    EXPECT_EQ(page.secretValue()->text(), "Not saved");

    // Another preset chosen in the inspector: the row turns into the passphrase at once.
    state->stream.set(streamTo(StreamDestinationKind::srt, true, "Venue SRT"));
    state.drain();
    EXPECT_EQ(page.presetValue()->text(), "Venue SRT");
    // The kind of destination decides the title and `hasKey` decides the value beside it. Both
    // change in this one step, so the row has to read the two anew.
    EXPECT_EQ(page.secretTitle()->text(), "Passphrase");
    EXPECT_EQ(page.secretValue()->text(), "Saved in the secret store");
}

TEST(StreamingSettingsTest, TransitionPickerOffersFourChoicesAndLeavesAnUnofferedValueAlone) {
    test::FakeAppState state;
    // The picker offers a fade of 0.5 s, and 1 s only as a dissolve. This value shares its style
    // with one entry and its duration with another, so matching on either alone would select a
    // wrong entry.
    state->settings().goLiveTransition.set(TransitionStyle::fade(1.0));
    StreamingSettings page(state->settings(), *state, *state, false);
    SettingsPicker<TransitionStyle>* picker = page.transitionPicker();
    QStringList labels;
    for (int i = 0; i < picker->count(); ++i) labels << picker->itemText(i);
    EXPECT_EQ(labels, (QStringList{"Cut", "Fade 0.5 s", "Cross Dissolve 0.5 s", "Cross Dissolve 1 s"}));
    // In a QComboBox, -1 means that no entry is selected. Falling back to the first entry would
    // show "Cut" although a fade is stored.
    EXPECT_EQ(picker->currentIndex(), -1) << "a 1 s fade is not offered";
    EXPECT_EQ(state->settings().goLiveTransition(), TransitionStyle::fade(1.0));

    // Calling the signal imitates a user's choice, since setCurrentIndex() does not emit
    // `activated`. The signal does not move the selection by itself, so index 3 below shows that
    // the picker followed the stored setting.
    picker->activated(3);
    EXPECT_EQ(state->settings().goLiveTransition(), TransitionStyle::dissolve(1.0));
    EXPECT_EQ(picker->currentIndex(), 3);
}

TEST(StreamingSettingsTest, BehaviourSwitchesWriteTheirSettings) {
    test::FakeAppState state;
    StreamingSettings page(state->settings(), *state, *state, false);
    AppSettings& s = state->settings();
    struct Case {
        const char* title;
        // Points at the live setting, so one loop can read it before and after the click.
        Setting<bool>* setting;
    };
    const Case cases[] = {{"Ask before ending a stream", &s.confirmBeforeStopStream},
                          {"Play the post-show when the stream ends", &s.autoStartPostShow},
                          {"Stop recording when the stream ends", &s.stopRecordingAfterStream}};
    for (const Case& c : cases) {
        QCheckBox* box = page.toggle(c.title);
        ASSERT_NE(box, nullptr) << c.title;
        // The starting value is read and not assumed, which keeps the test independent of the
        // defaults. The click must turn it round, whichever it was.
        const bool before = (*c.setting)();
        EXPECT_EQ(box->isChecked(), before) << c.title;
        box->click();
        EXPECT_EQ((*c.setting)(), !before) << c.title;
    }
}

TEST(StreamingSettingsTest, TheDevelopmentSectionShowsOnlyUnderTest) {
    test::FakeAppState state;
    StreamingSettings ordinary(state->settings(), *state, *state, false);
    // Collects the group titles in the order found, so the comparisons below cover the sequence of
    // the sections as well as their presence.
    const auto headers = [](const StreamingSettings& page) {
        QStringList texts;
        for (SettingsGroup* group : test::widgetsOf<SettingsGroup>(page.form())) texts << group->header()->text();
        return texts;
    };
    EXPECT_EQ(headers(ordinary), (QStringList{"Destination", "What Viewers See", "Behaviour"}));
    // toggle() gives null for a title that the page does not have, so absence can be checked
    // directly.
    EXPECT_EQ(ordinary.toggle("Use mock streaming (no network)"), nullptr);

    StreamingSettings underTest(state->settings(), *state, *state, true);
    EXPECT_EQ(headers(underTest), (QStringList{"Destination", "What Viewers See", "Behaviour", "Development"}));
    QCheckBox* mock = underTest.toggle("Use mock streaming (no network)");
    ASSERT_NE(mock, nullptr);
    // The page's test flag decides whether the section is built; the switch in it still writes to
    // the ordinary settings.
    mock->click();
    EXPECT_TRUE(state->settings().useMockStreaming());
    // This program is a test run, so the page made by the window has the section too.
    StreamingSettings standard(state->settings(), *state, *state);
    EXPECT_NE(standard.toggle("Use mock streaming (no network)"), nullptr);
}

TEST(StreamingSettingsTest, ShowStreamInspectorLeavesOperatorModeForTheStreamTab) {
    test::FakeAppState state;
    // Both starting values are the opposite of what is expected, so neither check at the end can
    // pass without the click.
    state->settings().operatorMode.set(true);
    state->sidebar.set(SidebarItem::dashboard);
    StreamingSettings page(state->settings(), *state, *state, false);
    // Only the beginning is compared. What stands between the brackets is left open here.
    EXPECT_TRUE(page.inspectorButton()->toolTip().startsWith("Show Stream Inspector ("));
    QTest::mouseClick(page.inspectorButton(), Qt::LeftButton);
    EXPECT_FALSE(state->settings().operatorMode());
    EXPECT_EQ(state->sidebar(), SidebarItem::stream);
}

}  // namespace
}  // namespace velmorant
