#pragma once
// Turns a transport stream arriving in chunks of any size (the payload of one SRT connection)
// into decoded pictures with times and a frame rate, decoded 48 kHz stereo sound with times, and
// one report of content that cannot be shown. Times are media times at timescale 90000 counted
// from the first picture handed out.
//
// All work runs on the reader's queue (".ts.decode"): `feed` and `reset` only enqueue, from any
// thread, in call order. Listeners are called on that queue, in stream order.
//
// A jump of the sender's video clock (more than a second back or ten seconds ahead, not the
// 33-bit wrap) starts the times again as a reset would, so an encoder restarted without a new
// connection does not freeze the picture for as long as its old clock was ahead.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Connection.h"
#include "base/MediaTime.h"
#include "base/PixelBuffer.h"
#include "base/SerialQueue.h"
#include "capture/FrameRate.h"
#include "ingest/ts/AACDecoder.h"
#include "ingest/ts/H264StreamDecoder.h"
#include "ingest/ts/MPEGTransportStream.h"
#include "ingest/ts/TimestampUnwrapper.h"

namespace velmorant {

class TSStreamReader {
public:
    /// Sound decoded before the first picture is held for it up to this many floats (two
    /// seconds of interleaved stereo at 48 kHz).
    static constexpr size_t heldSoundLimit = 2 * 48'000 * 2;
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.ts.decode";
    static constexpr const char* hevcText = "HEVC pictures: set the sender to H.264";
    static constexpr const char* noH264Text = "no H.264 pictures";
    /// A video clock jump of more than this, back or ahead, starts the times again.
    static constexpr int64_t backwardJump = 90'000;
    static constexpr int64_t forwardJump = 900'000;

    /// `decodeThreads`: slice threads of the picture decoder (0: one per core); `frameThreads`
    /// over 1: pictures it decodes at once instead, each given out `frameThreads` − 1 pictures
    /// later (see H264StreamDecoder).
    explicit TSStreamReader(int decodeThreads = 0, int frameThreads = 1);
    ~TSStreamReader();
    TSStreamReader(const TSStreamReader&) = delete;
    TSStreamReader& operator=(const TSStreamReader&) = delete;

    /// Copies the bytes and processes them on the queue.
    void feed(std::span<const uint8_t> bytes);
    /// Back to the initial state on the queue (after work fed before it).
    void reset();
    /// Waits until everything fed before this call has been processed. Not from the queue.
    void drain() { queue_.drain(); }
    /// Drains and ends the listeners' connections. Idempotent; not from the queue.
    void shutdown();

    /// A picture, its time and the frame rate (provisional for the first eleven pictures).
    [[nodiscard]] Connection connectVideo(std::function<void(const PixelBufferRef&, MediaTime, FrameRate)> listener);
    /// Interleaved stereo floats at 48 kHz and the time of the first sample.
    [[nodiscard]] Connection connectAudio(std::function<void(const std::vector<float>&, MediaTime)> listener);
    /// The operator's description of what the sender sends that cannot be shown.
    [[nodiscard]] Connection connectUnsupported(std::function<void(const std::string&)> listener);

    /// The processing of one chunk, on the caller's thread (tests; the queue uses it).
    void process(std::span<const uint8_t> bytes);
    void resetNow();
    size_t remainderSize() const { return remainder_.size(); }
    size_t demuxedPackets() const { return demuxedPackets_; }

private:

    struct Held {
        int64_t pts = 0;
        PixelBufferRef picture;
    };
    void decoded(const PixelBufferRef& picture, int64_t pts);
    void emit(Held held);
    void sound(const std::vector<ADTS::Frame>& frames, int64_t pts);
    void deliverSound(const std::vector<float>& samples, int64_t start);
    void restartTimes();
    void report(const char* text);

    MPEGTransportStream ts_;
    std::vector<uint8_t> remainder_;
    TimestampUnwrapper videoClock_, audioClock_;
    H264StreamDecoder h264_;
    AACDecoder aac_;
    std::optional<int64_t> basePTS_;
    std::vector<Held> reorder_;
    size_t reorderDepth_ = 0;
    std::optional<int64_t> lastEmittedPTS_;
    std::optional<int64_t> lastVideoPTS_;
    std::vector<int64_t> recentPTS_;
    std::optional<FrameRate> frameRate_;
    std::optional<int64_t> nextAudioPTS_;
    // Sound decoded before the first picture is out (the picture decoder's delay holds it
    // back), with its start: handed on once that picture sets the time base. At most
    // `heldSoundLimit` floats of it, the newest.
    struct HeldSound {
        int64_t start = 0;
        std::vector<float> samples;
    };
    std::deque<HeldSound> heldSound_;
    size_t heldSoundFloats_ = 0;
    bool reported_ = false;
    bool loggedJump_ = false;
    size_t demuxedPackets_ = 0;

    Signal<const PixelBufferRef&, MediaTime, FrameRate> video_;
    Signal<const std::vector<float>&, MediaTime> audio_;
    Signal<const std::string&> unsupported_;
    std::atomic<bool> shutDown_{false};
    // Declared last, so destroyed first.
    SerialQueue queue_;
};

}  // namespace velmorant
