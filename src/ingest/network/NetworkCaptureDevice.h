#pragma once
// The input of the network source: one URL (an HLS stream, a media file served over HTTP, or a
// YouTube live link) made into a capture device.
//
// An HLS address goes through its multivariant playlist: the playable variants form a ladder,
// a measurement of the link chooses one, and H.264 variants play through the HLS reader while
// everything else (other codecs, files over HTTP, what the reader refuses) plays through the
// media file player on FFmpeg, pulled 120 times a second and at the time each decoded picture
// falls due; the player holds to the reader's playlist size limit, and its opening to the time
// a first picture is given. Every picture is scaled to the size of the first one, every sound
// becomes 48 kHz stereo 32-bit packets. A stall, a failure of the player or a restart of the
// reader schedules a reconnection; trouble that repeats steps down the ladder.
//
// All work runs on the device's serial queue. Every asynchronous step carries the generation
// it was started in and does nothing when it comes back to a newer one; `start` and `stop`
// begin a new generation.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/LetterboxTransfer.h"
#include "base/PixelBuffer.h"
#include "base/SerialQueue.h"
#include "base/StereoResampler.h"
#include "capture/CaptureDevice.h"
#include "capture/FrameRate.h"
#include "ingest/hls/HLSLiveReader.h"
#include "ingest/hls/HLSVariants.h"
#include "media/StereoDownmix.h"
#include "youtube/YouTubeLiveResolver.h"

namespace velmorant {

class MediaFilePlayer;

/// The timers of a network input: its stall watch, its picture pull and its reconnection
/// delays. Tests give one that runs on a hand-driven clock.
class NetworkCaptureScheduler {
public:
    /// Destroying it cancels the work: no run starts afterwards.
    struct Work {
        virtual ~Work() = default;
    };
    virtual ~NetworkCaptureScheduler() = default;
    /// Runs `work` on `queue` after `seconds`, and every `seconds` after that when `repeats`.
    virtual std::unique_ptr<Work> schedule(SerialQueue& queue, double seconds, bool repeats,
                                           std::function<void()> work) = 0;
    /// Real timers on the host clock.
    static std::shared_ptr<NetworkCaptureScheduler> system();
};

/// A playlist as fetched: its text, or none when it could not be had.
struct NetworkPlaylistAnswer {
    std::optional<std::string> text;
    /// Set when the answer ran past the size limit (an endless body, a giant line): the
    /// reason. No other reader, FFmpeg's included, may then be given the same address.
    std::optional<std::string> tooLarge;
};

/// What a network input needs from outside, replaceable in tests.
struct NetworkCaptureEnvironment {
    HostClock* clock = &HostClock::system();
    /// Null: real timers.
    std::shared_ptr<NetworkCaptureScheduler> scheduler;
    /// Recognises YouTube links; none: no link counts as one.
    std::shared_ptr<const YouTubeLiveResolver> youTube;
    /// Resolves a YouTube link to its HLS manifest (`YouTubeLiveResolver::resolve` of
    /// `youTube` when not given).
    std::function<std::shared_ptr<YouTubeLiveResolver::Handle>(std::string url, YouTubeLiveResolver::Completion)>
        resolve;
    /// Fetches a playlist, blocking, on a thread of its own: the body, or none on failure.
    /// Default: an HTTP request with a 10 s time-out and the HLS reader's size limit.
    std::function<NetworkPlaylistAnswer(const std::string& url, std::stop_token stop)> fetch;
    /// Measures the link on `url` for 6 s and calls `done` once with bits per second or none,
    /// from any thread; the handle cancels the measurement when destroyed (`done` is then not
    /// called). Default: a ThroughputProbe.
    std::function<std::shared_ptr<void>(const std::string& url, std::function<void(std::optional<double>)> done)>
        measure;
    /// Whether a CODECS value can be decoded here. Default: `NetworkCaptureDevice::isPlayable`.
    std::function<bool(const std::string& codecs)> isPlayable;
    /// Downloads a YouTube video into a folder and answers the file (blocking, on a thread of
    /// its own; throws, `CancellationError` once `stop` is requested). Without it an ordinary
    /// video cannot be played.
    std::function<std::filesystem::path(const std::string& url, const std::filesystem::path& into,
                                        const std::function<void(double fraction, const std::string& text)>& progress,
                                        std::stop_token stop)>
        importVideo;
    /// Where downloaded videos are kept; empty: `NetworkCaptureDevice::videoCacheDirectory()`.
    std::filesystem::path videoCache;
    HLSLiveReaderOptions readerOptions;
    /// A read of the player that receives nothing for this long fails.
    double playerReadTimeoutSeconds = 10;
    /// The player's opening gives up after this long, and counts as a stall; none: the time
    /// the stall watch gives a first picture.
    std::optional<double> playerOpenLimitSeconds;
};

class NetworkCaptureDevice final : public CaptureDevice, public std::enable_shared_from_this<NetworkCaptureDevice> {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.network.capture";
    /// A stall is reported after this long without a picture since the opening...
    static constexpr double firstPictureLimit = 20;
    /// ...or since the last picture.
    static constexpr double pictureLimit = 4;
    static constexpr double troubleReconnectDelay = 5;
    static constexpr double restartReconnectDelay = 0.5;
    /// Two troubles within this many seconds step down the ladder.
    static constexpr double troubleWindow = 120;

    static std::shared_ptr<NetworkCaptureDevice> create(std::string url, NetworkCaptureEnvironment environment = {});
    /// The device of a stream address: manufacturer network, the address as it was given. Whoever
    /// expects the device of an address asks here, so both sides name it alike.
    static CaptureDeviceID deviceID(const std::string& url);
    ~NetworkCaptureDevice() override;

    // CaptureDevice
    CaptureDeviceInfo info() const override { return info_; }
    bool isCapturing() const override;
    std::optional<CaptureFormat> activeFormat() const override;
    SignalStatus signalStatus() const override;
    std::vector<CaptureFormat> supportedFormats(CaptureConnection) const override { return {}; }
    /// Never fails: opening goes on in the background and reports through the signal status.
    void start(const CaptureConfiguration& configuration) override;
    /// From any thread, the device's own queue included.
    void stop() override;

    const std::string& sourceURL() const { return sourceURL_; }
    /// Waits until the work queued before this call has run.
    void drain() { queue_.drain(); }

    /// An HLS address: path extension "m3u8" (any case), a path containing "/manifest/hls",
    /// or the video service's manifest host.
    static bool isHLS(const std::string& url,
                      std::string_view manifestHost = YouTubeServiceConfiguration{}.manifestHost);
    /// The decoder of an RFC 6381 codec list exists for every entry that names a known
    /// family (avc1/avc3, hvc1/hev1, mp4a, av01, vp09, ac-3, ec-3); unknown entries fail.
    static bool isPlayable(const std::string& codecs);
    /// The measured choice: the first variant whose bandwidth is at most 0.9 × `measured`,
    /// the last when none is, the first without a measurement.
    static const HLSVariant& choose(const std::vector<HLSVariant>& ladder, std::optional<double> measured);
    /// The first variant of `ladder` not above `limit` (lower height, or the same height at no
    /// greater frame rate); the last when every variant is above it.
    static const HLSVariant& limited(const std::vector<HLSVariant>& ladder, const HLSVariant& limit);
    /// The colour space of network pictures: rec709 up to 1080 lines, rec2020 above.
    static CaptureFormat pictureFormat(int width, int height, FrameRate rate);

    /// The identifier of the video a YouTube link names (watch, short, "/live/" and "/embed/"
    /// links): letters, digits, "-" and "_" only; none otherwise.
    static std::optional<std::string> youTubeVideoID(const std::string& url, const YouTubeLiveResolver& resolver);
    /// The caches folder, then "com.torvanel.Velmorant", then "YouTube Videos".
    static std::filesystem::path videoCacheDirectory();
    /// The first file (by name) in `folder` whose name without extension is `id`.
    static std::optional<std::filesystem::path> cachedVideo(const std::string& id, const std::filesystem::path& folder);

    /// Stamps the sound of a looped video: item times that restart with each pass become times
    /// that keep rising.
    struct AudioLoop {
        /// Length of one pass in seconds; 0 until known.
        double period = 0;
        int64_t pass = 0;
        double lastItem = -1;
        double lastStamp = -1;
        /// The stamp of sound at item time `x` seconds, or none: sound past the end of a pass
        /// and sound that would go back in time are dropped.
        std::optional<double> stamp(double x);
    };

    /// Logs a download's progress at each new quarter ("… 25% downloaded" … 100), once each,
    /// from any thread.
    class DownloadProgress {
    public:
        void report(double fraction);

    private:
        std::mutex mutex_;
        int lastQuarter_ = 0;
    };

    /// The player's sound as packets: mixed to stereo, converted to 48 kHz, samples clamped
    /// (NaN as silence). Made once per opening from the sound's rate and layout.
    class PlayerSound {
    public:
        PlayerSound(double sampleRate, const AVChannelLayout* layout);
        /// Interleaved stereo floats at 48 kHz for one planar buffer.
        std::vector<float> process(const float* const* planes, int channels, int frames);

    private:
        std::optional<StereoDownmix> mix_;
        std::optional<StereoResampler> resampler_;
    };

    // What the sources hand over, reachable for tests that play a source by hand. Each does
    // nothing unless `generation` is the current one and the device is capturing.
    /// A picture with its stream time in seconds, its position in the source and, when given,
    /// a new picture rate.
    void deliverForTest(const PixelBufferRef& picture, double streamTime, std::optional<double> position,
                        std::optional<FrameRate> rate = std::nullopt);
    int64_t generation() const;
    /// An event of the current reader, as if the reader had raised it.
    void readerEventForTest(const HLSLiveReader::Event& event);
    /// Whether the reader path, the player path or neither is open.
    enum class Path { none, reader, player };
    Path path();
    /// The variant playing and the quality limit.
    std::optional<HLSVariant> playing();
    std::optional<HLSVariant> qualityLimit();

private:
    struct Task;
    struct PlayerState;

    NetworkCaptureDevice(std::string url, NetworkCaptureEnvironment environment);

    bool current(int64_t generation) const;
    bool isYouTube(const std::string& url) const;
    /// `isHLS` with the manifest host of the YouTube settings in use.
    bool isHLSAddress(const std::string& url) const;
    /// Runs `body` on a thread of its own; the stop source cancels it.
    std::stop_source runTask(std::function<void(std::stop_token)> body);

    void resolveAndOpen(int64_t generation);
    void openBest(const std::string& url, int64_t generation);
    void playlistArrived(const std::string& url, const std::string& text, int64_t generation);
    /// A playlist no path may play: logged as the failure `problem`, `warning` for the operator.
    void refusePlaylist(const std::string& problem, const std::string& warning);
    void measureThenPlay(const std::vector<HLSVariant>& ladder, int64_t generation);
    void chooseAndPlay(const std::vector<HLSVariant>& ladder, std::optional<double> measured);
    void play(const HLSVariant& variant);
    void openReader(const std::string& video, const std::optional<std::string>& audio);
    void open(const std::string& url);
    void tearDown();
    void setSignal(const SignalStatus& status);
    void warnOnce(const std::string& message);
    void resolved(YouTubeLiveResolver::Result result, int64_t generation);
    void openVideo(int64_t generation);
    void downloaded(const std::filesystem::path& file, int64_t generation);
    void downloadFailed(const std::string& description);
    void openLoop(const std::filesystem::path& file);
    void loopAround();
    std::filesystem::path cacheFolder() const;

    void deliver(const PixelBufferRef& picture, MediaTime streamTime, int64_t now, std::optional<double> mediaTime);
    PixelBufferRef scale(const PixelBuffer& picture, std::pair<int, int> size);
    void tick();
    /// Schedules a tick for the moment the player's next decoded picture falls due.
    void scheduleRelease(const MediaFilePlayer& player, int64_t now);
    void startStallTimer();
    /// Logs the stall, drops the signal and schedules the reconnection (once per opening).
    void reportStall();
    /// When one of the player's own limits ended its input (a playlist past the size limit,
    /// an opening past the first picture's time): closes it, reports why, and answers true.
    bool playerLimitReached();
    void readerAudio(const std::vector<float>& samples, MediaTime time);
    void readerEvent(const HLSLiveReader::Event& event);
    void playerSound(const float* const* planes, int channels, int frames, double itemTime);
    void noteTrouble();
    void scheduleReconnect(double seconds);
    std::string hostText(const std::string& url, const char* fallback) const;

    const CaptureDeviceInfo info_;
    const std::string sourceURL_;
    NetworkCaptureEnvironment env_;
    std::shared_ptr<NetworkCaptureScheduler> scheduler_;

    mutable std::mutex flagLock_;
    std::optional<CaptureFormat> activeFormat_;
    SignalStatus signalStatus_;
    bool isCapturing_ = false;
    int64_t generation_ = 0;
    /// Present while a downloaded video plays on a loop: the length of the passes played.
    std::optional<double> loopOffset_;
    std::optional<AudioLoop> audioLoop_;
    /// Set to make the current player's blocking reads give up.
    std::shared_ptr<std::atomic<bool>> playerCancel_;

    SerialQueue queue_;

    // On the queue.
    std::unique_ptr<PlayerState> player_;
    std::unique_ptr<NetworkCaptureScheduler::Work> timer_;
    /// The player path's release at the time the next decoded picture falls due, beside the pull.
    std::unique_ptr<NetworkCaptureScheduler::Work> releaseWork_;
    std::unique_ptr<NetworkCaptureScheduler::Work> reconnectWork_;
    std::shared_ptr<YouTubeLiveResolver::Handle> resolveHandle_;
    std::optional<std::stop_source> playlistTask_;
    std::optional<std::stop_source> downloadTask_;
    std::optional<double> lastLoopTime_;
    std::shared_ptr<HLSLiveReader> reader_;
    /// The address the reader reads (the player takes it over when the reader cannot).
    std::string readerURL_;
    ConnectionBag readerConnections_;
    std::shared_ptr<void> probe_;
    int64_t lastFrameHost_ = 0;
    bool stallHandled_ = false;
    bool hadFrame_ = false;
    FrameRate frameRate_{1, 30};
    std::optional<std::string> warnedMessage_;
    std::vector<HLSVariant> ladder_;
    std::optional<HLSVariant> playing_;
    std::optional<HLSVariant> qualityLimit_;
    std::optional<std::pair<int, int>> keptSize_;
    std::unique_ptr<LetterboxTransfer> scaler_;
    std::shared_ptr<PixelBufferPool> scalerPool_;
    std::pair<int, int> scalerPoolSize_{0, 0};
    std::vector<double> troubleTimes_;
    std::pair<double, double> preferredSize_{1920, 1080};

    // Threads of playlist requests, joined when the device goes.
    std::mutex tasksLock_;
    std::vector<std::unique_ptr<Task>> tasks_;
};

}  // namespace velmorant
