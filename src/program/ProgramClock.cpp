#include "program/ProgramClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "base/EngineOwnership.h"
#include "diagnostics/AppLog.h"
#include "program/ProgramBus.h"
#include "program/SwitcherAudio.h"

namespace velmorant {

namespace {

constexpr int64_t fadeFrames = 240;  // sound that resumes or stops fades over at most this
constexpr int64_t rampFrames = 480;  // level changes ramp over at most this
constexpr int maxLateTicks = 30;     // more due ticks than this are a stall

// ⌊tick × duration × 48000 / timescale⌋: the Program sound position at the start of a tick.
int64_t soundFrameAt(const FrameRate& rate, int64_t tick) {
    __int128 num = __int128(tick) * rate.duration * ProgramClock::sampleRate;
    __int128 q = num / rate.timescale;
    if (num % rate.timescale != 0 && num < 0) --q;
    return int64_t(q);
}

void scaleFrame(float* frame, float gain) {
    frame[0] *= gain;
    frame[1] *= gain;
}

}  // namespace

double BlackFade::level(double t) const {
    if (!(duration > 0)) return to;
    double p = (t - start) / duration;
    if (p >= 0.999999) return to;
    return from + (to - from) * std::max(p, 0.0);
}

std::shared_ptr<ProgramClock> ProgramClock::create(FrameRate frameRate, std::shared_ptr<VideoFrameStore> store,
                                                   std::shared_ptr<ProgramCompositor> compositor, HostClock& clock) {
    auto* programClock = new ProgramClock(Private{}, frameRate, std::move(store), std::move(compositor), clock);
    return shareEngine(programClock, programClock->queue_);
}

ProgramClock::ProgramClock(Private, FrameRate frameRate, std::shared_ptr<VideoFrameStore> store,
                           std::shared_ptr<ProgramCompositor> compositor, HostClock& clock)
    : clock_(clock),
      store_(std::move(store)),
      compositor_(std::move(compositor)),
      rate_(frameRate),
      queue_(queueLabel, SerialQueue::Priority::userInteractive, clock) {
    reserveTickBuffers();
}

void ProgramClock::reserveTickBuffers() {
    // A tick carries at most one frame period plus one frame; sized here, ticks never allocate.
    size_t floats = size_t(samplesPerFrame(rate_) + 2) * 2;
    tick_.audio.reserve(floats);
    stretchScratch_.reserve(floats);
}

ProgramClock::~ProgramClock() { shutdown(); }

void ProgramClock::shutdown() {
    if (queue_.isCurrent()) {
        AppLog::shared().error(LogCategory::app, [] {
            return std::string("ProgramClock.shutdown called on the Program clock queue itself; ignored");
        });
        return;
    }
    std::call_once(shutdownOnce_, [&] {
        shutDown_ = true;
        // Work already queued (a rate change, a clear) runs; what slips in later does not.
        queue_.drain();
        drained_ = true;
        queue_.sync([this] { cancelTimer(); });
        Connection bus;
        {
            std::lock_guard g(lock_);
            bus = std::move(busConnection_);
            bus_.reset();
            driven_.reset();
        }
        bus.disconnect();  // outside the lock: the bus's calls into the clock take it
        outputs_.disconnectAll();
    });
}

template <class Work>
void ProgramClock::enqueue(Work&& work) {
    if (shutDown_) return;
    queue_.async([this, work = std::forward<Work>(work)]() mutable {
        if (!drained_) work();
    });
}

int64_t ProgramClock::sampleFrames(const FrameRate& rate, int64_t tick) {
    return soundFrameAt(rate, tick + 1) - soundFrameAt(rate, tick);
}

int64_t ProgramClock::samplesPerFrame(const FrameRate& rate) { return soundFrameAt(rate, 1); }

std::string ProgramClock::fpsText(const FrameRate& rate) {
    double fps = rate.fps();
    double whole = std::round(fps);
    if (std::fabs(fps - whole) < 0.0005) return fmt::format("{}", int64_t(whole));
    return fmt::format("{:.2f}", fps);
}

// MARK: Timer

void ProgramClock::start() {
    enqueue([this] { restartTimer(); });
}

void ProgramClock::stop() {
    if (queue_.isCurrent()) cancelTimer();
    else queue_.sync([this] { cancelTimer(); });
}

void ProgramClock::cancelTimer() {
    timer_.reset();
    running_ = false;
}

void ProgramClock::restartTimer() {
    cancelTimer();
    ticksSinceStart_ = 0;
    // No leeway: waking early would find nothing due and turn every tick into a late one.
    timer_ = std::make_unique<RepeatingTimer>(
        queueLabel, rate_.duration, rate_.timescale, 0,
        [this](uint64_t) { tickAt(HostTime::toSeconds(clock_.now())); }, clock_, &queue_);
    timer_->start();
    // Tick 0 is due at the timer's first deadline, so each tick's due time is the wake-up that
    // serves it (an origin read before the timer's own start would make every tick that much
    // late). The timer floors its deadlines to the nanosecond: an origin a nanosecond early
    // keeps each one at or after its tick. The first call runs on this queue, after this.
    startHost_ = HostTime::toSeconds(timer_->deadline(1) - 1);
    running_ = true;
}

void ProgramClock::setTickOrigin(double startHost) {
    startHost_ = startHost;
    ticksSinceStart_ = 0;
}

void ProgramClock::setFrameRate(const FrameRate& rate) {
    enqueue([this, rate] {
        if (rate == rate_) return;
        timeBase_ = timeBase_ + MediaTime::make(int64_t(rate_.duration) * ticksSinceBase_, rate_.timescale);
        ticksSinceBase_ = 0;
        {
            // Pictures and sound arrive on other threads and read the period under the lock.
            std::lock_guard g(lock_);
            rate_ = rate;
        }
        reserveTickBuffers();
        AppLog::shared().notice(LogCategory::app, [&] { return fmt::format("Program clock: {} fps", fpsText(rate)); });
        if (timer_) restartTimer();
    });
}

// MARK: Settings

void ProgramClock::setBus(const std::shared_ptr<ProgramBus>& bus) {
    if (shutDown_) return;
    Connection next = bus ? bus->connectClock(*this) : Connection();
    Connection previous;
    {
        std::lock_guard g(lock_);
        bus_ = bus;
        previous = std::exchange(busConnection_, std::move(next));
    }
    // `previous` ends here, outside the lock: the bus's calls into the clock take it.
}

std::shared_ptr<ProgramBus> ProgramClock::bus() const {
    std::lock_guard g(lock_);
    return bus_.lock();
}

void ProgramClock::setDriven(const std::shared_ptr<ProgramClockDriven>& driven) {
    std::lock_guard g(lock_);
    driven_ = driven;
}

void ProgramClock::setMonitorStore(std::shared_ptr<VideoFrameStore> store) {
    std::lock_guard g(lock_);
    monitorStore_ = std::move(store);
}

std::shared_ptr<VideoFrameStore> ProgramClock::monitorStore() const {
    std::lock_guard g(lock_);
    return monitorStore_;
}

void ProgramClock::setMuted(bool muted) {
    std::lock_guard g(lock_);
    muted_ = muted;
}

bool ProgramClock::muted() const {
    std::lock_guard g(lock_);
    return muted_;
}

void ProgramClock::setGain(float gain) {
    std::lock_guard g(lock_);
    gain_ = gain;
}

float ProgramClock::gain() const {
    std::lock_guard g(lock_);
    return gain_;
}

void ProgramClock::setSlate(std::optional<ProgramSlate> slate) {
    std::lock_guard g(lock_);
    slate_ = slate;
}

std::optional<ProgramSlate> ProgramClock::slate() const {
    std::lock_guard g(lock_);
    return slate_;
}

void ProgramClock::setFtbAudio(bool on) {
    std::lock_guard g(lock_);
    ftbAudio_ = on;
}

bool ProgramClock::ftbAudio() const {
    std::lock_guard g(lock_);
    return ftbAudio_;
}

ProgramClockStatistics ProgramClock::stats() const {
    std::lock_guard g(lock_);
    return stats_;
}

std::pair<float, float> ProgramClock::peak() const {
    std::lock_guard g(lock_);
    return peak_;
}

double ProgramClock::peakAt() const {
    std::lock_guard g(lock_);
    return peakAt_;
}

Connection ProgramClock::connect(std::shared_ptr<ProgramClockOutput> output) {
    return outputs_.connect(std::move(output));
}

void ProgramClock::clearPicture() {
    {
        std::lock_guard g(lock_);
        pictures_.clear();
        lastQueued_.reset();
        removeSound(sound_.size());
        primed_ = false;
        dryWatch_.reset();
        phaseLock_.forgetPhase();
        takenRun_ = 0;
        lateTakes_ = 0;
    }
    enqueue([this] {
        current_.reset();
        if (store_) store_->publish(std::nullopt);
        if (auto monitor = monitorStore()) monitor->publish(std::nullopt);
    });
}

bool ProgramClock::toggleFadeToBlack(double seconds, double at) {
    std::lock_guard g(lock_);
    double level = blackFade_.level(at);
    double to = blackFade_.to > 0 ? 0 : 1;
    double length = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    blackFade_ = BlackFade{level, to, at, std::fabs(to - level) * length};
    return to > 0;
}

double ProgramClock::fadeLevel(double at) const {
    std::lock_guard g(lock_);
    return blackFade_.level(at);
}

// MARK: Receiving from the bus

void ProgramClock::didOutputFrame(ProgramBus&, const ProgramFrame& frame) { queuePicture(frame); }

void ProgramClock::queuePicture(ProgramFrame frame) {
    const double now = HostTime::toSeconds(clock_.now());
    std::lock_guard g(lock_);
    const double came = drivingDue_.value_or(now);
    double arrival = came;
    // A source that hands on several pictures at once (its thread ran late, or read ahead) gives
    // them one arrival time: taken as they came, they would all be due on one tick and all but
    // one skipped. A recorded frame that comes within half a frame of the one before it counts
    // as coming a frame after that one, as it would have from a steady source.
    const auto place = recordedPlace(frame);
    if (lastQueued_ && follows(place, lastQueued_->place) && came - lastQueued_->came < period() / 2)
        arrival = std::max(came, lastQueued_->arrival + period());
    if (place) lastQueued_ = LastQueued{*place, came, arrival};
    else lastQueued_.reset();
    if (pictures_.size() >= maxQueuedPictures) {
        while (pictures_.size() >= maxQueuedPictures) pictures_.pop_front();
        stats_.skippedFrames += 1;
        skippedSinceTick_ += 1;
    }
    pictures_.push_back(QueuedPicture{std::move(frame), arrival});
    arrivals_ += 1;
}

void ProgramClock::didOutputAudio(ProgramBus&, const ProgramAudio& audio) {
    // Conversion buffers are kept per publishing thread so a packet costs no allocation.
    thread_local std::vector<float> samples, scratch;
    SwitcherAudio::stereoFloat(audio.packet, samples, scratch);
    const int64_t frames = int64_t(samples.size() / 2);
    if (frames == 0) return;
    const double now = HostTime::toSeconds(clock_.now());
    std::lock_guard g(lock_);
    const double arrival = drivingDue_.value_or(now);
    if (fadeInNext_) {
        int64_t e = std::min(frames, fadeFrames);
        for (int64_t k = 0; k < e; ++k) scaleFrame(&samples[size_t(k) * 2], float(k + 1) / float(e));
        fadeInNext_ = false;
    }
    appendSound(std::span<const float>(samples.data(), size_t(frames) * 2), arrival);
    packetFrames_ = frames;
}

void ProgramClock::didSwitchTo(ProgramBus&, ProgramSource) {
    std::lock_guard g(lock_);
    soundBoundary();
    newSourceTicks_ = 15;
    dryWatch_.reset();
    phaseLock_.forgetPhase();
    takenRun_ = 0;
    lateTakes_ = 0;
}

void ProgramClock::programBusAudioDiscontinuity(ProgramBus&) {
    std::lock_guard g(lock_);
    soundBoundary();
}

// MARK: Sound queue (under lock_)

int64_t ProgramClock::cushion() const {
    int64_t spf = samplesPerFrame(rate_);
    return 2 * std::max(spf, packetFrames_) + spf / 2;
}

void ProgramClock::removeSound(int64_t frames) {
    frames = std::clamp<int64_t>(frames, 0, sound_.size());
    sound_.dropFront(frames);
    soundBase_ += frames;
    while (!soundArrivals_.empty() && soundArrivals_.front().end <= soundBase_) soundArrivals_.pop_front();
}

void ProgramClock::appendSound(std::span<const float> samples, double arrival) {
    int64_t frames = int64_t(samples.size() / 2);
    // Keep the newest second, as appending everything and trimming the front would: frames of
    // this packet beyond that are counted as removed without ever being queued.
    int64_t overflow = sound_.size() + frames - maxQueuedFrames;
    if (overflow > 0) {
        int64_t fromQueue = std::min(overflow, sound_.size());
        removeSound(fromQueue);
        int64_t skip = overflow - fromQueue;
        soundBase_ += skip;
        samples = samples.subspan(size_t(skip) * 2);
    }
    sound_.append(samples);
    soundArrivals_.push_back(SoundArrival{soundBase_ + sound_.size(), arrival, int64_t(samples.size() / 2)});
}

void ProgramClock::soundBoundary() {
    int64_t queued = sound_.size();
    if (queued > 0) {
        int64_t e = std::min(fadeFrames, queued);
        for (int64_t k = 0; k < e; ++k) scaleFrame(sound_.frame(queued - e + k), float(e - 1 - k) / float(e));
    }
    fadeInNext_ = true;
}

ProgramClock::TakenSound ProgramClock::takeSound(int64_t n, double t, std::vector<float>& out) {
    out.resize(size_t(n) * 2);
    float* o = out.data();
    const bool wasPrimed = primed_;
    if (!primed_) {
        // Sound that waited too long before the clock could start airing it is stale.
        while (!soundArrivals_.empty() && t - soundArrivals_.front().arrival > 0.5) {
            int64_t before = soundBase_;
            removeSound(soundArrivals_.front().end - soundBase_);
            if (soundBase_ == before) soundArrivals_.pop_front();
        }
        if (sound_.size() >= cushion()) {
            primed_ = true;
        } else {
            if (sound_.empty()) packetFrames_ = 0;
            std::fill(out.begin(), out.end(), 0.0f);
            return {};
        }
    }
    const int64_t a = sound_.size();
    const int64_t c = cushion();
    int64_t g = n;
    if (2 * a < c) g = n - 1;
    else if (a > std::max(packetFrames_, n) + c) g = n + 1;

    if (g <= a) {
        // When the middle of this tick's sound arrived: its packet's arrival, moved by where in
        // the packet it lies, as if the packet's frames had come evenly over its length around
        // that time. The packet's arrival alone would make the wait step by a packet whenever
        // the middle crosses into the next one (as the queue's depth shifts by a few frames a
        // tick), and the pictures' due line with it.
        std::optional<double> arrival;
        for (size_t i = 0; i < soundArrivals_.size(); ++i) {
            const SoundArrival& packet = soundArrivals_[i];
            const int64_t through = packet.end - soundBase_;
            if (2 * through > g) {
                const double after = double(through) - double(g) / 2 - double(packet.frames) / 2;
                arrival = packet.arrival - after / double(sampleRate);
                break;
            }
        }
        if (g == n) {
            sound_.copyFront(out);
        } else {
            stretchScratch_.resize(size_t(std::max<int64_t>(g, 0)) * 2);
            sound_.copyFront(stretchScratch_);
        }
        removeSound(g);
        if (sound_.size() > 3 * c) removeSound(sound_.size() - 2 * c);
        if (g != n) {
            if (g >= 1) SwitcherAudio::stretchInto(stretchScratch_, out);
            else std::fill(out.begin(), out.end(), 0.0f);
        }
        if (!wasPrimed) {
            int64_t e = std::min(n, fadeFrames);
            for (int64_t k = 0; k < e; ++k) scaleFrame(o + k * 2, float(k + 1) / float(e));
        }
        wasSounding_ = true;
        if (n > 0) lastRaw_ = {o[n * 2 - 2], o[n * 2 - 1]};
        return TakenSound{arrival, a};
    }

    // Underrun: what is queued, then silence. The end of the real sound decays instead of
    // stepping to zero.
    sound_.copyFront(out);
    std::fill(out.begin() + a * 2, out.end(), 0.0f);
    if (a < fadeFrames) {
        int64_t e = std::min(n, fadeFrames);
        float holdL = a > 0 ? o[a * 2 - 2] : lastRaw_.first;
        float holdR = a > 0 ? o[a * 2 - 1] : lastRaw_.second;
        for (int64_t k = a; k < e; ++k) {
            o[k * 2] = holdL;
            o[k * 2 + 1] = holdR;
        }
        for (int64_t k = 0; k < e; ++k) scaleFrame(o + k * 2, float(e - 1 - k) / float(e));
    } else {
        for (int64_t k = 0; k < fadeFrames; ++k)
            scaleFrame(o + (a - fadeFrames + k) * 2, float(fadeFrames - 1 - k) / float(fadeFrames));
    }
    removeSound(a);
    primed_ = false;
    if (wasSounding_) {
        stats_.audioUnderruns += 1;
        if (newSourceTicks_ == 0) dryWatch_ = DryWatch{0, arrivals_};
    }
    wasSounding_ = false;
    return {};
}

// MARK: Ticks

const std::optional<ProgramFrame>& ProgramClock::blackPicture() {
    if (!current_) return black_;
    const int64_t w = current_->format.width, h = current_->format.height;
    if (black_ && black_->format.width == w && black_->format.height == h) return black_;
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return black_ = std::nullopt;
    auto buffer = PixelBuffer::create(PixelFormat::bgra, int(w), int(h));
    if (!buffer) return black_ = std::nullopt;
    static constexpr uint8_t opaqueBlack[4] = {0x00, 0x00, 0x00, 0xFF};
    for (int y = 0; y < buffer->height(); ++y) {
        uint8_t* row = buffer->data() + buffer->stride() * size_t(y);
        for (int x = 0; x < buffer->width(); ++x) std::memcpy(row + size_t(x) * 4, opaqueBlack, 4);
    }
    ProgramFrame black;
    black.pixelBuffer = std::move(buffer);
    black.format = current_->format;
    black.format.pixelFormat = CapturePixelFormat::bgra8;
    black.hostTime = HostTime::toMediaTime(clock_.now());
    black.source = current_->source;
    black.isComposited = true;
    black_ = std::move(black);
    return black_;
}

void ProgramClock::tickAt(double now) {
    const double p = period();
    const double x = (now - startHost_) / p;
    if (!(x < 4.0e18) || !(x > -4.0e18)) return;
    // A deadline read back a hair early through floating point still counts as reached.
    const int64_t k = int64_t(std::floor(x + 1e-9));
    const int64_t due = k - ticksSinceStart_ + 1;
    if (due < 1) return;
    if (due <= maxLateTicks) {
        if (due > 1) {
            std::lock_guard g(lock_);
            stats_.lateTicks += due - 1;
        }
        for (int64_t i = 0; i < due; ++i) emitTick(double(ticksSinceStart_) * p + startHost_);
        return;
    }
    // A stall: skip all but the last due tick. The sound position moves on by what the
    // skipped ticks would have carried, so the Program sound timeline stays whole.
    const int64_t skipped = due - 1;
    audioSample_ += soundFrameAt(rate_, ticksSinceBase_ + skipped) - soundFrameAt(rate_, ticksSinceBase_);
    ticksSinceBase_ += skipped;
    ticksSinceStart_ += skipped;
    number_ += skipped;
    {
        std::lock_guard g(lock_);
        stats_.stalls += 1;
        int64_t c = cushion();
        if (sound_.size() > c) removeSound(sound_.size() - c);
    }
    AppLog::shared().warning(LogCategory::app,
                             [&] { return fmt::format("Program clock stalled for {} ticks", skipped); });
    emitTick(double(ticksSinceStart_) * p + startHost_);
}

void ProgramClock::emitTick(double t) {
    prepareSources(t);
    const int64_t n = sampleFrames(rate_, ticksSinceBase_);
    Due due = takeDue(t, n);
    Shown shown = choosePicture(std::move(due.picture), due.settings);
    shapeSound(n, due.settings);
    meter(n, shown.isNew);
    tick_.skippedPictures = due.skipped;
    publish(t, n, std::move(shown), due.settings);
}

// The switcher prepares its picture, then the bus advances its transition; the transition's
// picture joins the queue as if it had just arrived, so it waits for the sound as any other.
void ProgramClock::prepareSources(double t) {
    std::shared_ptr<ProgramClockDriven> driven;
    std::shared_ptr<ProgramBus> bus;
    {
        std::lock_guard g(lock_);
        driven = driven_.lock();
        bus = bus_.lock();
        // What the switcher and the transition make now is made for this tick: it counts as
        // having arrived at the tick's due time, however late the timer ran (a burst of late
        // ticks would otherwise bunch the arrivals and break the cadence).
        drivingDue_ = t;
    }
    if (driven) driven->programClockWillTick(*this, t);
    if (bus) {
        if (auto picture = bus->pump()) queuePicture(std::move(*picture));
    }
    std::lock_guard g(lock_);
    drivingDue_.reset();
}

std::optional<ProgramClock::RecordedPlace> ProgramClock::recordedPlace(const ProgramFrame& picture) {
    if (!picture.frameIndex || picture.isComposited) return std::nullopt;
    return std::pair(picture.source, *picture.frameIndex);
}

bool ProgramClock::follows(const std::optional<RecordedPlace>& place, const RecordedPlace& before) {
    return place && place->first == before.first && place->second == before.second + 1;
}

bool ProgramClock::followsLastTaken(const ProgramFrame& picture) const {
    return lastTaken_ && follows(recordedPlace(picture), *lastTaken_);
}

// Under one lock: the tick's sound, the latency it sets, the picture that is due by it, the dry
// watch, and the settings this tick uses.
ProgramClock::Due ProgramClock::takeDue(double t, int64_t n) {
    Due due;
    std::lock_guard g(lock_);
    const auto [arrival, depth] = takeSound(n, t, tick_.audio);
    if (newSourceTicks_ > 0) --newSourceTicks_;

    double v;
    double primingWait = (double(cushion()) + double(packetFrames_) / 2) / double(sampleRate);
    if (arrival) {
        // Smoothed from the wait of the depth the sound primed at, which a steady flow keeps:
        // the sound that primes the queue often comes in one burst (a source going on air) and
        // waits less than it will, and a due line moved by that would hold pictures due in
        // pairs until the figure settled, and then skip one.
        v = std::min(std::max(t - *arrival, 0.0), 0.5);
        const double depthWait = double(depth - n / 2) / double(sampleRate);
        const double from = soundWait_.value_or(std::clamp(depthWait, 0.0, 0.5));
        v = from + (v - from) * 0.05;
        soundWait_ = v;
    } else if (!primed_) {
        soundWait_.reset();
        v = primingWait;
    } else {
        v = soundWait_.value_or(primingWait);
    }
    stats_.latencySeconds = v;

    // A picture is due once it has waited as long as the sound does, give or take the lead
    // that keeps a steady source's arrivals midway between two due lines.
    const double line = t - v;
    const double dueBy = line + phaseLock_.lead();
    size_t j = 0;
    while (j < pictures_.size() && pictures_[j].arrival <= dueBy) ++j;
    if (j == 0 && takenRun_ >= atRateRun && !pictures_.empty() && pictures_.front().arrival <= dueBy + period() &&
        followsLastTaken(pictures_.front().frame)) {
        // The picture after the one aired last, published late (its thread woke late on a
        // loaded machine), is this tick's: aired now rather than repeating the last one, which
        // would leave a picture in hand and skip one eight ticks later. Only for a source that
        // has given a new picture every tick: a slower one's next picture (a replay in slow
        // motion publishes each for several ticks) is not due yet. A frame after the line the
        // source has fallen behind, and the repeat keeps it in step.
        j = 1;
        // Every picture taken so, tick after tick: the source's pictures now come half a frame
        // and more after the line (it fell a little behind and stayed there), and the lock,
        // following their phase, holds the line a frame early. Moved a frame later, the line
        // takes them as they come (the same picture each tick as now) and has the rule in hand
        // again for the next late one.
        if (++lateTakes_ >= lateTakesToMove) {
            phaseLock_.moveLater(period());
            lateTakes_ = 0;
        }
    } else {
        lateTakes_ = 0;
    }
    takenRun_ = j >= 1 ? std::min(takenRun_ + 1, atRateRun) : 0;
    size_t drop = 0;
    if (j <= 1) {
        backlogTicks_ = 0;
    } else if (j == 2) {
        if (++backlogTicks_ >= 8) {
            backlogTicks_ = 0;
            // A picture more than due, tick after tick, from a source at Program's rate: the line
            // sits a frame late against its arrivals (it moved later for pictures that came late a
            // few ticks running, or settled there as the source started). Moved a frame earlier,
            // within what keeps sound and pictures in sync, every picture still airs; a source
            // faster than Program, which runs the line to that bound, has one skipped.
            const auto front = recordedPlace(pictures_[0].frame);
            const bool atRate = front && follows(recordedPlace(pictures_[1].frame), *front);
            if (!(atRate && phaseLock_.moveEarlier(period()))) drop = 1;
        }
    } else {
        backlogTicks_ = 0;
        drop = j - 2;
    }
    for (size_t i = 0; i < drop; ++i) pictures_.pop_front();
    stats_.skippedFrames += int64_t(drop);
    due.skipped = std::exchange(skippedSinceTick_, 0) + int64_t(drop);
    if (j >= 1) {
        phaseLock_.taken(line, pictures_.front().arrival, period());
        due.picture = std::move(pictures_.front().frame);
        pictures_.pop_front();
        lastTaken_ = recordedPlace(*due.picture);
    }

    if (dryWatch_) {
        int w = dryWatch_->ticks + 1;
        if (w >= 4 || primed_) {
            if (arrivals_ - dryWatch_->arrivalsAtDry >= w - 1) stats_.audioGaps += 1;
            dryWatch_.reset();
        } else {
            dryWatch_->ticks = w;
        }
    }

    due.settings = TickSettings{muted_, gain_, slate_, ftbAudio_, blackFade_.level(t), monitorStore_};
    return due;
}

// The black slate, the new picture or the one on Program, and fade to black.
ProgramClock::Shown ProgramClock::choosePicture(std::optional<ProgramFrame> newPicture,
                                                const TickSettings& settings) {
    const double level = settings.fadeLevel;
    const double previousShown = blackFadeShown_;
    Shown out;
    if (settings.slate == ProgramSlate::black) {
        const auto& black = blackPicture();
        if (black) {
            out.isNew = !current_ || current_->pixelBuffer != black->pixelBuffer;
            out.cleanIsNew = out.isNew;
            current_ = black;
            out.picture = black;
            if (previousShown > 0) out.isNew = true;
        }
        blackFadeShown_ = 0;
        return out;
    }
    if (newPicture) {
        current_ = std::move(newPicture);
        out.isNew = true;
    }
    out.cleanIsNew = out.isNew;
    out.picture = current_;
    if (!(level > 0 && current_)) {
        if (previousShown > 0 && out.picture) out.isNew = true;  // the first clean picture after a fade
        blackFadeShown_ = 0;
        return out;
    }
    bool blackened = false;
    if (level >= 1) {
        const auto& black = blackPicture();
        if (black) {
            out.picture = black;
            out.isNew = previousShown < 1;
            blackened = true;
        }
    }
    if (!blackened && compositor_) {
        if (auto buffer = compositor_->render(std::nullopt, *current_, TransitionStyle::fade(1), 1 - level)) {
            ProgramFrame faded;
            faded.pixelBuffer = std::move(buffer);
            faded.format = current_->format;
            faded.format.pixelFormat = CapturePixelFormat::bgra8;
            faded.hostTime = current_->hostTime;
            faded.source = current_->source;
            faded.frameIndex = current_->frameIndex;
            faded.isComposited = true;
            out.picture = std::move(faded);
            out.isNew = true;
        }
    }
    blackFadeShown_ = level;
    return out;
}

// Mute and gain ramp, then fade to black, on the tick's sound in place.
void ProgramClock::shapeSound(int64_t n, const TickSettings& settings) {
    if (n < 1) return;
    float* a = tick_.audio.data();
    const float target = (settings.muted || settings.slate) ? 0.0f : settings.gain;
    if (appliedGain_ != target) {
        const int64_t r = std::min(n, rampFrames);
        const float from = appliedGain_;
        for (int64_t j = 1; j <= n; ++j)
            scaleFrame(a + (j - 1) * 2, j <= r ? from + (target - from) * float(j) / float(r) : target);
        appliedGain_ = target;
    } else if (target != 1.0f) {
        for (int64_t i = 0; i < n * 2; ++i) a[i] *= target;
    }
    const float f = settings.ftbAudio ? float(1 - settings.fadeLevel) : 1.0f;
    if (!(blackFadeGain_ == 1.0f && f == 1.0f)) {
        const float from = blackFadeGain_;
        for (int64_t j = 1; j <= n; ++j) scaleFrame(a + (j - 1) * 2, from + (f - from) * float(j) / float(n));
    }
    blackFadeGain_ = f;
}

// The tick's peak into the held peak, which falls 20 dB a second, and the tick counters.
void ProgramClock::meter(int64_t n, bool isNew) {
    const float* a = tick_.audio.data();
    float peakL = 0, peakR = 0;
    for (int64_t j = 0; j < n; ++j) {
        peakL = std::max(peakL, std::fabs(a[j * 2]));
        peakR = std::max(peakR, std::fabs(a[j * 2 + 1]));
    }
    const double now = HostTime::toSeconds(clock_.now());
    std::lock_guard g(lock_);
    stats_.ticks += 1;
    if (!isNew) stats_.repeatedFrames += 1;
    const float decay = now < peakAt_ ? 1.0f : float(std::pow(10.0, -(now - peakAt_)));
    const float heldL = peak_.first * decay, heldR = peak_.second * decay;
    if (peakL >= heldL || peakR >= heldR) {
        peak_ = {std::max(peakL, heldL), std::max(peakR, heldR)};
        peakAt_ = now;
    }
}

// The tick itself, the stores, then the outputs.
void ProgramClock::publish(double t, int64_t n, Shown shown, const TickSettings& settings) {
    tick_.number = number_;
    tick_.time = timeBase_ + MediaTime::make(int64_t(rate_.duration) * ticksSinceBase_, rate_.timescale);
    tick_.frameRate = rate_;
    tick_.frame = std::move(shown.picture);
    tick_.isNewFrame = shown.isNew;
    tick_.audioSample = audioSample_;
    tick_.hostTime = MediaTime::make(std::llround(t * 1e9), 1'000'000'000);
    number_ += 1;
    ticksSinceBase_ += 1;
    ticksSinceStart_ += 1;
    audioSample_ += n;

    auto display = [](const ProgramFrame& f) {
        return DisplayFrame{f.pixelBuffer, f.format, f.frameIndex.value_or(0), f.hostTime, true, std::nullopt};
    };
    if (shown.isNew && tick_.frame && store_) store_->publish(display(*tick_.frame));
    if (shown.cleanIsNew && current_ && settings.monitor) settings.monitor->publish(display(*current_));

    outputs_.emit([&](ProgramClockOutput& output) { output.didTick(*this, tick_); });
}

}  // namespace velmorant
