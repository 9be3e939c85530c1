// Replay as the switcher input "Vazaro" and the camera angles: present exactly while the delay is
// off and there is footage, replay starts when it is cut to and pauses when cut away, the input
// recorders skip the inputs not picked for replay, and the replay angle moves on.
#include <algorithm>

#include <gtest/gtest.h>

#include "SwitcherFixture.h"
#include "EngineCoordinatorTestAccess.h"
#include "recording/InputRecorders.h"
#include "replay/ReplayInputDevice.h"
#include "settings/AppSettings.h"

namespace velmorant {
namespace {

// Puts the model into the state each test needs, such as capturing or a list of shown inputs, and
// then asks the coordinator to react. Results are read from the switcher, from the input
// recorders, or from `calls`, where actions appear as names in the order they happened.
class ReplayInputTest : public test::SwitcherFixture {
protected:
    // Writes just the capture state into the model. The switcher does not change by this alone: a
    // test then calls syncReplayInput or builds a switcher to have the new state looked at.
    void showRecording(bool recording) {
        state->engine.mutate([&](EngineStatus& status) {
            status.captureState = recording ? CaptureState::capturing() : CaptureState::idle();
        });
    }
    // Looks in the coordinator's switcher rather than in the model. It dereferences switcher(), so
    // a test has to wait until one exists.
    bool hasReplayInput() { return input(*switcher(), ReplayInputDevice::inputID) != nullptr; }
    /// The model's switcher with input 1 and the saved inputs, in order.
    void showInputs(const std::vector<Uuid>& ids) {
        // Starts from a fresh SwitcherState, so whatever the model showed before, including Live
        // and Preview, is replaced along with the inputs.
        SwitcherState shown;
        for (const auto& id : ids) shown.inputs.push_back(SwitcherInputState{.id = id, .name = name(id)});
        state->switcher.set(shown);
    }
    /// The inputs the recorders skip, by name, sorted.
    std::vector<std::string> notRecorded() {
        // Sorting makes the result independent of the order the recorders keep. Capitals sort
        // before small letters, so expected lists have "Cam 2" ahead of "input 1".
        std::vector<std::string> result;
        for (const auto& id : coordinator->inputRecorders()->notRecorded()) result.push_back(name(id));
        std::sort(result.begin(), result.end());
        return result;
    }
};

TEST_F(ReplayInputTest, TheReplayInputComesLastWithItsFixedConfigurationAndStrip) {
    buildSwitching();
    SwitcherAudioSetting strip;
    strip.gainDB = -3;
    state->settings().replayInputAudio.set(strip);
    save("Cam 2", second->info().id);
    // The replay input needs a running recording. With it the expected three inputs are input 1,
    // Cam 2 and the replay input at the end.
    showRecording(true);
    // The switcher is built directly and held by the test, so the checks read `built` and not the
    // coordinator's own switcher().
    const auto built =
        EngineCoordinatorTestAccess::makeSwitcher(*coordinator, pattern, state->settings().captureConfiguration());
    const auto inputs = built->inputs();
    ASSERT_EQ(inputs.size(), 3u);
    const auto& replay = *inputs.back();
    EXPECT_EQ(replay.id, ReplayInputDevice::inputID);
    EXPECT_EQ(replay.name(), "Vazaro");
    EXPECT_EQ(replay.audioSetting(), strip);
    // The expected format is written out instead of being taken from the capture settings passed
    // in above. 1001/60000 is the length of one frame in seconds, which is 59.94 fps.
    const CaptureFormat format{1920, 1080, FrameRate(1001, 60000), ScanMode::progressive,
                               CapturePixelFormat::yuv422_8bit, VideoColorspace::rec709};
    EXPECT_EQ(replay.configuration(), (CaptureConfiguration{CaptureConnection::virtual_, format, false, 2, 32}));
    // Neither Live nor Preview is carried over to it.
    EXPECT_NE(built->state().liveID, ReplayInputDevice::inputID);
    EXPECT_NE(built->state().previewID, ReplayInputDevice::inputID);
}

TEST_F(ReplayInputTest, PresentWhileTheDelayIsOffAndARecordingRunsAndStartsReplayWhenCutTo) {
    state->settings().monitorInputsWhenIdle.set(true);
    state->settings().inputsStartInPreview.set(false);
    buildSwitching();
    save("Cam 2", second->info().id);
    coordinator->restartMonitor();
    // Monitoring starts asynchronously. Both conditions are awaited because the lines below use
    // the switcher at once.
    ASSERT_TRUE(drainUntil([&] { return switcher() && pattern->isCapturing(); }));
    EXPECT_FALSE(hasReplayInput()) << "no footage yet";

    struct Case {
        const char* name;
        bool delay, recording, present;
    };
    // The rows run in this order on one switcher, so the input is added, removed, kept away and
    // added again. The last row also leaves it in place for the cuts that follow.
    const Case cases[] = {
        {"recording, delay off", false, true, true},
        {"recording, delay on", true, true, false},
        {"no recording, delay off", false, false, false},
        {"recording again", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->settings().programDelayEnabled.set(c.delay);
        showRecording(c.recording);
        // Called after both the delay and the recording state are set, so the coordinator sees
        // each row's complete combination.
        EngineCoordinatorTestAccess::syncReplayInput(*coordinator);
        EXPECT_EQ(hasReplayInput(), c.present);
        EXPECT_EQ(EngineCoordinatorTestAccess::wantsReplayInput(*coordinator), c.present);
        if (c.present) EXPECT_EQ(switcher()->inputs().back()->id, ReplayInputDevice::inputID);
    }

    // Cutting to the input has to enter replay before playing, and the compared list fixes that
    // order. The actions are checked after the executor has been drained.
    coordinator->switcherCut(ReplayInputDevice::inputID);
    executor.drain();
    EXPECT_EQ(calls, (std::vector<std::string>{"enterReplay", "play"}));
    calls.clear();
    coordinator->switcherCut(SwitcherInputSetting::primaryID);
    executor.drain();
    EXPECT_EQ(calls, (std::vector<std::string>{"pause"}));
    calls.clear();
    // Cut to it while replay already plays: nothing more to start; away while paused: no pause.
    state->replay.mutate([](ReplayStatus& replay) { replay.isPlaying = true; });
    // The coordinator decides from isPlaying in the model. True on arrival means neither
    // enterReplay nor play is called, and false on departure means pause is not called.
    coordinator->switcherCut(ReplayInputDevice::inputID);
    executor.drain();
    state->replay.mutate([](ReplayStatus& replay) { replay.isPlaying = false; });
    coordinator->switcherCut(SwitcherInputSetting::primaryID);
    executor.drain();
    EXPECT_TRUE(calls.empty());
}

TEST_F(ReplayInputTest, BackFromTheReplayInputOnProgramPutsTheInputBeforeItBackOnAir) {
    state->settings().monitorInputsWhenIdle.set(true);
    state->settings().inputsStartInPreview.set(false);
    buildSwitching();
    const auto cam2 = save("Cam 2", second->info().id);
    coordinator->restartMonitor();
    ASSERT_TRUE(drainUntil([&] { return switcher() && pattern->isCapturing(); }));
    showRecording(true);
    EngineCoordinatorTestAccess::syncReplayInput(*coordinator);
    ASSERT_TRUE(hasReplayInput());

    struct Case {
        const char* name;
        Uuid before;
        bool restoringFeed;
        Uuid after;
    };
    // `before` is the input on air ahead of the replay input, and `after` is what Program must
    // show once replay is left. With restoringFeed false the replay input stays on air.
    const Case cases[] = {
        {"from Cam 2", cam2.id, true, cam2.id},
        {"from input 1", SwitcherInputSetting::primaryID, true, SwitcherInputSetting::primaryID},
        {"an event that leaves Program alone", cam2.id, false, ReplayInputDevice::inputID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two cuts give the coordinator an input to go back to. Without the first one, a row
        // would return to whatever the previous row had left on Program.
        coordinator->switcherCut(c.before);
        coordinator->switcherCut(ReplayInputDevice::inputID);
        executor.drain();
        ASSERT_EQ(switcher()->state().liveID, ReplayInputDevice::inputID);
        coordinator->leaveReplay(c.restoringFeed);
        executor.drain();
        EXPECT_EQ(switcher()->state().liveID, c.after);
    }
    // Back with the replay input on Preview only: Program is not touched.
    coordinator->switcherCut(cam2.id);
    // The last row left the replay input on Program, so Cam 2 had to be cut in first. Here the
    // replay input is on Preview alone, and leaving replay must not cut.
    coordinator->switcherPreview(ReplayInputDevice::inputID);
    coordinator->leaveReplay(true);
    executor.drain();
    EXPECT_EQ(switcher()->state().liveID, cam2.id);
}

TEST_F(ReplayInputTest, ReplayPicksTellTheRecordersAndMoveTheAngle) {
    buildSwitching();
    const auto cam2 = save("Cam 2", second->info().id);
    const auto cam3 = save("Cam 3", CaptureDeviceID{CaptureManufacturer::mock, "cam-3"});
    const Uuid one = SwitcherInputSetting::primaryID;
    showInputs({one, cam2.id, cam3.id});
    // Each input has a recording of its own: all three can be angles while picked.
    state->replayModel.replayAngles.set({{one, 1, "input 1"}, {cam2.id, 2, "Cam 2"}, {cam3.id, 3, "Cam 3"}});
    // Input 1 keeps its pick in a setting of its own, the saved inputs keep theirs in their list
    // in saving order. `calls` is cleared after the settings are written, so the result holds what
    // replayPicksChanged did.
    const auto pick = [&](bool inputOne, bool two, bool three) {
        state->settings().switcherPrimaryRecordsForReplay.set(inputOne);
        auto inputs = state->settings().switcherInputs();
        inputs[0].recordsForReplay = two;
        inputs[1].recordsForReplay = three;
        state->settings().switcherInputs.set(inputs);
        calls.clear();
        coordinator->replayPicksChanged();
        return calls;
    };
    // Resumed inputs come in the order of their ids.
    std::vector<Uuid> all{one, cam2.id, cam3.id};
    // The expected order follows the ids and not the names, so it is worked out here instead of
    // being written into the table.
    std::sort(all.begin(), all.end());
    std::vector<std::string> resumeAll;
    for (const auto& id : all) resumeAll.push_back("resume " + name(id));
    struct Case {
        const char* name;
        bool includesProgram;
        std::optional<Uuid> angle;
        bool one, two, three;
        std::vector<std::string> calls;
        std::vector<std::string> notRecorded;
    };
    // Each row is compared with the picks the row before left behind. In the third row input 1 is
    // already off, so Cam 2 alone is ended, and with input 1 and Cam 2 both off the next angle is
    // Cam 3. In the last row all three were off, so all three resume.
    const Case cases[] = {
        {"all recorded", false, std::nullopt, true, true, true, {}, {}},
        {"input 1 off", false, std::nullopt, false, true, true, {"end input 1"}, {"input 1"}},
        {"the angle's input off: the next choice", false, cam2.id, false, false, true,
         {"end Cam 2", "select Cam 3"}, {"Cam 2", "input 1"}},
        {"input 1 back", false, std::nullopt, true, false, true, {"resume input 1"}, {"Cam 2"}},
        {"the angle's input off with Program included", true, cam3.id, true, false, false,
         {"end Cam 3", "select Program"}, {"Cam 2", "Cam 3"}},
        {"no other angle: it stays", false, one, false, false, false, {"end input 1"}, {"Cam 2", "Cam 3", "input 1"}},
        {"all back", false, std::nullopt, true, true, true, resumeAll, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->settings().replayIncludesProgram.set(c.includesProgram);
        // The angle is written straight into the model, so choosing it adds no "select" entry to
        // the calls under test.
        state->replayAngle.set(c.angle);
        EXPECT_EQ(pick(c.one, c.two, c.three), c.calls);
        EXPECT_EQ(notRecorded(), c.notRecorded);
    }
}

TEST_F(ReplayInputTest, TheDefaultAngleIsTheFirstRecordedInput) {
    buildSwitching();
    const auto cam2 = save("Cam 2", second->info().id);
    // Input 1 is listed first and has a recording, but is not picked for replay. The default must
    // therefore pass over it and land on Cam 2.
    state->settings().switcherPrimaryRecordsForReplay.set(false);
    showInputs({SwitcherInputSetting::primaryID, cam2.id});
    const std::vector<RecordedInput> bothRecorded{{SwitcherInputSetting::primaryID, 1, "input 1"}, {cam2.id, 2, "Cam 2"}};
    struct Case {
        const char* name;
        bool includesProgram;
        std::optional<Uuid> angle;
        std::vector<RecordedInput> recorded;
        std::vector<std::string> calls;
    };
    // A default is selected in the first row alone. An empty list of recordings, an angle already
    // chosen, or Program being part of replay each leave the selection as it is.
    const Case cases[] = {
        {"no angle yet", false, std::nullopt, bothRecorded, {"select Cam 2"}},
        {"picked, but no input recorded on its own yet", false, std::nullopt, {}, {}},
        {"an angle is chosen", false, cam2.id, bothRecorded, {}},
        {"Program stays the default", true, std::nullopt, bothRecorded, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->replayModel.replayAngles.set(c.recorded);
        state->settings().replayIncludesProgram.set(c.includesProgram);
        state->replayAngle.set(c.angle);
        calls.clear();
        EngineCoordinatorTestAccess::chooseDefaultReplayAngle(*coordinator);
        EXPECT_EQ(calls, c.calls);
    }
}

}  // namespace
}  // namespace velmorant
