// What the inputs bar gives a tile over a test model: Preview only with something to switch, and
// input 1's picture store and signal, without widgets.
#include <gtest/gtest.h>

#include "InputsBarFixture.h"
#include "capture/CaptureFormat.h"
#include "capture/CaptureState.h"
#include "capture/FrameRate.h"
#include "capture/SignalStatus.h"
#include "recording/EngineStatus.h"
#include "ui/tiles/model/InputsBarRules.h"

namespace velmorant {
namespace {

using test::InputsBarTest;

TEST_F(InputsBarTest, PreviewNeedsSomethingToSwitch) {
    storeFourKinds();
    SwitcherState switcher = state->switcher();
    switcher.previewID = input(1).id;
    switcher.liveID = input(0).id;
    state->switcher.set(switcher);
    const InputTileValues values = tileValues(input(1), 72);
    EXPECT_EQ(values.facts.isPreview, state->switcherCanSwitch());
    EXPECT_TRUE(tileValues(input(0), 72).facts.isLive);
}

TEST_F(InputsBarTest, InputOneShowsTheEnginePictureOnlyWhileCaptureOrTheMonitorRuns) {
    storeFourKinds();
    struct Case {
        const char* what;
        CaptureState capture, monitor;
        SignalStatus signal, monitorSignal;
        bool store, hasSignal;
    };
    CaptureFormat hd;
    hd.width = 1920, hd.height = 1080, hd.frameRate = FrameRate::fromFps(59.94);
    const SignalStatus locked = SignalStatus::locked(hd), none = SignalStatus::noSignal();
    const Case cases[] = {
        {"idle", CaptureState::idle(), CaptureState::idle(), locked, locked, false, true},
        {"capturing", CaptureState::capturing(), CaptureState::idle(), locked, none, true, true},
        {"capturing while the monitor runs", CaptureState::capturing(), CaptureState::capturing(), locked, none, true, true},
        {"monitor only: its own signal", CaptureState::idle(), CaptureState::capturing(), none, locked, true, true},
        {"monitor only, no signal", CaptureState::idle(), CaptureState::capturing(), locked, none, true, false},
        {"capturing without signal", CaptureState::starting(), CaptureState::idle(), none, locked, true, false},
    };
    for (const auto& c : cases) {
        EngineStatus engine;
        engine.captureState = c.capture, engine.monitorState = c.monitor;
        engine.signal = c.signal, engine.monitorSignal = c.monitorSignal;
        state->engine.set(engine);
        const auto store = InputsBarRules::store(*state, *state, state->liveFrameStore, input(0));
        EXPECT_EQ(store != nullptr, c.store) << c.what;
        if (store) {
            EXPECT_EQ(store.get(), &state->liveFrameStore) << c.what;
        }
        if (c.store) {
            EXPECT_EQ(InputsBarRules::hasSignal(*state, *state, input(0)), c.hasSignal) << c.what;
        }
        for (size_t other = 1; other < 4; ++other) {
            EXPECT_EQ(InputsBarRules::store(*state, *state, state->liveFrameStore, input(other)), nullptr) << c.what;
            EXPECT_FALSE(InputsBarRules::hasSignal(*state, *state, input(other))) << c.what;
        }
    }
}

}  // namespace
}  // namespace velmorant
