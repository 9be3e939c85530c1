#pragma once
// How responsive the main thread is and what the process costs. The event loop reports each
// wake-up (`afterWaiting`) and each return to sleep (`beforeWaiting`); the time between them is
// busy time, and a busy stretch longer than 50 ms or 100 ms is a stall. From this the monitor
// gives the busy fraction of roughly the last second, the stall counts and the longest stall
// since it was created, the process's CPU use and memory footprint, and the time from the
// process's start to its first main window. A measuring window (`beginWindow`) gathers the same
// figures from its opening on, for the performance report.
//
// Engine-side and free of Qt: the application connects its event loop's notifications to the
// two hooks once `start()` answers true. One lock guards the state; the clocks are read before
// it is taken, so the hooks hold it only for a few additions and never allocate or log. The
// hooks run on the main thread; everything else may be called from any thread.
#include <cstdint>
#include <mutex>
#include <optional>

#include "diagnostics/PerfSnapshot.h"

namespace velmorant {

class PerfMonitor {
public:
    /// Busy time and stalls gathered over a stretch of time.
    struct Accumulator {
        double busySeconds = 0;
        int64_t stalls50 = 0;
        int64_t stalls100 = 0;
        double maxStall = 0;
        bool operator==(const Accumulator&) const = default;
    };

    /// Where the monitor reads time, CPU and memory; tests hand in fixed values.
    class Probes {
    public:
        virtual ~Probes() = default;
        /// Monotonic seconds.
        virtual double uptime() const = 0;
        /// Seconds since 1970.
        virtual double wallClock() const = 0;
        virtual double cpuSeconds() const = 0;
        virtual int64_t footprintBytes() const = 0;
        /// Seconds since 1970; absent when it cannot be learned.
        virtual std::optional<double> processStartDate() const = 0;
        /// The kernel's figures (ProcessProbes).
        static const Probes& system();
    };

    static constexpr double stall50Seconds = 0.05;
    static constexpr double stall100Seconds = 0.1;

    explicit PerfMonitor(const Probes& probes = Probes::system());
    PerfMonitor(const PerfMonitor&) = delete;
    PerfMonitor& operator=(const PerfMonitor&) = delete;

    /// The process's monitor, created on first use.
    static PerfMonitor& shared();

    /// Starts watching: the current second begins now. True for the first call only: the
    /// caller then connects the event loop to the hooks; later calls change nothing.
    bool start();
    bool isStarted() const;

    /// The event loop woke up: a busy stretch begins. A wake-up reported while a stretch is
    /// already running (a nested loop processing events inside a busy stretch) keeps the
    /// earlier beginning, so the stretch is not cut short.
    void afterWaiting();
    /// The event loop is about to sleep: the running busy stretch ends and is counted.
    void beforeWaiting();

    /// The rolling view: the busy fraction and CPU use of the last completed period of at
    /// least a second (refreshed by a snapshot a second or more after the previous refresh),
    /// stall counts and the longest stall since creation.
    PerfSnapshot snapshot();
    /// Opens (or reopens) the measuring window with zero counts at the current time and CPU.
    void beginWindow();
    /// The measuring window so far, which stays open and unchanged; absent before any.
    std::optional<PerfSnapshot> windowSnapshot();

    /// A main window is up: the first call that can learn the process's start records the
    /// time since then and logs it; later calls change nothing. True when this call recorded it.
    bool noteFirstWindow();
    std::optional<double> launchToFirstWindowMs() const;

    /// Seconds since 1970 at which this process started; absent when unknown.
    static std::optional<double> processStartDate();
    /// The process's user plus system CPU seconds.
    static double processCPUSeconds();

private:
    void count(Accumulator& into, double stretch);
    double footprintMB() const;

    const Probes& probes_;
    mutable std::mutex lock_;
    bool started_ = false;
    std::optional<double> busyStart_;
    Accumulator total_;
    double secondBusy_ = 0;
    double secondStart_;
    double lastSecondBusy_ = 0;
    std::optional<Accumulator> window_;
    double windowStart_ = 0;
    double windowCPUStart_ = 0;
    struct CPUReading {
        double wall;
        double cpu;
    };
    std::optional<CPUReading> lastCPU_;
    double lastCPUPercent_ = 0;
    std::optional<double> launchToFirstWindowMs_;
};

}  // namespace velmorant
