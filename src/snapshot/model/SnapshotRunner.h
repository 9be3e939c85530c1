#pragma once
// The scripted snapshot run: a fixed list of steps, each with the condition under which it runs
// and the wait after it, executed in order on the GUI thread. Waits go through a wait policy
// (timers in the application, recorded in tests); the run never blocks or nests an event loop,
// so the interface lays itself out and the engines report between steps. A step whose
// condition does not hold is skipped with its wait. The scenario steps (inputs, replay, media,
// stream, edits) are actions plugged in by name; a step without an action still keeps its place
// and its waits. The run ends by rendering, winding down and asking the host to end the process.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "capture/CaptureState.h"
#include "snapshot/model/SnapshotArgs.h"

namespace velmorant {

/// What the run does to the application, behind one interface so the order can be tested on a
/// fake.
class SnapshotHost {
public:
    virtual ~SnapshotHost() = default;
    virtual void trace(const std::string& message) = 0;
    virtual std::vector<std::string> deviceNames() const = 0;
    virtual CaptureState captureState() const = 0;
    virtual std::optional<int64_t> liveFrame() const = 0;
    virtual int windowCount() const = 0;
    virtual void noteFirstWindow() = 0;
    virtual bool hasServices() const = 0;
    /// The services are the real engine coordinator (the media steps need its library).
    virtual bool hasEngineCoordinator() const = 0;
    /// The program delay's state is off (whatever its setting says).
    virtual bool programDelayOff() const = 0;
    virtual bool programFrameKnown() const = 0;
    virtual void runDeferredStartup() = 0;
    /// Renders the image and writes it and the status text; answers the exit code the run ends
    /// with (0, or 2 when a write failed).
    virtual int render(const SnapshotArgs& args, const std::string& note) = 0;
    /// Removes the placeholder stream key of the selected preset, when there is one.
    virtual void removeMockStreamKey() = 0;
    virtual void confirmEndStream() = 0;
    virtual void stopCapture() = 0;
    /// Ends the process with `code` (after stopping the engines).
    virtual void exit(int code) = 0;
};

/// The scenario steps that plug into the run, in run order.
enum class SnapshotStep {
    programDelay,
    fillDrive,
    start,
    enterReplay,
    selectAngle,
    enterDelayedLive,
    goToProgram,
    importMedia,
    mediaPlaylists,
    cuePreview,
    seekPreview,
    holdingImport,
    makeHolding,
    playHolding,
    fillMediaPool,
    importWithSkip,
    applyMediaPoolFlags,
    mockStream,
    playPreShow,
    longRound,
    hold,
    emergencyLive,
    emergencyCut,
    editRemove,
    editSeek,
    editIn,
    editOut,
    archiveStop,
    archiveOpen,
    archivePlay,
    focus,
};

class SnapshotRunner : public QObject {
public:
    /// Waits `seconds`, then calls `resume` (once).
    using WaitPolicy = std::function<void(double seconds, std::function<void()> resume)>;
    using Action = std::function<void(SnapshotRunner&)>;
    /// A step the run awaits: it goes on (with the step's wait) once `resume` is called; later
    /// calls do nothing.
    using AwaitAction = std::function<void(SnapshotRunner&, std::function<void()> resume)>;

    SnapshotRunner(SnapshotHost& host, SnapshotArgs args, QObject* parent = nullptr);

    /// Timers on this object; the default.
    void setWaitPolicy(WaitPolicy policy) { wait_ = std::move(policy); }
    /// Plugs in a scenario step.
    void setAction(SnapshotStep step, Action action);
    void setAwaitingAction(SnapshotStep step, AwaitAction action) { actions_[step] = std::move(action); }
    /// Called by an action: its step ends without its wait (the action found nothing to do).
    void skipWait() { skipWait_ = true; }
    /// A pause of `seconds` through the wait policy, for steps that pace themselves.
    void pause(double seconds, std::function<void()> then) { wait_(seconds, std::move(then)); }
    /// Whether the test picture was found by the holding step's import; none: not found.
    std::function<bool()> testPictureFound;

    /// Starts the run when there is an output path and this runner has not run yet; false
    /// otherwise (then nothing happens).
    bool start();

    const SnapshotArgs& args() const { return args_; }
    /// The note written at the end of the status text; scenario steps append lines.
    std::string& note() { return note_; }
    bool finished() const { return finished_; }

    /// The written forms of the trace lines.
    static std::string traceList(const std::vector<std::string>& names);
    static std::string traceState(const CaptureState& state);

private:
    struct Step {
        std::function<bool()> when;
        std::function<void()> action;
        double wait = 0;
        /// Set for awaited scenario steps (instead of `action`).
        std::function<void(std::function<void()> resume)> awaited;
    };
    std::vector<Step> steps();
    Step scenario(std::function<bool()> when, SnapshotStep step, double wait);
    void advance();
    void afterStep(double wait);

    SnapshotHost& host_;
    SnapshotArgs args_;
    WaitPolicy wait_;
    std::map<SnapshotStep, AwaitAction> actions_;
    bool skipWait_ = false;
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::string note_;
    bool finished_ = false;
    int exitCode_ = 0;
};

}  // namespace velmorant
