#pragma once
// The streams of Program: the main live stream and the extra destinations, each on a streaming
// service of its own that hangs on the Program clock while it runs, the states and health they
// report, the alerts those raise (lasting stream warnings and encoder restarts among them), the
// stream keys' presence and the presets' file.
//
// Every service is named by a generation number in its state reports; a report that reaches
// the main thread after its service was replaced or stopped, or after the shutdown, changes
// nothing. A service is always stopped and taken off the Program clock before it is let go.
//
// Main thread, except `snapshot()`, which any thread may read. The snapshot, the events and the
// alerts are emitted on the main thread, from within the call or the report that caused them.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/Connection.h"
#include "base/MainHop.h"
#include "base/Snapshot.h"
#include "base/Uuid.h"
#include "streaming/StreamHealth.h"
#include "streaming/StreamPreset.h"
#include "streaming/StreamState.h"
#include "streamservice/StreamKeyCache.h"
#include "streamservice/StreamsSnapshot.h"

namespace velmorant {

class MainExecutor;
class ProgramClock;
class HostClock;
class StreamingService;
class StreamsSettings;

class StreamsService final {
public:
    struct Environment {
        /// Where the services' reports are brought; outlives the service.
        MainExecutor* mainExecutor = nullptr;
        /// What the streams send: each joins its ticks while it runs.
        std::shared_ptr<ProgramClock> programClock;
        /// The presets, the keys and the source format; outlives the service.
        StreamsSettings* settings = nullptr;
        /// Makes the streaming service of a preset; the service of the preset's destination
        /// kind when empty.
        std::function<std::shared_ptr<StreamingService>(const StreamPreset&)> makeService;
        /// The monotonic clock of the main stream's running time; the process's when null.
        const HostClock* clock = nullptr;
        /// The folder of the presets' file; none keeps no file.
        std::optional<std::filesystem::path> presetDirectory;
        /// A test program or a snapshot run: only there does the mock-streaming setting put
        /// simulated services in place of the network.
        bool hostedByTests = false;
    };

    /// A failed main stream to go live again on: its preset and the key stored for it.
    struct Relaunch {
        StreamPreset preset;
        std::string streamKey;
    };

    /// Reads the presets' file; starts nothing.
    static std::shared_ptr<StreamsService> create(Environment environment);
    ~StreamsService();
    StreamsService(const StreamsService&) = delete;
    StreamsService& operator=(const StreamsService&) = delete;

    /// The streams now; never null.
    std::shared_ptr<const StreamsSnapshot> snapshot() const { return snapshot_.load(); }
    /// `listener` hears each snapshot that differs from the one before.
    [[nodiscard]] Connection connectSnapshot(std::function<void(const std::shared_ptr<const StreamsSnapshot>&)> listener);
    /// `listener` hears each state the main stream's current service reports.
    [[nodiscard]] Connection connectMainState(std::function<void(const StreamState&)> listener);
    /// `listener` hears that an extra destination started, stopped or reported a state.
    [[nodiscard]] Connection connectExtrasChanged(std::function<void()> listener);
    /// `listener` hears each alert the streams raise.
    [[nodiscard]] Connection connectAlert(std::function<void(const StreamsAlert&)> listener);

    /// A new, idle service for `preset`, made as the environment says.
    std::shared_ptr<StreamingService> makeService(const StreamPreset& preset) const;
    /// The presets' file; none without a presets folder.
    StreamPresetStore* presetStore() const { return presetStore_.get(); }

    // ---- The main stream.
    /// Makes way for a Go Live: false, with nothing changed, while the main stream runs;
    /// otherwise lets a failed or offline main service go and starts the trouble report afresh.
    bool makeWayForMainStream();
    /// Starts the main stream on `preset` with `streamKey`, logs the Go Live and starts each
    /// extra destination of the settings but `preset` itself. False when no service could be
    /// made for it. Call `makeWayForMainStream` first.
    bool startMainStream(const StreamPreset& preset, const std::string& streamKey);
    /// Asks a running main stream to reconnect. A failed one is let go instead and returned
    /// with its key to go live on again; none when it had no preset or no key could be read.
    std::optional<Relaunch> reconnectMainStream();
    /// Stops every extra destination, then the main stream; true when a main service was held.
    bool endStreams();
    /// The main stream's service, while one is held.
    StreamingService* mainService() const;
    bool holdsMainStream() const { return main_.service != nullptr; }
    /// Whether any stream service is held, whatever it reports.
    bool holdsServices() const { return main_.service || !extras_.empty(); }

    // ---- The extra destinations.
    /// Streams Program to the preset with `id` too, unless it is the main stream's preset or
    /// already runs. A preset without a key is refused with a warning.
    void startExtraStream(const Uuid& id);
    /// Stops the destination with `id`, if it runs.
    void stopExtraStream(const Uuid& id);
    /// The extra destinations' services by preset id.
    std::map<Uuid, StreamingService*> extraServices() const;

    // ---- Keys, tests and status.
    /// Reads again from the store which presets have a key.
    void refreshKeys();
    /// Whether a key was stored under `credentialID` at the last read.
    bool hasStoredKey(const std::string& credentialID) const { return keys_.hasKey(credentialID); }
    /// Tests `preset` with `streamKey` on a service of its own, not on the clock; `completion`
    /// hears the error, or none on success, once, on the thread the service reports on.
    void testStream(const StreamPreset& preset, const std::string& streamKey,
                    std::function<void(std::optional<std::string>)> completion);
    /// Reads every held service's state and health into the snapshot.
    void refreshStatus();
    /// `refreshStatus`, then the main stream's trouble: warnings that have lasted while live and
    /// encoder restarts, each told once (`now` in monotonic seconds).
    void publishStatus(double now);

    /// Stops every stream, ends the listeners and refuses further work; reports on their way
    /// are ignored. Idempotent; main thread.
    void shutdown();

private:
    /// One streaming service: hung on the Program clock and listened to.
    struct Slot {
        std::shared_ptr<StreamingService> service;
        Connection clock;
        Connection listener;
        uint64_t generation = 0;
    };

    explicit StreamsService(Environment environment);
    /// A new service for `preset` whose reports reach `report` on the main thread while this
    /// service lives and runs; not on the clock, not started; empty when none could be made.
    Slot makeSlot(const StreamPreset& preset,
                  std::function<void(StreamsService&, uint64_t, const StreamState&)> report);
    static void dropSlot(Slot& slot);
    void mainStateChanged(uint64_t generation, const StreamState& state);
    void extraStateChanged(const Uuid& id, uint64_t generation, const std::string& name, const StreamState& state);
    void reportTrouble(const StreamHealth& health, bool live, double now);
    void alert(std::optional<StreamsAlert> alert);
    void publish(StreamsSnapshot next);

    Environment environment_;
    Snapshot<StreamsSnapshot> snapshot_;
    Signal<const std::shared_ptr<const StreamsSnapshot>&> snapshots_;
    Signal<const StreamState&> mainStates_;
    Signal<> extrasChanged_;
    Signal<const StreamsAlert&> alerts_;
    bool shutDown_ = false;
    /// How the services' reports reach the main thread; ends at shutdown.
    MainHop hop_;

    std::unique_ptr<StreamPresetStore> presetStore_;
    StreamKeyCache keys_;
    Slot main_;
    StreamState lastMainState_ = StreamState::offline();
    /// When the main stream first reported `live` since its Go Live: the date and the monotonic
    /// seconds for its running time.
    std::optional<std::chrono::system_clock::time_point> liveSince_;
    std::optional<double> liveSinceSeconds_;
    StreamWarningWatch warningWatch_;
    int64_t encoderRestartsSeen_ = 0;
    std::map<Uuid, Slot> extras_;
    std::map<Uuid, StreamState> extraStates_;
    uint64_t nextGeneration_ = 0;
};

}  // namespace velmorant
