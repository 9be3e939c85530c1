#pragma once
// Recording input 1 and monitoring it while nothing records. The service owns both capture
// sessions, the recorder, the per-input recorders, the storage monitor, the input meters and the
// live sinks of both sessions, and tells what they do on the main thread.
//
// Input 1's running device (or the switcher around it) belongs to exactly one session at a time:
// the monitor session while idle, the recording session while recording. Starting a recording
// takes the monitor's running device over when it is the same device in the same configuration;
// stopping hands it back when the inputs should keep running. Every deferred step runs only while
// the service runs, and the stop's steps also check that no new start has happened since.
//
// Main thread, except `snapshot()`, which any thread may read. Events are told on the main thread
// from the task that brought them there, never after `shutdown()`. Its tasks may hold the service
// itself: they run only while its hop is open.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Connection.h"
#include "base/LockBox.h"
#include "base/MainHop.h"
#include "base/Snapshot.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceID.h"
#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"
#include "recording/InputRecorders.h"
#include "recording/RecordingEstimate.h"
#include "recordingservice/RecordingSnapshot.h"

namespace velmorant {

class AudioMeterEngine;
class CaptureDevice;
class CaptureSession;
class LiveMonitorSink;
class MainExecutor;
class MeterLevelStore;
class ProgramBus;
class RecordingEngine;
class RecordingInputs;
class RecordingSettings;
class SignalGapStore;
class StorageMonitor;
class VideoFrameStore;
class WaveformStore;

class RecordingService final {
public:
    struct Environment {
        /// Where the sessions' events are brought; outlives the service.
        MainExecutor* mainExecutor = nullptr;
        /// What is recorded and monitored with; outlive the service.
        RecordingSettings* settings = nullptr;
        RecordingInputs* inputs = nullptr;
        /// The live input's latest picture, shown by the deck.
        std::shared_ptr<VideoFrameStore> liveFrames;
        /// The recording's sound peaks and signal gaps, filled by its live sink.
        std::shared_ptr<WaveformStore> waveforms;
        std::shared_ptr<SignalGapStore> gaps;
    };

    /// Makes the two sessions and the input meters; the recorders come with `makeRecorders`.
    static std::shared_ptr<RecordingService> create(Environment environment);
    ~RecordingService();
    RecordingService(const RecordingService&) = delete;
    RecordingService& operator=(const RecordingService&) = delete;

    // ---- Construction, in this order.

    /// Makes the recorder, the per-input recorders and the storage monitor from the settings.
    void makeRecorders();
    /// Makes the recording's live sink onto `bus`; the input meters show in `meters`.
    void attachProgram(std::shared_ptr<ProgramBus> bus, std::shared_ptr<MeterLevelStore> meters);
    /// Connects the live sink, the recorder and the per-input recorders to the recording session.
    void connectSinks();
    /// Starts watching the recording drive.
    void startStorage();
    /// Starts hearing both sessions, the per-input recorders and the settings, and makes the
    /// monitor's sink.
    void listen();

    // ---- The state and its events (main thread).

    std::shared_ptr<const RecordingSnapshot> snapshot() const { return snapshot_.load(); }
    [[nodiscard]] Connection connectSnapshot(std::function<void(const std::shared_ptr<const RecordingSnapshot>&)> listener);
    /// The recording session's state, signal, warnings and series.
    [[nodiscard]] Connection connectCaptureState(std::function<void(const CaptureState&)> listener);
    [[nodiscard]] Connection connectSignal(std::function<void(const SignalStatus&)> listener);
    [[nodiscard]] Connection connectWarning(std::function<void(const std::string&)> listener);
    [[nodiscard]] Connection connectSeries(std::function<void(const std::optional<RecordingSeries>&)> listener);
    /// The monitor session's state, signal and series.
    [[nodiscard]] Connection connectMonitorState(std::function<void(const CaptureState&)> listener);
    [[nodiscard]] Connection connectMonitorSignal(std::function<void(const SignalStatus&)> listener);
    [[nodiscard]] Connection connectMonitorSeries(std::function<void(const std::optional<RecordingSeries>&)> listener);
    /// The inputs the per-input recorders record.
    [[nodiscard]] Connection connectRecordedInputs(std::function<void(const std::vector<InputRecorders::Recorded>&)> listener);
    /// A start that could not go ahead, or went ahead without input 1.
    [[nodiscard]] Connection connectAlert(std::function<void(const RecordingAlert&)> listener);
    /// A recording is about to start in `codec`: told before the recorder begins its show.
    [[nodiscard]] Connection connectStarting(std::function<void(RecordingCodec)> listener);

    // ---- Recording and monitoring (main thread).

    /// Shows the inputs without recording, when wanted, idle and input 1 is chosen; a missing
    /// input 1 is kept in its place by a placeholder when other inputs are saved.
    void startMonitor();
    /// Stops the monitor session, then (on the main thread, while the service runs) lets the
    /// switcher it ran go, empties the live store and runs `then`.
    void stopMonitor(std::function<void()> then);
    /// Stops a running monitor and starts it again with the current settings, or shows the
    /// saved inputs when it is not wanted.
    void restartMonitor();
    /// Starts recording input 1's `deviceID` in `configuration`, taking the monitor's running
    /// device over when it matches.
    void startRecording(const CaptureDeviceID& deviceID, const CaptureConfiguration& configuration);
    /// Starts recording the switcher's other inputs with a placeholder for the missing input 1.
    void startRecordingWithoutInputOne();
    /// Ends the recording: hands the running device back to the monitor when the inputs keep
    /// running (true), else stops the session and lets the switcher go (false). After a stop,
    /// once the session stopped and unless a recording started or runs meanwhile, the monitor
    /// starts again and then `stopped` runs.
    bool stopRecording(std::function<void()> stopped);
    /// Runs `then` on the main thread once the recorder wrote what it holds, unless a recording
    /// started after `startCount` starts or, with `unlessRecording`, one runs then.
    void whenWritten(int64_t startCount, bool unlessRecording, std::function<void()> then);
    /// At quit: the monitor session stops, not waited for.
    void stopMonitorForShutdown();

    /// The recorders, the storage monitor and the nominal format follow the settings now; each
    /// change of them is applied so on the main thread, once however many came before.
    void applySettings();
    void resetMeters(int channelCount);
    void setEstimateInputs(RecordingEstimate::Inputs inputs) { estimateInputs_->set(std::move(inputs)); }
    RecordingEstimate::Inputs estimateInputs() const { return estimateInputs_->get(); }

    /// Each session releases its device, ending its series, and stops taking work, while the
    /// recorders are still connected: the series' end reaches them.
    void stopSessions();
    /// Ends the listeners, then shuts the sinks, the recorders and the storage monitor down.
    /// Idempotent; main thread.
    void shutdown();

    const std::shared_ptr<CaptureSession>& session() const { return session_; }
    const std::shared_ptr<CaptureSession>& idleSession() const { return idleSession_; }
    const std::shared_ptr<RecordingEngine>& recorder() const { return recorder_; }
    const std::shared_ptr<InputRecorders>& inputRecorders() const { return inputRecorders_; }
    const std::shared_ptr<StorageMonitor>& storage() const { return storage_; }
    LiveMonitorSink& monitorSink() { return *monitorSink_; }
    bool idleSessionRunning() const { return idleSessionRunning_; }
    int64_t recordStarts() const { return recordStarts_; }

private:
    explicit RecordingService(Environment environment);
    using Matches = std::function<bool(const std::shared_ptr<CaptureDevice>&)>;
    bool takeOverMonitor(const CaptureConfiguration& configuration, const Matches& matches);
    void beginRecording(const CaptureDeviceID& deviceID, const CaptureConfiguration& configuration);
    void beginRecordingWithoutInputOne();
    bool prepareRecordingStart();
    bool handBackToMonitor();
    void applyNominalFormat();
    void publish(const std::function<void(RecordingSnapshot&)>& change);

    Environment environment_;
    Snapshot<RecordingSnapshot> snapshot_;
    Signal<const std::shared_ptr<const RecordingSnapshot>&> snapshots_;
    Signal<const CaptureState&> captureStates_, monitorStates_;
    Signal<const SignalStatus&> signals_, monitorSignals_;
    Signal<const std::string&> warnings_;
    Signal<const std::optional<RecordingSeries>&> series_, monitorSeries_;
    Signal<const std::vector<InputRecorders::Recorded>&> recordedInputs_;
    Signal<const RecordingAlert&> alerts_;
    Signal<RecordingCodec> starting_;
    bool shutDown_ = false;
    /// The sessions' and the recorder's events reach the main thread through it until shutdown.
    MainHop hop_;
    /// A change of the settings waits to be applied.
    bool settingsChanged_ = false;

    std::shared_ptr<CaptureSession> session_, idleSession_;
    bool idleSessionRunning_ = false;
    int64_t recordStarts_ = 0;
    std::shared_ptr<AudioMeterEngine> meters_;
    std::shared_ptr<RecordingEngine> recorder_;
    std::shared_ptr<InputRecorders> inputRecorders_;
    std::shared_ptr<StorageMonitor> storage_;
    std::shared_ptr<ProgramBus> bus_;
    std::shared_ptr<LiveMonitorSink> monitorSink_;
    /// The monitor's sink: the live store, bus and meters, nothing recorded.
    std::shared_ptr<LiveMonitorSink> idleMonitorSink_;
    /// Nominal recording inputs and the estimate's inputs, read by the storage monitor off the
    /// main thread.
    std::shared_ptr<LockBox<std::pair<RecordingCodec, CaptureFormat>>> nominalInputs_;
    std::shared_ptr<LockBox<RecordingEstimate::Inputs>> estimateInputs_;
    // Last: they end first, before the state their listeners touch.
    ConnectionBag connections_;
    ConnectionBag settingsConnections_;
};

}  // namespace velmorant
