#pragma once
// Program as an NDI source: on every tick of the Program clock the tick's picture and sound go
// to the network through the flat wrapper, from a send queue of the output's own. At most two
// pictures are held for sending; a third is skipped and counted. Sound of every tick is queued,
// up to a backlog of two seconds of ticks: beyond it the oldest queued tick is dropped and
// counted, so a stalled network cannot grow memory without bound. 'BGRA' and '2vuy' pictures
// are sent straight from the Program buffer; other layouts are converted to '2vuy' first.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/LetterboxTransfer.h"
#include "base/PixelBuffer.h"
#include "base/SerialQueue.h"
#include "capture/FrameRate.h"
#include "program/ProgramClockOutput.h"

namespace velmorant {

class NDIProgramOutput final : public ProgramClockOutput {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.ndi.send";
    static constexpr int maxInFlight = 2;
    static constexpr double backlogSeconds = 2.0;
    static constexpr int64_t defaultStopDeadlineNanos = 2'000'000'000;

    struct Status {
        enum class State { failed, off, running };
        State state = State::off;
        /// Why, when failed.
        std::string failure;
        /// The full name the runtime publishes (machine name included).
        std::string sourceName;
        /// Receivers connected when the status was last read.
        int receivers = 0;
        /// Pictures the send queue has handled.
        int64_t framesSent = 0;
        /// Pictures dropped because two were in flight, or dropped from the backlog.
        int64_t framesSkipped = 0;
        /// Ticks (picture and sound) dropped from a full backlog or at a late stop.
        int64_t ticksDropped = 0;
        bool operator==(const Status&) const = default;
    };

    /// Null, without logging, when no runtime is loaded or the runtime refuses the sender.
    /// `stopDeadlineNanos` bounds how long `stop` waits for the send queue.
    static std::unique_ptr<NDIProgramOutput> create(const std::string& name,
                                                    int64_t stopDeadlineNanos = defaultStopDeadlineNanos);
    /// Destroys the sender once the send queue has ended.
    ~NDIProgramOutput() override;
    NDIProgramOutput(const NDIProgramOutput&) = delete;
    NDIProgramOutput& operator=(const NDIProgramOutput&) = delete;

    /// Reads the receivers connected now (no waiting) into the status, and returns a copy.
    Status status();
    /// Waits until the queued ticks are sent, at most the stop deadline (then the rest is
    /// dropped and logged), and turns the output off. Unregister it from the clock first.
    void stop();
    /// On the clock's queue; never waits.
    void didTick(ProgramClock& clock, const ProgramTick& tick) override;

    /// Pictures converted before sending (the layouts that cannot go as they are).
    int64_t conversions() const;

private:
    NDIProgramOutput(void* sender, std::string sourceName, int64_t stopDeadlineNanos);

    struct Pending {
        PixelBufferRef picture;
        FrameRate rate;
        int64_t timecode = 0;
        std::vector<float> audio;
    };
    void sendNext();
    void sendPicture(const PixelBuffer& picture, FrameRate rate, int64_t timecode);
    void sendAudio(const std::vector<float>& audio, int64_t timecode);
    PixelBufferRef convertToUYVY(const PixelBuffer& picture);

    void* const sender_;
    const int64_t stopDeadlineNanos_;

    mutable std::mutex lock_;
    int inFlight_ = 0;
    Status status_;
    std::deque<Pending> pending_;
    int64_t conversions_ = 0;

    // Send queue only.
    std::unique_ptr<LetterboxTransfer> transfer_;
    std::shared_ptr<PixelBufferPool> converted_;
    std::vector<float> planar_;

    SerialQueue queue_{queueLabel, SerialQueue::Priority::userInitiated};
};

}  // namespace velmorant
