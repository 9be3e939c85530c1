/*
 * Fans each picture and sound packet of a capture session out to stores, meters and the Program
 * bus. Pictures go through `waiting_`: `receiveFrame` fills the slot and queues `handOver` only if
 * it was empty, and `handOver` empties it again on `busQueue_`. Sound has no slot and is submitted
 * directly on the caller's queue.
 */
#include "recordingservice/LiveMonitorSink.h"

#include "audio/AudioMeterEngine.h"
#include "capture/CaptureSession.h"
#include "capture/SwitcherDevice.h"
#include "media/WaveformStore.h"
#include "program/ProgramBus.h"
#include "recording/SignalGapStore.h"

namespace velmorant {

namespace {

// A session without a device gives a null pointer, which the cast passes on as null, so it counts
// as not running the switcher.
bool runsSwitcher(const CaptureSession& session) {
    return dynamic_cast<const SwitcherDevice*>(session.device().get()) != nullptr;
}

}  // namespace

LiveMonitorSink::LiveMonitorSink(std::shared_ptr<VideoFrameStore> liveStore, std::shared_ptr<ProgramBus> bus,
                                 std::shared_ptr<AudioMeterEngine> meters)
    : liveStore_(std::move(liveStore)),
      bus_(std::move(bus)),
      meters_(std::move(meters)),
      handOverWork_([this] { handOver(); }),
      busQueue_(queueLabel, SerialQueue::Priority::userInteractive) {}

LiveMonitorSink::~LiveMonitorSink() { shutdown(); }

void LiveMonitorSink::shutdown() {
    if (shutDown_.exchange(true)) return;
    // A hand-over already queued still runs (it finds the slot as it is); none is queued after.
    busQueue_.sync([] {});
}

int64_t LiveMonitorSink::coalesced() const {
    std::lock_guard lock(coalescedLock_);
    return coalesced_;
}

void LiveMonitorSink::flush() { busQueue_.sync([] {}); }

void LiveMonitorSink::didStart(CaptureSession&, const RecordingSeries& series, const std::shared_ptr<FrameTimeline>&) {
    if (series.audio && meters_) meters_->reset(int(series.audio->channelCount));
}

void LiveMonitorSink::didReceiveFrame(CaptureSession& session, const TimedFrame& frame) {
    receiveFrame(frame, runsSwitcher(session));
}

void LiveMonitorSink::didReceiveAudio(CaptureSession& session, const TimedAudioPacket& packet) {
    receiveAudio(packet, runsSwitcher(session));
}

void LiveMonitorSink::didEnd(CaptureSession&, const Uuid&) {}

// The live store and the gap record get every picture, even those the bus is not given. If
// pictures 10, 11 and 12 arrive before the hand-over runs, 10 queues it, 11 and 12 each replace
// the waiting one, `coalesced_` grows by 2 and the bus gets 12.
void LiveMonitorSink::receiveFrame(const TimedFrame& timed, bool fromSwitcher) {
    const CaptureFrame& captured = timed.frame;
    DisplayFrame frame{captured.pixelBuffer, captured.format, timed.frameIndex, captured.hostTime,
                       captured.hasValidSignal, std::nullopt};
    liveStore_->publish(frame);
    if (gaps_) gaps_->record(timed.frameIndex, captured.hasValidSignal);
    if (fromSwitcher || shutDown_.load(std::memory_order_relaxed)) return;

    // The replaced picture is let go outside the lock.
    std::optional<DisplayFrame> replaced;
    {
        std::lock_guard lock(waitingLock_);
        replaced.swap(waiting_);
        waiting_ = std::move(frame);
    }
    if (replaced) {
        // The hand-over already queued takes the newest picture.
        std::lock_guard lock(coalescedLock_);
        ++coalesced_;
        return;
    }
    busQueue_.async(handOverWork_);
}

// Taking the picture empties the slot, so the next arrival queues a new hand-over. The lock is
// released before the bus is called, so a slow bus does not block `receiveFrame`.
void LiveMonitorSink::handOver() {
    std::optional<DisplayFrame> frame;
    {
        std::lock_guard lock(waitingLock_);
        frame.swap(waiting_);
    }
    if (frame) bus_->submitFrame(*frame, ProgramSource::live);
}

void LiveMonitorSink::receiveAudio(const TimedAudioPacket& packet, bool fromSwitcher) {
    if (meters_) meters_->process(packet.packet);
    if (waveforms_) waveforms_->ingest(packet.packet, packet.timelineTime);
    if (!fromSwitcher) bus_->submitAudio(packet.packet, ProgramSource::live);
}

}  // namespace velmorant
