#pragma once
// Plays a media playlist entry by entry into a ProgramBus as its `media` source: movies and
// sound files through a MediaFilePlayer, stills decoded once and held for their time. A 120 Hz
// tick on the player's queue takes the picture due from the file player, sends it to the bus,
// runs the stills' deadlines and publishes the status. The file's sound is mixed down to
// stereo, given the player's volume and mute, converted to 48 kHz and handed to the bus as
// 32-bit integer packets.
//
// Every operation only enqueues its work on the player's queue. Status changes and the end of a
// playlist are told to listeners on that queue, with no lock held.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/MediaFilePlayer.h"
#include "base/PixelBuffer.h"
#include "base/SerialQueue.h"
#include "base/StereoResampler.h"
#include "base/Uuid.h"
#include "capture/CaptureAudioPacket.h"
#include "capture/CaptureFormat.h"
#include "media/MediaAsset.h"
#include "media/MediaPlayerStatus.h"
#include "media/MediaPlaylist.h"
#include "media/SoundBackground.h"
#include "media/StereoDownmix.h"

namespace velmorant {

class ProgramBus;

class MediaPlayer : public std::enable_shared_from_this<MediaPlayer> {
public:
    using Assets = std::function<std::map<Uuid, MediaAsset>()>;

    /// What drives the tick. The default runs a strict 120 Hz RepeatingTimer on the queue;
    /// tests fire ticks by hand. A tick stops when its handle is destroyed.
    class TickDriver {
    public:
        struct Handle {
            virtual ~Handle() = default;
        };
        virtual ~TickDriver() = default;
        /// Starts calling `tick` on `queue` 120 times a second.
        virtual std::unique_ptr<Handle> start(SerialQueue& queue, std::function<void()> tick) = 0;
    };

    struct Options {
        HostClock* clock = &HostClock::system();
        /// Null: the strict 120 Hz timer.
        std::shared_ptr<TickDriver> ticks;
    };

    static constexpr int ticksPerSecond = 120;
    /// A still, and the picture of a sound file, are sent again every this many ticks.
    static constexpr uint64_t resendTicks = 12;

    static std::shared_ptr<MediaPlayer> create(std::shared_ptr<ProgramBus> bus, std::string name, bool isPreview,
                                               Assets assets, Options options);
    static std::shared_ptr<MediaPlayer> create(std::shared_ptr<ProgramBus> bus, std::string name, bool isPreview,
                                               Assets assets) {
        return create(std::move(bus), std::move(name), isPreview, std::move(assets), Options{});
    }
    virtual ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    /// Stops the tick and the entry, ends the listeners' connections. Idempotent; not from the
    /// player's own queue.
    void shutdown();

    /// "com.torvanel.Velmorant.media", plus "." and the lower-cased, hyphenated name unless
    /// the name is "Media".
    static std::string queueLabel(const std::string& name);

    /// Every published status, on the player's queue.
    [[nodiscard]] Connection connectStatusChange(std::function<void(const MediaPlayerStatus&)> listener);
    /// The playlist's id when it has played out or cannot play, on the player's queue.
    [[nodiscard]] Connection connectPlaylistEnded(std::function<void(const Uuid&)> listener);

    // The transport is virtual so that the coordinator's tests can script a player.
    virtual void play(const MediaPlaylist& playlist, int startAt);
    virtual void cue(const MediaPlaylist& playlist, int item, double at, bool autoplay, bool skipsUnplayable,
                     std::function<void()> onFirstFrame);
    virtual void play();
    virtual void pause();
    virtual void stop(std::function<void()> then = nullptr);
    void next();
    void previous();
    /// Seeks the current entry. Only the latest of the seeks still waiting on the queue runs: a
    /// fast scrub never leaves the player working through positions the pointer has left.
    virtual void seek(double to);
    void setVolume(float volume);
    void setMuted(bool muted);
    void setLoopAll(bool loopAll);
    /// Calls `reader` on the queue with the status and the playback seconds.
    virtual void snapshot(std::function<void(const MediaPlayerStatus&, double)> reader);
    virtual void playlistDidChange(const MediaPlaylist& playlist);

    /// What a sound-only entry shows; read when such an entry loads.
    void setSoundBackground(const SoundBackground& background);
    /// The published status and playback seconds, read together.
    virtual std::pair<MediaPlayerStatus, double> statusAndSeconds() const;
    MediaPlayerStatus status() const { return statusAndSeconds().first; }
    const std::string& logName() const { return logName_; }
    /// Waits until the work queued before this call has run.
    void drain() { queue_.drain(); }

    /// A still as a BGRA picture over black: at most 3840 pixels on the longer side, even
    /// sizes (at least 2); none when it cannot be decoded.
    static std::optional<std::pair<PixelBufferRef, CaptureFormat>> picture(const std::filesystem::path& file);
    /// Opaque black BGRA; none when the buffer cannot be made.
    static PixelBufferRef blackBGRA(int width, int height);

    // The sound path, fed by the file player on the player's queue.
    /// The rate and channel layout of the entry's sound, before its first buffer.
    void tapPrepared(double sampleRate, const AVChannelLayout* layout = nullptr);
    /// One decoded buffer: `channels` planes of `frames` float samples.
    void handleTapAudio(const float* const* planes, int channels, int frames);
    /// A float sample as a 32-bit integer: clamped to ±1, rounded, NaN as 0.
    static int32_t sampleToInt32(float sample);
    /// Interleaved stereo floats at 48 kHz as a packet of 32-bit integers (`sampleToInt32`).
    static CaptureAudioPacket stereoPacket(const std::vector<float>& samples, MediaTime streamTime, MediaTime hostTime);
    /// The resampler of the current entry's sound (none at 48 kHz); for inspection.
    std::optional<double> resamplerStep() const;

protected:
    MediaPlayer(std::shared_ptr<ProgramBus> bus, std::string name, bool isPreview, Assets assets, Options options);

private:

    template <class F>
    void enqueue(F&& work);
    void publish(const std::function<void(MediaPlayerStatus&)>& change);
    void setSeconds(double seconds);
    void startPlaylist(const MediaPlaylist& playlist, int index);
    void loadCurrent(bool autoplay, std::optional<double> startAt);
    void loadVideo(const MediaAsset& asset, std::optional<double> trim, bool autoplay);
    bool loadImage(const MediaAsset& asset, double hold, bool autoplay);
    std::optional<std::pair<PixelBufferRef, CaptureFormat>> backgroundPicture();
    void startTimer();
    void tick();
    void applyPendingSeek();
    void submitImage();
    void imagePause();
    void imageResume();
    void itemEnded();
    void advance(bool forced);
    void skipUnplayable(const std::string& message);
    void tearDown();
    void endPlaylist();
    void firePendingFirstFrame();
    double now() const;

    HostClock& clock_;
    SerialQueue queue_;
    const std::shared_ptr<ProgramBus> bus_;
    const std::string logName_;
    const Assets assets_;
    const bool isPreview_;
    std::shared_ptr<TickDriver> ticks_;

    // Touched on the queue only.
    std::unique_ptr<MediaFilePlayer> player_;
    std::unique_ptr<TickDriver::Handle> timer_;
    std::optional<MediaPlaylist> playlist_;
    int index_ = 0;
    PixelBufferRef imageBuffer_;
    std::optional<CaptureFormat> imageFormat_;
    std::optional<double> imageDeadline_;  // host seconds
    double imageHold_ = 0;
    bool itemLoop_ = false;
    int consecutiveFailures_ = 0;
    uint64_t loadGeneration_ = 0;
    std::optional<double> pendingSeek_;
    std::optional<double> cueTarget_;
    std::function<void()> pendingFirstFrame_;
    bool awaitingSeek_ = false;
    bool noSkipUntilFirstFrame_ = false;
    double itemIn_ = 0;
    bool soundOnly_ = false;
    std::optional<std::pair<PixelBufferRef, CaptureFormat>> soundPicture_;
    bool soundPictureShown_ = false;
    uint64_t tickCount_ = 0;

    mutable std::mutex statusLock_;
    MediaPlayerStatus status_;
    double seconds_ = 0;

    mutable std::mutex tapLock_;
    std::optional<StereoResampler> resampler_;
    std::shared_ptr<const StereoDownmix> downmix_;
    float tapGain_ = -1;

    mutable std::mutex settingsLock_;
    SoundBackground soundBackground_ = SoundBackground::black();

    std::atomic<bool> isShutDown_{false};
    /// Seeks asked for so far; a queued seek runs only while it is the latest.
    std::atomic<uint64_t> seekRequests_{0};

    Signal<const MediaPlayerStatus&> statusChanged_;
    Signal<const Uuid&> playlistEnded_;
};

}  // namespace velmorant
