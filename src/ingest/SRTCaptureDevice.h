#pragma once
// The capture device of one stored SRT input: an SRT receiver in the input's mode feeds a
// transport stream reader, whose pictures and sound become capture frames and audio packets.
// One picture size per run (other sizes are letterboxed into it), the active format from the
// pictures, a stall watch, retries every 3 s, and plain warnings for the operator. The
// reader's pictures and sound go on at the pace of their time stamps (`PresentationSchedule`),
// not in the bursts a sender's stream brings them in.
//
// Device work runs on its queue (".srt.capture"); the receiver's and the reader's queues only
// feed it. Every queued step carries the run's generation, so a stopped run never reaches the
// delegate. `start` and `stop` wait for the queue and must not be called from it.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/HostTime.h"
#include "base/LetterboxTransfer.h"
#include "base/RepeatingTimer.h"
#include "base/SerialQueue.h"
#include "capture/CaptureDevice.h"
#include "ingest/PresentationSchedule.h"
#include "ingest/srt/SRTDatagramSocket.h"
#include "ingest/srt/SRTInputSetting.h"
#include "ingest/srt/SRTReceiver.h"
#include "ingest/ts/TSStreamReader.h"

namespace velmorant {

/// What an SRT input's runs are made with: the clock, the sockets and the decoder's threads.
struct SRTCaptureEnvironment {
    HostClock* clock = &HostClock::system();
    std::shared_ptr<SRTSocketProvider> sockets = SRTSocketProvider::system();
    /// Slice threads of the picture decoder (0: one per core).
    int decodeThreads = 0;
    /// Pictures the decoder works on at once. A sender's stream is mostly one slice a picture,
    /// which slice threads cannot share out, and one thread decoding it at 1080p59.94 falls
    /// behind on a machine whose cores other work shares. Each picture comes out three pictures
    /// later (50 ms at 59.94), which the pacing by time stamps takes up like network jitter.
    int decodeFrameThreads = 4;
};

class SRTCaptureDevice final : public CaptureDevice, public std::enable_shared_from_this<SRTCaptureDevice> {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.srt.capture";
    static constexpr int64_t retryNs = 3'000'000'000;
    static constexpr int64_t stallNs = 2'000'000'000;
    static constexpr int keyLength = 16;

    /// The passphrase of the input: "" when none is stored, none when the store could not be
    /// read (the input then does not open and tries again).
    using Secret = std::function<std::optional<std::string>()>;

    using Environment = SRTCaptureEnvironment;

    static std::shared_ptr<SRTCaptureDevice> make(SRTInputSetting setting, Secret secret, Environment environment = {});
    ~SRTCaptureDevice() override;

    CaptureDeviceInfo info() const override { return info_; }
    bool isCapturing() const override;
    std::optional<CaptureFormat> activeFormat() const override;
    SignalStatus signalStatus() const override;
    std::vector<CaptureFormat> supportedFormats(CaptureConnection) const override { return {}; }
    /// The configuration is ignored (the format comes from the sender); never throws.
    void start(const CaptureConfiguration& configuration) override;
    void stop() override;

    const SRTInputSetting& setting() const { return setting_; }
    /// The receiver's statistics of the current run, or none.
    std::optional<SRTReceiverStatistics> statistics();

    // The steps the reader's output takes on the queue, for tests: they run as output of the
    // current run would.
    void pictureForTesting(PixelBufferRef picture, MediaTime time, FrameRate rate);
    void soundForTesting(std::vector<float> samples, MediaTime time);
    /// The same, through the schedule that paces the reader's output.
    void pictureArrivedForTesting(PixelBufferRef picture, MediaTime time, FrameRate rate);
    void soundArrivedForTesting(std::vector<float> samples, MediaTime time);
    void stallCheckForTesting();
    void drainForTesting() { queue_.drain(); }

private:
    struct Private {};

public:
    SRTCaptureDevice(Private, SRTInputSetting setting, Secret secret, Environment environment);

private:
    void stopStep();
    void open(uint64_t generation);
    /// The reader's output, handed on when the schedule says it is due (`atDue`).
    void picturePresented(const PixelBufferRef& picture, MediaTime time, FrameRate rate, uint64_t generation);
    void soundPresented(const std::vector<float>& samples, MediaTime time, uint64_t generation);
    /// One kind of the reader's output on its way: when its last item is due, and how many
    /// of its items wait on the queue.
    struct Paced {
        int64_t lastDueNs = 0;
        int waiting = 0;
    };
    void atDue(Paced& paced, int64_t stampNs, uint64_t generation, std::function<void()> work);
    void picture(const PixelBufferRef& picture, MediaTime time, FrameRate rate, uint64_t generation);
    /// `from`: where in the reader's packet at `time` these samples begin, in frames.
    void sound(const std::vector<float>& samples, MediaTime time, uint64_t generation, int64_t from = 0);
    void callerRefused(const std::string& why, uint64_t generation);
    void receiverState(const SRTReceiverState& state, uint64_t generation);
    void scheduleRetry(uint64_t generation);
    void setSignal(const SignalStatus& status);
    void warn(const std::string& text);
    void stallCheck();
    PixelBufferRef scaled(const PixelBuffer& picture);

    const SRTInputSetting setting_;
    const CaptureDeviceInfo info_;
    const Secret secret_;
    const Environment environment_;
    const AudioFormat audioFormat_{48000, 2, 32};

    mutable std::mutex flagLock_;
    std::optional<CaptureFormat> activeFormat_;
    SignalStatus signalStatus_;
    bool isCapturing_ = false;

    // On the queue only.
    std::unique_ptr<SRTReceiver> receiver_;
    std::shared_ptr<TSStreamReader> reader_;
    Connection payloadConnection_, stateConnection_, refusalConnection_, videoConnection_, audioConnection_,
        eventConnection_;

    uint64_t generation_ = 0;
    int64_t lastFrameNs_ = 0;
    int64_t startedNs_ = 0;
    std::unique_ptr<RepeatingTimer> stallTimer_;
    /// Raised to cancel the pending retry.
    uint64_t retryToken_ = 0;
    std::optional<std::string> warned_;
    std::optional<std::pair<int, int>> keptSize_;
    std::unique_ptr<LetterboxTransfer> scaler_;
    std::pair<int, int> scalerSize_{0, 0};
    PresentationSchedule schedule_;
    Paced pictures_, sounds_;

    // Declared last, so destroyed first.
    SerialQueue queue_;
};

}  // namespace velmorant
