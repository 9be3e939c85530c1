#pragma once
// One AJA card input: runs it on a capture thread of its own with the card's AutoCirculate ring
// and hands every picture, block of embedded sound, change of lock or format and failure to a
// delegate, all from that thread. Start and stop are serialised; stop may be called from a
// delegate call (the thread is then detached instead of joined).
//
// Also the process-wide pieces shared with discovery: the driver gate (`gSDKGate`), the exit
// flag (`gExiting`) and the lookups that open a card by serial.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/HostTime.h"
#include "base/PixelBuffer.h"
#include "devices/aja/AJAVideoMode.h"
#include "devices/aja/AjaBackend.h"

namespace velmorant {

/// An input as discovery describes it.
struct AJAInputInfo {
    std::string displayName;
    std::string modelName;
    std::string persistentID;
    std::string busName;
    int kind = 0;  // 0 SDI, 1 HDMI
    int inputNumber = 1;
    int maxAudioChannels = 0;
    bool tenBitCapable = false;
    std::string serial;
};

class AJACaptureDevice;

/// Every call comes synchronously on the device's capture thread.
class AJACaptureDelegate {
public:
    virtual ~AJACaptureDelegate() = default;
    /// `pixelBuffer` may be kept. `hardwareTime` is in 100 ns units.
    virtual void ajaDeviceDidReceiveFrame(AJACaptureDevice& device, const PixelBufferRef& pixelBuffer,
                                          int64_t streamTime, int64_t duration, int32_t timeScale,
                                          int64_t hardwareTime, const std::optional<std::string>& timecode) = 0;
    /// `samples`: `sampleFrames` × `channels` interleaved 32-bit samples, valid during the call.
    virtual void ajaDeviceDidReceiveAudio(AJACaptureDevice& device, const int32_t* samples, int64_t sampleFrames,
                                          int channels, int64_t streamTime, int32_t timeScale) = 0;
    virtual void ajaDeviceDidDetectFormatChange(AJACaptureDevice& device, const AJAVideoMode& mode) = 0;
    virtual void ajaDeviceSignalLockedDidChange(AJACaptureDevice& device, bool locked) = 0;
    virtual void ajaDeviceDidFailWithMessage(AJACaptureDevice& device, const std::string& message) = 0;
    virtual void ajaDeviceDidDropFrames(AJACaptureDevice& device, uint64_t count) = 0;
    /// One picture lost for want of a buffer to take it, told at once, before the next one.
    virtual void ajaDeviceDidLoseFrame(AJACaptureDevice& device) { (void)device; }
};

/// A start failure: domain "AJA", code −1, the operator's text.
struct AJAError {
    std::string domain;
    int code = 0;
    std::string localizedDescription;
};
AJAError Failure(std::string text);

/// Serialises every enumeration of cards in the process and the setting of `gExiting`.
std::mutex& gSDKGate();
/// Set once the process is exiting; card lookups then fail and capture loops end.
extern std::atomic<bool> gExiting;
/// Registers, once per process, the exit handler that sets `gExiting` under the gate and waits
/// briefly for running capture loops to end.
void InstallExitGuard();

/// The card's serial, or "<display name>-<index>" when it tells none.
std::string SerialOf(const aja::AjaCard& card);
bool AJAHardwarePresent(const aja::AjaBackend& backend);
/// Opens the card whose serial is `serial`; null when exiting, no hardware or no such card.
std::unique_ptr<aja::AjaCard> OpenCard(aja::AjaBackend& backend, const std::string& serial);

/// The application tag under which a card's stream is acquired.
constexpr uint32_t kAJAApplicationTag = ('V' << 24) | ('V' << 16) | ('Z' << 8) | 'R';

/// Buffers for the pictures of one format: the driver's row pitch and the picture size.
/// Buffers come back when their last user lets go; nothing is allocated once the pool has grown
/// to what the consumers hold.
class AJAFramePool {
public:
    static constexpr size_t minimumBuffers = 8;
    static constexpr size_t maximumBuffers = 32;
    AJAFramePool(PixelFormat format, int width, int height, size_t rowPitch);
    /// A buffer nobody else holds; null when all `maximumBuffers` are in use.
    PixelBufferRef acquire();
    PixelFormat format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    size_t rowPitch() const { return rowPitch_; }

private:
    PixelFormat format_;
    int width_, height_;
    size_t rowPitch_;
    std::vector<PixelBufferRef> buffers_;
    size_t next_ = 0;
};

/// The pool of a format and pixel format; null when the driver describes no usable picture
/// (no rows, a height of 0, a pitch smaller than one row of the picture).
std::unique_ptr<AJAFramePool> MakePool(const aja::AjaBackend& backend, uint32_t format, uint32_t pixelFormat);

/// Copies `rows` rows of min(`sourcePitch`, `destinationPitch`) bytes.
void AJAStagingCopy(const uint8_t* source, size_t sourcePitch, uint8_t* destination, size_t destinationPitch,
                    int rows);
/// Copies the first `channels` of `cardChannels` samples of each of `frames` frames.
void AJAAudioSubset(const int32_t* source, int cardChannels, int64_t frames, int32_t* destination, int channels);

class AJACaptureDevice : public std::enable_shared_from_this<AJACaptureDevice> {
public:
    /// Card time for the format poll and the drop reports is read from `clock`.
    static std::shared_ptr<AJACaptureDevice> create(AJAInputInfo info, std::shared_ptr<aja::AjaBackend> backend,
                                                    HostClock& clock = HostClock::system());
    ~AJACaptureDevice();
    AJACaptureDevice(const AJACaptureDevice&) = delete;
    AJACaptureDevice& operator=(const AJACaptureDevice&) = delete;

    const AJAInputInfo& info() const { return info_; }
    std::shared_ptr<AJACaptureDelegate> delegate() const;
    void setDelegate(std::weak_ptr<AJACaptureDelegate> delegate);
    bool isCapturing() const { return running_.load(); }
    uint32_t source() const;
    uint32_t channel() const;
    const std::shared_ptr<aja::AjaBackend>& backend() const { return backend_; }

    /// The offered formats the card can capture, in the offered order.
    std::vector<AJAVideoMode> supportedModes() const;
    /// 'v210' (PixelFormat::v210) asks for 10-bit, anything else for 8-bit.
    bool start(uint32_t formatID, uint32_t pixelFormat, bool autoDetect, int audioChannels, AJAError* error);
    void stop();

private:
    AJACaptureDevice(AJAInputInfo info, std::shared_ptr<aja::AjaBackend> backend, HostClock& clock);
    bool configure(aja::AjaCard& card, uint32_t format, uint32_t pixelFormat, uint32_t audioSystem);
    void captureLoop(std::shared_ptr<aja::AjaCard> card, std::shared_ptr<std::atomic<bool>> quit, uint64_t generation,
                     uint32_t format, uint32_t pixelFormat, bool autoDetect, int audioChannels);
    template <class F>
    void tell(F&& call);

    const AJAInputInfo info_;
    const std::shared_ptr<aja::AjaBackend> backend_;
    HostClock& clock_;

    std::thread thread_;
    // One stop flag per run: a loop detached by a stop from its own thread still sees its own.
    std::shared_ptr<std::atomic<bool>> quit_ = std::make_shared<std::atomic<bool>>(false);
    uint64_t generation_ = 0;
    std::atomic<bool> running_{false};
    std::mutex lock_;
    std::shared_ptr<aja::AjaCard> card_;
    int savedTaskMode_ = 0;
    bool acquired_ = false;
    bool subscribed_ = false;

    mutable std::mutex delegateMutex_;
    std::weak_ptr<AJACaptureDelegate> delegate_;
};

}  // namespace velmorant
