// The mixer's input strip over a test model: its toggles and menu reach the model and its meter
// reads silence without an engine.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QAction>
#include <QImage>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "ViewTestSupport.h"
#include "app/AppState.h"
#include "app/SwitcherMeters.h"
#include "audio/SwitcherAudioSetting.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/MixerControls.h"
#include "ui/mixer/MixerInputStrip.h"
#include "ui/mixer/MixerMeterView.h"
#include "ui/mixer/model/MixerControlRules.h"

using namespace velmorant;

namespace {

// Builds a strip for one of two inputs over a fake app state, works its controls, and reads the
// result back from that state, or changes the state and reads the strip. Input one is live and
// input two is on Preview; both start with mode off, −6 dB and the muted flag clear. The strip
// reaches its surroundings through the read functions and callbacks made in `strip()`, which
// capture the fixture, so a strip must not outlive its test. The counters record the two
// callbacks.
struct MixerInputStripTest : testing::Test {
    test::FakeAppState state;
    const Uuid one = Uuid::random();
    const Uuid two = Uuid::random();
    int settingsOpened = 0;
    int collapsed = 0;

    MixerInputStripTest() {
        std::vector<SwitcherInputSetting> stored;
        SwitcherState shown;
        for (const auto& [id, name] : {std::pair{one, "Cam A"}, std::pair{two, "Cam B"}}) {
            SwitcherInputSetting setting;
            setting.id = id, setting.name = name;
            setting.audio = SwitcherAudioSetting(SwitcherAudioMode::off, -6, false);
            stored.push_back(setting);
            SwitcherInputState input;
            input.id = id, input.name = name, input.audio = setting.audio;
            // Numbered before the input is appended, so the count starts at 1: Cam B becomes 2,
            // which the accessible name "2 Cam B" relies on.
            input.number = int64_t(shown.inputs.size()) + 1;
            shown.inputs.push_back(input);
        }
        shown.liveID = one;
        shown.previewID = two;
        // The stored settings and the switcher state receive the same ids, names and audio, so the
        // two agree before a strip is built.
        state->settings().switcherInputs.set(stored);
        state->switcher.set(shown);
    }
    // Returns a copy, so a value taken before a gesture stays as it was. The lookup is
    // dereferenced unchecked: pass only an id that is in the current state.
    SwitcherAudioSetting audio(const Uuid& id) { return state->switcherInput(id)->audio; }
    std::unique_ptr<MixerInputStrip> strip(const Uuid& id, bool compact = false) {
        MixerInputStrip::Reads reads{[this] { return state->switcherLiveIsOnAir(); },
                                     [this, id] { return switcherInputReading(*state, id, false, meterNow()); }};
        // The one fake state stands in for several of the strip's collaborators at once, so a
        // write through one of them can be read back through `audio()`.
        return std::make_unique<MixerInputStrip>(*state, *state, *state, *state, state->mediaModel, *state,
                                                 std::move(reads), id, compact, [this] { ++settingsOpened; },
                                                 [this] { ++collapsed; });
    }
};

TEST_F(MixerInputStripTest, TogglesAndMenuReachTheModel) {
    auto strip = this->strip(two);
    EXPECT_TRUE(strip->muteButton()->isOn()) << "mode off shows as muted";
    EXPECT_EQ(strip->levelLabel()->text(), "MUTED");
    EXPECT_EQ(strip->muteButton()->toolTip(), "Cam B is off. Click to hear it.");
    strip->muteButton()->click();
    // The muted flag was already clear, so the click has to change the mode: flipping the flag
    // alone would leave the input off.
    EXPECT_EQ(audio(two).mode, SwitcherAudioMode::on);
    EXPECT_FALSE(audio(two).muted);
    EXPECT_FALSE(strip->muteButton()->isOn());

    // Puts the mode back to off, because the mute click above turned it on and the next check is
    // about automatic mix starting from off.
    state->setSwitcherAudio(two, SwitcherAudioSetting(SwitcherAudioMode::off, -6, false));
    state.drain();
    strip->autoMixButton()->click();  // automatic mix on from off
    EXPECT_EQ(audio(two).mode, SwitcherAudioMode::follow);
    strip->autoMixButton()->click();
    // Leaving automatic mix goes to on, not back to the off it started from, so the input stays
    // audible.
    EXPECT_EQ(audio(two).mode, SwitcherAudioMode::on);

    // Only buttons that are on are clicked, once each, so the loop empties the set whatever buses
    // the default setting holds.
    for (const AudioBus bus : allAudioBuses)
        if (strip->busButton(bus)->isOn()) strip->busButton(bus)->click();
    EXPECT_TRUE(audio(two).buses.empty()) << "the last bus toggled off leaves no bus";

    QMenu* menu = strip->contextMenu();
    QStringList items;
    for (QAction* action : menu->actions()) items << action->text();
    // The empty text is the separator. It counts as an action, so Audio Settings is at index 2 and
    // Reset Level at index 3; an entry added above them shifts the indexes used below and in the
    // compact test.
    EXPECT_EQ(items, (QStringList{"Collapse Strip", "", "Audio Settings…", "Reset Level to 0 dB", "Centre Balance"}));
    menu->actions()[3]->trigger();
    EXPECT_EQ(audio(two).gainDB, 0);
    menu->actions()[2]->trigger();
    EXPECT_EQ(settingsOpened, 1);
    QTest::mouseDClick(strip->title(), Qt::LeftButton);
    EXPECT_EQ(collapsed, 1);
    EXPECT_EQ(strip->title()->toolTip(), "Cam B. Double-click to collapse this strip.");
    EXPECT_EQ(strip->title()->tally(), Theme::program()) << "Preview";
    EXPECT_EQ(strip->accessibleName(), "2 Cam B");
}

TEST_F(MixerInputStripTest, CompactKeepsSoloMuteAndTheSettingsEntry) {
    auto strip = this->strip(one, true);
    EXPECT_EQ(strip->width(), 72);
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for every
    // child here, because the strip is never shown.
    EXPECT_TRUE(strip->settingsButton()->isHidden());
    EXPECT_TRUE(strip->autoMixButton()->isHidden());
    EXPECT_TRUE(strip->balance()->isHidden());
    EXPECT_FALSE(strip->soloButton()->isHidden());
    EXPECT_FALSE(strip->muteButton()->isHidden());
    EXPECT_EQ(strip->contextMenu()->actions()[2]->text(), "Audio Settings…");
    strip->setCompact(false);
    // Switching an existing strip has to restore the full width, not just a newly built one.
    EXPECT_EQ(strip->width(), 86);
}

TEST_F(MixerInputStripTest, TheFaderWritesTheWholeSettingAndTheMeterReadsSilenceWithoutAnEngine) {
    auto strip = this->strip(one);
    ASSERT_TRUE(state->switcherMixApplies());
    EXPECT_TRUE(strip->fader()->isEnabled());
    strip->fader()->resize(26, 112);
    const SwitcherAudioSetting before = audio(one);
    QTest::mousePress(strip->fader(), Qt::LeftButton, {}, {13, 50});
    // 350 points down from the press is far beyond the fader's travel, so the level ends at the
    // bottom, −60 dB, whatever it started from.
    QTest::mouseMove(strip->fader(), {13, 400});
    QTest::mouseRelease(strip->fader(), Qt::LeftButton, {}, {13, 400});
    SwitcherAudioSetting expected = before;
    expected.gainDB = -60;
    // Comparing the whole setting proves that the drag changed the gain and kept the mode, the
    // muted flag and the buses.
    EXPECT_EQ(audio(one), expected);
    strip->meter()->refreshTick();
    EXPECT_EQ(strip->meter()->accessibleValueText().toStdString(), "\u2212\u221E");
}

TEST_F(MixerInputStripTest, WithoutTheMixTheStripIsInertAndDimmed) {
    const SwitcherState both = state->switcher();
    SwitcherState single = state->switcher();
    single.inputs.pop_back();
    // The Preview id has to go too, since it names the input just removed.
    single.previewID.reset();
    state->switcher.set(single);
    state.drain();
    auto strip = this->strip(one);
    ASSERT_FALSE(state->switcherMixApplies());
    EXPECT_FALSE(strip->fader()->isEnabled());
    EXPECT_FALSE(strip->muteButton()->isEnabled());
    // The cast relies on the dimmed strip carrying an opacity effect.
    EXPECT_EQ(static_cast<QGraphicsOpacityEffect*>(strip->graphicsEffect())->opacity(), 0.45);
    EXPECT_TRUE(strip->toolTip().startsWith("With one input"));

    // With the mix again the strip is drawn plainly: no effect re-renders it for each meter redraw.
    state->switcher.set(both);
    // The same strip follows the change here, without a drain and without being rebuilt.
    EXPECT_TRUE(strip->fader()->isEnabled());
    EXPECT_EQ(strip->graphicsEffect(), nullptr);
}

TEST_F(MixerInputStripTest, ARenameReachesEveryTextThatNamesTheInput) {
    auto strip = this->strip(one);
    SwitcherState renamed = state->switcher();
    // Only the switcher state is renamed, after the strip was built, so a text composed once in
    // the constructor would still say "Cam A".
    renamed.inputs[0].name = "Host";
    state->switcher.set(renamed);
    state.drain();
    EXPECT_EQ(strip->settingsButton()->accessibleName(), "Audio Settings for Host");
    EXPECT_EQ(strip->soloButton()->accessibleName(), "Solo Host");
    EXPECT_TRUE(strip->soloButton()->toolTip().startsWith("Solo (monitor only): hear Host in your headphones"));
    EXPECT_EQ(strip->autoMixButton()->accessibleName(), "Automatically mix Host");
    EXPECT_EQ(strip->muteButton()->accessibleName(), "Mute Host");
    EXPECT_EQ(strip->busButton(AudioBus::b)->accessibleName(), "Host to Bus B");
    // The expected label comes from the same rules the model offers, so its wording can change
    // without touching this test; what counts is the new name in it.
    EXPECT_EQ(strip->fader()->accessibleName().toStdString(), MixerFaderRules::accessibilityLabel("Host"));
    EXPECT_TRUE(strip->fader()->toolTip().contains("Host"));
    EXPECT_EQ(strip->balance()->accessibleName().toStdString(), MixerBalanceRules::accessibilityLabel("Host"));
    EXPECT_EQ(strip->meter()->accessibleName(), "Host level");
}

TEST_F(MixerInputStripTest, TheTallyBarLiesOverTheTitlesTopEdgeRaisedThreePoints) {
    auto strip = this->strip(two);  // on Preview
    strip->resize(strip->width(), 300);
    // Places the children for the new height at once; otherwise the layout would wait for an event
    // that this test never processes.
    strip->layout()->activate();
    const QImage picture = strip->grab().toImage();
    const int x = strip->width() / 2;
    const int titleTop = strip->title()->y();
    ASSERT_EQ(titleTop, 6) << "the strip's top padding";
    const QColor tally = Theme::program();
    const auto near = [](QColor a, QColor b) {
        // A difference of 2 per colour channel allows for rounding in drawing but is small enough
        // to tell the tally colour from the background.
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
    };
    // With the title at 6 this samples y 4, and the next check samples y 7, so the pair brackets
    // the bar's lower edge.
    EXPECT_TRUE(near(picture.pixelColor(x, titleTop - 2), tally)) << "in the padding above the row";
    EXPECT_FALSE(near(picture.pixelColor(x, titleTop + 1), tally)) << "not inside the row";
}

TEST_F(MixerInputStripTest, TheControlRowKeepsItsMinimumHeight) {
    EXPECT_EQ(strip(one)->fader()->minimumHeight(), 60);
    auto compact = strip(one, true);
    EXPECT_EQ(compact->fader()->minimumHeight(), 44);
    compact->setCompact(false);
    // The limit has to follow the mode in both directions, or an expanded strip would keep the
    // lower compact minimum of 44.
    EXPECT_EQ(compact->fader()->minimumHeight(), 60);
}

}  // namespace
