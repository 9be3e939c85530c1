/*
 * Sends Program ticks to an NDI sender without making the clock wait. didTick puts each tick in
 * pending_ and schedules one sendNext on the serial queue, which takes the oldest entry and sends
 * its picture, then its sound. lock_ guards the backlog and the counters and is not held while
 * sending; the conversion and sound buffers need no lock because only the send queue uses them.
 * stop lets the queue run dry within a deadline, and the destructor drains it before the sender
 * goes.
 */
#include "devices/ndi/NDIProgramOutput.h"

#include <chrono>
#include <cmath>
#include <future>

#include "devices/ndi/NDIRuntime.h"
#include "devices/ndi/VVNDI.h"
#include "diagnostics/AppLog.h"
#include "program/ProgramTick.h"

namespace velmorant {

namespace {
constexpr int64_t timecodeUnitsPerSecond = 10'000'000;  // 100 ns
constexpr int32_t soundRate = 48000;

// Two seconds of ticks, rounded up: 25 fps gives 50 and 29.97 fps gives 60. Very low rates get at
// least 3, one more than the pictures that may be in flight.
size_t backlogTicks(const FrameRate& rate) {
    return std::max<size_t>(size_t(NDIProgramOutput::maxInFlight) + 1,
                            size_t(std::ceil(NDIProgramOutput::backlogSeconds * rate.fps())));
}
}  // namespace

std::unique_ptr<NDIProgramOutput> NDIProgramOutput::create(const std::string& name, int64_t stopDeadlineNanos) {
    if (!NDIRuntime::loaded()) return nullptr;
    void* sender = VVNDISenderCreate(name.c_str());
    if (!sender) return nullptr;
    std::unique_ptr<NDIProgramOutput> output(new NDIProgramOutput(sender, VVNDISenderFullName(sender), stopDeadlineNanos));
    AppLog::shared().notice(LogCategory::app,
                            [&] { return "NDI output: Program is the source " + output->status_.sourceName; });
    return output;
}

NDIProgramOutput::NDIProgramOutput(void* sender, std::string sourceName, int64_t stopDeadlineNanos)
    : sender_(sender), stopDeadlineNanos_(stopDeadlineNanos) {
    status_.state = Status::State::running;
    status_.sourceName = std::move(sourceName);
}

NDIProgramOutput::~NDIProgramOutput() {
    {
        std::lock_guard guard(lock_);
        // With the backlog empty, jobs still queued return at once, so the drain waits for little
        // more than a send already under way. The sender must outlive that send.
        pending_.clear();
    }
    queue_.drain();
    VVNDISenderDestroy(sender_);
}

NDIProgramOutput::Status NDIProgramOutput::status() {
    // Asked before taking the lock, so that this call cannot hold up didTick.
    const int receivers = VVNDISenderConnections(sender_);
    std::lock_guard guard(lock_);
    status_.receivers = receivers;
    return status_;
}

int64_t NDIProgramOutput::conversions() const {
    std::lock_guard guard(lock_);
    return conversions_;
}

void NDIProgramOutput::didTick(ProgramClock&, const ProgramTick& tick) {
    Pending work;
    work.rate = tick.frameRate;
    // A time of 1/25 s becomes 400,000 units; a time that is not numeric is sent as 0.
    work.timecode = tick.time.isNumeric() ? tick.time.convertScale(int32_t(timecodeUnitsPerSecond)).value : 0;
    work.audio = tick.audio;
    {
        std::lock_guard guard(lock_);
        if (tick.frame && tick.frame->pixelBuffer) {
            // inFlight_ counts pictures waiting in pending_ plus the one being sent. With two
            // held, a third tick is still queued, but with its sound only.
            if (inFlight_ < maxInFlight) {
                ++inFlight_;
                work.picture = tick.frame->pixelBuffer;
            } else {
                ++status_.framesSkipped;
            }
        }
        // At 25 fps the 51st waiting tick pushes out the oldest, and a picture lost that way gives
        // its slot back. The job scheduled for the dropped tick remains, so a later sendNext can
        // find nothing to take.
        if (pending_.size() >= backlogTicks(tick.frameRate)) {
            if (pending_.front().picture) {
                --inFlight_;
                ++status_.framesSkipped;
            }
            pending_.pop_front();
            ++status_.ticksDropped;
        }
        pending_.push_back(std::move(work));
    }
    queue_.async([this] { sendNext(); });
}

void NDIProgramOutput::sendNext() {
    Pending work;
    {
        std::lock_guard guard(lock_);
        if (pending_.empty()) return;  // dropped from the backlog, or at a late stop
        work = std::move(pending_.front());
        pending_.pop_front();
    }
    if (work.picture) sendPicture(*work.picture, work.rate, work.timecode);
    sendAudio(work.audio, work.timecode);
    if (work.picture) {
        // The buffer is let go before its slot is, and outside the lock. The slot is returned even
        // when sendPicture gave up early, or pictures would stop after two failures.
        work.picture.reset();
        std::lock_guard guard(lock_);
        --inFlight_;
        ++status_.framesSent;
    }
}

void NDIProgramOutput::sendPicture(const PixelBuffer& picture, FrameRate rate, int64_t timecode) {
    const PixelBuffer* send = &picture;
    uint32_t fourCC = ndiFourCC('U', 'Y', 'V', 'Y');
    PixelBufferRef converted;
    if (picture.format() == PixelFormat::bgra) {
        fourCC = ndiFourCC('B', 'G', 'R', 'X');
    } else if (picture.format() != PixelFormat::uyvy422) {
        converted = convertToUYVY(picture);
        if (!converted) return;
        send = converted.get();
    }
    if (!send->data()) return;
    VVNDISenderVideo(sender_, send->data(), send->width(), send->height(), int32_t(send->stride()), fourCC,
                     rate.timescale, rate.duration, timecode);
}

PixelBufferRef NDIProgramOutput::convertToUYVY(const PixelBuffer& picture) {
    if (!transfer_)
        transfer_ = std::make_unique<LetterboxTransfer>(picture.height() >= 720 ? LetterboxTransfer::Matrix::bt709
                                                                                : LetterboxTransfer::Matrix::bt601);
    // The pool serves one picture size, so a change of size replaces it; otherwise its buffers are
    // reused from picture to picture.
    if (!converted_ || converted_->width() != picture.width() || converted_->height() != picture.height())
        converted_ = PixelBufferPool::create(PixelFormat::uyvy422, picture.width(), picture.height());
    auto buffer = converted_->acquire();
    if (!buffer || !transfer_->transfer(picture, *buffer)) return nullptr;
    std::lock_guard guard(lock_);
    ++conversions_;
    return buffer;
}

void NDIProgramOutput::sendAudio(const std::vector<float>& audio, int64_t timecode) {
    if (audio.size() < 2) return;
    const size_t frames = audio.size() / 2;
    // The input is interleaved and the wrapper gets one channel after the other: L0 R0 L1 R1
    // becomes L0 L1 R0 R1. The buffer is resized only when the tick's frame count changes.
    if (planar_.size() != frames * 2) planar_.assign(frames * 2, 0.0f);
    float* left = planar_.data();
    float* right = left + frames;
    for (size_t i = 0; i < frames; ++i) {
        left[i] = audio[2 * i];
        right[i] = audio[2 * i + 1];
    }
    VVNDISenderAudio(sender_, planar_.data(), soundRate, 2, int32_t(frames), timecode);
}

void NDIProgramOutput::stop() {
    auto drained = std::make_shared<std::promise<void>>();
    auto done = drained->get_future();
    // The queue is serial, so this marker runs only after the ticks queued before it. The promise
    // is shared because the marker may still run after the wait has timed out and stop has
    // returned.
    queue_.async([drained] { drained->set_value(); });
    if (done.wait_for(std::chrono::nanoseconds(stopDeadlineNanos_)) != std::future_status::ready) {
        int64_t dropped = 0;
        {
            std::lock_guard guard(lock_);
            dropped = int64_t(pending_.size());
            // Only waiting pictures return their slots here; one being sent returns its own in
            // sendNext. Three waiting ticks, one with a picture, add 3 to ticksDropped and take 1
            // from inFlight_.
            for (const auto& work : pending_)
                if (work.picture) --inFlight_;
            pending_.clear();
            status_.ticksDropped += dropped;
        }
        AppLog::shared().warning(LogCategory::app, [&] {
            return "NDI output: the network did not take Program in time; " + std::to_string(dropped) +
                   " queued ticks dropped";
        });
    }
    {
        std::lock_guard guard(lock_);
        status_.state = Status::State::off;
    }
    AppLog::shared().notice(LogCategory::app, [] { return std::string("NDI output stopped"); });
}

}  // namespace velmorant
