#pragma once
// Follows one HLS stream (MPEG transport stream segments with H.264 and AAC, the sound muxed or
// in a separate rendition) and plays it out as timed pictures and 48 kHz stereo sound.
//
// Two follow loops (video, and audio when it is separate) poll their playlists and download one
// segment at a time on threads of their own; each segment is processed on the "work" queue
// (demultiplexing, sound decoding) before the next download. The "clock" queue runs a 240 Hz
// release: it starts the playout clock when enough has arrived, decodes the H.264 access units
// in their arrival (decoding) order a few frames ahead of the clock, and hands out pictures and
// sound whose time has come, each picture as soon as it is decoded and due.
// A loop waits while what it has queued lies more than a bounded look-ahead ahead of the
// playout clock, so an ended playlist is not read into memory as fast as it downloads.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/MediaTime.h"
#include "base/PixelBuffer.h"
#include "base/RepeatingTimer.h"
#include "base/SerialQueue.h"
#include "capture/FrameRate.h"
#include "ingest/hls/HLSMediaPlaylist.h"
#include "ingest/ts/AACDecoder.h"
#include "ingest/ts/ADTS.h"
#include "ingest/ts/H264StreamDecoder.h"
#include "ingest/ts/MPEGTransportStream.h"
#include "ingest/ts/TimestampUnwrapper.h"

namespace velmorant {

struct HLSLiveReaderOptions {
    /// Time-out of every request and of a body that stops arriving.
    double requestTimeoutSeconds = 15;
    /// The longest look-ahead of queued media before the playout clock; the look-ahead is
    /// three target durations up to this.
    double maxLookAheadSeconds = 30;
    /// Largest playlist and segment bodies accepted.
    size_t maxPlaylistBytes = size_t(8) << 20;
    size_t maxSegmentBytes = size_t(64) << 20;
};

class HLSLiveReader : public std::enable_shared_from_this<HLSLiveReader> {
public:
    struct Event {
        enum class Kind { unsupported, restart };
        Kind kind = Kind::restart;
        /// Why, for the operator ("encrypted segments", "a segment is missing", ...).
        std::string text;
        /// For `restart`: a failure of the source or the network (false: the stream restarted
        /// its timestamps).
        bool trouble = false;

        static Event unsupported(std::string text) { return {Kind::unsupported, std::move(text), false}; }
        static Event restart(std::string text, bool trouble) { return {Kind::restart, std::move(text), trouble}; }
        bool operator==(const Event&) const = default;
    };

    using Options = HLSLiveReaderOptions;

    using VideoListener = std::function<void(const PixelBufferRef& picture, MediaTime time, FrameRate rate)>;
    /// Interleaved stereo floats at 48 kHz.
    using AudioListener = std::function<void(const std::vector<float>& samples, MediaTime time)>;
    using EventListener = std::function<void(const Event& event)>;

    /// A reader of `videoURL` and, when the variant's sound is a separate rendition,
    /// `audioURL`. Starts nothing.
    static std::shared_ptr<HLSLiveReader> create(std::string videoURL, std::optional<std::string> audioURL,
                                                 HostClock& clock = HostClock::system(), Options options = {});
    ~HLSLiveReader();
    HLSLiveReader(const HLSLiveReader&) = delete;
    HLSLiveReader& operator=(const HLSLiveReader&) = delete;

    /// Pictures with their time counted from the first picture, on the clock queue.
    [[nodiscard]] Connection connectVideo(VideoListener listener) { return video_.connect(std::move(listener)); }
    /// Sound with its time counted from the first picture, on the clock queue.
    [[nodiscard]] Connection connectAudio(AudioListener listener) { return audio_.connect(std::move(listener)); }
    /// Events, on the thread that found the problem (a follow loop or the work queue). Each
    /// ends the loop that raised it; the owner stops the reader.
    [[nodiscard]] Connection connectEvent(EventListener listener) { return events_.connect(std::move(listener)); }

    /// Starts the release timer and the follow loops. Once.
    void start();
    /// Stops everything: no event, picture or sound after it, downloads cancelled, queues
    /// emptied. Idempotent; does not wait for the loops (callable from a listener).
    void stop();
    /// `stop()`, then waits for the loops and queues and ends the connections. Not from a
    /// listener or the reader's queues.
    void shutdown();

    /// The picture rate of presentation timestamps (90 kHz ticks) in queue order: from the median
    /// of the differences between neighbours above 0 and below 0.2 s (the upper one for an even
    /// count), snapped to a broadcast rate when within 0.01 fps of one. 30 fps when no difference
    /// is in that range.
    static FrameRate frameRate(std::span<const int64_t> pts);

    /// Where a loop starts in `playlist`: `start` when the playlist holds it; else the segment
    /// whose dated span contains `date`; else the beginning of an ended playlist or the third
    /// segment from the live end (not before the media sequence).
    static int64_t startSequence(const HLSMediaPlaylist& playlist, std::optional<int64_t> start = std::nullopt,
                                 std::optional<std::chrono::system_clock::time_point> date = std::nullopt);

    // The media half, reachable for tests that drive it without a server.
    /// On the work queue: demultiplexes a video segment and queues its pictures (and its sound
    /// when there is no separate rendition).
    void processVideoSegment(std::span<const uint8_t> bytes);
    /// On the work queue: a separate audio segment (transport stream or packed ADTS).
    void processAudioSegment(std::span<const uint8_t> bytes);
    /// On the work queue: decodes ADTS frames and queues their sound at `pts` or, within 0.1 s
    /// of it, right after the sound queued last.
    void queueSound(std::span<const ADTS::Frame> frames, int64_t pts);
    /// On the clock queue: releases what is due at host time `now` (nanoseconds).
    void tick(int64_t now);

    /// Media queued ahead of the playout clock by one kind, 90 kHz ticks (0 when nothing).
    int64_t queuedAhead(bool isAudio, int64_t now);
    size_t queuedPictures();
    size_t queuedSounds();

private:
    struct Fetch {
        enum class Kind { data, missing, failed };
        Kind kind = Kind::failed;
        std::string body;
    };
    struct Picture {
        int64_t pts = 0;
        std::vector<uint8_t> data;
    };
    struct Sound {
        int64_t pts = 0;
        std::vector<float> samples;
    };
    struct Anchor {
        int64_t host = 0;  // nanoseconds
        int64_t pts = 0;
    };

    HLSLiveReader(std::string videoURL, std::optional<std::string> audioURL, HostClock& clock, Options options);

    void run();
    void follow(const std::string& url, bool isAudio, std::optional<HLSMediaPlaylist> initial, int64_t start,
                std::optional<std::chrono::system_clock::time_point> date);
    std::optional<HLSMediaPlaylist> playlist(const std::string& url);
    Fetch fetch(const std::string& url, size_t maxBytes);
    void report(const Event& event);
    bool isStopped();
    /// Waits `seconds` on the clock; false when the reader stopped meanwhile.
    bool sleep(double seconds);
    /// Waits while the loop's queued media lies further ahead than the look-ahead.
    bool waitForRoom(bool isAudio, double targetDuration);
    int64_t target(const Anchor& anchor, int64_t now) const;

    const std::string videoURL_;
    const std::optional<std::string> audioURL_;
    HostClock& clockSource_;
    const Options options_;

    Signal<const PixelBufferRef&, MediaTime, FrameRate> video_;
    Signal<const std::vector<float>&, MediaTime> audio_;
    Signal<const Event&> events_;

    // Cancels the downloads in flight and ends the loops.
    std::stop_source session_;
    std::mutex sleepMutex_;
    std::condition_variable sleepWake_;

    SerialQueue work_;
    SerialQueue clock_;
    std::unique_ptr<RepeatingTimer> timer_;
    std::thread runner_;
    std::atomic<std::thread::id> audioThread_{};
    std::atomic<bool> started_{false};

    // Owned by the work queue.
    MPEGTransportStream videoTS_, audioTS_;
    TimestampUnwrapper videoClock_, audioClock_;
    AACDecoder aac_;
    std::optional<int64_t> nextAudioPTS_;
    bool reportedNoH264_ = false;

    // Guarded by lock_.
    std::mutex lock_;
    /// H.264 access units in arrival (decoding) order.
    std::deque<Picture> pictures_;
    std::deque<Sound> sounds_;
    std::optional<Anchor> anchor_;
    std::optional<int64_t> basePTS_;
    std::optional<FrameRate> frameRate_;
    std::optional<int64_t> firstPictureArrival_;
    std::optional<int64_t> lastPicturePTS_;
    /// The latest presentation time among queued and decoded pictures.
    std::optional<int64_t> newestPicturePTS_;
    bool stopped_ = false;

    // Owned by the clock queue.
    H264StreamDecoder h264_{1};
    /// Decoded pictures not yet released, in presentation order.
    std::deque<std::pair<int64_t, PixelBufferRef>> ready_;
};

}  // namespace velmorant
