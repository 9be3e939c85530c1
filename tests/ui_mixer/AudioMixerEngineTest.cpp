// The docked mixer over a real switcher clocked on its own timer with two test-pattern inputs
// and their tone, behind services that hand the switcher out as the coordinator does: a fader
// dragged to the bottom reaches the switcher, and at the next meter tick that input's meter reads
// empty while the other's does not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "MixerTestSupport.h"
#include "RunningSwitcher.h"
#include "ViewTestSupport.h"
#include "app/AppState.h"
#include "settings/AppSettings.h"
#include "support/TestSupport.h"
#include "ui/mixer/AudioMixerView.h"
#include "ui/mixer/MixerControls.h"
#include "ui/mixer/MixerInputStrip.h"
#include "ui/mixer/MixerMeterView.h"

namespace velmorant {
namespace {

class AudioMixerEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both inputs heard whatever is Live, so both carry their tone to the strips' meters.
        const SwitcherAudioSetting heard(SwitcherAudioMode::on, 0, false);
        state->settings().switcherPrimaryAudio.set(heard);
        SwitcherInputSetting second;
        second.id = ids[1], second.name = "Cam B", second.audio = heard;
        state->settings().switcherInputs.set({second});
        switcher.start(*state, {{ids[0], "Cam A"}, {ids[1], "Cam B"}}, FrameRate(1001, 60000),
                       [&](Switcher& device, const Uuid& id) { device.setAudio(id, heard); });
    }
    void TearDown() override { switcher.stop(); }
    bool until(const std::function<bool()>& condition) {
        return test::waitFor([&] {
            test::mainExecutor().drain();
            QApplication::processEvents();
            return condition();
        }, 30000);
    }

    const Uuid ids[2] = {SwitcherInputSetting::primaryID, Uuid::random()};
    std::unique_ptr<AppState> state = test::makeState();
    test::RunningSwitcher switcher;
};

TEST_F(AudioMixerEngineTest, AFaderAtTheBottomSilencesOnlyItsInputsMeter) {
    AudioMixerView mixer(*state, false, {}, AudioMixerView::Launch{});
    mixer.resize(900, 420);
    mixer.show();
    ASSERT_TRUE(until([&] {
        return state->switcher().inputs.size() == 2 && mixer.inputStrip(ids[0]) && mixer.inputStrip(ids[1]);
    }));
    MixerMeterView& first = *mixer.inputStrip(ids[0])->meter();
    MixerMeterView& second = *mixer.inputStrip(ids[1])->meter();
    const QString silent = "−∞";
    ASSERT_TRUE(until([&] { return first.accessibleValueText() != silent && second.accessibleValueText() != silent; }))
        << "both tones reach their strips";

    MixerFaderView& fader = *mixer.inputStrip(ids[1])->fader();
    test::drag(fader, fader.rect().center(), {0, fader.height() * 4});
    EXPECT_EQ(state->switcherInput(ids[1])->audio.gainDB, -60);
    EXPECT_EQ(state->switcherInput(ids[0])->audio.gainDB, 0) << "the other input is untouched";
    ASSERT_TRUE(until([&] {
        const auto& inputs = state->switcher().inputs;
        return inputs.size() == 2 && inputs[1].audio.gainDB == -60;
    })) << "the switcher took the setting and published it";

    // Once the tone has fallen out of input 2's meter, the next tick draws it empty; input 1 plays on.
    ASSERT_TRUE(until([&] { return second.accessibleValueText() == silent; }));
    first.refreshTick();
    second.refreshTick();
    QApplication::processEvents();
    EXPECT_EQ(second.accessibleValueText(), silent);
    EXPECT_NE(first.accessibleValueText(), silent);
}

}  // namespace
}  // namespace velmorant
