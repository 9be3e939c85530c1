#pragma once
// Supplies the recorded sound of frames as they are shown again. For every frame shown, the
// owner calls `feed`; the feeder finds the sound lying in that frame's window on the series
// timeline (frame N covers [N × d, (N + 1) × d)), cuts it exactly to the window, fades it in
// after a jump, and hands it to the output listeners as integer PCM packets. The RAM ring of
// recent sound comes first; only when it has nothing for the window is the finished segment
// file read, with one reader kept open per segment across consecutive frames.
//
// `feed` runs on one serial queue at a time (the engine's that shows the frames) and calls the
// listeners there; everything but the reset request and connecting belongs to that queue.
// `requestReset`, connecting and disconnecting may come from any thread.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/MediaTime.h"
#include "base/Uuid.h"
#include "capture/CaptureAudioPacket.h"
#include "capture/FrameRate.h"
#include "capture/TimedAudioPacket.h"
#include "recording/FrameSource.h"
#include "replay/SegmentAudioReader.h"

namespace velmorant {

class ReplayAudioFeeder {
public:
    /// Sample frames over which sound rises after a jump, unless set otherwise (5 ms at 48 kHz).
    static constexpr int64_t defaultFadeInSamples = 240;

    explicit ReplayAudioFeeder(std::shared_ptr<FrameSource> source, HostClock& clock = HostClock::system());

    /// The sound of each fed frame, in packets.
    [[nodiscard]] Connection connectOutput(std::function<void(const CaptureAudioPacket&)> listener);
    /// When a fed frame does not follow the previous one (before its sound).
    [[nodiscard]] Connection connectDiscontinuity(std::function<void()> listener);

    /// Sample frames over which sound rises after a jump; 0 or less: no fade. From any thread;
    /// the next jump uses it.
    void setFadeInSamples(int64_t samples) { fadeInSamples_.store(std::max<int64_t>(0, samples)); }
    int64_t fadeInSamples() const { return fadeInSamples_.load(); }

    /// Makes the next `feed` start afresh, with a fade-in but no discontinuity call.
    void requestReset();
    /// Delivers the recorded sound of `frame` to the sink.
    void feed(int64_t frame, const FrameRate& rate, const AudioFormat& audio);
    /// Closes the segment file it reads from, as a reset does; the next `feed` starts afresh. On
    /// the thread that feeds.
    void closeFile() { performReset(); }
    /// Whether a segment file is open for reading.
    bool hasOpenFile() const { return reader_ != nullptr; }

    /// Segment file reads started so far.
    int64_t readersOpened() const { return readersOpened_; }
    bool hasPendingSample() const { return pendingSample_.has_value(); }

private:
    void performReset();
    std::optional<CaptureAudioPacket> trimmed(const TimedAudioPacket& packet, const MediaTime& from,
                                              const MediaTime& to) const;
    CaptureAudioPacket faded(CaptureAudioPacket packet);
    void position(const RecordingSegment& segment, const MediaTime& time);
    void feedFromFile(int64_t frame, const MediaTime& from, const MediaTime& end, const AudioFormat& audio);

    std::shared_ptr<FrameSource> source_;
    HostClock& clock_;
    MediaTime fedThrough_ = MediaTime::invalid();
    std::unique_ptr<SegmentAudioReader> reader_;
    std::optional<Uuid> readerSegmentID_;
    std::optional<SegmentAudioReader::Sample> pendingSample_;
    std::atomic<int64_t> fadeInSamples_{defaultFadeInSamples};
    // The length of the fade in progress, fixed when it began.
    int64_t fadeLength_ = defaultFadeInSamples;
    int64_t fadeRemaining_ = 0;  // a fresh feeder plays its first frame at full level
    std::mutex requestLock_;
    bool resetRequested_ = false;
    int64_t readersOpened_ = 0;
    Signal<const CaptureAudioPacket&> outputs_;
    Signal<> discontinuities_;
};

}  // namespace velmorant
