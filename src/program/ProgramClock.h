#pragma once
// The Program heartbeat. It listens to the Program bus, queues the pictures and sound that
// arrive irregularly, and once per Program frame period lets the switcher prepare its picture,
// advances the bus's transition (taking the mixed picture it returns), chooses the due picture
// and exactly one tick of 48 kHz stereo sound, applies mute, gain, the black slate and fade to
// black, writes the picture to its frame stores and hands a ProgramTick to every output.
//
// Ticks run on the clock's serial queue, driven by a strict timer with absolute deadlines. The
// emit logic takes its "now" as an argument (`tickAt`), so it can be driven without the timer.
// The per-tick path reuses its buffers and does not allocate once it has run a few ticks.
//
// Create it with `create`: a clock is never destroyed on its own queue.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/InterfaceSignal.h"
#include "base/MediaTime.h"
#include "base/RepeatingTimer.h"
#include "base/SerialQueue.h"
#include "capture/FrameRate.h"
#include "program/ProgramClockDriven.h"
#include "program/ProgramClockOutput.h"
#include "program/ProgramClockStatistics.h"
#include "program/ProgramCompositor.h"
#include "program/ProgramOutput.h"
#include "program/PicturePhaseLock.h"
#include "program/ProgramTick.h"
#include "program/RingBuffer.h"
#include "program/StereoSampleRing.h"
#include "capture/VideoFrameStore.h"

namespace velmorant {

class ProgramBus;

enum class ProgramSlate { black };

/// A fade-to-black ramp: level 0 shows the picture, 1 is black.
struct BlackFade {
    double from = 0, to = 0, start = 0, duration = 0;
    double level(double t) const;
};

class ProgramClock final : private ProgramOutput {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.programclock";
    static constexpr int64_t sampleRate = 48000;
    /// Most sound frames kept queued (one second).
    static constexpr int64_t maxQueuedFrames = 48000;
    /// Most pictures kept queued.
    static constexpr size_t maxQueuedPictures = 64;
    /// Ticks in a row, each taking a new picture, after which a source counts as at Program's
    /// rate, and a picture of it that comes late airs on its own tick.
    static constexpr int atRateRun = 8;

    static std::shared_ptr<ProgramClock> create(FrameRate frameRate, std::shared_ptr<VideoFrameStore> store,
                                                std::shared_ptr<ProgramCompositor> compositor = nullptr,
                                                HostClock& clock = HostClock::system());
    /// Calls `shutdown`.
    ~ProgramClock() override;
    ProgramClock(const ProgramClock&) = delete;
    ProgramClock& operator=(const ProgramClock&) = delete;

    /// Stops the timer, refuses further queued work (start, rate changes, clearing), lets what
    /// is queued run, then ends every connection: the outputs and the bus's. Idempotent;
    /// refused (logged) on the clock's own queue.
    void shutdown();

    /// On the queue: (re)starts the timer; tick 0 is due one period from now.
    void start();
    /// Cancels the timer, waiting for the queue.
    void stop();
    bool isRunning() const { return running_.load(); }
    /// On the queue: a different rate closes the time segment, logs "Program clock: N fps" and
    /// restarts a running timer. Tick numbers and the sound position carry on.
    void setFrameRate(const FrameRate& rate);

    /// Held weakly; the clock connects to it (replacing any bus before), which marks it clocked.
    void setBus(const std::shared_ptr<ProgramBus>& bus);
    std::shared_ptr<ProgramBus> bus() const;
    /// Held weakly; ticked before each Program tick.
    void setDriven(const std::shared_ptr<ProgramClockDriven>& driven);

    // Settings read once per tick; they take effect at the next tick.
    void setMonitorStore(std::shared_ptr<VideoFrameStore> store);
    std::shared_ptr<VideoFrameStore> monitorStore() const;
    void setMuted(bool muted);
    bool muted() const;
    void setGain(float gain);
    float gain() const;
    void setSlate(std::optional<ProgramSlate> slate);
    std::optional<ProgramSlate> slate() const;
    /// Fade to black also fades the sound.
    void setFtbAudio(bool on);
    bool ftbAudio() const;

    ProgramClockStatistics stats() const;
    std::pair<float, float> peak() const;
    double peakAt() const;

    /// Connects a consumer of the ticks, held until the connection ends; outputs are called on
    /// the clock's queue in the order connected.
    [[nodiscard]] Connection connect(std::shared_ptr<ProgramClockOutput> output);

    /// Forgets queued pictures and sound now, and on the queue the picture on Program; both
    /// stores are cleared.
    void clearPicture();
    /// Reverses the fade to black from wherever it stands; a full fade takes `seconds`.
    /// `at` is host-clock seconds. True when now fading towards black.
    bool toggleFadeToBlack(double seconds, double at);
    /// The fade-to-black level at host-clock seconds `at`.
    double fadeLevel(double at) const;

    // Ticking. These belong to the queue: call them there, or from one thread while no timer runs.

    /// Emits every tick due at host-clock seconds `now` (what the timer does with the clock's time).
    void tickAt(double now);
    /// Makes tick 0 due at `startHost` (host-clock seconds) without a timer, for a driver that
    /// calls `tickAt` itself.
    void setTickOrigin(double startHost);
    FrameRate frameRate() const {
        std::lock_guard g(lock_);
        return rate_;
    }
    /// Without one, fade to black shows the picture unfaded until it is fully black.
    bool hasCompositor() const { return compositor_ != nullptr; }
    SerialQueue& queue() { return queue_; }

    /// Sample frames of tick `tick` since a rate change: 29.97 fps alternates 1601 and 1602.
    static int64_t sampleFrames(const FrameRate& rate, int64_t tick);
    /// Whole 48 kHz sample frames in one frame period.
    static int64_t samplesPerFrame(const FrameRate& rate);
    /// "25", "29.97".
    static std::string fpsText(const FrameRate& rate);

private:
    // Only `create` makes a clock.
    struct Private {
        explicit Private() = default;
    };

public:
    ProgramClock(Private, FrameRate frameRate, std::shared_ptr<VideoFrameStore> store,
                 std::shared_ptr<ProgramCompositor> compositor, HostClock& clock);

private:
    // ProgramOutput, heard through the bus's clock connection on the publishing thread; they
    // only queue.
    void didOutputFrame(ProgramBus& bus, const ProgramFrame& frame) override;
    void didOutputAudio(ProgramBus& bus, const ProgramAudio& audio) override;
    void didSwitchTo(ProgramBus& bus, ProgramSource source) override;
    void programBusAudioDiscontinuity(ProgramBus& bus) override;

    struct QueuedPicture {
        ProgramFrame frame;
        double arrival = 0;
    };
    struct SoundArrival {
        int64_t end = 0;  // absolute sample frame just after the packet
        double arrival = 0;
        int64_t frames = 0;  // of the packet
    };
    struct DryWatch {
        int ticks = 0;
        int64_t arrivalsAtDry = 0;
    };
    /// What one tick reads of the settings, once, with what it takes from the queues.
    struct TickSettings {
        bool muted = false;
        float gain = 1.0f;
        std::optional<ProgramSlate> slate;
        bool ftbAudio = true;
        double fadeLevel = 0;  // fade to black at the tick's due time
        std::shared_ptr<VideoFrameStore> monitor;
    };
    struct Due {
        std::optional<ProgramFrame> picture;  // the newly due picture, if any
        int64_t skipped = 0;                  // pictures dropped unaired since the last tick
        TickSettings settings;
    };
    struct Shown {
        std::optional<ProgramFrame> picture;  // what airs
        bool isNew = false;
        bool cleanIsNew = false;  // the picture without fade (for the monitor store) is new
    };

    void reserveTickBuffers();
    void restartTimer();
    void cancelTimer();
    double period() const { return double(rate_.duration) / double(rate_.timescale); }
    /// Queues work unless the clock is shut down; work that slips in while it shuts down is
    /// dropped once what came before has run.
    template <class Work>
    void enqueue(Work&& work);
    void queuePicture(ProgramFrame frame);

    // One tick at due time t, in its steps (on the queue).
    void emitTick(double t);
    void prepareSources(double t);
    Due takeDue(double t, int64_t n);
    /// A source and one of its recorded frame numbers.
    using RecordedPlace = std::pair<ProgramSource, int64_t>;
    /// The source and recorded frame number of `picture`, when it shows a recorded frame as it is.
    static std::optional<RecordedPlace> recordedPlace(const ProgramFrame& picture);
    /// Whether `place` is the frame after `before`, of the same source.
    static bool follows(const std::optional<RecordedPlace>& place, const RecordedPlace& before);
    /// Whether `picture` is the one after the picture taken last, of the same source.
    bool followsLastTaken(const ProgramFrame& picture) const;
    Shown choosePicture(std::optional<ProgramFrame> newPicture, const TickSettings& settings);
    void shapeSound(int64_t n, const TickSettings& settings);
    void meter(int64_t n, bool isNew);
    void publish(double t, int64_t n, Shown shown, const TickSettings& settings);

    // Under lock_.
    int64_t cushion() const;
    void removeSound(int64_t frames);
    void appendSound(std::span<const float> samples, double arrival);
    void soundBoundary();
    /// The sound a tick took: when the packet holding its middle arrived (none while priming or
    /// at an underrun), and how much was queued before it was taken.
    struct TakenSound {
        std::optional<double> arrival;
        int64_t depth = 0;
    };
    TakenSound takeSound(int64_t n, double t, std::vector<float>& out);

    // On the queue.
    const std::optional<ProgramFrame>& blackPicture();

    HostClock& clock_;
    const std::shared_ptr<VideoFrameStore> store_;
    const std::shared_ptr<ProgramCompositor> compositor_;
    std::atomic<bool> running_{false};
    std::atomic<bool> shutDown_{false};  // refuses new work
    std::atomic<bool> drained_{false};   // what was queued before shutdown has run
    std::once_flag shutdownOnce_;

    mutable std::mutex lock_;
    std::weak_ptr<ProgramBus> bus_;
    Connection busConnection_;  // the bus's clock connection; ended outside the lock
    std::shared_ptr<VideoFrameStore> monitorStore_;
    std::weak_ptr<ProgramClockDriven> driven_;
    RingBuffer<QueuedPicture> pictures_{maxQueuedPictures + 1};
    StereoSampleRing sound_{maxQueuedFrames};
    RingBuffer<SoundArrival> soundArrivals_{256};
    int64_t soundBase_ = 0;
    bool primed_ = false;
    int64_t packetFrames_ = 0;
    bool fadeInNext_ = false;
    int64_t arrivals_ = 0;
    std::optional<DryWatch> dryWatch_;
    int newSourceTicks_ = 0;
    int backlogTicks_ = 0;
    PicturePhaseLock phaseLock_;
    /// The source and recorded frame number of the picture taken last, when it had one.
    std::optional<RecordedPlace> lastTaken_;
    /// Ticks in a row that each took a new picture: a source at Program's rate gives one a tick.
    int takenRun_ = 0;
    /// The recorded frame queued last: when it came, and the arrival it was queued with.
    struct LastQueued {
        RecordedPlace place;
        double came = 0;
        double arrival = 0;
    };
    std::optional<LastQueued> lastQueued_;
    /// Ticks in a row that aired the late successor of the picture before.
    static constexpr int lateTakesToMove = 4;
    int lateTakes_ = 0;
    int64_t skippedSinceTick_ = 0;
    /// The due time of the tick the switcher and the bus's transition are preparing, while
    /// they do: what they publish then arrives at that time.
    std::optional<double> drivingDue_;
    std::optional<double> soundWait_;
    std::pair<float, float> lastRaw_{0, 0};
    ProgramClockStatistics stats_;
    std::pair<float, float> peak_{0, 0};
    double peakAt_ = 0;
    bool muted_ = false;
    float gain_ = 1.0f;
    std::optional<ProgramSlate> slate_;
    BlackFade blackFade_;
    bool wasSounding_ = false;
    bool ftbAudio_ = true;

    // Queue fields.
    FrameRate rate_;  // also written under lock_: arrivals on other threads read it there
    std::unique_ptr<RepeatingTimer> timer_;
    double startHost_ = 0;
    int64_t ticksSinceStart_ = 0;
    int64_t number_ = 0;
    MediaTime timeBase_ = MediaTime::zero();
    int64_t ticksSinceBase_ = 0;
    int64_t audioSample_ = 0;
    std::optional<ProgramFrame> current_;
    std::optional<ProgramFrame> black_;
    float appliedGain_ = 1.0f;
    float blackFadeGain_ = 1.0f;
    double blackFadeShown_ = 0;
    ProgramTick tick_;             // reused every tick
    std::vector<float> stretchScratch_;

    InterfaceSignal<ProgramClockOutput> outputs_;

    // Declared last so that it is destroyed first: work still queued runs while every other
    // member is alive.
    SerialQueue queue_;
};

}  // namespace velmorant
