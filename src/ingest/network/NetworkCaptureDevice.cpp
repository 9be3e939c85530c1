/*
 * Plays a network address as a capture device: it turns an address into a live reader or a media
 * player and passes pictures, sound and signal changes to the delegate. An attempt runs from
 * resolveAndOpen() through the playlist and the choice of a variant to openReader() or open(),
 * with deliver() as the common exit for pictures. Path state is handled on one serial queue;
 * flagLock_ guards the few values that other threads also read. start() and stop() raise
 * generation_, and late results from threads or timers are dropped when their number no longer
 * matches. Stalls and failures usually return through scheduleReconnect().
 */
#include "ingest/network/NetworkCaptureDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <curl/curl.h>
#include <fmt/format.h>

#include "base/CachesFolder.h"
#include "base/Cancellation.h"
#include "base/HTTPClient.h"
#include "base/MediaFilePlayer.h"
#include "base/RepeatingTimer.h"
#include "base/ThreadPriority.h"
#include "base/Utf8.h"
#include "base/Uuid.h"
#include "capture/CaptureDeviceDelegate.h"
#include "capture/CaptureError.h"
#include "capture/SwitcherAudioPacket.h"
#include "diagnostics/AppLog.h"
#include "ingest/hls/HLSMediaPlaylist.h"
#include "ingest/hls/ThroughputProbe.h"
#include "media/MediaPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace velmorant {

namespace {

constexpr double playlistTimeout = 10;
constexpr double measuringSeconds = 6;
// Seconds between pulls from the player, about 8.3 ms. scheduleRelease() adds one-shot ticks in
// between, so pictures need not wait for this grid.
constexpr double pullInterval = 1.0 / 120;
// Seconds between ticks while the HLS reader is the source. The reader pushes its pictures, so
// those ticks only look for a stall and can be far apart.
constexpr double stallInterval = 0.25;
constexpr double releaseMargin = 0.0002;

void log(LogLevel level, LogCategory category, std::string message) {
    AppLog::shared().log(level, category, [&] { return message; });
}

/// The path of an absolute URL (without query and fragment); empty when there is none.
std::string pathOf(const std::string& url) {
    const size_t scheme = url.find("://");
    size_t start = scheme == std::string::npos ? 0 : url.find('/', scheme + 3);
    if (start == std::string::npos) return {};
    const size_t end = url.find_first_of("?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The extension in lower case without its dot, empty when the last path part has none. A dot ahead
// of the last slash belongs to a folder: "/v1.2/live" gives an empty result, "/v1.2/live.M3U8"
// gives "m3u8".
std::string pathExtension(const std::string& url) {
    const std::string path = pathOf(url);
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return asciiLowercased(path.substr(dot + 1));
}

std::string joinedLabels(const std::vector<HLSVariant>& ladder) {
    std::string out;
    for (const HLSVariant& v : ladder) {
        if (!out.empty()) out += ", ";
        out += v.label();
    }
    return out;
}

/// The scheduler of real timers: one-shot work on the queue's delayed work, repeating work on
/// a strict timer that hands its ticks to the queue.
class SystemScheduler final : public NetworkCaptureScheduler {
    // The flag is shared with the queued block because that block can't be taken back from the
    // queue. Destroying the handle sets the flag, and the block then runs without calling its
    // work. When the handle is dropped on the queue itself, the work can't start afterwards.
    struct Once final : Work {
        std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
        ~Once() override { cancelled->store(true); }
    };
    struct Repeating final : Work {
        std::unique_ptr<RepeatingTimer> timer;
        ~Repeating() override { timer->stop(); }
    };

public:
    std::unique_ptr<Work> schedule(SerialQueue& queue, double seconds, bool repeats,
                                   std::function<void()> work) override {
        if (!repeats) {
            auto once = std::make_unique<Once>();
            // The block owns its copy of the work and of the flag, so it stays valid when the work
            // replaces or drops its own handle while running, as tick() does through
            // scheduleRelease().
            queue.asyncAfter(HostTime::fromSeconds(seconds), [flag = once->cancelled, work = std::move(work)] {
                if (!flag->load()) work();
            });
            return once;
        }
        auto repeating = std::make_unique<Repeating>();
        // Clamped to at least one, so that a zero or tiny interval never reaches the timer as 0.
        const int64_t nanos = std::max<int64_t>(HostTime::fromSeconds(seconds), 1);
        repeating->timer = std::make_unique<RepeatingTimer>(
            queueLabelSuffix, nanos, 1'000'000'000, 1'000'000, [work = std::move(work)](uint64_t) { work(); },
            HostClock::system(), &queue);
        repeating->timer->start();
        return repeating;
    }

private:
    static constexpr const char* queueLabelSuffix = "com.torvanel.Velmorant.network.timer";
};

}  // namespace

std::shared_ptr<NetworkCaptureScheduler> NetworkCaptureScheduler::system() {
    return std::make_shared<SystemScheduler>();
}

// MARK: - Player path state

struct NetworkCaptureDevice::PlayerState {
    // Shared with the player's input options and with playerCancel_, so stop() can set it from
    // another thread while the queue is blocked inside the opening.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    /// Set by the player's input when one of its limits ended it.
    std::shared_ptr<std::atomic<ffmpeg::InputProblem>> problem =
        std::make_shared<std::atomic<ffmpeg::InputProblem>>(ffmpeg::InputProblem::none);
    std::unique_ptr<MediaFilePlayer> player;
    std::optional<PlayerSound> sound;
};

// A worker thread and the flag it sets as its last step. runTask() joins only threads whose flag
// is set, so that it waits no longer than a thread needs to return.
struct NetworkCaptureDevice::Task {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
};

// MARK: - Sound of the player

NetworkCaptureDevice::PlayerSound::PlayerSound(double sampleRate, const AVChannelLayout* layout) {
    if (layout) mix_ = StereoDownmix::make(*layout);
    // The resampler exists only when the rates differ by more than half a hertz; otherwise samples
    // pass through as they are. The ratio is source rate over output rate, so a slower source
    // gives a value below 1. A rate of zero or less also means no resampling.
    if (sampleRate > 0 && std::abs(sampleRate - StereoResampler::outputRate) > 0.5)
        resampler_.emplace(sampleRate / StereoResampler::outputRate);
}

// Mixes to interleaved stereo first and resamples after that, so the resampler handles two
// channels whatever the source has. Without a known layout, mix_ is empty and a null matrix is
// passed on.
std::vector<float> NetworkCaptureDevice::PlayerSound::process(const float* const* planes, int channels, int frames) {
    std::vector<float> out = StereoDownmix::interleaved(planes, channels, frames, mix_ ? &*mix_ : nullptr);
    if (resampler_) out = resampler_->process(out);
    return out;
}

// MARK: - Creation

std::shared_ptr<NetworkCaptureDevice> NetworkCaptureDevice::create(std::string url, NetworkCaptureEnvironment environment) {
    return std::shared_ptr<NetworkCaptureDevice>(new NetworkCaptureDevice(std::move(url), std::move(environment)));
}

// The address itself is the identity, so two devices made from the same text share an ID, while
// any difference in the text makes another device.
CaptureDeviceID NetworkCaptureDevice::deviceID(const std::string& url) {
    return CaptureDeviceID{CaptureManufacturer::network, url};
}

namespace {
CaptureDeviceInfo describe(const std::string& url, const YouTubeLiveResolver* youTube) {
    CaptureDeviceInfo info;
    info.id = NetworkCaptureDevice::deviceID(url);
    if (youTube && youTube->isYouTube(url)) {
        info.name = "YouTube Live";
        info.modelName = youTube->configuration().mainHost;
    } else {
        // host() can give no value or an empty one, and both end in the same general name.
        info.name = HTTPClient::host(url).value_or("Network stream");
        if (info.name.empty()) info.name = "Network stream";
        info.modelName = pathExtension(url) == "m3u8" ? "HLS" : "HTTP";
    }
    info.busName = "Network";
    info.inputs = {CaptureConnection::virtual_};
    info.maxAudioChannels = 2;
    info.supportsFormatDetection = true;
    return info;
}
}  // namespace

// Members initialise in the order the class declares them. info_ therefore has to be declared
// ahead of sourceURL_ and env_, since describe() reads the arguments that those two move away.
NetworkCaptureDevice::NetworkCaptureDevice(std::string url, NetworkCaptureEnvironment environment)
    : info_(describe(url, environment.youTube.get())),
      sourceURL_(std::move(url)),
      env_(std::move(environment)),
      scheduler_(env_.scheduler ? env_.scheduler : NetworkCaptureScheduler::system()),
      queue_(queueLabel, SerialQueue::Priority::userInteractive, *env_.clock) {
    if (!env_.clock) env_.clock = &HostClock::system();
    // The lambda holds its own shared pointer to the resolver, so it doesn't depend on the
    // device's lifetime. With neither a resolver nor a resolve function, resolve stays empty and
    // resolveAndOpen() goes straight to the address.
    if (!env_.resolve && env_.youTube) {
        auto resolver = env_.youTube;
        env_.resolve = [resolver](std::string link, YouTubeLiveResolver::Completion done) {
            return resolver->resolve(std::move(link), std::move(done));
        };
    }
    if (!env_.fetch) {
        // Answers with text, with a size message, or with neither. Only the size limit is told
        // apart, because it must stop the opening in refusePlaylist(); other failures go on as
        // empty text. The byte limit is copied in here, so the function doesn't refer back to the
        // device.
        env_.fetch = [limit = env_.readerOptions.maxPlaylistBytes](const std::string& link,
                                                                   std::stop_token stop) -> NetworkPlaylistAnswer {
            try {
                HTTPOptions options;
                options.stop = stop;
                options.timeoutSeconds = playlistTimeout;
                options.connectTimeoutSeconds = long(playlistTimeout);
                HTTPBody body = HTTPClient::fetch(link, limit, options);
                if (body.status < 200 || body.status > 299) return {};
                return {std::move(body.body), std::nullopt};
            } catch (const HTTPError& error) {
                if (error.curlCode() == CURLE_FILESIZE_EXCEEDED) return {std::nullopt, error.message()};
                return {};
            } catch (const std::exception&) {
                return {};
            }
        };
    }
    if (!env_.measure) {
        env_.measure = [](const std::string& link, std::function<void(std::optional<double>)> done) {
            auto* probe = new ThroughputProbe(link, measuringSeconds, std::move(done));
            // The type-erased handle carries the clean-up: when the last copy goes, the deleter
            // cancels the probe and then deletes it. Resetting probe_ is thus enough to end a
            // measurement.
            return std::shared_ptr<void>(probe, [](void* p) {
                auto* probe = static_cast<ThroughputProbe*>(p);
                probe->cancel();
                delete probe;
            });
        };
    }
    if (!env_.isPlayable) env_.isPlayable = &NetworkCaptureDevice::isPlayable;
}

// Ends the work in three steps: raise the generation and cancel the player so a blocked queue
// comes free, tear down on the queue, then collect the threads. tearDown() asks the running tasks
// to stop, so it has to come before the joins.
NetworkCaptureDevice::~NetworkCaptureDevice() {
    {
        std::lock_guard lock(flagLock_);
        isCapturing_ = false;
        ++generation_;
        if (playerCancel_) playerCancel_->store(true);
    }
    // The last reference can be dropped by a block on the device's own queue. Waiting there for
    // the same serial queue would never end, so the teardown then runs directly.
    if (!queue_.isCurrent()) queue_.sync([this] { tearDown(); });
    else tearDown();
    std::vector<std::unique_ptr<Task>> tasks;
    {
        std::lock_guard lock(tasksLock_);
        // The list is taken out under the lock and joined without it, so the lock isn't held while
        // threads finish.
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) {
        // A task briefly holds a strong reference after locking its weak pointer and may be the
        // one to release the last. A thread can't join itself, so in that case it is detached and
        // runs to its end.
        if (task->thread.get_id() == std::this_thread::get_id()) task->thread.detach();
        else if (task->thread.joinable()) task->thread.join();
    }
}

// MARK: - Kinds of addresses

bool NetworkCaptureDevice::isHLS(const std::string& url, std::string_view manifestHost) {
    // An address counts as HLS by its extension, by "/manifest/hls" in its path, or by its host.
    // The extension and host tests ignore case, the path test doesn't. An address without a host
    // never matches by host.
    if (pathExtension(url) == "m3u8") return true;
    if (pathOf(url).find("/manifest/hls") != std::string::npos) return true;
    const auto host = HTTPClient::host(url);
    return host && !host->empty() && asciiLowercased(*host) == asciiLowercased(manifestHost);
}

bool NetworkCaptureDevice::isHLSAddress(const std::string& url) const {
    return env_.youTube ? isHLS(url, env_.youTube->configuration().manifestHost) : isHLS(url);
}

// Says whether FFmpeg has a decoder for each entry of a comma-separated codec list. "avc1.64001f,
// mp4a.40.2" is checked as "avc1" and "mp4a". One unknown family or absent decoder refuses the
// whole list, and a list without entries gives false.
bool NetworkCaptureDevice::isPlayable(const std::string& codecs) {
    static const std::vector<std::pair<std::string, AVCodecID>> families = {
        {"avc1", AV_CODEC_ID_H264}, {"avc3", AV_CODEC_ID_H264}, {"hvc1", AV_CODEC_ID_HEVC},
        {"hev1", AV_CODEC_ID_HEVC}, {"mp4a", AV_CODEC_ID_AAC},  {"av01", AV_CODEC_ID_AV1},
        {"vp09", AV_CODEC_ID_VP9},  {"ac-3", AV_CODEC_ID_AC3},  {"ec-3", AV_CODEC_ID_EAC3},
    };
    size_t start = 0;
    bool any = false;
    while (start <= codecs.size()) {
        size_t end = codecs.find(',', start);
        if (end == std::string::npos) end = codecs.size();
        std::string entry = asciiLowercased(codecs.substr(start, end - start));
        // For an entry of blanks alone, the first erase gets npos as its count and empties it. The
        // second then finds npos, which plus one wraps to 0, a valid position in the empty string.
        entry.erase(0, entry.find_first_not_of(" \t"));
        entry.erase(entry.find_last_not_of(" \t") + 1);
        if (!entry.empty()) {
            const std::string family = entry.substr(0, entry.find('.'));
            auto found = std::find_if(families.begin(), families.end(), [&](const auto& f) { return f.first == family; });
            if (found == families.end() || !avcodec_find_decoder(found->second)) return false;
            any = true;
        }
        start = end + 1;
    }
    return any;
}

// Takes the first variant that needs at most nine tenths of the measured rate. At 10 Mbit/s the
// bound is 9 Mbit/s, so a ladder of 12, 8 and 4 gives 8. Without a measurement the first is taken,
// and when none fits, the last. The ladder must not be empty and must outlive the returned
// reference.
const HLSVariant& NetworkCaptureDevice::choose(const std::vector<HLSVariant>& ladder, std::optional<double> measured) {
    if (!measured) return ladder.front();
    for (const HLSVariant& v : ladder)
        if (double(v.bandwidth) <= 0.9 * *measured) return v;
    return ladder.back();
}

// Finds the first variant no better than the limit, by height first and frame rate second. For a
// limit of 1080 lines at 30 fps, 1080 at 60 is passed over while 1080 at 30 or 720 at 60 is
// accepted. It compares properties and not addresses, so it still works on a ladder fetched anew.
// The ladder must not be empty.
const HLSVariant& NetworkCaptureDevice::limited(const std::vector<HLSVariant>& ladder, const HLSVariant& limit) {
    for (const HLSVariant& v : ladder)
        if (v.height < limit.height || (v.height == limit.height && v.frameRate <= limit.frameRate)) return v;
    return ladder.back();
}

CaptureFormat NetworkCaptureDevice::pictureFormat(int width, int height, FrameRate rate) {
    CaptureFormat format;
    format.width = width;
    format.height = height;
    format.frameRate = rate;
    format.scanMode = ScanMode::progressive;
    format.pixelFormat = CapturePixelFormat::bgra8;
    format.colorspace = height > 1080 ? VideoColorspace::rec2020 : VideoColorspace::rec709;
    return format;
}

bool NetworkCaptureDevice::isYouTube(const std::string& url) const {
    return env_.youTube && env_.youTube->isYouTube(url);
}

std::string NetworkCaptureDevice::hostText(const std::string& url, const char* fallback) const {
    auto host = HTTPClient::host(url);
    return host && !host->empty() ? *host : std::string(fallback);
}

// MARK: - Flags

bool NetworkCaptureDevice::isCapturing() const {
    std::lock_guard lock(flagLock_);
    return isCapturing_;
}

std::optional<CaptureFormat> NetworkCaptureDevice::activeFormat() const {
    std::lock_guard lock(flagLock_);
    return activeFormat_;
}

SignalStatus NetworkCaptureDevice::signalStatus() const {
    std::lock_guard lock(flagLock_);
    return signalStatus_;
}

int64_t NetworkCaptureDevice::generation() const {
    std::lock_guard lock(flagLock_);
    return generation_;
}

// The gate for work that comes back to the queue. Both tests count: the flag rejects work after a
// stop, the number rejects work that a previous start left behind.
bool NetworkCaptureDevice::current(int64_t generation) const {
    std::lock_guard lock(flagLock_);
    return isCapturing_ && generation_ == generation;
}

// Runs body on a new thread and returns the source that can ask it to stop; the thread itself
// stays in tasks_. The body has to handle its own exceptions, since one that escapes a std::thread
// ends the process.
std::stop_source NetworkCaptureDevice::runTask(std::function<void(std::stop_token)> body) {
    std::stop_source stop;
    auto task = std::make_unique<Task>();
    task->thread = std::thread([body = std::move(body), token = stop.get_token(), done = task->done] {
        ThreadPriority::applyToCurrentThread(ThreadPriority::Class::userInteractive);
        body(token);
        done->store(true);
    });
    std::vector<std::unique_ptr<Task>> finished;
    {
        std::lock_guard lock(tasksLock_);
        // Running tasks are gathered at the front and finished ones behind them. The finished ones
        // are moved out so they can be joined once the lock is released, which keeps the list from
        // growing over many reconnects.
        auto end = std::partition(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->done->load(); });
        std::move(end, tasks_.end(), std::back_inserter(finished));
        tasks_.erase(end, tasks_.end());
        tasks_.push_back(std::move(task));
    }
    for (auto& t : finished) t->thread.join();
    return stop;
}

// MARK: - Start and stop

void NetworkCaptureDevice::start(const CaptureConfiguration& configuration) {
    // Clears away the previous run first. It returns at once when nothing was capturing, so a
    // first start costs nothing.
    stop();
    int64_t g;
    {
        std::lock_guard lock(flagLock_);
        isCapturing_ = true;
        g = ++generation_;
        signalStatus_ = SignalStatus::unknown();
    }
    const int64_t width = configuration.format.width, height = configuration.format.height;
    std::weak_ptr<NetworkCaptureDevice> weak = weak_from_this();
    queue_.async([weak, g, width, height] {
        auto device = weak.lock();
        if (!device || !device->current(g)) return;
        // A missing width or height falls back to 1920 by 1080. open() uses the height to bound
        // the variants the player may choose from.
        device->preferredSize_ = width > 0 && height > 0 ? std::pair<double, double>(double(width), double(height))
                                                         : std::pair<double, double>(1920, 1080);
        device->warnedMessage_.reset();
        // What earlier runs learned about the connection and the picture size is dropped here, not
        // in tearDown(), so it survives a reconnect but not a new start. Without a quality limit,
        // playlistArrived() measures the connection again.
        device->qualityLimit_.reset();
        device->keptSize_.reset();
        device->troubleTimes_.clear();
        device->resolveAndOpen(g);
    });
}

// Can be called from any thread, the queue included, and does nothing when capture is already off.
// The cancel flag is set before waiting for the queue, because an opening player may be holding
// that queue.
void NetworkCaptureDevice::stop() {
    {
        std::lock_guard lock(flagLock_);
        if (!isCapturing_) return;
        isCapturing_ = false;
        ++generation_;
        // A player blocked in a read gives up at once.
        if (playerCancel_) playerCancel_->store(true);
    }
    if (queue_.isCurrent()) tearDown();
    else queue_.sync([this] { tearDown(); });
    {
        std::lock_guard lock(flagLock_);
        // Written directly and not through setSignal(), so the delegate gets no signal change for
        // a stop it asked for.
        signalStatus_ = SignalStatus::unknown();
    }
    log(LogLevel::notice, LogCategory::capture, "Network source stopped");
}

// Drops the source and all pending work of the current attempt; must run on the queue. It leaves
// generation_, ladder_, playing_ and qualityLimit_ alone, so it can be used between the steps of
// one run. Repeating it is harmless, as each handle is tested or simply reset.
void NetworkCaptureDevice::tearDown() {
    // Only asks the thread to end and doesn't wait for it. The thread stays in tasks_ until
    // runTask() or the destructor joins it.
    if (downloadTask_) downloadTask_->request_stop();
    downloadTask_.reset();
    {
        std::lock_guard lock(flagLock_);
        // The loop state is cleared along with the player, which is why openLoop() sets it only
        // after open() has returned.
        loopOffset_.reset();
        audioLoop_.reset();
    }
    timer_.reset();
    releaseWork_.reset();
    reconnectWork_.reset();
    if (resolveHandle_) resolveHandle_->cancel();
    resolveHandle_.reset();
    if (playlistTask_) playlistTask_->request_stop();
    playlistTask_.reset();
    if (reader_) reader_->stop();
    readerConnections_.clear();
    reader_.reset();
    probe_.reset();
    if (player_) player_->cancelled->store(true);
    player_.reset();
}

// MARK: - Opening

void NetworkCaptureDevice::resolveAndOpen(int64_t generation) {
    // The common start of a first attempt and of each reconnect. It resolves the address again
    // each time, so a reconnect works with a newly resolved one.
    if (!current(generation)) return;
    tearDown();
    log(LogLevel::notice, LogCategory::capture,
        "Network source: resolving " + hostText(sourceURL_, "network stream"));
    if (isYouTube(sourceURL_) && env_.resolve) {
        std::weak_ptr<NetworkCaptureDevice> weak = weak_from_this();
        // The result may arrive on another thread, so it is moved to the queue before any state is
        // touched. Both steps hold only a weak reference, so a pending resolve doesn't keep the
        // device alive.
        resolveHandle_ = env_.resolve(sourceURL_, [weak, generation](YouTubeLiveResolver::Result result) {
            auto device = weak.lock();
            if (!device) return;
            device->queue_.async([weak, generation, result = std::move(result)]() mutable {
                auto device = weak.lock();
                if (device && device->current(generation)) device->resolved(std::move(result), generation);
            });
        });
        return;
    }
    resolveHandle_ = std::make_shared<YouTubeLiveResolver::Handle>();
    openBest(sourceURL_, generation);
}

// Sorts the outcomes of a resolve. A URL is opened, an ordinary video goes to openVideo(), and
// conditions that may pass lead to a warning and another try. The remaining kinds are reported as
// a failed start without a reconnect, though isCapturing_ stays true until stop().
void NetworkCaptureDevice::resolved(YouTubeLiveResolver::Result result, int64_t generation) {
    if (result.url) {
        openBest(*result.url, generation);
        return;
    }
    std::string description = "unknown";
    std::optional<YouTubeResolveError> error;
    try {
        // Rethrowing is how the concrete type is recovered from an exception_ptr. With neither a
        // URL nor an error, kind stays empty and the case is handled like a network failure.
        if (result.error) std::rethrow_exception(result.error);
    } catch (const YouTubeResolveError& e) {
        error = e;
        description = e.errorDescription();
    } catch (const std::exception& e) {
        description = e.what();
    }
    using Kind = YouTubeResolveError::Kind;
    const std::optional<Kind> kind = error ? std::optional<Kind>(error->kind()) : std::nullopt;
    if (kind == Kind::notLive) {
        log(LogLevel::notice, LogCategory::capture, "Network source: an ordinary YouTube video, not a live stream");
        openVideo(generation);
        return;
    }
    log(LogLevel::error, LogCategory::capture, "Network source: " + description);
    if (kind == Kind::upcoming || kind == Kind::extractionFailed || kind == Kind::botCheck) {
        setSignal(SignalStatus::noSignal());
        warnOnce(description);
        scheduleReconnect(30);
    } else if (!kind || kind == Kind::network) {
        // Failing to resolve says nothing about the chosen variant, so stalls noted earlier no
        // longer count towards a step down.
        troubleTimes_.clear();
        setSignal(SignalStatus::noSignal());
        warnOnce(description);
        scheduleReconnect(troubleReconnectDelay);
    } else {
        if (auto d = delegate()) d->didFail(*this, CaptureError::startFailed(description));
        setSignal(SignalStatus::noSignal());
    }
}

// Opens plain addresses in the player at once and fetches the playlist of the others. When the
// source is a YouTube link, the resolved address is fetched whatever it looks like. Clearing
// ladder_ and playing_ for a plain address makes noteTrouble() do nothing, as there is no lower
// variant to go to.
void NetworkCaptureDevice::openBest(const std::string& url, int64_t generation) {
    if (!(isHLSAddress(url) || isYouTube(sourceURL_))) {
        ladder_.clear();
        playing_.reset();
        open(url);
        return;
    }
    tearDown();
    auto fetch = env_.fetch;
    std::weak_ptr<NetworkCaptureDevice> weak = weak_from_this();
    // The task works on copies of the fetch function and the address and holds the device only
    // weakly. A slow server therefore can't keep a released device alive.
    playlistTask_ = runTask([fetch, url, weak, generation](std::stop_token stop) {
        NetworkPlaylistAnswer answer = fetch(url, stop);
        if (stop.stop_requested()) return;
        auto device = weak.lock();
        if (!device) return;
        device->queue_.async([weak, url, generation, answer = std::move(answer)] {
            auto device = weak.lock();
            if (!device || !device->current(generation)) return;
            if (answer.tooLarge)
                device->refusePlaylist("the playlist is too large (" + *answer.tooLarge + ")",
                                       "The stream's playlist is too large to read: " + *answer.tooLarge);
            else device->playlistArrived(url, answer.text.value_or(""), generation);
        });
    });
}

// Decides the path from the playlist text. A ladder of variants leads to a measurement or straight
// to play(), a single media playlist goes to the reader, and text that is neither goes to the
// player with the same address.
void NetworkCaptureDevice::playlistArrived(const std::string& url, const std::string& rawText, int64_t generation) {
    playlistTask_.reset();
    // Text that isn't valid UTF-8 is treated like an empty answer, so the parsers see only valid
    // text.
    const std::string text = isValidUTF8(rawText) ? rawText : std::string();
    std::optional<std::string> malformed;
    const std::vector<HLSVariant> ladder =
        HLSVariants::ladder(HLSVariants::parse(text, url, &malformed), env_.isPlayable);
    if (malformed) {
        refusePlaylist("the playlist is malformed (" + *malformed + ")", "The stream's playlist is malformed: " + *malformed);
        return;
    }
    if (!ladder.empty()) {
        ladder_ = ladder;
        // Measuring needs a choice to make, so a single variant is played directly. After the
        // first choice qualityLimit_ is set, and reconnects in the same run go past the
        // measurement and take the best variant within that limit.
        if (!qualityLimit_ && ladder.size() >= 2) {
            measureThenPlay(ladder, generation);
            return;
        }
        play(qualityLimit_ ? limited(ladder, *qualityLimit_) : ladder.front());
        return;
    }
    ladder_.clear();
    playing_.reset();
    const auto media = HLSMediaPlaylist::parse(text, url);
    if (media && media->malformed) {
        refusePlaylist("the playlist is malformed (" + *media->malformed + ")",
                       "The stream's playlist is malformed: " + *media->malformed);
    } else if (media) {
        openReader(url, std::nullopt);
    } else {
        open(url);
    }
}

// Tells whether one of the input's limits ended the player, and then deals with it. On true the
// player has been destroyed and a reconnect arranged, so the caller has to return without using
// its reference to the player.
bool NetworkCaptureDevice::playerLimitReached() {
    if (!player_) return false;
    switch (player_->problem->load()) {
        case ffmpeg::InputProblem::none: return false;
        case ffmpeg::InputProblem::playlistTooLarge: {
            // Only the message text is built from the limit, and it is kept in a local string so
            // that the teardown can come before the report.
            const std::string why = HTTPClient::tooLargeText(env_.readerOptions.maxPlaylistBytes);
            tearDown();
            refusePlaylist("the playlist is too large (" + why + ")", "The stream's playlist is too large to read: " + why);
            return true;
        }
        case ffmpeg::InputProblem::openTimedOut:
            // No picture within the first picture's limit: the stall it is.
            tearDown();
            reportStall();
            return true;
    }
    return false;
}

void NetworkCaptureDevice::refusePlaylist(const std::string& problem, const std::string& warning) {
    // Neither path is given the playlist: the player would read an oversized one without any
    // limit, and absurd values are no stream to show.
    playlistTask_.reset();
    log(LogLevel::error, LogCategory::capture, "Network source failed: " + problem);
    setSignal(SignalStatus::noSignal());
    warnOnce(warning);
    scheduleReconnect(troubleReconnectDelay);
}

// Fetches the media playlist of the first variant, finds a segment in it and times the download of
// that segment. Nothing plays until the result is in. Without a usable segment the choice is made
// with no measurement and falls to the first variant.
void NetworkCaptureDevice::measureThenPlay(const std::vector<HLSVariant>& ladder, int64_t generation) {
    auto fetch = env_.fetch;
    const std::string url = ladder.front().url;
    std::weak_ptr<NetworkCaptureDevice> weak = weak_from_this();
    playlistTask_ = runTask([fetch, url, weak, generation, ladder](std::stop_token stop) {
        NetworkPlaylistAnswer answer = fetch(url, stop);
        if (stop.stop_requested()) return;
        auto device = weak.lock();
        if (!device) return;
        device->queue_.async([weak, url, generation, ladder, text = answer.text.value_or("")] {
            auto device = weak.lock();
            if (!device || !device->current(generation)) return;
            device->playlistTask_.reset();
            const std::string checked = isValidUTF8(text) ? text : std::string();
            const auto segment = HLSVariants::measuringSegment(checked, url);
            if (!segment) {
                device->chooseAndPlay(ladder, std::nullopt);
                return;
            }
            auto finished = std::make_shared<std::atomic<bool>>(false);
            // Runs on the queue, and the callback also queues its work there. Even a probe that
            // finishes at once is handled only after probe_ has been assigned.
            device->probe_ = device->env_.measure(*segment, [weak, generation, ladder](std::optional<double> rate) {
                auto device = weak.lock();
                if (!device) return;
                device->queue_.async([weak, generation, ladder, rate] {
                    auto device = weak.lock();
                    if (!device || !device->current(generation)) return;
                    // The probe's own thread may still be returning; it is released on the next opening.
                    std::shared_ptr<void> probe = std::move(device->probe_);
                    device->chooseAndPlay(ladder, rate);
                    // The empty block carries a copy of the handle, so the probe's deleter runs no
                    // earlier than that block's turn. probe_ is already empty by then, so the
                    // teardown inside play() doesn't end the probe.
                    device->queue_.async([probe] {});
                });
            });
        });
    });
}

void NetworkCaptureDevice::chooseAndPlay(const std::vector<HLSVariant>& ladder, std::optional<double> measured) {
    const HLSVariant& choice = choose(ladder, measured);
    // Keeps the choice as the upper bound for later attempts. noteTrouble() can lower it, and only
    // start() clears it.
    qualityLimit_ = choice;
    log(LogLevel::notice, LogCategory::capture,
        fmt::format("Network source: measured {}; {} of {}",
                    measured ? fmt::format("{:.1f} Mbit/s", *measured / 1'000'000) : std::string("nothing"),
                    choice.label(), joinedLabels(ladder)));
    // The warning gives the rate the best variant would need with the margin of choose() included:
    // one of 9 Mbit/s is shown as needing 10.0.
    if (measured && !(choice == ladder.front())) {
        if (auto d = delegate())
            d->didWarn(*this, fmt::format("{} plays {}: this connection brings it at {:.1f} Mbit/s, and {} needs {:.1f}. "
                                          "The next recording checks again.",
                                          info_.name, choice.label(), *measured / 1'000'000, ladder.front().label(),
                                          double(ladder.front().bandwidth) / 0.9 / 1'000'000));
    }
    play(HLSVariant(choice));
}

// Sends AVC variants to the reader and the rest to the player. A variant that names no codecs is
// taken as AVC; if the reader finds it can't play the stream, its unsupported event leads to the
// player after all.
void NetworkCaptureDevice::play(const HLSVariant& variant) {
    playing_ = variant;
    // A variant without a frame rate leaves the earlier value in place until the reader or the
    // player supplies one.
    if (variant.frameRate > 0) frameRate_ = FrameRate::fromFps(variant.frameRate);
    log(LogLevel::notice, LogCategory::capture,
        "Network source: playing " + variant.label() + " (available: " + joinedLabels(ladder_) + ")");
    const std::string codecs = asciiLowercased(variant.codecs.value_or("avc1"));
    if (codecs.find("avc1") != std::string::npos || codecs.find("avc3") != std::string::npos)
        openReader(variant.url, variant.audioURL);
    else
        open(variant.url);
}

void NetworkCaptureDevice::openReader(const std::string& video, const std::optional<std::string>& audio) {
    tearDown();
    log(LogLevel::notice, LogCategory::capture,
        "Network source: reading " + hostText(video, "the stream") + (audio ? " with its sound apart" : ""));
    const int64_t g = generation();
    auto reader = HLSLiveReader::create(video, audio, *env_.clock, env_.readerOptions);
    // Used only for comparison and never dereferenced. Work queued by a reader that has since been
    // replaced passes the generation test, because a teardown doesn't raise the number; the
    // pointer test is what drops it.
    const HLSLiveReader* identity = reader.get();
    std::weak_ptr<NetworkCaptureDevice> weak = weak_from_this();
    auto onQueue = [weak, g, identity](std::function<void(NetworkCaptureDevice&)> work) {
        auto device = weak.lock();
        if (!device) return;
        device->queue_.async([weak, g, identity, work = std::move(work)] {
            auto device = weak.lock();
            if (device && device->current(g) && device->reader_.get() == identity) work(*device);
        });
    };
    readerConnections_.add(reader->connectVideo([onQueue](const PixelBufferRef& picture, MediaTime time, FrameRate rate) {
        onQueue([picture, time, rate](NetworkCaptureDevice& device) {
            device.frameRate_ = rate;
            device.deliver(picture, time, device.env_.clock->now(), std::nullopt);
        });
    }));
    readerConnections_.add(reader->connectAudio([onQueue](const std::vector<float>& samples, MediaTime time) {
        onQueue([samples, time](NetworkCaptureDevice& device) { device.readerAudio(samples, time); });
    }));
    readerConnections_.add(reader->connectEvent([onQueue](const HLSLiveReader::Event& event) {
        onQueue([event](NetworkCaptureDevice& device) { device.readerEvent(event); });
    }));
    reader_ = reader;
    readerURL_ = video;
    // Starts the clock for the first picture. The stall state has to be set before the timer and
    // the reader start, or the age of an earlier source's last picture would count against this
    // one.
    lastFrameHost_ = env_.clock->now();
    stallHandled_ = false;
    hadFrame_ = false;
    startStallTimer();
    reader->start();
}

void NetworkCaptureDevice::open(const std::string& url) {
    tearDown();
    log(LogLevel::notice, LogCategory::capture, "Network source: opening " + hostText(url, "network stream"));
    auto state = std::make_unique<PlayerState>();
    // Moving the owner into player_ below doesn't move the object, so this pointer stays valid in
    // the callbacks for as long as the state exists.
    PlayerState* raw = state.get();
    {
        std::lock_guard lock(flagLock_);
        // Published before the player is built, since building it opens the source and blocks the
        // queue. A stop that comes later finds this flag, and one that came just before is caught
        // by the test of isCapturing_ under the same lock.
        playerCancel_ = state->cancelled;
        if (!isCapturing_) state->cancelled->store(true);
    }
    ffmpeg::InputOptions options;
    options.cancelled = state->cancelled;
    options.ioTimeoutNanos = HostTime::fromSeconds(env_.playerReadTimeoutSeconds);
    // The player holds to the reader's playlist limit, and its opening (which holds this queue)
    // to the time the stall watch gives a first picture.
    options.maxPlaylistBytes = env_.readerOptions.maxPlaylistBytes;
    options.openTimeoutNanos = HostTime::fromSeconds(env_.playerOpenLimitSeconds.value_or(firstPictureLimit));
    options.problem = state->problem;
    // An HLS stream that FFmpeg's demuxer plays offers all its variants: the tallest that fits
    // the recording's size plays.
    const int maxHeight = !playing_ && (isHLSAddress(url) || isYouTube(sourceURL_)) ? int(preferredSize_.second) : 0;
    // The player's callbacks run inside its calls, on this queue.
    state->player = std::make_unique<MediaFilePlayer>(
        url, options, [raw](double rate, const AVChannelLayout& layout) { raw->sound.emplace(rate, &layout); },
        [this, raw](const float* const* planes, int channels, int frames) {
            // Sound that arrives before any format was announced is taken to be at the output
            // rate, with no layout to mix from.
            if (!raw->sound) raw->sound.emplace(StereoResampler::outputRate, nullptr);
            playerSound(planes, channels, frames, raw->player->soundTime());
        },
        *env_.clock, maxHeight);
    player_ = std::move(state);
    // Taken after the opening, so the time the opening took doesn't count towards the wait for the
    // first picture.
    lastFrameHost_ = env_.clock->now();
    stallHandled_ = false;
    hadFrame_ = false;
    MediaFilePlayer& player = *player_->player;
    if (player.status() == MediaFilePlayer::Status::failed) {
        // A stop while it opened ends the opening: that is no failure of the source.
        if (player_->cancelled->load() || !isCapturing()) return;
        if (playerLimitReached()) return;
        const std::string text = player.errorText().empty() ? "unknown" : player.errorText();
        log(LogLevel::error, LogCategory::capture, "Network source failed: " + text);
        setSignal(SignalStatus::noSignal());
        noteTrouble();
        scheduleReconnect(troubleReconnectDelay);
        return;
    }
    // The variant's own frame rate takes precedence; the player's nominal rate fills in only when
    // the playlist gave none.
    if (!(playing_ && playing_->frameRate > 0) && player.nominalFrameRate() > 0)
        frameRate_ = FrameRate::fromFps(player.nominalFrameRate());
    player.play();
    std::weak_ptr<NetworkCaptureDevice> weak = weak_from_this();
    timer_ = scheduler_->schedule(queue_, pullInterval, true, [weak] {
        if (auto device = weak.lock()) device->tick();
    });
    tick();  // the first pull at once
}

// MARK: - YouTube videos

std::optional<std::string> NetworkCaptureDevice::youTubeVideoID(const std::string& url,
                                                                const YouTubeLiveResolver& resolver) {
    // Takes the value of the first "v" item in the query of the watch address, cutting off any
    // fragment. A query of "t=5&v=ab_1#x" gives "ab_1". An empty or absent value gives nothing.
    const auto watch = resolver.watchURL(url);
    if (!watch) return std::nullopt;
    const size_t question = watch->find('?');
    if (question == std::string::npos) return std::nullopt;
    const size_t hash = watch->find('#', question);
    const std::string query = watch->substr(question + 1, hash == std::string::npos ? std::string::npos : hash - question - 1);
    for (size_t start = 0; start <= query.size();) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string item = query.substr(start, end - start);
        const size_t equals = item.find('=');
        if (item.substr(0, equals) == "v") {
            if (equals == std::string::npos) return std::nullopt;
            const std::string value = item.substr(equals + 1);
            if (value.empty()) return std::nullopt;
            // The ID becomes a file name in the cache and is compared with file stems, so no slash
            // or dot may get in. The cast is needed because isalnum is undefined for negative char
            // values.
            for (const char c : value)
                if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return std::nullopt;
            return value;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::filesystem::path NetworkCaptureDevice::videoCacheDirectory() {
    static const std::filesystem::path folder = cachesFolder() / "com.torvanel.Velmorant" / "YouTube Videos";
    return folder;
}

// Looks for a plain entry whose name without extension equals the ID. A folder that can't be read
// or doesn't exist counts as no match instead of throwing. Of several matches the smallest path
// wins, so the result doesn't depend on the order of the directory: "ab_1.mkv" comes before
// "ab_1.mp4".
std::optional<std::filesystem::path> NetworkCaptureDevice::cachedVideo(const std::string& id,
                                                                       const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::filesystem::path> matches;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().stem().string() != id) continue;
        std::error_code kindError;
        if (it->is_directory(kindError)) continue;
        matches.push_back(it->path());
    }
    if (matches.empty()) return std::nullopt;
    return *std::min_element(matches.begin(), matches.end());
}

// Turns a position within the file into a time that keeps rising over the passes. With a period of
// 10, a step from 9.9 back to 0.02 starts the next pass and gives 10.02. Positions at or past the
// period and stamps not later than the last give nothing, and the caller drops that sound.
std::optional<double> NetworkCaptureDevice::AudioLoop::stamp(double x) {
    // Only a jump back by more than half a period counts as a new pass. Small steps back stay in
    // the same pass and are dropped below if they repeat a time.
    if (lastItem >= 0 && period > 0 && x < lastItem - period / 2) ++pass;
    lastItem = x;
    if (period > 0 && x >= period) return std::nullopt;
    const double s = x + period * double(pass);
    if (s <= lastStamp) return std::nullopt;
    lastStamp = s;
    return s;
}

// Logs only when a new quarter is reached: 0.6 gives quarter 2 and logs 50%, and a later 0.7 logs
// nothing. Values are clamped to 0 to 1, and a value that isn't finite counts as 0. The lock
// covers the comparison and the update, not the logging.
void NetworkCaptureDevice::DownloadProgress::report(double fraction) {
    const int quarter = std::isfinite(fraction) ? int(std::clamp(fraction, 0.0, 1.0) * 4) : 0;
    {
        std::lock_guard lock(mutex_);
        if (quarter <= lastQuarter_) return;
        lastQuarter_ = quarter;
    }
    log(LogLevel::info, LogCategory::capture, fmt::format("Network source: YouTube video {}% downloaded", quarter * 25));
}

std::filesystem::path NetworkCaptureDevice::cacheFolder() const {
    return env_.videoCache.empty() ? videoCacheDirectory() : env_.videoCache;
}

// Plays the downloaded copy when there is one and otherwise downloads the video first. An unusable
// link, an absent importer or a failed download is reported as a failed start, with no reconnect
// arranged.
void NetworkCaptureDevice::openVideo(int64_t generation) {
    tearDown();
    ladder_.clear();
    playing_.reset();
    const auto id = env_.youTube ? youTubeVideoID(sourceURL_, *env_.youTube) : std::nullopt;
    if (!id) {
        if (auto d = delegate()) d->didFail(*this, CaptureError::startFailed("This YouTube link can't be played here."));
        setSignal(SignalStatus::noSignal());
        return;
    }
    const std::filesystem::path folder = cacheFolder();
    if (const auto cached = cachedVideo(*id, folder)) {
        log(LogLevel::notice, LogCategory::capture, "Network source: a YouTube video, playing its downloaded copy on a loop");
        openLoop(*cached);
        return;
    }
    setSignal(SignalStatus::noSignal());
    warnOnce(info_.name + " is a YouTube video, not a live stream: it downloads once, then plays on a loop.");
    log(LogLevel::notice, LogCategory::capture, "Network source: a YouTube video, downloading it");
    if (!env_.importVideo) {
        downloadFailed(YouTubeResolveError::needsTool().errorDescription());
        return;
    }
    auto importVideo = env_.importVideo;
    std::weak_ptr<NetworkCaptureDevice> weak = weak_from_this();
    downloadTask_ = runTask([importVideo, url = sourceURL_, folder, id = *id, weak, generation](std::stop_token stop) {
        namespace fs = std::filesystem;
        // Each download gets a directory of its own inside the cache folder. cachedVideo() skips
        // directories and doesn't look into them, so an unfinished download isn't taken for a
        // finished one.
        const fs::path incoming = folder / ("incoming-" + Uuid::random().toString());
        auto report = [&](std::function<void(NetworkCaptureDevice&)> work) {
            auto device = weak.lock();
            if (!device) return;
            device->queue_.async([weak, generation, work = std::move(work)] {
                auto device = weak.lock();
                if (device && device->current(generation)) work(*device);
            });
        };
        try {
            fs::create_directories(incoming);
            auto progress = std::make_shared<DownloadProgress>();
            const fs::path file = importVideo(url, incoming, [progress](double fraction, const std::string&) {
                progress->report(fraction);
            }, stop);
            // An importer may return normally although a stop was requested. Throwing here skips
            // the move into the cache and still reaches the clean-up below.
            if (stop.stop_requested()) throw CancellationError();
            const std::string extension = file.extension().string();
            // The stem has to be exactly the ID, as cachedVideo() searches by it. A file with no
            // extension, or with only a dot, gets ".mp4".
            const fs::path final = folder / (id + (extension.empty() || extension == "." ? ".mp4" : extension));
            std::error_code ignored;
            fs::remove(final, ignored);
            std::error_code moveError;
            fs::rename(file, final, moveError);
            if (moveError) {
                // Another file system: copy, then remove the download.
                fs::copy_file(file, final, fs::copy_options::overwrite_existing);
                fs::remove(file, ignored);
            }
            report([final](NetworkCaptureDevice& device) { device.downloaded(final, 0); });
        } catch (const CancellationError&) {
        } catch (const std::exception& e) {
            if (!stop.stop_requested()) {
                const std::string description = e.what();
                report([description](NetworkCaptureDevice& device) { device.downloadFailed(description); });
            }
        }
        // Reached after success, failure and cancellation alike, so no incoming directory is left
        // by the paths above. Errors are ignored because the outcome has already been reported.
        std::error_code ignored;
        fs::remove_all(incoming, ignored);
    });
}

void NetworkCaptureDevice::downloaded(const std::filesystem::path& file, int64_t) {
    downloadTask_.reset();
    openLoop(file);
}

void NetworkCaptureDevice::downloadFailed(const std::string& description) {
    downloadTask_.reset();
    log(LogLevel::error, LogCategory::capture, "Network source: the YouTube video could not be downloaded: " + description);
    if (auto d = delegate()) d->didFail(*this, CaptureError::startFailed(description));
    setSignal(SignalStatus::noSignal());
}

// Opens the file and then switches the device to looping. The order matters because open() begins
// with a teardown that clears the loop state. If the file can't be played, open() has already
// arranged what follows.
void NetworkCaptureDevice::openLoop(const std::filesystem::path& file) {
    open(file.string());
    if (!player_ || player_->player->status() != MediaFilePlayer::Status::readyToPlay) return;
    std::lock_guard lock(flagLock_);
    loopOffset_ = 0.0;
    audioLoop_ = AudioLoop{};
    // Until a length is known the period keeps its initial value; loopAround() then fills it in at
    // the end of the first pass.
    if (player_->player->duration() > 0) audioLoop_->period = player_->player->duration();
    lastLoopTime_.reset();
}

// Moves the stream clock on by one pass and seeks back to the start. Pictures use loopOffset_ and
// sound uses the period, so both get the same length here to stay together. A file without a
// duration uses the position it has reached.
void NetworkCaptureDevice::loopAround() {
    if (!isCapturing() || !player_ || !player_->player) return;
    MediaFilePlayer& player = *player_->player;
    const double length = player.duration() > 0 ? player.duration() : player.currentTime();
    {
        std::lock_guard lock(flagLock_);
        if (!loopOffset_) return;
        if (audioLoop_) audioLoop_->period = length;
        *loopOffset_ += length;
    }
    player.seek(0);
    player.play();
}

// MARK: - Test entries

void NetworkCaptureDevice::readerEventForTest(const HLSLiveReader::Event& event) {
    // Acts only while a reader is in place, and bypasses the identity test that real events go
    // through.
    const int64_t g = generation();
    std::weak_ptr<NetworkCaptureDevice> weak = weak_from_this();
    queue_.async([weak, g, event] {
        auto device = weak.lock();
        if (device && device->current(g) && device->reader_) device->readerEvent(event);
    });
}

NetworkCaptureDevice::Path NetworkCaptureDevice::path() {
    Path out = Path::none;
    // Waits for the queue without the isCurrent() test that stop() makes, so it has to be called
    // from another thread. The same holds for playing() and qualityLimit().
    queue_.sync([&] { out = reader_ ? Path::reader : player_ ? Path::player : Path::none; });
    return out;
}

std::optional<HLSVariant> NetworkCaptureDevice::playing() {
    std::optional<HLSVariant> out;
    queue_.sync([&] { out = playing_; });
    return out;
}

std::optional<HLSVariant> NetworkCaptureDevice::qualityLimit() {
    std::optional<HLSVariant> out;
    queue_.sync([&] { out = qualityLimit_; });
    return out;
}

// MARK: - Delivery

void NetworkCaptureDevice::deliverForTest(const PixelBufferRef& picture, double streamTime, std::optional<double> position,
                                          std::optional<FrameRate> rate) {
    const int64_t g = generation();
    std::weak_ptr<NetworkCaptureDevice> weak = weak_from_this();
    queue_.async([weak, g, picture, streamTime, position, rate] {
        auto device = weak.lock();
        if (!device || !device->current(g)) return;
        if (rate) device->frameRate_ = *rate;
        device->deliver(picture, MediaTime::fromSeconds(streamTime, 1'000'000), device->env_.clock->now(), position);
    });
}

// Sends one picture to the delegate and records that the source is alive; runs on the queue. Both
// paths end here, and an empty picture is ignored.
void NetworkCaptureDevice::deliver(const PixelBufferRef& picture, MediaTime streamTime, int64_t now,
                                   std::optional<double> mediaTime) {
    if (!picture) return;
    // The first picture of a run fixes the output size. If it is 1920 by 1080 and a reconnect
    // brings 1280 by 720, the later pictures are scaled up, so the recorded size doesn't change
    // midway.
    const std::pair<int, int> target = keptSize_.value_or(std::pair<int, int>(picture->width(), picture->height()));
    keptSize_ = target;
    PixelBufferRef delivered = picture;
    if (picture->width() != target.first || picture->height() != target.second) {
        delivered = scale(*picture, target);
        // A picture that can't be scaled is dropped before lastFrameHost_ is updated, so a series
        // of such failures ends up as a stall.
        if (!delivered) return;
    }
    const CaptureFormat format = pictureFormat(target.first, target.second, frameRate_);
    std::optional<CaptureFormat> previous;
    bool changed = false;
    {
        std::lock_guard lock(flagLock_);
        previous = activeFormat_;
        if (!activeFormat_ || activeFormat_->width != format.width || activeFormat_->height != format.height ||
            !(activeFormat_->frameRate == format.frameRate)) {
            activeFormat_ = format;
            changed = true;
        }
    }
    if (changed) {
        log(LogLevel::notice, LogCategory::format, "Network source format: " + format.description());
        // The first format is stored and logged; the delegate hears of a detected format only when
        // it replaces an earlier one.
        if (previous)
            if (auto d = delegate()) d->didDetectFormat(*this, format);
    }
    lastFrameHost_ = now;
    hadFrame_ = true;
    // A delivered picture means the trouble is over, so the same warning may be given again the
    // next time.
    warnedMessage_.reset();
    setSignal(SignalStatus::locked(format));
    CaptureFrame frame;
    frame.pixelBuffer = std::move(delivered);
    frame.format = format;
    // Times are expressed in the frame rate's timescale, so that start and duration of a frame
    // share one unit.
    frame.streamTime = streamTime.convertScale(frameRate_.timescale);
    frame.duration = MediaTime::make(frameRate_.duration, frameRate_.timescale);
    frame.hostTime = HostTime::toMediaTime(now);
    frame.hasValidSignal = true;
    if (mediaTime && std::isfinite(*mediaTime)) frame.mediaTime = mediaTime;
    if (auto d = delegate()) d->didReceiveFrame(*this, frame);
}

// Fits a picture into the kept size and returns null when no buffer is free or the transfer fails.
// The scaler and its pool are made on first use, and the pool again when the size changes.
PixelBufferRef NetworkCaptureDevice::scale(const PixelBuffer& picture, std::pair<int, int> size) {
    if (!scaler_) scaler_ = std::make_unique<LetterboxTransfer>(LetterboxTransfer::Matrix::bt709);
    if (!scalerPool_ || scalerPoolSize_ != size) {
        scalerPool_ = PixelBufferPool::create(PixelFormat::bgra, size.first, size.second, 4);
        scalerPoolSize_ = size;
    }
    PixelBufferRef out = scalerPool_ ? scalerPool_->acquire() : nullptr;
    if (!out || picture.height() < 1 || size.second < 1) return nullptr;
    const double sourceAspect = double(picture.width()) / double(picture.height());
    const double targetAspect = double(size.first) / double(size.second);
    // A picture of another shape doesn't fill the whole buffer, so the rest is made black first.
    // 1440 by 1080 in 1920 by 1080 differs by 0.44 and is filled; 854 by 480 differs by about
    // 0.001, which is only rounding, and isn't.
    if (std::abs(sourceAspect - targetAspect) > 0.005) fillBlack(*out);
    if (!scaler_->transfer(picture, *out)) return nullptr;
    return out;
}

void NetworkCaptureDevice::readerAudio(const std::vector<float>& samples, MediaTime time) {
    if (!activeFormat()) return;  // sound waits for the first picture
    const CaptureAudioPacket packet = SwitcherAudio::packet(samples, AudioFormat{48000, 2, 32}, time.convertScale(48000),
                                                            HostTime::toMediaTime(env_.clock->now()));
    if (auto d = delegate()) d->didReceiveAudio(*this, packet);
}

// Stamps, mixes and passes on sound from the player. The lock is held while the loop clock
// advances but released before the mixing and the delegate call. Sound that the loop clock rejects
// returns early and never reaches the resampler.
void NetworkCaptureDevice::playerSound(const float* const* planes, int channels, int frames, double itemTime) {
    if (frames <= 0 || !player_ || !player_->sound) return;
    std::optional<CaptureFormat> format;
    {
        std::lock_guard lock(flagLock_);
        if (!isCapturing_) return;
        format = activeFormat_;
        if (!format) return;  // sound waits for the first picture
        if (audioLoop_) {
            const auto stamp = audioLoop_->stamp(itemTime);
            if (!stamp) return;
            itemTime = *stamp;
        }
    }
    const std::vector<float> stereo = player_->sound->process(planes, channels, frames);
    // Less than one stereo pair, for instance while the resampler has nothing to give yet, makes
    // no packet.
    if (stereo.size() < 2) return;
    const int32_t timescale = format->frameRate.timescale > 0 ? format->frameRate.timescale : 48000;
    CaptureAudioPacket packet = MediaPlayer::stereoPacket(stereo, MediaTime::fromSeconds(itemTime, timescale),
                                                           HostTime::toMediaTime(env_.clock->now()));
    if (std::isfinite(itemTime)) packet.mediaTime = itemTime;
    if (auto d = delegate()) d->didReceiveAudio(*this, packet);
}

void NetworkCaptureDevice::readerEvent(const HLSLiveReader::Event& event) {
    if (event.kind == HLSLiveReader::Event::Kind::unsupported) {
        log(LogLevel::notice, LogCategory::capture,
            "Network source: " + event.text + "; playing it with the media player");
        // Works on a copy of the address, so that the opening doesn't depend on the member it came
        // from. The ladder and the playing variant stay, so trouble in the player can still step
        // down.
        open(std::string(readerURL_));
        return;
    }
    log(LogLevel::warning, LogCategory::capture, "Network source: " + event.text + "; starting again");
    if (reader_) reader_->stop();
    readerConnections_.clear();
    reader_.reset();
    // Without this the stall timer would go on ticking and could report a stall for a reader that
    // is already gone.
    timer_.reset();
    setSignal(SignalStatus::noSignal());
    // Must come before the reconnect is due, because a lowered quality limit takes effect when the
    // ladder is next looked at.
    if (event.trouble) noteTrouble();
    scheduleReconnect(event.trouble ? troubleReconnectDelay : restartReconnectDelay);
}

// MARK: - Stalls, trouble and reconnection

void NetworkCaptureDevice::startStallTimer() {
    std::weak_ptr<NetworkCaptureDevice> weak = weak_from_this();
    timer_.reset();
    timer_ = scheduler_->schedule(queue_, stallInterval, true, [weak] {
        if (auto device = weak.lock()) device->tick();
    });
}

// Pulls a due picture from the player, or, with a reader, only checks for a stall. It is reached
// from the repeating timer, from the one-shot release and directly from open(), so it must cope
// with running more often than pictures come.
void NetworkCaptureDevice::tick() {
    if (!isCapturing()) return;
    const int64_t now = env_.clock->now();
    if (!reader_) {
        if (!player_ || !player_->player) return;
        MediaFilePlayer& player = *player_->player;
        const double itemTime = player.itemTime(now);
        auto picture = player.advance(itemTime);
        if (playerLimitReached()) return;
        std::optional<double> offset;
        {
            std::lock_guard lock(flagLock_);
            // The offset is copied before loopAround() raises it, so a picture pulled at the end
            // of a pass still gets that pass's offset. With a length of 60, the second pass ends
            // near 119.98 and the third begins near 120.02.
            offset = loopOffset_;
        }
        if (offset && player.takeEnded()) loopAround();
        // Done before deliver(), because the delegate may call stop() on this queue, and that
        // destroys the player this refers to.
        scheduleRelease(player, now);
        if (picture) {
            if (!offset) {
                deliver(picture->buffer, MediaTime::fromSeconds(itemTime, 1'000'000), now, picture->displayTime);
                return;
            }
            // On a loop the passes follow each other on the stream clock; a picture that is not
            // later than the last one (around the seek back) is dropped.
            const double streamTime = *offset + itemTime;
            if (lastLoopTime_ && streamTime <= *lastLoopTime_) return;
            lastLoopTime_ = streamTime;
            deliver(picture->buffer, MediaTime::fromSeconds(streamTime, 1'000'000), now,
                    *offset + picture->displayTime);
            return;
        }
    }
    const double elapsed = HostTime::toSeconds(now - lastFrameHost_);
    // A source that hasn't shown a picture yet gets its own limit, separate from the one between
    // pictures. stallHandled_ then keeps later ticks from reporting the same stall again.
    const double limit = hadFrame_ ? pictureLimit : firstPictureLimit;
    if (elapsed > limit && !stallHandled_) reportStall();
}

// Reports the loss and plans a new attempt. When called from tick(), the old source stays in place
// until the reconnect tears it down.
void NetworkCaptureDevice::reportStall() {
    stallHandled_ = true;
    log(LogLevel::warning, LogCategory::capture, "Network source stalled");
    setSignal(SignalStatus::noSignal());
    noteTrouble();
    scheduleReconnect(troubleReconnectDelay);
}

void NetworkCaptureDevice::scheduleRelease(const MediaFilePlayer& player, int64_t now) {
    const std::optional<int64_t> due = player.nextPictureHostTime();
    if (!due) return;
    // Just after the due time, so that the picture counts as due when the tick runs.
    const double seconds = std::max(0.0, HostTime::toSeconds(*due - now)) + releaseMargin;
    std::weak_ptr<NetworkCaptureDevice> weak = weak_from_this();
    releaseWork_ = scheduler_->schedule(queue_, seconds, false, [weak] {
        if (auto device = weak.lock()) device->tick();
    });
}

// Counts trouble with the playing variant and lowers the quality limit at the second case within
// troubleWindow. With a ladder of 1080, 720 and 480 lines, two stalls at 1080 set the limit to
// 720. It only sets the limit; the reconnect that the callers arrange does the switch.
void NetworkCaptureDevice::noteTrouble() {
    if (!playing_) return;
    auto at = std::find(ladder_.begin(), ladder_.end(), *playing_);
    // With nothing lower to go to, the trouble isn't counted and the reconnect tries the same
    // variant again.
    if (at == ladder_.end() || std::next(at) == ladder_.end()) return;
    const double now = HostTime::toSeconds(env_.clock->now());
    std::erase_if(troubleTimes_, [&](double t) { return now - t >= troubleWindow; });
    troubleTimes_.push_back(now);
    if (troubleTimes_.size() < 2) return;
    // Starts the count afresh, so the lower variant also has to fail twice before the next step
    // down.
    troubleTimes_.clear();
    const HLSVariant& lower = *std::next(at);
    qualityLimit_ = lower;
    log(LogLevel::warning, LogCategory::capture,
        "Network source: " + playing_->label() + " keeps stalling; stepping down to " + lower.label());
    if (auto d = delegate())
        d->didWarn(*this, info_.name + " can't keep up at " + playing_->label() + " on this connection, so it now plays " +
                              lower.label() + ". The next recording checks again.");
}

// Plans one new attempt after the given delay, replacing an earlier plan. It is tied to the
// current generation, so a stop or new start makes it void, and after a stop nothing is planned.
void NetworkCaptureDevice::scheduleReconnect(double seconds) {
    int64_t g;
    {
        std::lock_guard lock(flagLock_);
        if (!isCapturing_) return;
        g = generation_;
    }
    reconnectWork_.reset();
    std::weak_ptr<NetworkCaptureDevice> weak = weak_from_this();
    reconnectWork_ = scheduler_->schedule(queue_, seconds, false, [weak, g] {
        auto device = weak.lock();
        if (!device || !device->current(g)) return;
        log(LogLevel::notice, LogCategory::capture, "Network source: reconnecting");
        device->resolveAndOpen(g);
    });
}

// MARK: - Signal and warnings

void NetworkCaptureDevice::setSignal(const SignalStatus& status) {
    {
        // Notifies only on a real change. The lock ends before the delegate is called, so the
        // delegate can read signalStatus() or call stop() from inside the callback.
        std::lock_guard lock(flagLock_);
        if (signalStatus_ == status) return;
        signalStatus_ = status;
    }
    if (auto d = delegate()) d->signalDidChange(*this, status);
}

// Holds back a warning equal to the last one, so a source that keeps failing the same way warns
// once over its reconnects. Only the latest text is remembered: a different warning in between
// lets the first be shown again.
void NetworkCaptureDevice::warnOnce(const std::string& message) {
    if (warnedMessage_ == message) return;
    warnedMessage_ = message;
    if (auto d = delegate()) d->didWarn(*this, message);
}

}  // namespace velmorant
