/*
 * Republishes the output of a private bus to the capture delegate, with stream times counted here.
 * Forwarder takes frames and sound from the bus to the forward overloads, and the player's status
 * changes arrive in playerStatusChanged. lock_ guards the playlist, the capturing state, the
 * counters and the remembered cue position; it is released before the player or the delegate is
 * called, so either may call back in. Objects come from create, because the callbacks need a weak
 * pointer to a device that is already shared.
 */
#include "media/MediaInputDevice.h"

#include "capture/CaptureError.h"
#include "capture/CaptureFrame.h"
#include "program/ProgramBus.h"
#include "program/ProgramOutput.h"

namespace velmorant {

// Holds the device weakly: the bus and its connection belong to the device, so a strong pointer
// here would form a cycle and the device would never be destroyed.
class MediaInputDevice::Forwarder final : public ProgramOutput {
public:
    explicit Forwarder(std::weak_ptr<MediaInputDevice> device) : device_(std::move(device)) {}
    void didOutputFrame(ProgramBus&, const ProgramFrame& frame) override {
        // The locked pointer keeps the device alive for the length of the call; once the device is
        // gone, the frame is dropped.
        if (auto device = device_.lock()) device->forward(frame);
    }
    void didOutputAudio(ProgramBus&, const ProgramAudio& audio) override {
        if (auto device = device_.lock()) device->forward(audio);
    }
    void didSwitchTo(ProgramBus&, ProgramSource) override {}
    void programBusAudioDiscontinuity(ProgramBus&) override {}

private:
    std::weak_ptr<MediaInputDevice> device_;
};

namespace {
CaptureDeviceInfo makeInfo(const Uuid& sourceID, std::string name) {
    CaptureDeviceInfo info;
    info.id = CaptureDeviceID{CaptureManufacturer::mock, "media:" + sourceID.toString()};
    info.name = std::move(name);
    info.modelName = "Media";
    info.busName = "Media";
    info.inputs = {CaptureConnection::virtual_};
    info.maxAudioChannels = 2;
    info.supportsFormatDetection = false;
    return info;
}
}  // namespace

MediaInputDevice::MediaInputDevice(const Uuid& sourceID, std::string name, MediaPlaylist playlist)
    : info_(makeInfo(sourceID, std::move(name))), playlist_(std::move(playlist)) {}

std::shared_ptr<MediaInputDevice> MediaInputDevice::create(const Uuid& sourceID, std::string name,
                                                           MediaPlaylist playlist, MediaPlayer::Assets assets,
                                                           MediaPlayer::Options options) {
    std::shared_ptr<MediaInputDevice> device(new MediaInputDevice(sourceID, std::move(name), std::move(playlist)));
    // Bound before options is moved into the player two lines down.
    HostClock& clock = options.clock ? *options.clock : HostClock::system();
    device->bus_ = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>(), nullptr, clock);
    device->player_ = MediaPlayer::create(device->bus_, "Media Input", false, std::move(assets), std::move(options));
    device->bus_->startOn(ProgramSource::media);
    device->busConnection_ = device->bus_->connect(std::make_shared<Forwarder>(device));
    device->statusConnection_ = device->player_->connectStatusChange(
        [weak = std::weak_ptr<MediaInputDevice>(device)](const MediaPlayerStatus& status) {
            if (auto self = weak.lock()) self->playerStatusChanged(status);
        });
    return device;
}

MediaInputDevice::~MediaInputDevice() { shutdown(); }

void MediaInputDevice::shutdown() {
    // player_ is null if create throws before the player exists, since the destructor still runs
    // then.
    if (player_) player_->shutdown();
    statusConnection_.disconnect();
    busConnection_.disconnect();
}

bool MediaInputDevice::isCapturing() const {
    std::lock_guard lock(lock_);
    return capturing_;
}

std::optional<CaptureFormat> MediaInputDevice::activeFormat() const {
    std::lock_guard lock(lock_);
    return format_;
}

SignalStatus MediaInputDevice::signalStatus() const {
    std::lock_guard lock(lock_);
    // Unknown until the first frame has been forwarded, then locked on the format of the latest
    // one.
    return format_ ? SignalStatus::locked(*format_) : SignalStatus::unknown();
}

MediaPlaylist MediaInputDevice::playlist() const {
    std::lock_guard lock(lock_);
    return playlist_;
}

// Only stores the list. What is cued stays cued until the next start, hide or backToStart copies
// the new one.
void MediaInputDevice::setPlaylist(MediaPlaylist playlist) {
    std::lock_guard lock(lock_);
    playlist_ = std::move(playlist);
}

bool MediaInputDevice::autoPlay() const {
    std::lock_guard lock(lock_);
    return autoPlay_;
}

void MediaInputDevice::setAutoPlay(bool autoPlay) {
    std::lock_guard lock(lock_);
    autoPlay_ = autoPlay;
}

void MediaInputDevice::cue(const MediaPlaylist& playlist, int item, double seconds) {
    player_->cue(playlist, item, seconds, false, true, nullptr);
}

void MediaInputDevice::start(const CaptureConfiguration&) {
    MediaPlaylist playlist;
    {
        std::lock_guard lock(lock_);
        // Copied so that the player can be called without lock_: a status callback made during the
        // cue would need the same non-recursive mutex in playerStatusChanged.
        playlist = playlist_;
    }
    // Thrown before any field changes, so a failed start leaves the capturing state as it was.
    if (playlist.items.empty()) throw CaptureError::startFailed("Missing from Media");
    {
        std::lock_guard lock(lock_);
        // Set before the cue because forward drops whatever arrives while this is false, the first
        // cued picture included.
        capturing_ = true;
        reportedUnplayable_ = false;
        cueItem_ = 0;
        cueSeconds_ = 0;
        shown_ = false;
    }
    cue(playlist, 0, 0);
}

void MediaInputDevice::stop() {
    bool was;
    {
        std::lock_guard lock(lock_);
        // A second stop finds false and leaves the player alone. Clearing the flag before the
        // player stops makes forward drop frames still on their way.
        was = capturing_;
        capturing_ = false;
    }
    if (was) player_->stop();
}

void MediaInputDevice::switcherWillShow() {
    {
        std::lock_guard lock(lock_);
        if (!capturing_ || !autoPlay_) return;
    }
    const auto [status, seconds] = player_->statusAndSeconds();
    {
        std::lock_guard lock(lock_);
        // Only the first show after a start or hide records the return point. If the device was
        // cued at 12.5 s and a second show comes at 20 s, hiding it still goes back to 12.5 s.
        if (!shown_) {
            shown_ = true;
            cueItem_ = status.itemIndex.value_or(0);
            cueSeconds_ = seconds;
        }
    }
    player_->play();
}

void MediaInputDevice::switcherDidHide() {
    MediaPlaylist playlist;
    int item;
    double seconds;
    {
        std::lock_guard lock(lock_);
        if (!capturing_ || !autoPlay_) return;
        // Lets the next show record a fresh return point. If nothing was shown since start, the
        // position is still item 0 at 0 s.
        shown_ = false;
        item = cueItem_;
        seconds = cueSeconds_;
        playlist = playlist_;
    }
    cue(playlist, item, seconds);
}

void MediaInputDevice::backToStart() {
    MediaPlaylist playlist;
    {
        std::lock_guard lock(lock_);
        if (!capturing_) return;
        playlist = playlist_;
    }
    cue(playlist, 0, 0);
}

void MediaInputDevice::forward(const ProgramFrame& frame) {
    int64_t n;
    bool first;
    {
        std::lock_guard lock(lock_);
        if (!capturing_) return;
        first = !format_;
        format_ = frame.format;
        // A picture came through, so a later unplayable item may be reported again.
        reportedUnplayable_ = false;
        // Counted before the delegate is looked up, so stream time moves on even while nobody
        // listens.
        n = frameIndex_++;
    }
    auto receiver = delegate();
    if (!receiver) return;
    if (first) receiver->signalDidChange(*this, SignalStatus::locked(frame.format));
    CaptureFrame out;
    out.pixelBuffer = frame.pixelBuffer;
    out.format = frame.format;
    // Stream time follows the frame count and not the clock: frame 90 is stamped 90/60, which is
    // 1.5 s. start does not reset the count, so times keep rising across restarts.
    out.streamTime = MediaTime::make(n, 60);
    out.duration = MediaTime::make(1, 60);
    out.hostTime = frame.hostTime;
    out.hasValidSignal = true;
    out.presentedAt = frame.presentedAt;
    receiver->didReceiveFrame(*this, out);
}

void MediaInputDevice::forward(const ProgramAudio& audio) {
    int64_t s;
    {
        std::lock_guard lock(lock_);
        if (!capturing_) return;
        s = audioFrames_;
        // Each packet is stamped with the total before it: packets of 800 sample frames start at
        // 0, 800 and 1600.
        audioFrames_ += audio.packet.frameCount;
    }
    auto receiver = delegate();
    if (!receiver) return;
    CaptureAudioPacket out;
    out.data = audio.packet.data;
    out.frameCount = audio.packet.frameCount;
    out.format = audio.packet.format;
    const int64_t rate = audio.packet.format.sampleRate;
    // The sample rate is the timescale, so position 48000 at 48000 Hz is 1 s. A rate below 2
    // becomes 1, which keeps the timescale from being zero or negative.
    out.streamTime = MediaTime::make(s, int32_t(rate < 2 ? 1 : rate));
    out.hostTime = audio.hostTime;
    receiver->didReceiveAudio(*this, out);
}

void MediaInputDevice::playerStatusChanged(const MediaPlayerStatus& status) {
    {
        std::lock_guard lock(lock_);
        // One report per failure: repeated unplayable statuses are ignored until a frame arrives
        // or start is called again.
        if (!capturing_ || !status.unplayable || reportedUnplayable_) return;
        reportedUnplayable_ = true;
    }
    if (auto receiver = delegate())
        receiver->didFail(*this, CaptureError::startFailed("Can't play " +
                                                           (status.assetName.empty() ? info_.name : status.assetName)));
}

}  // namespace velmorant
