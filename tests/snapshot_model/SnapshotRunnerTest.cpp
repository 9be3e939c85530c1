/*
 * Drives a SnapshotRunner against a fake host and compares the waits, host calls and trace lines
 * of a run with exact lists. RecordedRun answers a wait as soon as it is asked for, so `start()`
 * normally carries the whole run to its exit before it returns. Plugged-in actions write into the
 * same list as the host's own calls, which lets a test check their order against each other. Host
 * flags, actions and the picture check must therefore be in place before `start()`. Tests that
 * have to stop midway replace the wait policy or keep the `resume` callback of an awaited step.
 */
#include <gtest/gtest.h>

#include "SnapshotFakeHost.h"
#include "snapshot/model/SnapshotRunner.h"

namespace velmorant {
namespace {

using test::FakeHost;

// A run whose waits are recorded and end at once.
struct RecordedRun {
    // The host comes first so that it outlives the runner. The wait policy and the recording
    // actions capture `this`, so a RecordedRun has to stay where it was built.
    FakeHost host;
    std::vector<double> waits;
    std::unique_ptr<SnapshotRunner> runner;

    explicit RecordedRun(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "velmorant");
        runner = std::make_unique<SnapshotRunner>(host, SnapshotArgs(std::move(arguments)));
        runner->setWaitPolicy([this](double seconds, std::function<void()> resume) {
            waits.push_back(seconds);
            // Resuming inside the policy nests the rest of the run in this call, so no event loop
            // is needed.
            resume();
        });
    }
    // Plugs a recording action into each of `steps`.
    void record(std::initializer_list<std::pair<SnapshotStep, const char*>> steps) {
        for (const auto& [step, name] : steps)
            runner->setAction(step, [this, name = std::string(name)](SnapshotRunner&) { host.calls.push_back(name); });
    }
};

TEST(SnapshotRunner, ThePlainRunWaitsRendersWindsDownAndExits) {
    RecordedRun run({"--snapshot", "out.png"});
    ASSERT_TRUE(run.runner->start());
    // These three waits frame every complete run in this file: a first one, 3 unless the run is
    // started, then 0.5 and 1 at the end. Whatever stands between them in other tests belongs to
    // the steps.
    EXPECT_EQ(run.waits, (std::vector<double>{3, 0.5, 1}));
    // The parentheses of `render()` hold the run's note, which is empty here because no step wrote
    // one.
    EXPECT_EQ(run.host.calls, (std::vector<std::string>{"noteFirstWindow", "runDeferredStartup", "render()",
                                                        "confirmEndStream", "stopCapture", "exit(0)"}));
    EXPECT_TRUE(run.runner->finished());
    // Device names are traced in quotes with inner quotes and backslashes escaped, so a name
    // cannot be mistaken for the end of the list. A live frame the host does not have is traced as
    // -1.
    EXPECT_EQ(run.host.traces, (std::vector<std::string>{
                                   R"(snapshot task started; devices=["Test Pattern \"A\"", "Back\\slash"])",
                                   "startCapture requested; state=idle",
                                   "after wait; state=idle live=-1 windows=1",
                               }));
}

TEST(SnapshotRunner, AFailedWriteEndsWithItsCodeAndNoServicesSkipsTheirSteps) {
    RecordedRun run({"--snapshot", "out.png"});
    // Without services, `runDeferredStartup` and `stopCapture` drop out of the call list below.
    // The other calls and all three waits stay.
    run.host.services = false;
    // A failed render does not cut the run short: the stream is still wound down, and the code
    // comes back as the exit code.
    run.host.renderCode = 2;
    run.host.devices.clear();
    run.runner->start();
    EXPECT_EQ(run.host.calls, (std::vector<std::string>{"noteFirstWindow", "render()", "confirmEndStream", "exit(2)"}));
    EXPECT_EQ(run.waits, (std::vector<double>{3, 0.5, 1}));
    EXPECT_EQ(run.host.traces.front(), "snapshot task started; devices=[]");
}

TEST(SnapshotRunner, WithoutAnOutputPathNothingRuns) {
    // Two ways to lack a path: the flag without its value, and no flag at all. Neither run even
    // reaches `noteFirstWindow`.
    for (auto arguments : {std::vector<std::string>{"--snapshot"}, std::vector<std::string>{"--start"}}) {
        RecordedRun run(arguments);
        EXPECT_FALSE(run.runner->start());
        EXPECT_TRUE(run.host.calls.empty());
        EXPECT_TRUE(run.waits.empty());
    }
}

TEST(SnapshotRunner, ARunnerRunsOnce) {
    RecordedRun run({"--snapshot", "out.png"});
    EXPECT_TRUE(run.runner->start());
    // The refused second start leaves the record alone: three waits, not six.
    EXPECT_FALSE(run.runner->start());
    EXPECT_EQ(run.waits.size(), 3u);
}

TEST(SnapshotRunner, TheFirstWaitFollowsStartAndBuilding) {
    struct Case {
        std::vector<std::string> arguments;
        double first;
    };
    // `--start` raises the first wait from 3 to 6, but `--building` keeps it at 3 even when both
    // are given. The flags stand in different places around the path to show that position does
    // not matter.
    const Case cases[] = {
        {{"--snapshot", "a.png"}, 3},
        {{"--snapshot", "a.png", "--start"}, 6},
        {{"--start", "--snapshot", "a.png", "--building"}, 3},
        {{"--snapshot", "a.png", "--building"}, 3},
    };
    for (const Case& c : cases) {
        RecordedRun run(c.arguments);
        run.runner->start();
        ASSERT_FALSE(run.waits.empty());
        EXPECT_EQ(run.waits.front(), c.first) << c.arguments.back();
    }
}

TEST(SnapshotRunner, StepsRunInTableOrderWhateverTheFlagOrder) {
    // No argument below names the focus step, yet its action is expected to run, after the steps
    // that were asked for.
    const std::initializer_list<std::pair<SnapshotStep, const char*>> steps = {
        {SnapshotStep::start, "start"}, {SnapshotStep::enterReplay, "replay"}, {SnapshotStep::selectAngle, "angle"},
        {SnapshotStep::enterDelayedLive, "delayed"}, {SnapshotStep::focus, "focus"}};
    // The flags are written nearly in reverse of the order the steps run in. `--angle` takes the
    // following "2" as its value, so the two move together.
    RecordedRun written({"--snapshot", "a.png", "--delayed", "--angle", "2", "--replay", "--start"});
    written.record(steps);
    written.runner->start();
    RecordedRun ordered({"--start", "--replay", "--angle", "2", "--delayed", "--snapshot", "a.png"});
    ordered.record(steps);
    ordered.runner->start();
    EXPECT_EQ(written.host.calls, ordered.host.calls);
    EXPECT_EQ(written.waits, ordered.waits);
    EXPECT_EQ(written.host.calls, (std::vector<std::string>{"noteFirstWindow", "runDeferredStartup", "start", "replay",
                                                            "angle", "delayed", "focus", "render()",
                                                            "confirmEndStream", "stopCapture", "exit(0)"}));
    // With 6 as the first wait of a started run and 0.5 and 1 at its end, the waits 2, 1 and 2 are
    // left for the steps between.
    EXPECT_EQ(written.waits, (std::vector<double>{6, 2, 1, 2, 0.5, 1}));
}

TEST(SnapshotRunner, StepsWhosePreconditionFailsAreSkippedWithTheirWaits) {
    struct Case {
        std::vector<std::string> arguments;
        // `delayOff` rules out the hold, go-to-program and emergency steps; `programFrame` is what
        // the edit steps need.
        bool delayOff, programFrame;
        std::vector<double> waits;
        std::vector<std::string> actions;
    };
    // A skipped step leaves the plain 3, 0.5, 1. With the delay on, `--hold` adds a 1 after the 3,
    // and `--emergency-input` adds 0.5 and 1 for its two steps. "two" is not a number, so no angle
    // is chosen. The archive steps run even with the delay off.
    const Case cases[] = {
        {{"--hold"}, true, false, {3, 0.5, 1}, {}},
        {{"--hold"}, false, false, {3, 1, 0.5, 1}, {"hold"}},
        {{"--go-to-program"}, true, false, {3, 0.5, 1}, {}},
        {{"--go-to-program"}, false, false, {3, 1, 0.5, 1}, {"goToProgram"}},
        {{"--emergency-input"}, true, false, {3, 0.5, 1}, {}},
        {{"--emergency-input"}, false, false, {3, 0.5, 1, 0.5, 1}, {"emergencyLive", "emergencyCut"}},
        {{"--edit"}, false, false, {3, 0.5, 1}, {}},
        {{"--edit"}, false, true, {3, 0.5, 0.3, 0.3, 0.3, 0.5, 1}, {"editRemove", "editSeek", "editIn", "editOut"}},
        {{"--angle", "two"}, true, false, {3, 0.5, 1}, {}},
        {{"--archive"}, true, false, {3, 2, 2, 1.5, 0.5, 1}, {"archiveStop", "archiveOpen", "archivePlay"}},
        // Without the engine coordinator the media steps are skipped.
        {{"--media", "--holding", "--media-pool"}, true, false, {3, 0.5, 1}, {}},
    };
    for (const Case& c : cases) {
        auto arguments = c.arguments;
        arguments.insert(arguments.end(), {"--snapshot", "a.png"});
        RecordedRun run(arguments);
        run.host.delayOff = c.delayOff;
        run.host.programFrame = c.programFrame;
        // Steps that no case expects to run, such as the angle and the media imports, are plugged
        // in too. One that ran by mistake would then show up in the list of actions.
        run.record({{SnapshotStep::hold, "hold"}, {SnapshotStep::goToProgram, "goToProgram"},
                    {SnapshotStep::emergencyLive, "emergencyLive"},
                    {SnapshotStep::emergencyCut, "emergencyCut"}, {SnapshotStep::editRemove, "editRemove"},
                    {SnapshotStep::editSeek, "editSeek"}, {SnapshotStep::editIn, "editIn"},
                    {SnapshotStep::editOut, "editOut"}, {SnapshotStep::selectAngle, "angle"},
                    {SnapshotStep::archiveStop, "archiveStop"}, {SnapshotStep::archiveOpen, "archiveOpen"},
                    {SnapshotStep::archivePlay, "archivePlay"}, {SnapshotStep::importMedia, "import"},
                    {SnapshotStep::holdingImport, "holdingImport"}, {SnapshotStep::fillMediaPool, "pool"}});
        run.runner->start();
        EXPECT_EQ(run.waits, c.waits) << c.arguments.front();
        // Cuts off the two calls that open a run and the four that close it, from `render()` to
        // the exit, leaving only the plugged-in actions. This counts on the host having services,
        // since without them the frame has four calls instead of six.
        std::vector<std::string> actions(run.host.calls.begin() + 2, run.host.calls.end() - 4);
        EXPECT_EQ(actions, c.actions) << c.arguments.front();
    }
}

TEST(SnapshotRunner, MediaStepsNeedTheCoordinatorAndTheHoldingStepTheTestPicture) {
    struct Case {
        std::vector<std::string> arguments;
        // What the runner is told when it asks whether the test picture is there.
        bool pictureFound;
        std::vector<double> waits;
    };
    // No actions are plugged in, so only the runner's own waits appear. For `--holding` the 0.3
    // after the import comes either way, while the 0.5 and 1 that follow it need the picture.
    const Case cases[] = {
        {{"--media"}, false, {3, 0.3, 1, 0.5, 1}},
        {{"--preview-media"}, false, {3, 0.3, 1, 0.5, 0.5, 1}},
        // A picture is not moved, but the seek step still waits.
        {{"--preview-media", "still"}, false, {3, 0.3, 1, 0.5, 0.5, 1}},
        {{"--holding"}, false, {3, 0.3, 0.5, 1}},
        {{"--holding"}, true, {3, 0.3, 0.5, 1, 0.5, 1}},
        // The pool fill makes its own pauses; without it only the import waits.
        {{"--media-pool"}, false, {3, 0.3, 0.5, 1}},
    };
    for (const Case& c : cases) {
        auto arguments = c.arguments;
        arguments.insert(arguments.end(), {"--snapshot", "a.png"});
        RecordedRun run(arguments);
        run.host.coordinator = true;
        // Set before `start()`, which with this wait policy also runs the holding step that asks
        // for it.
        run.runner->testPictureFound = [&] { return c.pictureFound; };
        run.runner->start();
        EXPECT_EQ(run.waits, c.waits) << c.arguments.front();
    }
}

TEST(SnapshotRunner, AnAwaitedStepHoldsTheRunUntilResumedOnce) {
    RecordedRun run({"--holding", "--snapshot", "a.png"});
    run.host.coordinator = true;
    std::function<void()> pending;
    // The action neither finishes nor resumes; it only hands its `resume` out, as a step does
    // whose work goes on elsewhere.
    run.runner->setAwaitingAction(SnapshotStep::holdingImport,
                                  [&](SnapshotRunner&, std::function<void()> resume) { pending = std::move(resume); });
    run.runner->start();
    // The step's own wait of 0.3 is not asked for until it resumes, so only the first wait is on
    // record.
    EXPECT_EQ(run.waits, (std::vector<double>{3}));
    ASSERT_TRUE(pending);
    pending();
    pending();  // a late second answer changes nothing
    EXPECT_EQ(run.waits, (std::vector<double>{3, 0.3, 0.5, 1}));
    EXPECT_TRUE(run.runner->finished());
}

TEST(SnapshotRunner, AStepThatFindsNothingEndsWithoutItsWait) {
    // Both kinds of action have to be able to drop the wait, the plain one and the one that
    // resumes the run itself.
    for (const bool awaited : {false, true}) {
        RecordedRun run({"--replay", "--snapshot", "a.png"});
        if (awaited)
            run.runner->setAwaitingAction(SnapshotStep::enterReplay, [](SnapshotRunner& runner, std::function<void()> resume) {
                // Comes before `resume`, because resuming moves the run on to the very wait that
                // is to be left out.
                runner.skipWait();
                resume();
            });
        else
            run.runner->setAction(SnapshotStep::enterReplay, [](SnapshotRunner& runner) { runner.skipWait(); });
        run.runner->start();
        // The wait that `--replay` would add between the 3 and the 0.5 is missing.
        EXPECT_EQ(run.waits, (std::vector<double>{3, 0.5, 1})) << awaited;
    }
}

TEST(SnapshotRunner, LongRoundsAppendToTheNoteTheStatusTextEndsWith) {
    RecordedRun run({"--snapshot", "a.png", "--long"});
    int rounds = 0;
    // One action serves all the rounds. It is called again for each of the 20, and the note keeps
    // growing because the runner holds it between calls.
    run.runner->setAction(SnapshotStep::longRound, [&](SnapshotRunner& runner) {
        runner.note() += "round " + std::to_string(++rounds) + "\n";
    });
    run.runner->start();
    EXPECT_EQ(rounds, 20);
    EXPECT_EQ(std::count(run.waits.begin(), run.waits.end(), 1.0), 21);  // the rounds and the last wait
    // The recorded call carries the whole note as its argument, so it has to be found by its
    // prefix.
    const auto render = std::find_if(run.host.calls.begin(), run.host.calls.end(),
                                     [](const std::string& call) { return call.rfind("render(", 0) == 0; });
    ASSERT_NE(render, run.host.calls.end());
    // "render(" has 7 characters and "round 1" with its line break 8; the last 2 are the start of
    // round 2. So nothing comes before the first round or between the first two.
    EXPECT_EQ(render->substr(0, 17), "render(round 1\nro");
    EXPECT_NE(render->find("round 20\n)"), std::string::npos);
}

TEST(SnapshotRunner, MockStreamKeyIsRemovedOnlyWhenAsked) {
    RecordedRun run({"--snapshot", "a.png", "--mock-stream"});
    run.runner->start();
    // The mock stream adds the single wait of 2.
    EXPECT_EQ(run.waits, (std::vector<double>{3, 2, 0.5, 1}));
    // The key is removed before the stream is wound down. The call list of the plain run has no
    // such call, which covers the "only when asked" half.
    EXPECT_EQ(std::vector<std::string>(run.host.calls.end() - 4, run.host.calls.end()),
              (std::vector<std::string>{"removeMockStreamKey", "confirmEndStream", "stopCapture", "exit(0)"}));
}

TEST(SnapshotRunner, WaitsSuspendTheRunUntilResumed) {
    RecordedRun run({"--snapshot", "out.png"});
    std::vector<std::function<void()>> pending;
    // Replaces the policy that resumes at once. Each `resume` is now kept, and the run stands
    // still until the test calls it.
    run.runner->setWaitPolicy([&](double seconds, std::function<void()> resume) {
        run.waits.push_back(seconds);
        pending.push_back(std::move(resume));
    });
    run.runner->start();
    EXPECT_EQ(run.waits, (std::vector<double>{3}));
    // The calls made before the first wait: nothing has been rendered yet.
    EXPECT_EQ(run.host.calls, (std::vector<std::string>{"noteFirstWindow", "runDeferredStartup"}));
    EXPECT_EQ(run.host.traces.size(), 2u);  // the after-wait line comes after the wait
    pending.back()();
    EXPECT_EQ(run.host.traces.size(), 3u);
    pending.back()();
    // Two waits have ended. The capture was told to stop, but the exit is still to come: the last
    // wait lies between the two.
    EXPECT_EQ(run.host.calls.back(), "stopCapture");
    EXPECT_FALSE(run.runner->finished());
    pending.back()();
    EXPECT_TRUE(run.runner->finished());
}

TEST(SnapshotRunner, TraceStatesNameTheCase) {
    EXPECT_EQ(SnapshotRunner::traceState(CaptureState::capturing()), "capturing");
    EXPECT_EQ(SnapshotRunner::traceState(CaptureState::reconnecting()), "reconnecting");
    // An error state carries its message, quoted and escaped like the device names in the first
    // trace line.
    EXPECT_EQ(SnapshotRunner::traceState(CaptureState::error("No \"signal\"")), R"(error("No \"signal\""))");
}

}  // namespace
}  // namespace velmorant
