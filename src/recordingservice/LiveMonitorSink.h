#pragma once
// The live input's sink on a capture session: every picture goes into the live frame store (and
// the signal-gap record), the sound into the input meters and the waveforms, and both on to the
// Program bus as the live source. Pictures reach the bus through one pending slot and one
// reusable hand-over on a queue of its own, so a slow bus never holds up the capture queue: a
// picture that arrives while the slot is full replaces the waiting one, which is counted as
// coalesced. With the switcher as the session's device the sink feeds neither picture nor sound
// to the bus: the switcher brings its own.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/SerialQueue.h"
#include "capture/CaptureSink.h"
#include "capture/DisplayFrame.h"
#include "capture/VideoFrameStore.h"

namespace velmorant {

class AudioMeterEngine;
class ProgramBus;
class SignalGapStore;
class WaveformStore;

class LiveMonitorSink final : public CaptureSink {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.live-program";

    LiveMonitorSink(std::shared_ptr<VideoFrameStore> liveStore, std::shared_ptr<ProgramBus> bus,
                    std::shared_ptr<AudioMeterEngine> meters);
    /// Calls `shutdown`.
    ~LiveMonitorSink() override;
    LiveMonitorSink(const LiveMonitorSink&) = delete;
    LiveMonitorSink& operator=(const LiveMonitorSink&) = delete;

    // Set before the sink is connected to a session; absent by default.
    void setWaveforms(std::shared_ptr<WaveformStore> waveforms) { waveforms_ = std::move(waveforms); }
    void setGaps(std::shared_ptr<SignalGapStore> gaps) { gaps_ = std::move(gaps); }
    const std::shared_ptr<WaveformStore>& waveforms() const { return waveforms_; }
    const std::shared_ptr<SignalGapStore>& gaps() const { return gaps_; }

    /// Pictures replaced in the pending slot before reaching the bus; any thread.
    int64_t coalesced() const;
    /// Waits until the hand-over queued so far has run. Not from the sink's own queue.
    void flush();
    /// Lets a queued hand-over run, then takes no more. Idempotent.
    void shutdown();

    // CaptureSink, on the session's queue.
    void didStart(CaptureSession& session, const RecordingSeries& series,
                  const std::shared_ptr<FrameTimeline>& timeline) override;
    void didReceiveFrame(CaptureSession& session, const TimedFrame& frame) override;
    void didReceiveAudio(CaptureSession& session, const TimedAudioPacket& packet) override;
    void didEnd(CaptureSession& session, const Uuid& seriesID) override;

    /// The picture path once the session's device is known: `fromSwitcher` when the switcher is
    /// that device.
    void receiveFrame(const TimedFrame& frame, bool fromSwitcher);
    void receiveAudio(const TimedAudioPacket& packet, bool fromSwitcher);

private:
    void handOver();

    const std::shared_ptr<VideoFrameStore> liveStore_;
    const std::shared_ptr<ProgramBus> bus_;
    const std::shared_ptr<AudioMeterEngine> meters_;
    std::shared_ptr<WaveformStore> waveforms_;
    std::shared_ptr<SignalGapStore> gaps_;

    mutable std::mutex waitingLock_;
    std::optional<DisplayFrame> waiting_;
    mutable std::mutex coalescedLock_;
    int64_t coalesced_ = 0;
    std::atomic<bool> shutDown_{false};

    // Made once: queuing it copies a callable that holds one pointer, which allocates nothing.
    std::function<void()> handOverWork_;
    // Last, so that it drains first while everything the hand-over touches still exists.
    SerialQueue busQueue_;
};

}  // namespace velmorant
