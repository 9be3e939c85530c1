/*
 * Runs a snapshot as one ordered list of steps: start capture, stage the requested scenarios,
 * render, clean up, exit. start() builds the list and advance() walks it, testing each condition
 * only when its step is reached. Steps are either plain actions or awaited ones that go on when
 * their resume callback is called, and waits between them return to the event loop. The render's
 * exit code is kept until the clean-up steps have run.
 */
#include "snapshot/model/SnapshotRunner.h"

#include <chrono>
#include <cmath>

#include <QTimer>

namespace velmorant {

namespace {

// Backslashes are escaped as well as quotes, so the end of a name stays unambiguous in the trace.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// The runner is the timer's context object, so a wait still pending when the runner is destroyed
// does not fire.
SnapshotRunner::SnapshotRunner(SnapshotHost& host, SnapshotArgs args, QObject* parent)
    : QObject(parent), host_(host), args_(std::move(args)) {
    wait_ = [this](double seconds, std::function<void()> resume) {
        QTimer::singleShot(std::chrono::milliseconds(std::llround(seconds * 1000)), this, std::move(resume));
    };
}

// Two names give ["A", "B"]; an empty list gives [].
std::string SnapshotRunner::traceList(const std::vector<std::string>& names) {
    std::string text = "[";
    for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + quoted(names[i]);
    return text + "]";
}

std::string SnapshotRunner::traceState(const CaptureState& state) {
    switch (state.kind()) {
    case CaptureState::Kind::idle: return "idle";
    case CaptureState::Kind::starting: return "starting";
    case CaptureState::Kind::capturing: return "capturing";
    case CaptureState::Kind::reconnecting: return "reconnecting";
    case CaptureState::Kind::error: return "error(" + quoted(state.message()) + ")";
    }
    // Reached only for a value outside the enumerators.
    return "idle";
}

// True means the run has begun, not that it succeeded; the result goes to the host's exit(). A
// non-empty `steps_` marks a run as begun, so a second call returns false.
bool SnapshotRunner::start() {
    if (!args_.outputPath()) return false;
    if (!steps_.empty()) return false;
    steps_ = steps();
    next_ = 0;
    advance();
    return true;
}

// Wraps a synchronous action in the awaited form, resuming as soon as it returns. An empty action
// removes the entry; the step then does nothing, though its wait still applies.
void SnapshotRunner::setAction(SnapshotStep step, Action action) {
    if (!action) {
        actions_.erase(step);
        return;
    }
    actions_[step] = [action = std::move(action)](SnapshotRunner& runner, std::function<void()> resume) {
        action(runner);
        resume();
    };
}

// The action is looked up when the step runs, not when the list is built, so it can still be set
// or replaced after start() until its step is reached. With no action the step resumes at once.
SnapshotRunner::Step SnapshotRunner::scenario(std::function<bool()> when, SnapshotStep step, double wait) {
    Step made{std::move(when), {}, wait, {}};
    made.awaited = [this, step](std::function<void()> resume) {
        const auto found = actions_.find(step);
        if (found == actions_.end() || !found->second) return resume();
        found->second(*this, std::move(resume));
    };
    return made;
}

std::vector<SnapshotRunner::Step> SnapshotRunner::steps() {
    const auto always = [] { return true; };
    const auto flag = [this](const char* name) { return [this, name] { return args_.has(name); }; };
    const auto both = [](std::function<bool()> a, std::function<bool()> b) { return [a, b] { return a() && b(); }; };
    const auto coordinator = [this] { return host_.hasEngineCoordinator(); };
    const auto delayOn = [this] { return !host_.programDelayOff(); };
    // Any of the three flags brings the import, but each later media step also asks for its own
    // flag. With "--media-pool" alone only the import step of this block runs.
    const auto mediaBlock = [this] {
        return (args_.has("--media") || args_.has("--preview-media") || args_.has("--media-pool")) &&
               host_.hasEngineCoordinator();
    };
    // An unset `testPictureFound` counts as not found. It is asked when the step comes up, after
    // the holding import has had its turn.
    const auto pictureFound = [this] { return testPictureFound && testPictureFound(); };

    std::vector<Step> list;
    list.push_back({always, [this] { host_.trace("snapshot task started; devices=" + traceList(host_.deviceNames())); }, 0});
    list.push_back({always, [this] { host_.noteFirstWindow(); }, 0});
    list.push_back({[this] { return host_.hasServices(); }, [this] { host_.runDeferredStartup(); }, 0});
    list.push_back(scenario(always, SnapshotStep::programDelay, 0));
    list.push_back(scenario(flag("--drive-full"), SnapshotStep::fillDrive, 0));
    list.push_back(scenario(flag("--start"), SnapshotStep::start, 0));
    list.push_back({always, [this] { host_.trace("startCapture requested; state=" + traceState(host_.captureState())); }, 0});
    // Decided once while the list is built. The wait is 6 s only with "--start" and without
    // "--building"; otherwise it is 3 s.
    const bool building = !args_.has("--start") || args_.has("--building");
    list.push_back({always, [] {}, building ? 3.0 : 6.0});
    list.push_back({always,
                    [this] {
                        host_.trace("after wait; state=" + traceState(host_.captureState()) +
                                    " live=" + std::to_string(host_.liveFrame().value_or(-1)) +
                                    " windows=" + std::to_string(host_.windowCount()));
                    },
                    0});
    list.push_back(scenario(flag("--replay"), SnapshotStep::enterReplay, 2));
    list.push_back(scenario([this] { return args_.wholeNumber("--angle").has_value(); }, SnapshotStep::selectAngle, 1));
    list.push_back(scenario(flag("--delayed"), SnapshotStep::enterDelayedLive, 2));
    // Go To Program while the delay builds: ready, the delay takes Program; not yet, the deck
    // says what is left in an alert banner.
    list.push_back(scenario(both(flag("--go-to-program"), delayOn), SnapshotStep::goToProgram, 1));
    list.push_back(scenario(mediaBlock, SnapshotStep::importMedia, 0.3));
    list.push_back(scenario(both(mediaBlock, flag("--media")), SnapshotStep::mediaPlaylists, 1));
    list.push_back(scenario(both(mediaBlock, flag("--preview-media")), SnapshotStep::cuePreview, 1));
    // The seek step waits for a picture too; the cue step ends the preview when it cued nothing.
    list.push_back(scenario(both(mediaBlock, flag("--preview-media")), SnapshotStep::seekPreview, 0.5));
    const auto holding = both(flag("--holding"), coordinator);
    list.push_back(scenario(holding, SnapshotStep::holdingImport, 0.3));
    list.push_back(scenario(both(holding, pictureFound), SnapshotStep::makeHolding, 0.5));
    list.push_back(scenario(both(holding, pictureFound), SnapshotStep::playHolding, 1));
    const auto pool = both(flag("--media-pool"), coordinator);
    // The fill paces itself (0.5, 0.3, 1 and 1.5 s) through `pause`.
    list.push_back(scenario(pool, SnapshotStep::fillMediaPool, 0));
    list.push_back(scenario(both(flag("--import-skip"), coordinator), SnapshotStep::importWithSkip, 0.5));
    list.push_back(scenario(always, SnapshotStep::applyMediaPoolFlags, 0));
    list.push_back(scenario(flag("--mock-stream"), SnapshotStep::mockStream, 2));
    list.push_back(scenario(both(flag("--mock-stream"), flag("--play-preshow")), SnapshotStep::playPreShow, 1));
    // With "--long" this takes 20 rounds of 1 s, 20 s plus the time of the actions. Without it the
    // conditions fail and the steps cost no time, since a skipped step skips its wait too.
    for (int round = 0; round < 20; ++round) {
        // Each round appends its figures after its second.
        list.push_back({flag("--long"), [] {}, 1});
        list.push_back(scenario(flag("--long"), SnapshotStep::longRound, 0));
    }
    list.push_back(scenario(both(flag("--hold"), delayOn), SnapshotStep::hold, 1));
    list.push_back(scenario(both(flag("--emergency-input"), delayOn), SnapshotStep::emergencyLive, 0.5));
    list.push_back(scenario(both(flag("--emergency-input"), delayOn), SnapshotStep::emergencyCut, 1));
    // Asked again before each edit step, so the remaining ones are skipped if the program frame
    // stops being known.
    const auto edit = both(flag("--edit"), [this] { return host_.programFrameKnown(); });
    list.push_back(scenario(edit, SnapshotStep::editRemove, 0.5));
    list.push_back(scenario(edit, SnapshotStep::editSeek, 0.3));
    list.push_back(scenario(edit, SnapshotStep::editIn, 0.3));
    list.push_back(scenario(edit, SnapshotStep::editOut, 0.3));
    list.push_back(scenario(flag("--archive"), SnapshotStep::archiveStop, 2));
    list.push_back(scenario(flag("--archive"), SnapshotStep::archiveOpen, 2));
    list.push_back(scenario(flag("--archive"), SnapshotStep::archivePlay, 1.5));
    list.push_back(scenario(always, SnapshotStep::focus, 0.5));
    // Only stored here: the mock key, the stream and the capture must still be dealt with before
    // the process exits with this code.
    list.push_back({always, [this] { exitCode_ = host_.render(args_, note_); }, 0});
    list.push_back({flag("--mock-stream"), [this] { host_.removeMockStreamKey(); }, 0});
    list.push_back({always, [this] { host_.confirmEndStream(); }, 0});
    list.push_back({[this] { return host_.hasServices(); }, [this] { host_.stopCapture(); }, 0});
    list.push_back({always, [] {}, 1});
    list.push_back({always,
                    [this] {
                        // Set before exit(), so the run already counts as finished while the host
                        // acts on the call.
                        finished_ = true;
                        host_.exit(exitCode_);
                    },
                    0});
    return list;
}

// Steps that finish at once stay in this loop instead of calling advance() again, so a long row of
// them does not deepen the stack. It returns only to wait, to await a resume, or at the end of the
// list.
void SnapshotRunner::advance() {
    while (next_ < steps_.size()) {
        // `next_` moves on before the step runs, so any later advance() starts with the following
        // step. `step` refers into `steps_`, which must not change while an action runs.
        Step& step = steps_[next_++];
        if (!step.when()) continue;
        // Cleared for each step that runs, so a request to skip the wait does not carry over to
        // the next. Only awaited steps look at it.
        skipWait_ = false;
        if (!step.awaited) {
            step.action();
            if (step.wait > 0) {
                wait_(step.wait, [this] { advance(); });
                return;
            }
            continue;
        }
        // An awaited step resumes either inside its action (then the loop goes on) or later
        // (then the resume call goes on); a second resume does nothing.
        enum class Phase { running, resumedInline, suspended, done };
        // Shared because the resume callback can outlive this call. Resumed inside the action, the
        // phase goes from running to resumedInline to done and the loop goes on; resumed later, it
        // goes from running to suspended to done and afterStep() goes on. A further call matches
        // neither branch.
        auto phase = std::make_shared<Phase>(Phase::running);
        const double wait = step.wait;
        step.awaited([this, phase, wait] {
            if (*phase == Phase::running) {
                *phase = Phase::resumedInline;
            } else if (*phase == Phase::suspended) {
                *phase = Phase::done;
                afterStep(wait);
            }
        });
        // Still running after the action returned means no resume has come yet, so the loop stops
        // and leaves the rest to the callback.
        if (*phase == Phase::running) {
            *phase = Phase::suspended;
            return;
        }
        *phase = Phase::done;
        if (wait > 0 && !skipWait_) {
            wait_(wait, [this] { advance(); });
            return;
        }
    }
}

// The late counterpart of the wait at the end of the loop. `skipWait_` is read at the resume, so
// it counts even when set while the step was suspended.
void SnapshotRunner::afterStep(double wait) {
    if (wait > 0 && !skipWait_) wait_(wait, [this] { advance(); });
    else advance();
}

}  // namespace velmorant
