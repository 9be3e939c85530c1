#pragma once
// A media playlist as a live input: a MediaPlayer of its own plays into a private ProgramBus,
// whose pictures and sound are passed on as a capture device's frames and packets. With
// auto-play on it waits cued and paused, plays while the switcher shows it and goes back to
// where it started when it is hidden, so every take starts from the same point.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "capture/CaptureDevice.h"
#include "media/MediaPlayer.h"
#include "program/SwitcherLiveAware.h"

namespace velmorant {

struct ProgramFrame;
struct ProgramAudio;

class MediaInputDevice final : public CaptureDevice,
                               public SwitcherLiveAware,
                               public std::enable_shared_from_this<MediaInputDevice> {
public:
    static std::shared_ptr<MediaInputDevice> create(const Uuid& sourceID, std::string name, MediaPlaylist playlist,
                                                    MediaPlayer::Assets assets,
                                                    MediaPlayer::Options options = MediaPlayer::Options{});
    ~MediaInputDevice() override;
    /// Stops the player and the bus's output. Idempotent.
    void shutdown();

    CaptureDeviceInfo info() const override { return info_; }
    bool isCapturing() const override;
    std::optional<CaptureFormat> activeFormat() const override;
    SignalStatus signalStatus() const override;
    std::vector<CaptureFormat> supportedFormats(CaptureConnection) const override { return {}; }
    /// Cues the playlist's first entry, paused; throws "Missing from Media" for an empty playlist.
    void start(const CaptureConfiguration& configuration) override;
    void stop() override;

    void switcherWillShow() override;
    void switcherDidHide() override;
    /// Cues the playlist from its beginning, paused.
    void backToStart();

    MediaPlaylist playlist() const;
    void setPlaylist(MediaPlaylist playlist);
    bool autoPlay() const;
    void setAutoPlay(bool autoPlay);
    const std::shared_ptr<MediaPlayer>& player() const { return player_; }

private:
    class Forwarder;
    MediaInputDevice(const Uuid& sourceID, std::string name, MediaPlaylist playlist);
    void forward(const ProgramFrame& frame);
    void forward(const ProgramAudio& audio);
    void playerStatusChanged(const MediaPlayerStatus& status);
    void cue(const MediaPlaylist& playlist, int item, double seconds);

    const CaptureDeviceInfo info_;
    std::shared_ptr<ProgramBus> bus_;
    std::shared_ptr<MediaPlayer> player_;

    mutable std::mutex lock_;
    MediaPlaylist playlist_;
    bool capturing_ = false;
    std::optional<CaptureFormat> format_;
    int64_t frameIndex_ = 0;
    int64_t audioFrames_ = 0;
    bool reportedUnplayable_ = false;
    int cueItem_ = 0;
    double cueSeconds_ = 0;
    bool shown_ = false;
    bool autoPlay_ = true;

    Connection busConnection_;
    Connection statusConnection_;
};

}  // namespace velmorant
