#pragma once
// Plays Program out through one hardware playout at the output's own mode: keeps the hardware
// queue short but never empty, converts between the Program rate and the output's by counting
// the pictures due since an origin, fits each Program picture into the output's size and
// layout (black when there is none; the Program path's kernels for the same size, letterboxing
// by libswscale otherwise), embeds Program's stereo sound in the first two of N
// channels, and calls the output failed after 30 refused pictures in a row. A queue behind the
// clock holds only a few ticks' pictures; later ticks repeat the last picture handled.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/LetterboxTransfer.h"
#include "base/SerialQueue.h"
#include "devices/outputs/HardwareOutputStatus.h"
#include "devices/outputs/ProgramPlayout.h"
#include "program/PictureConverter.h"
#include "program/ProgramClockOutput.h"
#include "program/ProgramTickBacklog.h"

namespace velmorant {

class HardwareProgramOutput final : public ProgramClockOutput {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.hardware-output";
    static constexpr int64_t prerollFrames = 5;
    /// Pictures waiting in the hardware at which a tick adds nothing.
    static constexpr int64_t fullQueue = 9;
    static constexpr int refusalsUntilFailed = 30;
    static constexpr size_t poolBuffers = 15;
    /// Ticks that may wait on the queue with their picture (about a tenth of a second at 59.94).
    static constexpr int maximumWaitingPictures = 6;

    /// `audioChannels` below 0 counts as 0.
    static std::shared_ptr<HardwareProgramOutput> create(std::shared_ptr<ProgramPlayout> playout, HardwareOutputMode mode,
                                                         bool tenBit, int64_t audioChannels, std::string deviceName);
    ~HardwareProgramOutput() override;

    /// Starts the playout with a preroll of black; throws CaptureError::hardware with its text.
    void start(HardwareOutputConnection connection);
    /// Copies the tick; it is handled on the output's queue, in tick order. Beyond
    /// `maximumWaitingPictures` waiting ticks a tick keeps its sound and its pictures due but
    /// airs the last picture handled, counted in the status' framesDropped.
    void didTick(ProgramClock& clock, const ProgramTick& tick) override;
    /// Stops the playout; waits for the queue.
    void stop();
    /// Stops and ends the queue's work; idempotent.
    void shutdown();
    /// Readable from any thread.
    HardwareProgramOutputStatus status() const;

    /// Handles one tick as `didTick` does, on the queue, and waits for it.
    void handleTickForTesting(const ProgramTick& tick);
    /// Waits until the ticks handed over so far are handled.
    void drain() { queue_.drain(); }
    uint32_t pixelFormat() const { return pixelFormat_; }
    const HardwareOutputMode& mode() const { return mode_; }
    /// The pictures-due rule's origin, once set.
    std::optional<MediaTime> origin() const;
    /// Program pictures converted since the start.
    int64_t conversions() const;

    HardwareProgramOutput(std::shared_ptr<ProgramPlayout> playout, HardwareOutputMode mode, bool tenBit,
                          int64_t audioChannels, std::string deviceName);

private:
    void handle(const ProgramTick& tick, bool pictureLeftOut);
    void scheduleTick(const ProgramTick& tick, bool silent, bool pictureLeftOut);
    int64_t picturesDue(const ProgramTick& tick);
    PixelBufferRef conform(const PixelBufferRef& source);
    /// Same-size pictures go through the Program path's own kernels; false when they cannot.
    bool convertSameSize(const PixelBuffer& source, PixelBuffer& out);
    PixelBufferRef blackPicture();
    bool ensurePool();

    const std::shared_ptr<ProgramPlayout> playout_;
    const HardwareOutputMode mode_;
    const uint32_t pixelFormat_;
    const int64_t channels_;
    const std::string deviceName_;

    // Touched on queue_ only.
    std::unique_ptr<LetterboxTransfer> transfer_;
    PictureConverter converter_;
    PixelBufferRef staging_;
    std::shared_ptr<PixelBufferPool> pool_;
    PixelBufferRef black_;
    /// The last conversion: a strong reference to its source, so a recycled buffer never matches.
    PixelBufferRef convertedSource_, convertedOut_;
    /// The picture the last tick scheduled, which a tick whose picture was left out repeats.
    PixelBufferRef lastPicture_;
    std::optional<MediaTime> origin_;
    int64_t outputFrames_ = 0;
    int64_t conversions_ = 0;
    std::vector<int32_t> samples_;

    mutable std::mutex statsMutex_;
    int64_t scheduled_ = 0;
    int64_t corrections_ = 0;
    /// Program pictures left out while the queue was behind the clock.
    int64_t picturesLeftOut_ = 0;
    int refusedInARow_ = 0;
    bool shutDown_ = false;

    ProgramTickBacklog backlog_{maximumWaitingPictures};
    SerialQueue queue_;
};

}  // namespace velmorant
