#pragma once
// Records every switcher input on its own ("ISO"), continuously, while the main recording runs:
// one RecordingEngine per input, each writing a complete recording into
// "<session>/Inputs/<number> <name>/" of the main recording's session folder. These are the
// camera angles that replay and clip export can switch to.
//
// It is the main capture session's input sink: the session's queue runs every series and frame
// call, `endInput`, `resumeInput` and the change listeners. The coordinator reads and writes the
// settings, the excluded inputs and the running recordings from the main thread.
//
// Must be owned by a std::shared_ptr: released engines hold it weakly. Its owner calls
// `shutdown()` before letting go.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/MainExecutor.h"
#include "base/Uuid.h"
#include "capture/InputFrameSink.h"
#include "capture/RecordingCodec.h"
#include "capture/RecordingSeries.h"
#include "recording/RecordedInput.h"
#include "recording/RecordingEngine.h"

namespace velmorant {

class CaptureSession;

/// What tests and benchmarks may replace.
struct InputRecordersOptions {
    /// Given to every per-input engine (encoder, writer, drive probes).
    RecordingEngineOptions engineOptions;
    /// Hands a new configuration to a running engine. Default `RecordingEngine::update`.
    std::function<void(RecordingEngine&, RecordingConfiguration)> updateEngine;
    /// Host time of the per-input pictures. Default the system clock.
    HostClock* clock = nullptr;
};

class InputRecorders final : public InputFrameSink, public std::enable_shared_from_this<InputRecorders> {
public:
    struct Settings {
        /// Read when a series starts.
        bool enabled = false;
        /// The main recording's root. The session folder itself is the one the main recording
        /// actually made under it.
        std::filesystem::path rootURL;
        RecordingCodec codec = RecordingCodec::proRes422;
        double segmentSeconds = 0;
        double bufferSeconds = 0;
        int64_t minimumFreeBytes = 0;
        bool keepsEverything = false;

        bool operator==(const Settings&) const = default;
    };

    using Recorded = RecordedInput;

    struct Recording {
        std::shared_ptr<RecordingEngine> engine;
        RecordingSeries series;
    };

    /// The pictures one input's recording lost, and apart from them the frames it holds no
    /// picture for because the input sent none (a signal gap) or recording was paused.
    struct Drops {
        Recorded input;
        int64_t dropped = 0;
        int64_t gaps = 0;
        int64_t paused = 0;
        bool operator==(const Drops&) const = default;
    };

    static constexpr int64_t minRingBudgetBytes = 50'331'648;   // 48 MiB
    static constexpr int64_t maxRingBudgetBytes = 268'435'456;  // 256 MiB
    /// With keep-everything, old footage goes once free space falls this far above the minimum.
    static constexpr int64_t reclaimMarginBytes = 10'000'000'000;
    static constexpr size_t safeNameLength = 60;

    /// `session` (held weakly) runs this object's work on its queue. `mainRecording` (held
    /// weakly) is the main input's engine: the per-input folders go into the session folder it
    /// actually made. `mainExecutor` runs `whenIdle` completions and must outlive this object.
    InputRecorders(const std::shared_ptr<CaptureSession>& session, const std::shared_ptr<RecordingEngine>& mainRecording,
                   Settings settings, MainExecutor& mainExecutor, InputRecordersOptions options = {});
    /// Shuts down (see `shutdown`).
    ~InputRecorders() override;
    InputRecorders(const InputRecorders&) = delete;
    InputRecorders& operator=(const InputRecorders&) = delete;

    /// Stops taking work (no recording starts or ends from now on), shuts down every per-input
    /// engine, running or ended, and lets go of them, then ends every connection. Idempotent;
    /// from any thread but a per-input engine's own queues.
    void shutdown();

    // InputFrameSink (the session's queue)
    void inputFramesDidStart(const RecordingSeries& series, const std::shared_ptr<FrameTimeline>& timeline) override;
    void inputFrames(const std::vector<SwitcherInputFrame>& frames, int64_t frameIndex, uint64_t sequence,
                     Date date) override;
    void inputFramesDidEnd(const Uuid& seriesID) override;

    /// Stores the settings and applies their storage part to the running recordings; an engine
    /// is touched only when its buffer, minimum free space or keep-everything flag changed.
    /// Called on every status tick.
    void update(Settings settings);
    Settings settings() const;

    /// Ends the recording of one input for the rest of the series; its files stay. Returns at
    /// once; the work runs on the session's queue.
    void endInput(const Uuid& inputID);
    /// Lets an ended input be recorded again in this series, into a new folder, from its next
    /// picture. Returns at once; the work runs on the session's queue.
    void resumeInput(const Uuid& inputID);

    /// Inputs the operator excluded from per-input recording.
    std::unordered_set<Uuid> notRecorded() const;
    void setNotRecorded(std::unordered_set<Uuid> inputs);

    /// The running recording of an input, if it has one.
    std::optional<Recording> recording(const Uuid& inputID) const;
    /// The main frame index last handed to the input's recording; −1 when there is none.
    int64_t lastDeliveredFrame(const Uuid& inputID) const;
    /// What each input's recording of the series lost, the frames its index lists as missing:
    /// the engine's own drops (`RecordingStatistics::lostFrames`) and the frame numbers it never
    /// got, sorted by number: the running recordings, and those
    /// ended in the series with their count at the end. Kept after the series ends, until the
    /// next one starts, as the main recording's figures are.
    std::vector<Drops> droppedFrames() const;
    /// Calls `completion` on the main thread once the writer of every per-input engine, running
    /// or ended, is idle.
    void whenIdle(std::function<void()> completion);

    /// The recorded inputs, sorted by number, whenever they change; on the session's queue.
    [[nodiscard]] Connection connectChange(std::function<void(const std::vector<Recorded>&)> listener);

    /// Slashes, colons and backslashes become hyphens; white space is trimmed; empty gives
    /// "Input"; at most 60 characters.
    static std::string safeName(std::string_view name);
    /// RAM ring budget of one recording: three segments at the estimated rate, held within
    /// 48 MiB … 256 MiB.
    static int64_t ramRingBudgetBytes(double bytesPerSecond, double segmentSeconds);
    /// "<number> <safe name>" inside `inputsFolder`, numbered " (n)" from 2 while the name is
    /// taken on disk or in `taken`.
    static std::filesystem::path inputFolder(const std::filesystem::path& inputsFolder, int64_t number,
                                             std::string_view name,
                                             const std::unordered_set<std::string>& taken = {});

private:
    struct Entry {
        std::shared_ptr<RecordingEngine> engine;
        RecordingSeries series;
        Recorded recorded;
        /// Frame numbers the recording never got because they were lost before the recorders
        /// (pictures lost on the way to the switcher, frames the main session never placed),
        /// which its index lists as missing beside the engine's own drops.
        int64_t skippedFrames = 0;
        /// Frame numbers of Program frames that carried no picture of this input: it sent none.
        int64_t gapFrames = 0;
        /// `calls_` when the input last had a picture (or a lost one) in a Program frame.
        uint64_t callsAtLast = 0;
    };

    // Session queue
    void startRecording(const SwitcherInputFrame& input, const Settings& settings);
    void endInputOnQueue(const Uuid& inputID);
    /// The main recording's folder of the running series, once it is known.
    std::optional<std::filesystem::path> resolveSessionDirectory();
    void deliver(RecordingEngine& engine, const std::optional<AudioFormat>& audio, const SwitcherInputFrame& input,
                 int64_t frameIndex, uint64_t sequence, Date date);
    /// Drops the engine from `finished` once its writer is idle.
    void releaseWhenIdle(const std::shared_ptr<RecordingEngine>& engine);
    void hop(std::function<void()> work);
    std::vector<Recorded> sortedLocked() const;
    struct Running {
        Recorded recorded;
        std::shared_ptr<RecordingEngine> engine;
        int64_t skippedFrames = 0;
        int64_t gapFrames = 0;
    };
    /// The running recordings (or only that of `only`); under `lock_`.
    std::vector<Running> runningLocked(const std::optional<Uuid>& only) const;
    std::vector<Drops> runningDrops(const std::optional<Uuid>& only) const;
    static std::vector<Drops> dropsOf(const std::vector<Running>& running);

    std::weak_ptr<CaptureSession> session_;
    std::weak_ptr<RecordingEngine> mainRecording_;
    MainExecutor& mainExecutor_;
    InputRecordersOptions options_;
    HostClock& clock_;

    mutable std::mutex lock_;
    Settings settings_;
    std::unordered_map<Uuid, Entry> entries_;
    std::unordered_map<Uuid, int64_t> lastDelivered_;
    std::vector<std::shared_ptr<RecordingEngine>> finished_;
    std::unordered_set<Uuid> notRecorded_;
    /// The recordings ended in this series (or since the last one ended) and what they lost.
    std::vector<Drops> endedDrops_;
    /// Program frames of this series that carried input pictures; on the session's queue.
    uint64_t calls_ = 0;
    std::atomic<bool> shutDown_{false};

    // Session queue
    bool enabledThisRecording_ = false;
    std::unordered_set<Uuid> removed_;
    std::optional<RecordingSeries> series_;
    std::shared_ptr<FrameTimeline> timeline_;
    std::optional<std::filesystem::path> sessionDirectory_;
    /// Folders handed out in this series: an engine makes its folder only when its series
    /// begins on its writer queue, so the disk alone may not show it yet.
    std::unordered_set<std::string> claimedFolders_;

    Signal<const std::vector<Recorded>&> changed_;
};

}  // namespace velmorant
