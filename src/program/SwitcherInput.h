#pragma once
// One input of the switcher. It wraps one capture device, is that device's delegate, and turns
// what the device delivers into what the switcher's clocked tick takes: a short ring of recent
// pictures with their arrival times, up to one second of 48 kHz stereo float sound with arrival
// and media-time bookkeeping, the input's signal, format and failure, and the frame store the
// input tile shows. It tells its switcher (a `SwitcherInputOwner`) about each event.
//
// Delegate calls come on the device's thread. The input's lock guards every field below it and
// is held only for the bookkeeping, never while calling out; the switcher's lock, when both are
// taken, comes first. The owner is reached through a connection that holds it weakly: closing
// that connection (when the switcher replaces or removes the input) waits for a call that is
// running on the device's thread, and no call reaches the owner afterwards.
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "audio/SwitcherAudioSetting.h"
#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/InterfaceSignal.h"
#include "base/LockOrder.h"
#include "base/Uuid.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceDelegate.h"
#include "capture/CaptureFrame.h"
#include "capture/VideoFrameStore.h"
#include "program/RingBuffer.h"
#include "program/StereoSampleRing.h"
#include "program/SwitcherInputOwner.h"
#include "program/SwitcherState.h"

namespace velmorant {

class SwitcherInput final : public CaptureDeviceDelegate {
public:
    /// Sound kept after a packet is added: one second at 48 kHz, in stereo frames.
    static constexpr int64_t maxAudioFrames = 48000;
    /// Pictures kept in the ring; pictures that carry a media time keep more, for media matching.
    static constexpr size_t recentPictures = 12;
    static constexpr size_t recentMediaPictures = 16;
    /// Pictures an input that can send sound is given to send some before it counts as silent.
    static constexpr int64_t soundWaitPictures = 30;
    /// Takes after priming in which sound beyond the jitter band is dropped at once rather than
    /// taken a frame a tick faster: what a start's bursts leave would otherwise slide the
    /// pictures matched to it by one every packet's worth of ticks, leaving one out each time.
    static constexpr int64_t settleTakes = 30;
    /// Rank of the input's lock: taken after the switcher's, never before it.
    static constexpr int lockRank = 20;
    /// What the tile shows once the device is gone.
    static constexpr const char* disconnectedText = "Disconnected";

    /// A picture of the ring: the frame, when it arrived (or was due on screen), its number.
    struct RecentPicture {
        CaptureFrame frame;
        double at = 0;
        int64_t seq = 0;
    };
    /// A buffered sound packet: the absolute stereo-frame position just past it, its arrival.
    struct AudioArrival {
        int64_t end = 0;
        double at = 0;
        bool operator==(const AudioArrival&) const = default;
    };
    /// A buffered packet that carried a media time: where it ends, its frames after
    /// conversion, its media time and its length in seconds.
    struct AudioMedia {
        int64_t end = 0;
        int64_t count = 0;
        double start = 0;
        double seconds = 0;
        bool operator==(const AudioMedia&) const = default;
    };
    /// A copy of the buffers' bookkeeping, taken under the lock.
    struct Buffers {
        std::vector<int64_t> recentSeqs;
        std::vector<double> recentAt;
        int64_t frameCounter = 0;
        int64_t audioFrames = 0;
        int64_t audioBase = 0;
        int64_t packetFrames = 0;
        std::vector<AudioArrival> audioArrivals;
        std::vector<AudioMedia> audioMedia;
    };

    /// An input with a new, empty frame store, the strip (follow, 0 dB, unmuted), no picture,
    /// signal, failure or format and empty buffers; named `name`, or the device's own name when
    /// none is given. Arrival times are read from `clock`.
    SwitcherInput(Uuid id, std::shared_ptr<CaptureDevice> device, CaptureConfiguration configuration,
                  std::optional<std::string> name = std::nullopt, HostClock& clock = HostClock::system());
    ~SwitcherInput() override;
    SwitcherInput(const SwitcherInput&) = delete;
    SwitcherInput& operator=(const SwitcherInput&) = delete;

    const Uuid id;
    const std::shared_ptr<CaptureDevice> device;
    const std::shared_ptr<VideoFrameStore> frameStore;

    /// Makes `owner` the switcher this input tells of every event, replacing any earlier one.
    /// Ending the connection waits for a running call to the owner (other than one on the
    /// calling thread) and stops further ones.
    [[nodiscard]] Connection connectOwner(std::weak_ptr<SwitcherInputOwner> owner);

    std::string name() const;
    void setName(std::string name);
    CaptureConfiguration configuration() const;
    void setConfiguration(CaptureConfiguration configuration);
    SwitcherAudioSetting audioSetting() const;
    void setAudioSetting(SwitcherAudioSetting setting);
    /// The published state of this input at position `number` (1-based), read under the lock.
    SwitcherInputState state(int64_t number) const;
    /// Shows `text` on the tile and clears the signal (a device failure or a failed start).
    void markFailed(std::string text);
    Buffers buffers() const;
    /// The buffered sound, oldest frame first (interleaved stereo).
    std::vector<float> bufferedAudio() const;

    // MARK: what the clocked tick takes, once per tick, on the switcher's queue.

    /// A picture for the tick and the arrival time of the newest picture.
    struct Picture {
        std::optional<CaptureFrame> frame;
        double receivedAt = 0;
        /// The picture that belongs to the tick was lost before it got here (the device told
        /// of it); `frame` is the one before it.
        bool lost = false;
        /// Chosen by the sound it goes with, or by arrival for an input that sent no sound:
        /// not the newest taken while the sound fills up, nor one held for it to catch up.
        bool matched = false;
    };
    /// Sound frames of one stereo packet the device sent most recently, or `n`, whichever is more.
    static int64_t packetOrTick(int64_t packetFrames, int64_t n) { return packetFrames > n ? packetFrames : n; }
    /// Depth the sound buffer is kept at, in frames: two packets (or ticks) and half a tick.
    static int64_t jitterTarget(int64_t packetFrames, int64_t n);
    /// Frames one tick takes from a buffer of `buffered` frames: one fewer below the target, one
    /// more above the target plus a packet, so a drifting sample clock is pulled back slowly.
    static int64_t takeFor(int64_t buffered, int64_t packetFrames, int64_t n);

    /// The newest picture and when it arrived.
    Picture latest() const;
    /// The picture that belongs to the middle of the sound the next `takeAudio(n)` takes (by
    /// media time when pictures and sound carry it, else by arrival), advancing by exactly one
    /// picture per tick number (`tick` counts the ticks a stall jumped over too) while that
    /// stays within 0.75 of the ideal; a tick whose picture was lost on the way is told so, and
    /// after one whose picture was lost or had not come yet the next tick goes on after it
    /// (the late picture is not shown a tick late). The same `tick` twice
    /// gives the same picture. Without sound to match, the newest picture.
    Picture pictureForTickFrames(int64_t n, int64_t tick);
    /// The newest picture due on screen at `time` (host seconds), or the oldest kept when all are
    /// later; the newest picture when none is kept.
    std::optional<CaptureFrame> picturePresentedBy(double time) const;
    /// Exactly `n` frames of 48 kHz stereo (2 × n floats) into `out`: silence while the buffer
    /// fills to its target, then n − 1, n or n + 1 buffered frames stretched to n (in the first
    /// `settleTakes` after priming, a camera's sound beyond a packet over the target is dropped
    /// first, down to the target once this take is out); an underrun
    /// gives what is left faded out over up to 480 frames and primes again; the first take
    /// after priming fades in over up to 480 frames.
    void takeAudio(int64_t n, std::vector<float>& out);
    std::vector<float> takeAudio(int64_t n);
    /// Drops all buffered sound and primes again (clocked mode starts from fresh sound).
    void resetAudio();
    /// After the clock jumped over late ticks of `f` frames each: keeps at most the newest
    /// 2 × max(f, packet) + f / 2 frames and counts as primed only when that much is left.
    void keepAudioAfterJump(int64_t f);
    /// The ideal picture as a fractional sequence number for a tick of `n` frames, if any.
    std::optional<double> idealFrame(int64_t n) const;

    // CaptureDeviceDelegate, on the device's thread.
    void didReceiveFrame(CaptureDevice& device, const CaptureFrame& frame) override;
    void didReceiveAudio(CaptureDevice& device, const CaptureAudioPacket& packet) override;
    void signalDidChange(CaptureDevice& device, const SignalStatus& status) override;
    void didDetectFormat(CaptureDevice& device, const CaptureFormat& format) override;
    void didFail(CaptureDevice& device, const CaptureError& error) override;
    void didWarn(CaptureDevice& device, const std::string& message) override;
    void captureDeviceWasRemoved(CaptureDevice& device) override;
    /// The lost pictures take their numbers, so the pictures after them keep theirs.
    void didLoseFrames(CaptureDevice& device, int64_t count) override;

private:
    /// Drops the oldest `frames` buffered stereo frames (at most all; nothing for 0 or less),
    /// advances the base by the count and forgets bookkeeping that ends at or before it.
    /// The caller holds the input's lock.
    void dropAudioLocked(int64_t frames);

    std::optional<double> idealFrameLocked(int64_t n) const;
    /// While the sound settles after priming, drops what lies beyond a packet over the target
    /// for a tick of `n` frames. The caller holds the input's lock.
    void settleAudioLocked(int64_t n);
    std::optional<double> idealByMediaTimeLocked(int64_t f) const;

    template <class Operation>
    void tellOwner(Operation&& operation);

    HostClock& clock_;
    /// The device can send sound at all (read once: the tick must not call into it under `lock_`).
    const bool deviceSendsSound_;
    /// A camera's sound settles after priming; a clip's (media, replay) keeps its first sound.
    const bool settlesSound_;
    InterfaceSignal<SwitcherInputOwner> owner_;

    mutable OrderedMutex lock_{lockRank};
    std::string name_;
    CaptureConfiguration configuration_;
    SwitcherAudioSetting audioSetting_{SwitcherAudioMode::follow, 0, false};
    std::optional<CaptureFrame> latest_;
    double receivedAt_ = 0;
    bool signal_ = false;
    std::optional<std::string> failure_;
    std::optional<CaptureFormat> format_;
    StereoSampleRing audio_{maxAudioFrames};
    bool primed_ = false;
    /// Takes since priming, or since sound was last dropped while settling, up to `settleTakes`.
    int64_t settledTakes_ = 0;
    int64_t packetFrames_ = 0;
    int64_t frameCounter_ = 0;
    RingBuffer<RecentPicture> recent_{recentMediaPictures + 1};
    struct Shown {
        int64_t seq = 0;
        int64_t tick = 0;
        CaptureFrame frame;
        bool lost = false;
        /// Shown without sound to match it; ahead of the sound once that comes.
        bool unmatched = false;
        /// What `Picture::matched` said of it.
        bool matched = false;
    };
    std::optional<Shown> shown_;
    /// The latest pictures lost before they got here, oldest first, with when they were told
    /// lost: they stand in the arrival order like pictures that came.
    struct LostPicture {
        int64_t seq = 0;
        double at = 0;
    };
    RingBuffer<LostPicture> lost_{recentMediaPictures};
    RingBuffer<AudioArrival> audioArrivals_;
    RingBuffer<AudioMedia> audioMedia_;
    int64_t audioBase_ = 0;
    std::vector<float> takeScratch_;
};

/// The text an input tile shows for an error: a start failure's own text (without the prefix
/// its description adds), another capture error's description, any other error's message.
std::string tileMessage(const std::exception& error);

}  // namespace velmorant
