// The scenario steps over a test model with fake engines: what each asks of the model and the
// engine side, and what it leaves for the image.
#include <gtest/gtest.h>

#include <algorithm>

#include "SnapshotFakeHost.h"
#include "SnapshotTestSupport.h"
#include "capture/CaptureDeviceManager.h"
#include "program/SwitcherInputSetting.h"
#include "settings/KeychainCredentialStore.h"
#include "snapshot/SnapshotAppHost.h"
#include "snapshot/SnapshotCredentials.h"
#include "snapshot/model/SnapshotScenarioSteps.h"
#include "streaming/StreamPreset.h"

namespace velmorant::test {
namespace {

// The program name goes first, so the tests list just the options.
SnapshotArgs argsOf(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "velmorant");
    return SnapshotArgs(std::move(arguments));
}

// A test model with the scenario steps on top, to be called one at a time without a runner and its
// waits. Call make() before using `steps`, which is null until then. As a member of the derived
// struct, `steps` is destroyed before the state in the base that it was given by reference.
struct StepsOnFakes : SnapshotModel {
    std::unique_ptr<SnapshotScenarioSteps> steps;
    void make(std::vector<std::string> arguments) {
        steps = std::make_unique<SnapshotScenarioSteps>(*state, argsOf(std::move(arguments)),
                                                        DebugSnapshot::SnapshotMediaPacing{});
    }
    // The services count calls by function name, so the arguments of a call play no part here.
    bool called(std::string_view name) const { return services->count(name) > 0; }
};

TEST(SnapshotOpeningSteps, StartSelectsTheTestPatternWithTheFormatAndStartsRecording) {
    StepsOnFakes run;
    // Has the manager list its devices, so that start() has a test pattern to select.
    run.state->deviceManager->refresh();
    run.make({"--start", "--format", "1280x720@50", "--inputs", "3"});
    run.steps->start();

    const auto selected = run.state->settings().selectedDeviceID();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->manufacturer, CaptureManufacturer::mock);
    const CaptureConfiguration configuration = run.state->settings().captureConfiguration();
    EXPECT_EQ(configuration.connection, CaptureConnection::virtual_);
    // A format given on the command line has to turn detection off, or the signal's own format
    // could replace it.
    EXPECT_FALSE(configuration.autoDetectFormat);
    EXPECT_EQ(configuration.format.width, 1280);
    EXPECT_EQ(configuration.format.height, 720);
    // The 50 in 1280x720@50 becomes a rate of 1 over 50.
    EXPECT_EQ(configuration.format.frameRate, FrameRate(1, 50));
    EXPECT_EQ(configuration.format.colorspace, VideoColorspace::rec709);
    EXPECT_EQ(run.services->count("startCapture"), 1u);

    // However many inputs are asked for, only the second test pattern is added.
    const auto inputs = run.state->settings().switcherInputs();
    EXPECT_EQ(std::count_if(inputs.begin(), inputs.end(),
                            [](const SwitcherInputSetting& input) { return input.deviceID.persistentID == "test-pattern-2"; }),
              1);
}

TEST(SnapshotOpeningSteps, WithoutATestDeviceRecordingIsStillAskedFor) {
    for (const char* inputs : {"3", "1", "abc"}) {
        StepsOnFakes run;
        // A manager without providers finds no devices even after a refresh. It replaces the
        // model's own manager before the steps are built.
        run.state->deviceManager =
            std::make_unique<CaptureDeviceManager>(CaptureDeviceManager::Providers{}, mainExecutor());
        run.state->deviceManager->refresh();
        run.make({"--start", "--inputs", inputs});
        run.steps->start();
        EXPECT_FALSE(run.state->settings().selectedDeviceID()) << inputs;
        EXPECT_TRUE(run.state->settings().switcherInputs().empty()) << inputs;
        // With nothing selected the model's start asks for an input.
        EXPECT_TRUE(run.state->isDeviceSheetPresented()) << inputs;
    }
    // With a device present, a count of 1, a word and a negative number each add no second input.
    // Recording still starts once, so a bad count doesn't stop the run.
    for (const char* inputs : {"1", "abc", "-3"}) {
        StepsOnFakes run;
        run.state->deviceManager->refresh();
        run.make({"--start", "--inputs", inputs});
        run.steps->start();
        EXPECT_TRUE(run.state->settings().switcherInputs().empty()) << inputs;
        EXPECT_EQ(run.services->count("startCapture"), 1u) << inputs;
    }
}

TEST(SnapshotOpeningSteps, ProgramDelayTurnsTheDelayOnWithItsLength) {
    StepsOnFakes on;
    on.make({"--program-delay", "30"});
    on.steps->programDelay();
    EXPECT_TRUE(on.state->settings().programDelayEnabled());
    EXPECT_EQ(on.state->settings().programDelaySeconds(), 30);

    // Zero, a word, a huge number and 3601 are all refused. A refused value leaves the delay off
    // and its length as it was, instead of being cut down to the nearest allowed one.
    for (const char* value : {"0", "abc", "1e9", "3601"}) {
        StepsOnFakes off;
        // Read before the step runs, because the comparison is with the model's own starting value
        // and not with a fixed number.
        const double before = off.state->settings().programDelaySeconds();
        off.make({"--program-delay", value});
        off.steps->programDelay();
        EXPECT_FALSE(off.state->settings().programDelayEnabled()) << value;
        EXPECT_EQ(off.state->settings().programDelaySeconds(), before) << value;
    }
}

TEST(SnapshotOpeningSteps, ReplayAndDelayedLiveGoToTheEngineSide) {
    StepsOnFakes run;
    run.make({});
    run.steps->enterReplay();
    run.steps->enterDelayedLive();
    // Comparing the whole list checks the order and also that the two steps asked for nothing
    // else.
    EXPECT_EQ(run.services->calls(), (std::vector<std::string>{"enterReplay()", "enterDelayedLive()"}));

    // Without engine services the calls are skipped (the runner still waits).
    run.state->services.set(nullptr);
    run.steps->enterReplay();
    run.steps->enterDelayedLive();
    // Still the two calls from before: the repeated steps added none and did not fail on the null
    // services.
    EXPECT_EQ(run.services->calls().size(), 2u);
}

TEST(SnapshotLateSteps, MockStreamStoresThePlaceholderKeyInTheRunsStoreAndGoesLive) {
    StepsOnFakes run;
    StreamPreset preset = StreamPreset::builtIn().front();
    run.state->streamPresets.set({preset});
    run.make({"--mock-stream"});
    run.steps->mockStream();
    EXPECT_TRUE(run.state->settings().useMockStreaming());
    // The key is looked up under the credential id of the preset, in the credential store that
    // belongs to this run's fake services.
    const auto stored = run.services->credentials.secret(preset.credentialID);
    ASSERT_TRUE(stored.isFound());
    EXPECT_EQ(stored.secret(), "placebo-fill-word-8326");
    ASSERT_EQ(run.services->count("goLiveOnStream"), 1u);

    // No preset: no key anywhere, and going live is still asked for (and refused by the model).
    StepsOnFakes bare;
    // Opened beforehand, so that finding it closed afterwards is the work of the step and not just
    // the starting value.
    bare.state->streamsModel.isGoLiveSheetPresented.set(true);
    bare.make({"--mock-stream"});
    bare.steps->mockStream();
    EXPECT_FALSE(bare.state->streamsModel.isGoLiveSheetPresented());
    EXPECT_EQ(bare.services->count("goLiveOnStream"), 0u);
}

TEST(SnapshotLateSteps, SnapshotRunsKeepCredentialsInMemory) {
    RunMode snapshot;
    snapshot.snapshotRun = true;
    // The cast gives null for another kind of store, so this checks the type as well as the
    // presence of a store.
    EXPECT_TRUE(std::dynamic_pointer_cast<InMemoryCredentialStore>(DebugSnapshot::credentialStoreFor(snapshot)));
    // Each run gets its own, so nothing a run stores outlives it.
    EXPECT_NE(DebugSnapshot::credentialStoreFor(snapshot), DebugSnapshot::credentialStoreFor(snapshot));
    // A default RunMode is not a snapshot run, and gets the store that keeps credentials in the
    // keychain.
    RunMode normal;
    EXPECT_TRUE(std::dynamic_pointer_cast<KeychainCredentialStore>(DebugSnapshot::credentialStoreFor(normal)));
}

TEST(SnapshotLateSteps, HoldAndEmergencyWaitForARunningDelayNotForItsSetting) {
    // The hold and emergency steps need a delay that runs: with the setting on and nothing
    // recorded yet the delay is still off, and the steps are skipped with their waits.
    struct Case {
        bool setting;
        ProgramDelayState state;
        bool off;
    };
    // The first two rows differ in the setting and agree in the result, so the state decides. A
    // delay that holds counts as running, both when it waits for frames and when the operator has
    // paused it.
    const Case cases[] = {
        {true, ProgramDelayState::off(), true},
        {false, ProgramDelayState::off(), true},
        {true, ProgramDelayState::hold(HoldReason::waitingForFrames), false},
        {true, ProgramDelayState::onAir(), false},
        {true, ProgramDelayState::hold(HoldReason::operatorPause), false},
    };
    for (const Case& c : cases) {
        SnapshotModel run;
        run.state->settings().programDelayEnabled.set(c.setting);
        ProgramDelayStatus status;
        status.state = c.state;
        run.state->programDelay.set(status);
        const SnapshotAppHost host(*run.state);
        EXPECT_EQ(host.programDelayOff(), c.off) << c.setting << " " << int(c.state.kind());
    }
}

TEST(SnapshotLateSteps, EmergencyTakesLiveToProgramThenCuts) {
    StepsOnFakes run;
    run.state->settings().programDelayEnabled.set(true);
    // The setting alone isn't a running delay; the status has to say on air as well.
    ProgramDelayStatus onAir;
    onAir.state = ProgramDelayState::onAir();
    run.state->programDelay.set(onAir);
    run.make({"--emergency-input"});
    run.steps->emergencyLive();
    // A change that waits for confirmation is confirmed, so Live reaches Program.
    EXPECT_FALSE(run.state->streamsModel.pendingProgramSource());
    const auto& calls = run.services->calls();
    // Matches the start of the call, up to the source name, and leaves its other arguments open.
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("setProgramSource(live", 0) == 0; }));
    run.steps->emergencyCut();
    EXPECT_EQ(run.services->count("emergencyCut"), 1u);
}

TEST(SnapshotLateSteps, EditMarksFromTheProgramFrameAndReviews) {
    StepsOnFakes run;
    run.state->settings().programDelayEnabled.set(true);
    ClocksSnapshot clocks;
    // The marks are counted from this frame: 1000 + 60 = 1060 for the start and 1000 + 120 = 1120
    // for the end, a removal of 60 frames. Live at 5000 is far ahead, so both marks lie in
    // material that already exists.
    clocks.programFrame = 1000;
    clocks.liveFrame = 5000;
    run.state->clocks.apply(clocks);
    run.make({"--edit"});
    run.steps->editRemove();
    // The removal takes the marks (the model clears them after it), then review starts.
    const auto& calls = run.services->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "applyRemoval(1060, 1120, \"Speaker mistake\")"), calls.end());
    EXPECT_EQ(run.services->count("applyRemoval"), 1u);
    EXPECT_EQ(run.services->count("reviewEnter"), 1u);
    EXPECT_TRUE(run.state->replayModel.isReviewing());
    // The remaining steps of the edit work inside the review that editRemove() began. The count
    // below stays at 1 because none of them enters it again.
    run.steps->editSeek();
    run.steps->editIn();
    run.steps->editOut();
    EXPECT_EQ(run.services->count("reviewEnter"), 1u);

    // Without a Program frame nothing is marked and review is not entered.
    StepsOnFakes none;
    // No clocks are applied to this model, so it knows no Program frame to count the marks from.
    none.make({"--edit"});
    none.steps->editRemove();
    none.steps->editSeek();
    EXPECT_FALSE(none.state->delayEditsModel.editIn());
    EXPECT_EQ(none.services->count("reviewEnter"), 0u);
    EXPECT_EQ(none.services->count("seek"), 0u);
}

TEST(SnapshotLateSteps, ArchiveOpensTheNewestRecordingThatIsNotLive) {
    // The list runs from newest to oldest. The step passes over the entry marked as current and
    // takes the next one, so the expected choice is /rec/older.
    RecordingSessionInfo current, older, oldest;
    current.url = "/rec/current";
    current.isCurrent = true;
    older.url = "/rec/older";
    oldest.url = "/rec/oldest";

    StepsOnFakes run;
    run.state->recordings.set({current, older, oldest});
    run.make({"--archive"});
    run.steps->archiveStop();
    run.steps->archiveOpen();
    run.steps->archivePlay();
    EXPECT_EQ(run.services->count("stopCapture"), 1u);
    EXPECT_EQ(run.services->count("openArchive"), 1u);
    EXPECT_EQ(run.services->count("play"), 1u);
    const auto& calls = run.services->calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
        // "older" isn't part of "oldest", so the search tells the two paths apart.
        return call.rfind("openArchive(", 0) == 0 && call.find("older") != std::string::npos;
    }));

    StepsOnFakes live;
    // The one recording is the live one, so there is nothing to open. The stop and the play are
    // still sent, as neither depends on an archive having been opened.
    live.state->recordings.set({current});
    live.make({"--archive"});
    live.steps->archiveStop();
    live.steps->archiveOpen();
    live.steps->archivePlay();
    EXPECT_EQ(live.services->count("openArchive"), 0u);
    EXPECT_EQ(live.services->count("stopCapture"), 1u);
    EXPECT_EQ(live.services->count("play"), 1u);
}

TEST(SnapshotLateSteps, FocusFollowsTheArgumentAndTheDelay) {
    struct Case {
        std::vector<std::string> arguments;
        bool delayOn;
        DeckFocus before, after;
    };
    // With the delay off the focus ends on replay, even when --focus asks for program. With the
    // delay on, "replay" and "program" are followed, while the capitalised "Replay", a missing
    // value or no option at all leave the focus where it was.
    const Case cases[] = {
        {{"--focus", "replay"}, true, DeckFocus::program, DeckFocus::replay},
        {{"--focus", "replay"}, false, DeckFocus::program, DeckFocus::replay},
        {{"--focus", "program"}, true, DeckFocus::replay, DeckFocus::program},
        {{"--focus", "program"}, false, DeckFocus::program, DeckFocus::replay},
        {{"--focus", "Replay"}, true, DeckFocus::program, DeckFocus::program},
        {{"--focus", "Replay"}, true, DeckFocus::replay, DeckFocus::replay},
        {{"--focus"}, true, DeckFocus::program, DeckFocus::program},
        {{}, false, DeckFocus::program, DeckFocus::replay},
        {{}, true, DeckFocus::replay, DeckFocus::replay},
    };
    for (const Case& c : cases) {
        StepsOnFakes run;
        run.state->settings().programDelayEnabled.set(c.delayOn);
        run.state->deckFocus.set(c.before);
        run.make(c.arguments);
        run.steps->focus();
        EXPECT_EQ(run.state->deckFocus(), c.after) << (c.arguments.size() > 1 ? c.arguments[1] : "(none)") << c.delayOn;
    }
}

// The whole run with the steps plugged in, its waits recorded and ended at once.
struct InstalledRun : StepsOnFakes {
    // Members are destroyed in reverse order, so the host and the list of waits outlive the runner
    // that uses them.
    FakeHost host;
    std::vector<double> waits;
    std::unique_ptr<SnapshotRunner> runner;
    explicit InstalledRun(std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--snapshot", "a.png"});
        // Passes a copy, because the same arguments are needed again for the runner on the next
        // line. Steps and runner have to be built from one list or they would disagree about the
        // scenario.
        make(arguments);
        runner = std::make_unique<SnapshotRunner>(host, argsOf(arguments));
        // Notes the length and resumes at once, so no time passes and start() returns with the
        // whole run done. Tests can read the calls and waits right after it.
        runner->setWaitPolicy([this](double seconds, std::function<void()> resume) {
            waits.push_back(seconds);
            resume();
        });
        // Comes last, since it needs both the steps and a runner to plug them into.
        steps->install(*runner);
    }
    std::string note() const {
        // "render(" has 7 characters and the closing bracket is one more, so an entry of 11
        // characters such as "render(abc)" gives substr(7, 3), the note "abc". The text returned
        // without a render differs from an empty string, which means a render with an empty note.
        for (const auto& call : host.calls)
            if (call.rfind("render(", 0) == 0) return call.substr(7, call.size() - 8);
        return "(no render)";
    }
};

TEST(SnapshotLateSteps, LongRunAddsOneLinePerSecondWhileReplayRuns) {
    InstalledRun run({"--long"});
    int sampled = 0;
    // A fixed time keeps the lines independent of the clock of the machine.
    run.steps->now = [] { return Date(std::chrono::seconds(1'700'000'000)); };
    run.steps->replayStatus = [&]() -> std::optional<ReplayEngineStatus> {
        ReplayEngineStatus status;
        // Counts the samples: the first line carries 1 and the last 20, which proves that the
        // status is read anew for each line.
        status.ticks = ++sampled;
        return status;
    };
    run.runner->start();
    const std::string note = run.note();
    EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 20);
    // The spaces on both sides keep ticks=1 from matching ticks=10 to ticks=19.
    EXPECT_NE(note.find(" ticks=1 "), std::string::npos);
    EXPECT_NE(note.find(" ticks=20 "), std::string::npos);
    // Twenty waits belong to the samples and one closes the run, as in the plain run of the next
    // test, whose list ends with a single 1.
    EXPECT_EQ(std::count(run.waits.begin(), run.waits.end(), 1.0), 21);

    // No replay status is supplied here. The run still takes its 21 waits of one second, but it
    // adds no lines to the note.
    InstalledRun without({"--long"});
    without.runner->start();
    EXPECT_EQ(without.note(), "");
    EXPECT_EQ(std::count(without.waits.begin(), without.waits.end(), 1.0), 21);
}

TEST(SnapshotLateSteps, PlayPreShowOnlyWithTheMockStream) {
    InstalledRun alone({"--play-preshow"});
    alone.runner->start();
    // Without --mock-stream the option adds no wait of its own, so these three are the entire run.
    EXPECT_EQ(alone.waits, (std::vector<double>{3, 0.5, 1}));
}

}  // namespace
}  // namespace velmorant::test
