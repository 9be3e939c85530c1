/*
 * Plays a playlist of video, sound and still-image items, sending pictures and audio packets to
 * the program bus. Transport calls are queued on one serial queue, where playlist, index and
 * loaded item are changed without a lock; status, settings and audio tap state have their own
 * locks because they are also read or set directly by callers. A playlist is stored first, then
 * loadCurrent tears down the old item, loads the new one and starts a timer. Each tick then
 * applies a waiting seek, submits pictures, updates the position and detects the end, which leads
 * through itemEnded and advance back to loadCurrent. Items that cannot be played go through
 * skipUnplayable, which moves on or stops.
 */
#include "media/MediaPlayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "base/EngineOwnership.h"
#include "base/Int32Samples.h"
#include "base/RepeatingTimer.h"
#include "capture/DisplayFrame.h"
#include "diagnostics/AppLog.h"
#include "media/StillImage.h"
#include "program/ProgramBus.h"

namespace velmorant {

namespace {

constexpr int maxStillSide = 3840;
// In seconds, either side of the cue target. With a target of 6.0, a picture at 5.8 counts as the
// cued one and a picture at 5.2 does not.
constexpr double firstFrameTolerance = 0.3;
// Upper limit on the length of a volume ramp, counted in source frames because the gain is applied
// before resampling. At 48 kHz, 480 frames last 10 ms; a lower source rate makes the ramp longer.
constexpr int rampFrames = 480;

// Default tick source, used when the options bring none. The returned handle owns the timer, so
// dropping the handle is what stops the ticks. The queue is passed to the timer by address and
// must outlive the handle.
class TimerTicks final : public MediaPlayer::TickDriver {
public:
    explicit TimerTicks(HostClock& clock) : clock_(clock) {}
    std::unique_ptr<Handle> start(SerialQueue& queue, std::function<void()> tick) override {
        auto handle = std::make_unique<TimerHandle>();
        handle->timer = std::make_unique<RepeatingTimer>(
            queue.label(), 1, MediaPlayer::ticksPerSecond, 1'000'000, [tick = std::move(tick)](uint64_t) { tick(); },
            clock_, &queue);
        handle->timer->start();
        return handle;
    }

private:
    struct TimerHandle final : Handle {
        std::unique_ptr<RepeatingTimer> timer;
        ~TimerHandle() override { timer->stop(); }
    };
    // Held by reference, so the clock must outlive this object.
    HostClock& clock_;
};

CaptureFormat bgraFormat(int width, int height, FrameRate rate) {
    CaptureFormat format;
    format.width = width;
    format.height = height;
    format.frameRate = rate;
    format.scanMode = ScanMode::progressive;
    format.pixelFormat = CapturePixelFormat::bgra8;
    format.colorspace = VideoColorspace::rec709;
    return format;
}

void log(LogLevel level, LogCategory category, std::string message) {
    // The message is moved out when the lambda runs, so the lambda can supply the text only once.
    AppLog::shared().log(level, category, [&] { return std::move(message); });
}

}  // namespace

// Builds a label per player: the name "Media" gets the bare base label, while "Preview Two" gets
// the suffix ".preview-two".
std::string MediaPlayer::queueLabel(const std::string& name) {
    std::string label = "com.torvanel.Velmorant.media";
    if (name == "Media") return label;
    std::string suffix = name;
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    for (char& c : suffix) c = c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
    return label + "." + suffix;
}

// Players have to be held by a shared_ptr, since enqueue and startTimer rely on weak_from_this;
// with no shared owner the weak pointer would be empty and their work would be dropped.
std::shared_ptr<MediaPlayer> MediaPlayer::create(std::shared_ptr<ProgramBus> bus, std::string name, bool isPreview,
                                                 Assets assets, Options options) {
    auto* player = new MediaPlayer(std::move(bus), std::move(name), isPreview, std::move(assets), std::move(options));
    return shareEngine(player, player->queue_);
}

// Members are initialised in the order the class declares them, not in the order of this list.
// clock_ has to come before queue_ and ticks_, which use it, and queue_ before logName_, which
// moves the name that queueLabel reads.
MediaPlayer::MediaPlayer(std::shared_ptr<ProgramBus> bus, std::string name, bool isPreview, Assets assets,
                         Options options)
    : clock_(options.clock ? *options.clock : HostClock::system()),
      queue_(queueLabel(name), SerialQueue::Priority::userInteractive, clock_),
      bus_(std::move(bus)),
      logName_(std::move(name)),
      assets_(std::move(assets)),
      isPreview_(isPreview),
      ticks_(options.ticks ? std::move(options.ticks) : std::make_shared<TimerTicks>(clock_)) {}

MediaPlayer::~MediaPlayer() { shutdown(); }

void MediaPlayer::shutdown() {
    // The exchange lets one caller through, so an explicit shutdown followed by the destructor
    // tears down once. Setting the flag first also makes enqueue refuse new work and makes work
    // already queued return without effect.
    if (isShutDown_.exchange(true)) return;
    // Teardown runs on the queue so that it cannot overlap a tick or a queued operation. Listeners
    // are disconnected after the drain, when that work has finished.
    queue_.sync([this] {
        tearDown();
        pendingFirstFrame_ = nullptr;
    });
    queue_.drain();
    statusChanged_.disconnectAll();
    playlistEnded_.disconnectAll();
}

// Runs work on the queue with the player as its argument. After shutdown the work is dropped
// silently, so callbacks handed to stop, cue or snapshot may never be called.
template <class F>
void MediaPlayer::enqueue(F&& work) {
    if (isShutDown_.load()) return;
    // A weak pointer keeps queued work from extending the player's life; the lock holds the player
    // for the duration of the work. The flag is tested again here because shutdown may have begun
    // after the work was queued.
    queue_.async([weak = weak_from_this(), work = std::forward<F>(work)]() mutable {
        if (auto self = weak.lock(); self && !self->isShutDown_.load()) work(*self);
    });
}

Connection MediaPlayer::connectStatusChange(std::function<void(const MediaPlayerStatus&)> listener) {
    return statusChanged_.connect(std::move(listener));
}

Connection MediaPlayer::connectPlaylistEnded(std::function<void(const Uuid&)> listener) {
    return playlistEnded_.connect(std::move(listener));
}

double MediaPlayer::now() const { return HostTime::toSeconds(clock_.now()); }

// Changes the status under the lock but emits a copy after releasing it, so a listener can read
// the status again without deadlocking on statusLock_.
void MediaPlayer::publish(const std::function<void(MediaPlayerStatus&)>& change) {
    MediaPlayerStatus copy;
    {
        std::lock_guard lock(statusLock_);
        change(status_);
        copy = status_;
    }
    statusChanged_.emit(copy);
}

// Updates the fine-grained play time without notifying listeners. File playback calls this on
// ticks but publishes the coarser status position less often.
void MediaPlayer::setSeconds(double seconds) {
    std::lock_guard lock(statusLock_);
    seconds_ = seconds;
}

std::pair<MediaPlayerStatus, double> MediaPlayer::statusAndSeconds() const {
    std::lock_guard lock(statusLock_);
    return {status_, seconds_};
}

// Takes effect when the next sound item is loaded, because backgroundPicture reads the setting at
// load time.
void MediaPlayer::setSoundBackground(const SoundBackground& background) {
    std::lock_guard lock(settingsLock_);
    soundBackground_ = background;
}

// Returns nothing while no resampler is in use, either because no sound has been prepared or
// because the source already runs at the output rate.
std::optional<double> MediaPlayer::resamplerStep() const {
    std::lock_guard lock(tapLock_);
    if (!resampler_) return std::nullopt;
    return resampler_->step;
}

// MARK: - Operations

void MediaPlayer::play(const MediaPlaylist& playlist, int startAt) {
    enqueue([playlist, startAt](MediaPlayer& p) {
        p.pendingFirstFrame_ = nullptr;
        p.noSkipUntilFirstFrame_ = false;
        p.startPlaylist(playlist, startAt);
        p.loadCurrent(true, std::nullopt);
    });
}

// Loads an item at a given position and calls onFirstFrame once the cued picture, or the sound, is
// ready. With skipsUnplayable false, a failure before that point stops on the item instead of
// moving to the next, and the callback is discarded.
void MediaPlayer::cue(const MediaPlaylist& playlist, int item, double at, bool autoplay, bool skipsUnplayable,
                      std::function<void()> onFirstFrame) {
    enqueue([playlist, item, at, autoplay, skipsUnplayable, onFirstFrame = std::move(onFirstFrame)](MediaPlayer& p) {
        p.pendingFirstFrame_ = onFirstFrame;
        p.noSkipUntilFirstFrame_ = !skipsUnplayable;
        p.startPlaylist(playlist, item);
        // Passing a start position, even 0, makes loadCurrent treat the load as a cue and wait for
        // a seek; play passes none.
        p.loadCurrent(autoplay, std::max(at, 0.0));
    });
}

// Must run before loadCurrent, which reads the playlist and index set here. An index outside the
// list is clamped: 7 in a list of 3 becomes 2. Clearing the failure count gives the new playlist a
// full round of attempts.
void MediaPlayer::startPlaylist(const MediaPlaylist& playlist, int index) {
    playlist_ = playlist;
    const int count = int(playlist.items.size());
    index_ = count == 0 ? 0 : std::clamp(index, 0, count - 1);
    consecutiveFailures_ = 0;
    publish([&](MediaPlayerStatus& s) {
        s.playlistID = playlist.id;
        s.ended = false;
    });
}

void MediaPlayer::play() {
    enqueue([](MediaPlayer& p) {
        // While a seek is outstanding the player is not started, as it would run from the old
        // position. Setting isPlaying below is enough: the seek's completion reads it and starts
        // playback.
        if (!p.pendingSeek_ && !p.awaitingSeek_ && p.player_) p.player_->play();
        p.publish([](MediaPlayerStatus& s) { s.isPlaying = true; });
        p.imageResume();
    });
}

void MediaPlayer::pause() {
    enqueue([](MediaPlayer& p) {
        if (p.player_) p.player_->pause();
        p.publish([](MediaPlayerStatus& s) { s.isPlaying = false; });
        p.imagePause();
    });
}

void MediaPlayer::stop(std::function<void()> then) {
    enqueue([then = std::move(then)](MediaPlayer& p) {
        p.tearDown();
        p.playlist_.reset();
        p.pendingFirstFrame_ = nullptr;
        p.noSkipUntilFirstFrame_ = false;
        p.setSeconds(0);
        p.publish([](MediaPlayerStatus& s) { s = MediaPlayerStatus{}; });
        if (then) then();
    });
}

void MediaPlayer::next() {
    // Forced, so it moves on even when the playlist does not advance by itself.
    enqueue([](MediaPlayer& p) { p.advance(true); });
}

void MediaPlayer::previous() {
    enqueue([](MediaPlayer& p) {
        if (!p.playlist_ || p.playlist_->items.empty()) return;
        const int count = int(p.playlist_->items.size());
        // Adding the count before the modulo keeps the value non-negative, so the first item wraps
        // to the last whatever loopAll says: index 0 of 3 gives (0 + 3 - 1) % 3 = 2.
        p.index_ = (p.index_ + count - 1) % count;
        p.loadCurrent(p.status().isPlaying, std::nullopt);
    });
}

// Takes a position relative to the item's in point. Requests are numbered at the call, so when
// several are waiting on the queue only the latest moves the player.
void MediaPlayer::seek(double to) {
    const uint64_t request = ++seekRequests_;
    enqueue([to, request](MediaPlayer& p) {
        if (request != p.seekRequests_.load()) return;  // a later seek is queued behind this one
        if (p.player_) {
            const double fileTime = p.itemIn_ + to;
            // A seek that has not been issued yet is retargeted rather than followed by a second
            // one.
            if (p.pendingSeek_) p.pendingSeek_ = fileTime;
            else p.player_->seek(fileTime);
        } else if (p.imageBuffer_) {
            p.imageHold_ = std::max(to, 0.0);
            const MediaPlayerStatus s = p.status();
            // A position past the end puts the deadline in the past, so the next tick ends the
            // item.
            if (s.isPlaying) p.imageDeadline_ = p.now() + (s.duration - p.imageHold_);
        }
        const bool loaded = p.player_ || p.imageBuffer_;
        p.setSeconds(to);
        p.publish([&](MediaPlayerStatus& s) {
            s.position = to;
            if (loaded) s.ended = false;
        });
    });
}

void MediaPlayer::setVolume(float volume) {
    enqueue([volume](MediaPlayer& p) { p.publish([&](MediaPlayerStatus& s) { s.volume = volume; }); });
}

void MediaPlayer::setMuted(bool muted) {
    enqueue([muted](MediaPlayer& p) { p.publish([&](MediaPlayerStatus& s) { s.isMuted = muted; }); });
}

void MediaPlayer::setLoopAll(bool loopAll) {
    enqueue([loopAll](MediaPlayer& p) {
        if (p.playlist_) p.playlist_->loopAll = loopAll;
        if (loopAll) p.publish([](MediaPlayerStatus& s) { s.ended = false; });
    });
}

void MediaPlayer::snapshot(std::function<void(const MediaPlayerStatus&, double)> reader) {
    // Reading on the queue means the reader sees the effect of operations queued before it.
    enqueue([reader = std::move(reader)](MediaPlayer& p) {
        const auto [status, seconds] = p.statusAndSeconds();
        reader(status, seconds);
    });
}

// Takes in an edited version of the current playlist without reloading what is playing. The index
// follows the current item by id: if that item moves from position 1 to 3, index_ becomes 3 and
// the new index is published. If the item is gone, the index is only kept within the new list.
void MediaPlayer::playlistDidChange(const MediaPlaylist& playlist) {
    enqueue([playlist](MediaPlayer& p) {
        if (!p.playlist_ || p.playlist_->id != playlist.id) return;
        std::optional<Uuid> current;
        if (p.index_ >= 0 && p.index_ < int(p.playlist_->items.size())) current = p.playlist_->items[size_t(p.index_)].id;
        p.playlist_ = playlist;
        const auto& items = p.playlist_->items;
        auto found = current ? std::find_if(items.begin(), items.end(), [&](const PlaylistItem& i) { return i.id == *current; })
                             : items.end();
        if (found != items.end()) p.index_ = int(found - items.begin());
        else p.index_ = std::min(p.index_, std::max(int(items.size()) - 1, 0));
        const bool same = current && p.index_ < int(items.size()) && items[size_t(p.index_)].id == *current;
        if (same && p.status().itemIndex != p.index_) {
            const int index = p.index_;
            p.publish([&](MediaPlayerStatus& s) { s.itemIndex = index; });
        }
    });
}

// MARK: - Loading

void MediaPlayer::loadCurrent(bool autoplay, std::optional<double> startAt) {
    tearDown();
    // Lets a seek completion still on the queue recognise that it belongs to an earlier load.
    ++loadGeneration_;
    if (!playlist_ || index_ < 0 || index_ >= int(playlist_->items.size())) {
        publish([](MediaPlayerStatus& s) {
            s.ended = true;
            s.isPlaying = false;
        });
        if (playlist_) playlistEnded_.emit(playlist_->id);
        return;
    }
    const PlaylistItem item = playlist_->items[size_t(index_)];
    // Published before the checks below, so that the status names the right item even if it turns
    // out to be unplayable.
    publish([&](MediaPlayerStatus& s) {
        s.itemIndex = index_;
        s.assetID = item.assetID;
        s.unplayable = false;
    });
    const std::map<Uuid, MediaAsset> assets = assets_ ? assets_() : std::map<Uuid, MediaAsset>{};
    const auto found = assets.find(item.assetID);
    if (found == assets.end()) {
        skipUnplayable("asset missing from the library");
        return;
    }
    const MediaAsset& asset = found->second;
    std::error_code error;
    // The error_code overload reports a file system failure as false instead of throwing on the
    // queue.
    if (asset.missing || !std::filesystem::exists(asset.url, error)) {
        skipUnplayable(asset.name + " is missing");
        return;
    }
    itemLoop_ = item.loop;
    const bool isImage = asset.kind == MediaKind::image;
    double in = 0;
    if (!isImage) {
        // NaN is replaced by 0 because std::clamp would pass it through. The in point is held at
        // least 0.1 s before the end: for a 10 s file, 12 becomes 9.9.
        const double asked = item.inPoint.value_or(0);
        in = std::isnan(asked) ? 0 : std::clamp(asked, 0.0, std::max(asset.duration - 0.1, 0.0));
    }
    itemIn_ = in;
    const double duration = item.durationOverride ? *item.durationOverride : std::max(asset.duration - itemIn_, 0.0);
    // Positions count from the in point. A 10 s file with an in point of 4 and no override lasts 6
    // s; cued at 2 it gets position 2, which is 6 in file time.
    const double position = std::min(std::max(duration, 0.0), startAt.value_or(0));
    publish([&](MediaPlayerStatus& s) {
        s.itemIndex = index_;
        s.assetID = asset.id;
        s.assetName = asset.name;
        s.position = position;
        s.isImage = isImage;
        s.duration = duration;
        s.isPlaying = autoplay;
    });
    setSeconds(position);
    std::string line = fmt::format("{}: {} ({}/{})", logName_, asset.name, index_ + 1, playlist_->items.size());
    if (startAt) line += fmt::format(" cued at {:.1f} s", *startAt);
    log(LogLevel::info, LogCategory::ui, std::move(line));

    if (isImage) {
        // On failure loadImage has already skipped, and possibly loaded another item with its own
        // timer. Going on would restart that timer for the wrong item.
        if (!loadImage(asset, duration, autoplay)) return;
        if (startAt) {
            imageHold_ = position;
            // Replaces the deadline loadImage set for the full duration: a 10 s image cued at 4
            // has 6 s left.
            if (autoplay) imageDeadline_ = now() + std::max(duration - position, 0.0);
        }
    } else {
        if (asset.kind == MediaKind::audio) {
            soundOnly_ = true;
            soundPicture_ = backgroundPicture();
        }
        // An in point or cue requires a seek that has to wait until the file is ready. Playback is
        // therefore held back at load, and awaitingSeek_ keeps tick from showing pictures of the
        // file's start.
        const bool needsSeek = startAt.has_value() || itemIn_ > 0;
        if (needsSeek) {
            cueTarget_ = position + itemIn_;
            pendingSeek_ = position + itemIn_;
            awaitingSeek_ = true;
        }
        std::optional<double> trim;
        // The end time is in file time, so the in point is added: in point 4 with a duration
        // override of 3 stops at 7.
        if (item.durationOverride) trim = itemIn_ + *item.durationOverride;
        loadVideo(asset, trim, autoplay && !needsSeek);
    }
    startTimer();
}

void MediaPlayer::loadVideo(const MediaAsset& asset, std::optional<double> trim, bool autoplay) {
    {
        std::lock_guard lock(tapLock_);
        downmix_.reset();
        resampler_.reset();
        // A negative gain means no block has been played yet, so the first block starts at the set
        // volume without a ramp.
        tapGain_ = -1;
    }
    // The file player calls back on this queue from inside `tick`, while `player_` is alive.
    player_ = std::make_unique<MediaFilePlayer>(
        asset.url, [this](double rate, const AVChannelLayout& layout) { tapPrepared(rate, &layout); },
        [this](const float* const* planes, int channels, int frames) { handleTapAudio(planes, channels, frames); },
        clock_);
    if (trim) player_->setEndTime(*trim);
    if (autoplay) player_->play();
}

// Shows the image at once, without waiting for a tick. With autoplay off there is no deadline, so
// the image stays up until play sets one.
bool MediaPlayer::loadImage(const MediaAsset& asset, double hold, bool autoplay) {
    auto still = picture(asset.url);
    if (!still) {
        skipUnplayable("image " + asset.name + " cannot be read");
        return false;
    }
    imageBuffer_ = still->first;
    imageFormat_ = still->second;
    imageHold_ = 0;
    imageDeadline_ = autoplay ? std::optional<double>(now() + hold) : std::nullopt;
    submitImage();
    return true;
}

// Chooses what is shown during a sound item. An empty result for lastPicture means tick submits no
// picture; an unusable chosen picture falls back to black.
std::optional<std::pair<PixelBufferRef, CaptureFormat>> MediaPlayer::backgroundPicture() {
    SoundBackground background;
    {
        // The setting is copied so that the lock is not held while an image is decoded.
        std::lock_guard lock(settingsLock_);
        background = soundBackground_;
    }
    if (background.kind == SoundBackground::Kind::lastPicture) return std::nullopt;
    if (background.kind == SoundBackground::Kind::picture && assets_) {
        const auto assets = assets_();
        const auto found = assets.find(background.assetID);
        if (found != assets.end() && found->second.kind == MediaKind::image && !found->second.missing)
            if (auto still = picture(found->second.url)) return still;
    }
    PixelBufferRef black = blackBGRA(1920, 1080);
    if (!black) return std::nullopt;
    return std::pair{black, bgraFormat(1920, 1080, FrameRate(1, 30))};
}

PixelBufferRef MediaPlayer::blackBGRA(int width, int height) {
    PixelBufferRef buffer = PixelBuffer::create(PixelFormat::bgra, width, height);
    if (!buffer) return nullptr;
    for (int y = 0; y < height; ++y) {
        // Rows are found through the stride, which may be larger than width * 4.
        uint32_t* row = reinterpret_cast<uint32_t*>(buffer->data() + size_t(y) * buffer->stride());
        std::fill(row, row + width, 0xFF000000u);  // B, G, R = 0, A = 255 in memory
    }
    return buffer;
}

// Decodes a still into an opaque BGRA picture with even sides of at least 2 and at most
// maxStillSide. It is scaled down but never up: 6000 x 4000 has scale 0.64 and becomes 3840 x
// 2560.
std::optional<std::pair<PixelBufferRef, CaptureFormat>> MediaPlayer::picture(const std::filesystem::path& file) {
    PixelBufferRef source = StillImage::decode(file, maxStillSide);
    if (!source || source->format() != PixelFormat::bgra) return std::nullopt;
    // The size comes from the still's own upright size, scaled to fit and truncated, so that
    // the decoder's rounding never makes a side larger than the scale gives.
    int64_t uprightWidth = source->width(), uprightHeight = source->height();
    if (const auto info = StillImage::readInfo(file); info && info->width > 0 && info->height > 0) {
        // EXIF orientations from 5 upwards turn the image by a quarter, so stored width and height
        // change places.
        const bool turned = info->orientation >= 5;
        uprightWidth = turned ? info->height : info->width;
        uprightHeight = turned ? info->width : info->height;
    }
    const double scale = std::min(double(maxStillSide) / double(std::max(uprightWidth, uprightHeight)), 1.0);
    auto even = [scale](int64_t side) {
        const int scaled = int(double(side) * scale);
        // Clearing the lowest bit rounds down to an even side, so 1001 becomes 1000.
        return scaled < 3 ? 2 : scaled & ~1;
    };
    const int width = even(uprightWidth), height = even(uprightHeight);
    PixelBufferRef out = blackBGRA(width, height);
    if (!out) return std::nullopt;
    // Drawn over black: the source stretched over the whole picture, alpha composited away.
    for (int y = 0; y < height; ++y) {
        // Nearest-row sampling. The product is taken in 64 bits to avoid overflow, and the result
        // is capped at the last source row.
        const int sy = std::min(int(int64_t(y) * source->height() / height), source->height() - 1);
        const uint8_t* in = source->data() + size_t(sy) * source->stride();
        uint8_t* row = out->data() + size_t(y) * out->stride();
        for (int x = 0; x < width; ++x) {
            const int sx = std::min(int(int64_t(x) * source->width() / width), source->width() - 1);
            const uint8_t* px = in + size_t(sx) * 4;
            const unsigned alpha = px[3];
            // Over black, compositing is just a multiplication by alpha; 127 rounds to nearest. A
            // value of 200 at alpha 128 gives (25600 + 127) / 255 = 100.
            for (int c = 0; c < 3; ++c) row[x * 4 + c] = uint8_t((px[c] * alpha + 127) / 255);
            row[x * 4 + 3] = 255;
        }
    }
    return std::pair{out, bgraFormat(width, height, FrameRate(1, 30))};
}

// MARK: - Tick

void MediaPlayer::startTimer() {
    timer_.reset();
    // The player owns the timer handle, so a strong pointer in the tick would keep the player
    // alive through its own timer.
    timer_ = ticks_->start(queue_, [weak = weak_from_this()] {
        if (auto self = weak.lock(); self && !self->isShutDown_.load()) self->tick();
    });
}

// One step of playback for the loaded item. Paths that call skipUnplayable or itemEnded finish the
// tick there, because those calls may already have replaced or removed the item.
void MediaPlayer::tick() {
    ++tickCount_;
    const bool everyTwelfth = tickCount_ % resendTicks == 0;
    if (player_) {
        if (player_->status() == MediaFilePlayer::Status::failed) {
            const std::string reason = player_->errorText().empty() ? "unknown error" : player_->errorText();
            skipUnplayable(status().assetName + " cannot be played: " + reason);
            return;
        }
        applyPendingSeek();
        const int64_t hostNanos = clock_.now();
        const double hostNow = HostTime::toSeconds(hostNanos);
        const double itemTime = player_->itemTime(hostNanos);
        // Holds back pictures decoded before the seek completes; applyPendingSeek leaves this flag
        // set until a later piece of queue work clears it.
        if (!awaitingSeek_) {
            auto picture = player_->advance(itemTime);
            if (picture && !soundOnly_ && player_->hasVideo()) {
                const double rate = player_->rate();
                const double lead = itemTime - picture->displayTime;
                DisplayFrame frame;
                frame.pixelBuffer = picture->buffer;
                frame.format = bgraFormat(picture->buffer->width(), picture->buffer->height(), FrameRate(1, 60));
                frame.frameIndex = 0;
                frame.hostTime = HostTime::toMediaTime(hostNanos);
                frame.hasValidSignal = true;
                // Moves the time back by how far the picture's own time lies behind the play time.
                // With item time 5.02, display time 5.00 and rate 1, it is 20 ms before now. A
                // paused player has rate 0, which would divide by zero.
                frame.presentedAt = rate > 0 ? hostNow - lead / rate : 0;
                bus_->submitFrame(frame, ProgramSource::media);
                consecutiveFailures_ = 0;
                if (pendingFirstFrame_ && !pendingSeek_) {
                    const double t = picture->displayTime;
                    // A picture far from the target may still be from before the seek, so the cue
                    // callback waits for one within the tolerance.
                    if (!std::isfinite(t) || !cueTarget_ || std::abs(t - *cueTarget_) <= firstFrameTolerance)
                        firePendingFirstFrame();
                }
            }
        }
        if (soundOnly_ && !awaitingSeek_) {
            // The background is submitted once, then repeated every resendTicks ticks except in a
            // preview.
            if (soundPicture_ && (!soundPictureShown_ || (everyTwelfth && !isPreview_))) {
                soundPictureShown_ = true;
                DisplayFrame frame;
                frame.pixelBuffer = soundPicture_->first;
                frame.format = soundPicture_->second;
                frame.hostTime = HostTime::toMediaTime(clock_.now());
                bus_->submitFrame(frame, ProgramSource::media);
            }
            consecutiveFailures_ = 0;
            if (pendingFirstFrame_ && !pendingSeek_) firePendingFirstFrame();
        }
        // Until the seek is issued the player's time is not the cued position, so the position set
        // at load is kept.
        if (!pendingSeek_) {
            const double t = player_->currentTime() - itemIn_;
            setSeconds(std::isfinite(t) ? std::max(t, 0.0) : 0);
            if (everyTwelfth) publish([&](MediaPlayerStatus& s) { s.position = std::isfinite(t) ? t : 0; });
        }
        if (player_ && player_->takeEnded()) itemEnded();
        return;
    }
    if (imageBuffer_) {
        if (everyTwelfth && !isPreview_) submitImage();
        if (imageDeadline_) {
            // Image time is derived from the deadline: a 10 s image with 3 s remaining is at
            // position 7. A paused image has no deadline and stays where it is.
            const double remaining = *imageDeadline_ - now();
            double position = 0;
            publish([&](MediaPlayerStatus& s) {
                s.position = std::max(s.duration - remaining, 0.0);
                position = s.position;
            });
            setSeconds(position);
            if (remaining <= 0) itemEnded();
        }
    }
}

// The callback is moved out and the cue state cleared before the call, so it runs at most once and
// sees the cue as finished.
void MediaPlayer::firePendingFirstFrame() {
    cueTarget_.reset();
    noSkipUntilFirstFrame_ = false;
    auto callback = std::move(pendingFirstFrame_);
    pendingFirstFrame_ = nullptr;
    if (callback) callback();
}

// Issues the stored seek once the file is ready; until then each tick tries again. awaitingSeek_
// stays set until the queued completion has run.
void MediaPlayer::applyPendingSeek() {
    if (!pendingSeek_ || !player_ || player_->status() != MediaFilePlayer::Status::readyToPlay) return;
    const double target = *pendingSeek_;
    pendingSeek_.reset();
    const uint64_t generation = loadGeneration_;
    MediaFilePlayer* seeking = player_.get();
    seeking->seek(target);
    // The completion runs after this tick, as a platform seek's completion would.
    enqueue([generation, seeking](MediaPlayer& p) {
        // The pointer check rejects a player that has been torn down; the generation also catches
        // a new player allocated at the same address.
        if (p.loadGeneration_ != generation || p.player_.get() != seeking) return;
        p.awaitingSeek_ = false;
        if (p.status().isPlaying) p.player_->play();
    });
}

void MediaPlayer::submitImage() {
    if (imageBuffer_ && imageFormat_) {
        DisplayFrame frame;
        frame.pixelBuffer = imageBuffer_;
        frame.format = *imageFormat_;
        frame.hostTime = HostTime::toMediaTime(clock_.now());
        bus_->submitFrame(frame, ProgramSource::media);
    }
    // A shown image counts as success: it ends the run of failures and lets later failures skip
    // again.
    consecutiveFailures_ = 0;
    noSkipUntilFirstFrame_ = false;
    if (pendingFirstFrame_) {
        auto callback = std::move(pendingFirstFrame_);
        pendingFirstFrame_ = nullptr;
        callback();
    }
}

void MediaPlayer::imagePause() {
    if (!imageDeadline_) return;
    // Keeps the position reached, from which imageResume computes the new deadline: paused at 4 of
    // 10 s, the image gets 6 s more.
    imageHold_ = status().position;
    imageDeadline_.reset();
}

void MediaPlayer::imageResume() {
    if (imageBuffer_ && !imageDeadline_) imageDeadline_ = now() + std::max(status().duration - imageHold_, 0.0);
}

// MARK: - Ends and failures

void MediaPlayer::itemEnded() {
    if (!itemLoop_) {
        advance(false);
    } else if (player_) {
        player_->seek(itemIn_);
        player_->play();
    } else if (imageBuffer_) {
        imageDeadline_ = now() + status().duration;
    }
}

// Needs a playlist to be set; advance checks this before calling.
void MediaPlayer::endPlaylist() {
    log(LogLevel::info, LogCategory::ui, logName_ + ": playlist " + playlist_->name + " ended");
    playlistEnded_.emit(playlist_->id);
}

// Moves to the next item, wraps to the first when loopAll is set, or ends the playlist. Unforced,
// with autoAdvance off, it stays on the finished item, paused and still loaded, and reports an end
// only after the last item.
void MediaPlayer::advance(bool forced) {
    if (!playlist_) return;
    const int count = int(playlist_->items.size());
    if (forced || playlist_->autoAdvance) {
        if (index_ + 1 < count) {
            ++index_;
            loadCurrent(true, std::nullopt);
        } else if (count > 0 && playlist_->loopAll) {
            index_ = 0;
            loadCurrent(true, std::nullopt);
        } else {
            tearDown();
            publish([](MediaPlayerStatus& s) {
                s.isPlaying = false;
                s.ended = true;
            });
            endPlaylist();
        }
        return;
    }
    const bool atEnd = index_ + 1 >= count && !playlist_->loopAll;
    if (player_) player_->pause();
    imageDeadline_.reset();
    publish([&](MediaPlayerStatus& s) {
        s.isPlaying = false;
        if (atEnd) s.ended = true;
    });
    if (atEnd) endPlaylist();
}

void MediaPlayer::skipUnplayable(const std::string& message) {
    if (!playlist_) return;
    ++consecutiveFailures_;
    if (noSkipUntilFirstFrame_) {
        noSkipUntilFirstFrame_ = false;
        pendingFirstFrame_ = nullptr;
        tearDown();
        publish([](MediaPlayerStatus& s) {
            s.isPlaying = false;
            s.unplayable = true;
        });
        log(LogLevel::error, LogCategory::ui,
            fmt::format("{}: item {} cannot be played: {}", logName_, index_ + 1, message));
        return;
    }
    log(LogLevel::error, LogCategory::ui, fmt::format("{}: skipping item {}: {}", logName_, index_ + 1, message));
    // Allows as many failures in a row as there are items, so a looping list of three missing
    // files stops at the third instead of going round forever. A submitted picture or running
    // sound item resets the count.
    if (consecutiveFailures_ < int(playlist_->items.size())) {
        advance(true);
        return;
    }
    tearDown();
    publish([](MediaPlayerStatus& s) {
        s.isPlaying = false;
        s.ended = true;
        s.unplayable = true;
    });
    log(LogLevel::error, LogCategory::ui, logName_ + ": no playable items in " + playlist_->name + "; stopping");
    playlistEnded_.emit(playlist_->id);
}

// Releases the loaded item. The playlist, index and first-frame callback are left alone, because
// cue sets the callback before loadCurrent calls this.
void MediaPlayer::tearDown() {
    timer_.reset();
    player_.reset();
    imageBuffer_.reset();
    imageFormat_.reset();
    imageDeadline_.reset();
    soundOnly_ = false;
    soundPicture_.reset();
    soundPictureShown_ = false;
    pendingSeek_.reset();
    awaitingSeek_ = false;
    cueTarget_.reset();
}

// MARK: - Sound

void MediaPlayer::tapPrepared(double sampleRate, const AVChannelLayout* layout) {
    bool resampled = false;
    {
        std::lock_guard lock(tapLock_);
        if (sampleRate > 0 && std::abs(sampleRate - StereoResampler::outputRate) > 0.5) {
            resampler_.emplace(sampleRate / StereoResampler::outputRate);
            resampled = true;
        } else {
            resampler_.reset();
        }
        if (layout) {
            auto mix = StereoDownmix::make(*layout);
            downmix_ = mix ? std::make_shared<const StereoDownmix>(std::move(*mix)) : nullptr;
        }
    }
    log(LogLevel::info, LogCategory::audio,
        fmt::format("{}: sound at {} Hz{}", logName_, std::llround(sampleRate), resampled ? ", converted to 48 kHz" : ""));
}

int32_t MediaPlayer::sampleToInt32(float sample) { return int32Sample(sample); }

// Turns a block of source audio into a stereo packet for the bus, in the order downmix, gain,
// resampling. Blocks arriving while playback is paused are dropped.
void MediaPlayer::handleTapAudio(const float* const* planes, int channels, int frames) {
    if (frames < 1 || channels < 1 || !planes) return;
    const MediaPlayerStatus s = status();
    if (!s.isPlaying) return;
    const float target = s.isMuted ? 0.0f : s.volume;
    std::shared_ptr<const StereoDownmix> mix;
    float start;
    {
        std::lock_guard lock(tapLock_);
        // Copying the shared pointer keeps the downmix alive after the lock is released, even if
        // tapPrepared replaces it.
        mix = downmix_;
        start = tapGain_ < 0 ? target : tapGain_;
        tapGain_ = target;
    }
    const size_t n = size_t(frames);
    std::vector<float> out = StereoDownmix::interleaved(planes, channels, frames, mix.get());
    // A change of volume or mute is spread over the block to avoid a click. It must finish within
    // this block, since tapGain_ already holds the target: from 1 to 0 over 480 frames, the first
    // gain is 479/480 and the last 0.
    const size_t ramp = start == target ? 0 : std::min<size_t>(n, rampFrames);
    for (size_t j = 0; j < n; ++j) {
        const float gain = j < ramp ? start + float(j + 1) * (target - start) / float(ramp) : target;
        out[2 * j] *= gain;
        out[2 * j + 1] *= gain;
    }
    {
        std::lock_guard lock(tapLock_);
        if (resampler_) out = resampler_->process(out);
    }
    // The resampler may yield less than one stereo frame for a short block, which leaves nothing
    // to send.
    if (out.size() < 2) return;
    bus_->submitAudio(stereoPacket(out, MediaTime::zero(), HostTime::toMediaTime(clock_.now())), ProgramSource::media);
}

CaptureAudioPacket MediaPlayer::stereoPacket(const std::vector<float>& samples, MediaTime streamTime,
                                             MediaTime hostTime) {
    const size_t frames = samples.size() / 2;
    // Two channels of four bytes make 8 bytes per frame: 1024 samples are 512 frames and 4096
    // bytes. An odd last sample is dropped by the division above.
    auto data = std::make_shared<std::vector<uint8_t>>(frames * 8);
    auto* out = reinterpret_cast<int32_t*>(data->data());
    toInt32Samples(samples.data(), out, frames * 2);
    CaptureAudioPacket packet;
    packet.data = std::move(data);
    packet.frameCount = int64_t(frames);
    packet.format = AudioFormat{48000, 2, 32};
    packet.streamTime = streamTime;
    packet.hostTime = hostTime;
    return packet;
}

}  // namespace velmorant
