#pragma once
// The Program outputs beside the streams: the hardware playout card and the NDI sender, with
// the list of playout devices. Each is started from its settings and follows them: a change
// of a setting brings the output in line on the main thread by stopping it and starting a new
// one, once however many changes came before, and a command to apply them does it at once.
// A failure leaves the output off, shows why in the snapshot and raises one critical alert.
// Outputs join the Program clock only after they started and leave it before they stop.
//
// Main thread, except `snapshot()`, which any thread may read. The snapshot and the alerts are
// emitted on the main thread, from within the call that changed them.
#include <memory>
#include <optional>

#include "base/Connection.h"
#include "base/MainHop.h"
#include "base/PublishThrottle.h"
#include "base/Snapshot.h"
#include "outputservice/OutputsSnapshot.h"

namespace velmorant {

class HardwareOutputBackend;
class HardwareProgramOutput;
class MainExecutor;
class NDIProgramOutput;
class OutputsSettings;
class ProgramClock;
class SerialQueue;
struct CaptureFormat;

class OutputsService final {
public:
    struct Environment {
        /// Where the settings' changes and the device list are brought; outlives the service.
        MainExecutor* mainExecutor = nullptr;
        /// What the outputs play: they join its ticks while they run.
        std::shared_ptr<ProgramClock> programClock;
        /// The playout cards; none means no card is there.
        std::shared_ptr<HardwareOutputBackend> hardwareOutputs;
        /// What the outputs are started with; outlives the service.
        OutputsSettings* settings = nullptr;
    };

    /// A running output's status is read at most this often (seconds).
    static constexpr double statusInterval = 0.5;
    static constexpr const char* deviceQueueLabel = "com.torvanel.Velmorant.engine.playouts";

    /// Starts nothing: the owner applies the settings when the outputs are to start.
    static std::shared_ptr<OutputsService> create(Environment environment);
    ~OutputsService();
    OutputsService(const OutputsService&) = delete;
    OutputsService& operator=(const OutputsService&) = delete;

    /// The outputs now; never null.
    std::shared_ptr<const OutputsSnapshot> snapshot() const { return snapshot_.load(); }
    /// `listener` hears each snapshot published: after every application of the settings and
    /// every device listing, and after a status read only when the status changed.
    [[nodiscard]] Connection connectSnapshot(std::function<void(const std::shared_ptr<const OutputsSnapshot>&)> listener);
    /// `listener` hears each critical failure: an output that could not start or was lost.
    [[nodiscard]] Connection connectAlert(std::function<void(const OutputsAlert&)> listener);

    /// Brings the hardware output in line with its settings now: stops a running one and, when
    /// enabled, starts a new one on the chosen device in the chosen (or matching) mode.
    void applyHardwareOutput();
    /// Restarts a running hardware output in automatic mode whose mode no longer fits `format`.
    void followProgramFormat(const CaptureFormat& format);
    /// Takes the running hardware output off the clock and stops it; the snapshot keeps what it
    /// showed.
    void stopHardwareOutput();
    /// The running hardware output, if any.
    HardwareProgramOutput* hardwareOutput() const { return hardware_.get(); }

    /// Brings the NDI sender in line with its settings now.
    void applyNDIOutput();
    /// Takes the NDI sender off the clock and stops it; the snapshot keeps what it showed.
    void stopNDIOutput();
    bool hasNDIOutput() const { return ndi_ != nullptr; }

    /// Asks the playout family for its devices off the main thread; the list reaches the
    /// snapshot in one main-thread task, only when it differs (order included).
    void refreshDevices();
    /// Waits until the device listings asked for so far have asked the family; their lists are
    /// then posted to the main thread, not yet in the snapshot.
    void waitForDevices();

    /// Reads the running outputs' status, each at most every `statusInterval` (`now` in
    /// monotonic seconds); a running hardware output that failed raises "Hardware output lost".
    void publishStatus(double now);

    /// Stops both outputs, waits for a device listing under way, ends the settings' and the
    /// listeners' connections and refuses further work. Idempotent; main thread.
    void shutdown();

private:
    explicit OutputsService(Environment environment);
    void followSettings();
    /// Posts one application of the settings for `wanted` (true while a change waits).
    void applyLater(bool OutputsService::*wanted, void (OutputsService::*apply)());
    void failHardware(const std::string& message);
    enum class Publication { always, whenChanged };
    /// A new snapshot made by `change` from the current one; `whenChanged` emits nothing when
    /// the two are equal.
    void publish(const std::function<void(OutputsSnapshot&)>& change, Publication when = Publication::always);

    Environment environment_;
    Snapshot<OutputsSnapshot> snapshot_;
    Signal<const std::shared_ptr<const OutputsSnapshot>&> snapshots_;
    Signal<const OutputsAlert&> alerts_;
    bool shutDown_ = false;
    /// How the settings' changes and the device lists reach the main thread; ends at shutdown.
    MainHop hop_;

    std::shared_ptr<HardwareProgramOutput> hardware_;
    Connection hardwareTicks_;
    std::shared_ptr<NDIProgramOutput> ndi_;
    Connection ndiTicks_;
    /// A change of the settings waits to be applied.
    bool hardwareChanged_ = false, ndiChanged_ = false;
    PublishThrottle hardwareStatus_{statusInterval}, ndiStatus_{statusInterval};
    /// Asks the playout family for its devices; made on first use. Its closures hold the
    /// family and post through the hop.
    std::shared_ptr<SerialQueue> deviceQueue_;
    // Last: they end first, before the state their listeners touch.
    ConnectionBag settingsConnections_;
};

}  // namespace velmorant
