/*
 * Writes stream, output, recording and switcher status straight into an AppState and checks what
 * the model concludes from it: whether a stream is active, which outputs reach an audience, and
 * what the operator is warned of before quitting or stopping the recording. No engine runs, since
 * the helpers change only the status values. The state is new for each test, but within a test the
 * steps build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "AppTestSupport.h"
#include "replay/ReplayInputDevice.h"

namespace velmorant {
namespace {

using Kind = StreamState::Kind;

class OnAirQueries : public testing::Test {
protected:
    // Qt's default locale applies to the whole process. Fixing it keeps any text formatted through
    // it the same on every machine.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void setMainStream(StreamState state) {
        state_->stream.mutate([&](StreamStatus& status) { status.state = std::move(state); });
    }
    // Adds a row with an id of its own, so two calls give two streams and do not replace the
    // first.
    void addExtraStream(StreamState state) {
        state_->extraStreams.mutate([&](auto& rows) { rows.push_back(ExtraStreamStatus{Uuid::random(), "Extra", StreamDestinationKind::youtube, state}); });
    }
    void setRecording() { state_->engine.mutate([](EngineStatus& s) { s.captureState = CaptureState::capturing(); }); }

    std::unique_ptr<AppState> state_ = test::makeState();
};

TEST_F(OnAirQueries, AnyStreamActiveCountsEveryRunningOrTryingState) {
    struct Row {
        StreamState main;
        std::optional<StreamState> extra;
        bool active;
    };
    const Date now = std::chrono::system_clock::now();
    const std::vector<Row> table{{StreamState::connecting(), {}, true},   {StreamState::live(now), {}, true},
                                 {StreamState::reconnecting(2), {}, true}, {StreamState::waiting(9000), {}, true},
                                 {StreamState::failed("refused"), {}, false}, {StreamState::offline(), {}, false},
                                 {StreamState::offline(), StreamState::live(now), true},
                                 {StreamState::offline(), StreamState::failed("x"), false}};
    for (const auto& row : table) {
        // Extra streams are appended, so each row needs a new state. Otherwise the live extra
        // stream of the row before would make the last row, offline with a failed extra, count as
        // active.
        state_ = test::makeState();
        setMainStream(row.main);
        if (row.extra) addExtraStream(*row.extra);
        EXPECT_EQ(state_->anyStreamActive(), row.active) << int(row.main.kind);
    }
}

TEST_F(OnAirQueries, AudienceOutputsListOnlyWhatCarriesProgramInOrder) {
    // A connecting stream counts as active in the test above, but it has no viewers yet and so is
    // not listed here. NDI is running but has no receivers, which leaves it out as well.
    setMainStream(StreamState::connecting());
    state_->ndiOutput.mutate([](NDIOutputStatus& s) { s.state = OutputState::running(); });
    EXPECT_TRUE(state_->programAudienceOutputs().empty());  // connecting is not live; NDI without receivers
    EXPECT_FALSE(state_->programIsOnAir());

    setMainStream(StreamState::offline());
    // The main stream is offline and two extra ones are live. They are named together once as "the
    // stream", not once each.
    addExtraStream(StreamState::live(std::chrono::system_clock::now()));
    addExtraStream(StreamState::live(std::chrono::system_clock::now()));
    state_->ndiOutput.mutate([](NDIOutputStatus& s) { s.receivers = 2; });
    state_->hardwareOutput.mutate([](HardwareOutputStatus& s) { s.state = HardwareOutputStatus::State::running; });
    state_->program.mutate([](ProgramStatus& s) { s.outputWindowShowing = true; });
    // The order is fixed by the model and not by when an output came up: NDI was started first and
    // is still listed last.
    EXPECT_EQ(state_->programAudienceOutputs(),
              (std::vector<std::string>{"the stream", "the Output Window", "the hardware output", "NDI"}));
    EXPECT_TRUE(state_->programIsOnAir());

    state_->hardwareOutput.mutate([](HardwareOutputStatus& s) {
        s.state = HardwareOutputStatus::State::failed;
        s.failure = "no signal";
    });
    // A failed hardware output drops out without disturbing the order of the rest.
    EXPECT_EQ(state_->programAudienceOutputs(), (std::vector<std::string>{"the stream", "the Output Window", "NDI"}));
    EXPECT_EQ(AppState::joinedList(state_->programAudienceOutputs()), "the stream, the Output Window, and NDI");
}

TEST_F(OnAirQueries, QuitPromptChoosesStreamingThenRecordingThenOnAir) {
    EXPECT_FALSE(state_->quitPrompt());

    // Recording and streaming at once: the stream decides the title and the button, and the
    // recording is mentioned only at the end of the message.
    setRecording();
    setMainStream(StreamState::live(std::chrono::system_clock::now()));
    auto prompt = state_->quitPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title, "End the stream and quit?");
    EXPECT_EQ(prompt->message,
              "Velmorant Vazaro is streaming. Quitting ends the broadcast for viewers and stops recording.");
    EXPECT_EQ(prompt->confirmTitle, "End Stream and Quit");

    // The recording from the step above is still running, so with the stream offline it now
    // decides the prompt. The buffer of 600 seconds is worded as 10 min.
    setMainStream(StreamState::offline());
    state_->settings().bufferDurationSeconds.set(600);
    // While recording, an audience output adds a sentence to the message but does not change the
    // title or the button.
    state_->program.mutate([](ProgramStatus& s) { s.outputWindowShowing = true; });
    prompt = state_->quitPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title, "Stop recording and quit?");
    EXPECT_EQ(prompt->confirmTitle, "Stop and Quit");
    EXPECT_EQ(prompt->message,
              "Velmorant Vazaro is recording. Quitting stops the recording; the last 10 min stay in the session "
              "folder. Program also stops for the audience on the Output Window.");

    state_->program.mutate([](ProgramStatus& s) { s.outputWindowShowing = false; });
    // A download in progress adds a closing sentence in the same way. Once the job is adding,
    // quitting no longer cancels it, and the message must not claim so; the check looks for the
    // "too." that ends that sentence.
    state_->youTubeImport.set(YouTubeImportJob{Uuid::random(), "https://youtu.be/x"});
    EXPECT_EQ(state_->quitPrompt()->message,
              "Velmorant Vazaro is recording. Quitting stops the recording; the last 10 min stay in the session "
              "folder. The Add from YouTube download is cancelled too.");
    state_->youTubeImport.mutate([](auto& job) { job->isAdding = true; });  // can no longer be cancelled
    EXPECT_FALSE(state_->quitPrompt()->message.ends_with("too."));

    // With neither stream nor recording left, the hardware output alone is enough for a prompt.
    // The import job is still set, but it is adding and so goes unmentioned.
    state_->engine.mutate([](EngineStatus& s) { s.captureState = CaptureState::idle(); });
    state_->hardwareOutput.mutate([](HardwareOutputStatus& s) { s.state = HardwareOutputStatus::State::running; });
    prompt = state_->quitPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title, "Quit while Program is on air?");
    EXPECT_EQ(prompt->message, "Program is going out on the hardware output. Quitting ends it for the audience.");
    EXPECT_EQ(prompt->confirmTitle, "Quit");
}

TEST_F(OnAirQueries, StopRecordingMessageFollowsTheProgramSource) {
    const std::string frozen = "Viewers will see the last frame frozen until you take something else to Program.";
    const std::string replay = "The replay on Program ends for viewers. The recording ends here.";
    const std::string carriesOn = "Viewers are not affected: Program carries on. The recording and its replay end here.";
    const std::string frozenLive =
        "Viewers will see the last frame frozen until you record again or take Media to Program.";
    struct Row {
        ProgramSource source;
        bool replayTransitioning;
        bool monitorWhenIdle;
        std::string text;
    };
    // The second row has live as its source but a replay in transition, and the replay text wins.
    // Rows three and four differ only in monitorInputsWhenIdle: when it is on, live inputs carry
    // on after the recording; when it is off, the picture freezes. Media does not need the inputs,
    // so the last row carries on with the setting off.
    const std::vector<Row> table{{ProgramSource::editedDelay, false, true, frozen},
                                 {ProgramSource::live, true, true, replay},
                                 {ProgramSource::live, false, true, carriesOn},
                                 {ProgramSource::live, false, false, frozenLive},
                                 {ProgramSource::replay, false, false, replay},
                                 {ProgramSource::media, false, false, carriesOn}};
    for (const auto& row : table) {
        state_->program.mutate([&](ProgramStatus& s) { s.source = row.source; });
        state_->settings().monitorInputsWhenIdle.set(row.monitorWhenIdle);
        // The replay input's id stands beside a random one with the transition flag set. Rows
        // without a transition put back an empty switcher, so nothing is left over from the row
        // before.
        state_->switcher.set(row.replayTransitioning
                                 ? SwitcherState{{}, Uuid::random(), ReplayInputDevice::inputID, true}
                                 : SwitcherState{});
        EXPECT_EQ(state_->stopRecordingOnAirMessage(), row.text) << toString(row.source);
    }
    // Two absent identifiers never make the replay tile count as on air.
    state_->switcher.set(SwitcherState{{}, std::nullopt, std::nullopt, true});
    EXPECT_FALSE(state_->replayTileOnAir());
}

TEST_F(OnAirQueries, ToggleOutputWindowInvertsTheSettingAndTellsTheServicesEachTime) {
    auto fake = std::make_shared<FakeServices>();
    state_->services.forceSet(fake);
    const bool before = state_->settings().showOutputWindow();
    state_->toggleOutputWindow();
    EXPECT_NE(state_->settings().showOutputWindow(), before);
    state_->toggleOutputWindow();
    EXPECT_EQ(state_->settings().showOutputWindow(), before);
    // Both calls carry false although the setting went in opposite directions, so the argument
    // does not tell the services the new value. Two calls are expected because each toggle is a
    // change.
    EXPECT_EQ(fake->calls(), (std::vector<std::string>{"outputWindowChanged(false)", "outputWindowChanged(false)"}));
}

}  // namespace
}  // namespace velmorant
