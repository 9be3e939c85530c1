// The status bar's rules over a test model, without the bar: what the lamps read of the outputs
// and the delay, and what a chip's label and hint say.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "app/AppState.h"
#include "settings/AppSettings.h"
#include "ui/status/model/LampAccessibility.h"
#include "ui/status/model/StatusLamp.h"
#include "ui/status/model/StatusLampTable.h"

namespace velmorant {
namespace {

// Sets values on a fake app model and checks what the lamp readers make of them, without any
// widget. The tests read again after a change instead of expecting an earlier result to follow the
// model. Each test gets a model of its own, and the chip test works on hand-built lamps alone.
class StatusBarTest : public testing::Test {
protected:
    test::FakeAppState model;
};

TEST_F(StatusBarTest, StatusLampInputsReadTheOutputs) {
    // The setting only asks for the window. As nothing is showing yet, the wish counts as a
    // problem and not as a showing output.
    model->settings().showOutputWindow.set(true);
    StatusLampInputs in = StatusLampInputs::read(*model, *model, *model, *model, model->replayModel, model->settings());
    EXPECT_FALSE(in.outputsShowing);
    EXPECT_TRUE(in.outputProblem);
    NDIOutputStatus ndi;
    ndi.state = OutputState::running();
    model->ndiOutput.set(ndi);
    HardwareOutputStatus hardware;
    hardware.state = HardwareProgramOutputStatus::State::failed;
    model->hardwareOutput.set(hardware);
    // Takes away the first cause of a problem, so that the one found below comes from the failed
    // hardware output. The running NDI output makes outputsShowing true at the same time; the two
    // flags don't exclude each other.
    model->settings().showOutputWindow.set(false);
    in = StatusLampInputs::read(*model, *model, *model, *model, model->replayModel, model->settings());
    EXPECT_TRUE(in.outputsShowing);
    EXPECT_TRUE(in.outputProblem);

    // The status set next still says it is holding for frames, so this shows that the setting
    // decides whether the delay counts as building.
    model->settings().programDelayEnabled.set(false);
    ProgramDelayStatus delay;
    delay.state = ProgramDelayState::hold(HoldReason::waitingForFrames);
    delay.safety = SafetyLevel::warning;
    model->programDelay.set(delay);
    in = StatusLampInputs::read(*model, *model, *model, *model, model->replayModel, model->settings());
    EXPECT_FALSE(in.isBuilding) << "the delay is switched off";
    EXPECT_FALSE(in.safetyCritical);
}

TEST_F(StatusBarTest, StatusLampSourcesReadEachPartTheyAreGiven) {
    // Copied from the model, changed and set back, so the fields not named here keep the model's
    // values. The stream and output statuses below start from defaults instead.
    EngineStatus engine = model->engine();
    engine.deviceName = "Cam";
    engine.isRecording = true;
    model->engine.set(engine);
    ProgramStatus program = model->program();
    program.source = ProgramSource::replay;
    program.outputWindowShowing = true;
    model->program.set(program);
    ProgramDelayStatus delay = model->programDelay();
    delay.awaitingGo = true;
    delay.readyForGo = true;
    model->programDelay.set(delay);
    StreamHealth health;
    health.quality = StreamConnectionQuality::poor;
    model->streamHealth.set(health);
    NDIOutputStatus ndi;
    ndi.state = OutputState::running();
    model->ndiOutput.set(ndi);
    HardwareOutputStatus hardware;
    hardware.state = HardwareProgramOutputStatus::State::failed;
    model->hardwareOutput.set(hardware);
    model->settings().showOutputWindow.set(true);
    model->settings().codec.set(RecordingCodec::h264Intra);

    const StatusLampSources s = StatusLampSources::read(StatusLampParts::of(*model), true);
    // The nested inputs must equal a direct read of the same model, which keeps the two ways of
    // reading from drifting apart.
    EXPECT_EQ(s.inputs, StatusLampInputs::read(*model, *model, *model, *model, model->replayModel, model->settings()));
    EXPECT_EQ(s.engine, model->engine());
    EXPECT_EQ(s.estimate, model->recordingEstimate());
    EXPECT_EQ(s.codec, RecordingCodec::h264Intra) << "no running recording has a codec of its own: the setting";
    EXPECT_EQ(s.audioHealth, model->meters.health());
    EXPECT_TRUE(s.awaitingGo);
    EXPECT_TRUE(s.readyForGo);
    EXPECT_EQ(s.programSource, ProgramSource::replay);
    // This comes from the program status and the next one from the setting, so both had to be set
    // above.
    EXPECT_TRUE(s.outputWindowShowing);
    EXPECT_TRUE(s.showOutputWindow);
    EXPECT_EQ(s.emergencyViewerNote, model->emergencyViewerNote());
    EXPECT_TRUE(s.emergencyViewerNote) << "replay on Program: viewers still see it";
    EXPECT_EQ(s.streamQuality, StreamConnectionQuality::poor);
    EXPECT_EQ(s.ndiOutput, ndi);
    EXPECT_EQ(s.hardwareOutput, hardware);
    EXPECT_TRUE(s.droppedWarning);
    // The dropped-frames warning isn't read from the model: it is the second argument, handed
    // through.
    EXPECT_FALSE(StatusLampSources::read(StatusLampParts::of(*model), false).droppedWarning);
}

TEST_F(StatusBarTest, ChipHintsFollowTheirActions) {
    Lamp settings;
    settings.action = Lamp::Action::settings(SettingsSection::outputs);
    // A settings action ignores the lamp's own hint, while for an open-tab action the own hint
    // replaces the text made from the tab.
    settings.hint = "Something else";
    EXPECT_EQ(LampAccessibility::hint(settings), "Opens Settings");
    Lamp stream;
    stream.action = Lamp::Action::openTab(ShelfTab::stream);
    EXPECT_EQ(LampAccessibility::hint(stream), "Opens Stream in the inspector");
    stream.hint = "Opens the stream";
    EXPECT_EQ(LampAccessibility::hint(stream), "Opens the stream");
    Lamp labelled;
    labelled.title = "Disk";
    labelled.value = "12 GB free";
    EXPECT_EQ(LampAccessibility::label(labelled), "Disk: 12 GB free");
    // A text of its own replaces title and value together.
    labelled.accessibility = "Disk: twelve";
    EXPECT_EQ(LampAccessibility::label(labelled), "Disk: twelve");
    labelled.title.reset();
    // Has to be cleared as well, since it would still win over the value. Without a title the
    // label is the bare value, with no colon.
    labelled.accessibility.reset();
    EXPECT_EQ(LampAccessibility::label(labelled), "12 GB free");
}

}  // namespace
}  // namespace velmorant
