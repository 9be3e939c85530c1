#pragma once
// What the network input's tests drive it with: timers on a hand-driven clock, a delegate that
// keeps everything it is told, and picture makers.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/HostTime.h"
#include "base/PixelBuffer.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceDelegate.h"
#include "capture/CaptureError.h"
#include "capture/FrameRate.h"
#include "ingest/network/NetworkCaptureDevice.h"

namespace velmorant::test {

/// Runs scheduled work when the test moves the clock: each due run is queued on its queue
/// and waited for, in the order of the deadlines.
class ManualScheduler final : public NetworkCaptureScheduler {
public:
    explicit ManualScheduler(TestHostClock& clock) : clock_(clock) {}
    std::unique_ptr<Work> schedule(SerialQueue& queue, double seconds, bool repeats,
                                   std::function<void()> work) override;
    /// Moves the clock forward by `seconds`, running every run that falls due on the way at
    /// its own time.
    void advance(double seconds);
    /// Entries not cancelled.
    size_t pending();

private:
    struct Entry {
        int64_t due = 0;
        int64_t interval = 0;  // 0: once
        SerialQueue* queue = nullptr;
        std::function<void()> work;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    struct Handle;
    TestHostClock& clock_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

/// Keeps what a device tells.
class RecordingDelegate final : public CaptureDeviceDelegate {
public:
    struct Frame {
        int width = 0, height = 0;
        MediaTime streamTime;
        CaptureFormat format;
        PixelBufferRef picture;
        std::optional<double> mediaTime;
        MediaTime hostTime;
    };
    void didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) override;
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket& packet) override;
    void signalDidChange(CaptureDevice&, const SignalStatus& status) override;
    void didDetectFormat(CaptureDevice&, const CaptureFormat& format) override;
    void didFail(CaptureDevice&, const CaptureError& error) override;
    void didWarn(CaptureDevice&, const std::string& message) override;
    void captureDeviceWasRemoved(CaptureDevice&) override {}

    std::vector<Frame> frames();
    std::vector<CaptureAudioPacket> packets();
    std::vector<SignalStatus> signals();
    std::vector<CaptureFormat> detected();
    std::vector<std::string> warnings();
    std::vector<std::string> failures();
    /// Audio packets that arrived before the first picture.
    int earlyPackets();
    /// Called with every signal change, on the device's thread.
    std::function<void(const SignalStatus&)> onSignal;

private:
    std::mutex mutex_;
    std::vector<Frame> frames_;
    std::vector<CaptureAudioPacket> packets_;
    std::vector<SignalStatus> signals_;
    std::vector<CaptureFormat> detected_;
    std::vector<std::string> warnings_;
    std::vector<std::string> failures_;
    int early_ = 0;
};

/// An H.264/AAC MP4 made by the ffmpeg command line, its index first as a web server would
/// offer it: the test pattern at `rate`, a tone at `audioRate`.
std::string makeMP4(FrameRate rate, int audioRate, double seconds, int width = 320, int height = 180);

/// A BGRA picture filled with one colour (B, G, R, A bytes of `bgra` from the low byte up).
PixelBufferRef solidPicture(int width, int height, uint32_t bgra);
/// The 32-bit BGRA word at (x, y).
uint32_t pixelAt(const PixelBuffer& picture, int x, int y);

}  // namespace velmorant::test
