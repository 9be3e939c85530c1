/*
 * Supplies the sound for replayed frames, one `feed` call per frame. Each call covers the frame's
 * time window, takes the source's packets for it or, when there are none, reads the recorded
 * segment's file, cuts the sound to the window and emits it. `fedThrough_` carries the window's
 * end to the next call, so frames must come in rising order without holes; anything else is a jump
 * that is announced and resets the reader, the held sample and the fade-in. `requestReset` only
 * leaves a flag, which the next `feed` acts on first.
 */
#include "replay/ReplayAudioFeeder.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "diagnostics/AppLog.h"
#include "replay/PcmSamples.h"

namespace velmorant {

namespace {

/// (b − a) in seconds × rate, rounded half away from zero.
int64_t framesBetween(const MediaTime& a, const MediaTime& b, int64_t rate) {
    // Negative when `b` lies before `a`; callers clamp that to no cut. The 128-bit product cannot
    // overflow before the division. Example: 1001/30000 s at 48000 gives 1601.6, so 1602.
    MediaTime d = b - a;
    if (!d.isNumeric()) return 0;
    return divideRoundingHalfAway(__int128(d.value) * rate, d.timescale);
}

std::optional<int64_t> bytesPerFrame(const AudioFormat& format) {
    auto width = pcmSampleBytes(format.bitDepth);
    // The upper limit matters because callers narrow the rate to `int32_t` to use it as a
    // timescale.
    if (!width || format.channelCount <= 0 || format.sampleRate <= 0 || format.sampleRate > INT32_MAX)
        return std::nullopt;
    return *width * format.channelCount;
}

template <class Read, class Write>
void rampFrames(uint8_t* data, int64_t frames, int64_t channels, int64_t width, int64_t done, int64_t length,
                Read read, Write write) {
    for (int64_t i = 0; i < frames; ++i) {
        // Starts at 1/length and ends at exactly 1: a length of 4 gives 0.25, 0.5, 0.75, 1. `done`
        // lets a ramp go on across packets.
        double gain = double(done + i + 1) / double(length);
        for (int64_t c = 0; c < channels; ++c) {
            uint8_t* p = data + (i * channels + c) * width;
            write(p, int64_t(double(read(p)) * gain));  // truncation toward zero
        }
    }
}

}  // namespace

ReplayAudioFeeder::ReplayAudioFeeder(std::shared_ptr<FrameSource> source, HostClock& clock)
    : source_(std::move(source)), clock_(clock) {}

Connection ReplayAudioFeeder::connectOutput(std::function<void(const CaptureAudioPacket&)> listener) {
    return outputs_.connect(std::move(listener));
}

Connection ReplayAudioFeeder::connectDiscontinuity(std::function<void()> listener) {
    return discontinuities_.connect(std::move(listener));
}

void ReplayAudioFeeder::requestReset() {
    std::lock_guard guard(requestLock_);
    resetRequested_ = true;
}

// Forgetting `fedThrough_` lets the next window start anywhere without counting as a jump. The
// fade length is read only here, so a changed setting takes effect at the next reset.
void ReplayAudioFeeder::performReset() {
    fedThrough_ = MediaTime::invalid();
    reader_.reset();
    readerSegmentID_.reset();
    pendingSample_.reset();
    fadeLength_ = fadeInSamples_.load();
    fadeRemaining_ = fadeLength_;
}

void ReplayAudioFeeder::feed(int64_t frame, const FrameRate& rate, const AudioFormat& audio) {
    bool requested;
    {
        // Taking the flag and clearing it in one step merges several requests into one reset, and
        // the lock is free again before listeners are called.
        std::lock_guard guard(requestLock_);
        requested = std::exchange(resetRequested_, false);
    }
    if (requested) performReset();

    // Both edges are computed from the frame number, so no rounding adds up: at 1001/30000, frame
    // 2 runs from 2002 to 3003 and frame 3 starts at exactly 3003.
    MediaTime start = MediaTime::make(frame * rate.duration, rate.timescale);
    MediaTime end = MediaTime::make((frame + 1) * rate.duration, rate.timescale);
    if (!start.isValid()) return;
    if (fedThrough_.isValid() && fedThrough_ != start) {
        // Listeners hear of the jump before any sound from the new position. A requested reset
        // emits nothing here, as it has already cleared `fedThrough_`.
        discontinuities_.emit();
        performReset();
    }
    MediaTime from = fedThrough_.isValid() ? fedThrough_ : start;

    auto packets = source_->audioPackets(from, end);
    if (!packets.empty()) {
        // The ring answers for the window, even where it covers only part of it.
        std::vector<CaptureAudioPacket> kept;
        for (const auto& packet : packets)
            if (auto cut = trimmed(packet, from, end)) kept.push_back(std::move(*cut));
        for (auto& packet : kept) outputs_.emit(faded(std::move(packet)));
    } else {
        feedFromFile(frame, from, end, audio);
    }
    fedThrough_ = end;  // also when nothing was found: a run of frames without sound is no jump
}

void ReplayAudioFeeder::feedFromFile(int64_t frame, const MediaTime& from, const MediaTime& end,
                                     const AudioFormat& audio) {
    auto index = source_->index();
    if (!index) return;
    const RecordingSegment* segment = index->segment(frame);
    if (!segment || segment->state != RecordingSegment::State::complete) return;
    auto bpf = bytesPerFrame(audio);
    if (!bpf) return;
    // The reader is kept from frame to frame within a segment and reopened for another segment or
    // after a reset. If opening fails, no ID is kept, so the next frame that needs the file tries
    // again.
    if (!(readerSegmentID_ == segment->id && reader_)) position(*segment, from);
    if (!reader_) return;
    const int64_t r = audio.sampleRate;

    for (;;) {
        // A sample reaching past the previous window was held back and must come before anything
        // newly read.
        std::optional<SegmentAudioReader::Sample> sample = std::exchange(pendingSample_, std::nullopt);
        if (!sample) sample = reader_->next();
        if (!sample) return;
        int64_t total = sample->data ? int64_t(sample->data->size()) : 0;
        int64_t n = total / *bpf;
        if (n < 1) continue;
        // File times are absolute on the series timeline already.
        MediaTime S = sample->start;
        MediaTime E = S + MediaTime::make(n, int32_t(r));
        // Skips sound before the window, which also lets a reader catch up after frames that were
        // served from packets.
        if (E <= from) continue;
        if (S >= end) {
            pendingSample_ = std::move(sample);
            return;
        }
        // Example at 48000 with 960-frame windows and a 1024-frame sample starting at 0: the first
        // window has head 0 and tail 64 and keeps 960; the second has head 960 and tail 0, keeps
        // the last 64 and reads on.
        int64_t head = std::max<int64_t>(0, framesBetween(S, from, r));
        int64_t tail = std::max<int64_t>(0, framesBetween(end, E, r));
        int64_t keep = n - head - tail;
        if (keep >= 1) {
            int64_t offset = head * *bpf;
            int64_t count = std::min(keep * *bpf, total - offset);
            if (count >= 1) {
                CaptureAudioPacket packet;
                auto bytes = sample->data->data() + offset;
                packet.data = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + count);
                packet.frameCount = count / *bpf;
                packet.format = audio;
                packet.streamTime = S + MediaTime::make(head, int32_t(r));
                packet.hostTime = HostTime::toMediaTime(clock_.now());
                outputs_.emit(faded(std::move(packet)));
            }
        }
        if (E >= end) {
            // The packet has its own copy of the bytes, so the sample can be held whole for the
            // next window. One that ends exactly at `end` is used up.
            if (E > end) pendingSample_ = std::move(sample);
            return;
        }
    }
}

void ReplayAudioFeeder::position(const RecordingSegment& segment, const MediaTime& time) {
    // Cleared before opening, so a failed open leaves no reader or held sample of the old
    // position.
    reader_.reset();
    readerSegmentID_.reset();
    pendingSample_.reset();
    ++readersOpened_;
    reader_ = SegmentAudioReader::open(segment, time);
    if (reader_) readerSegmentID_ = segment.id;
}

std::optional<CaptureAudioPacket> ReplayAudioFeeder::trimmed(const TimedAudioPacket& timed, const MediaTime& from,
                                                             const MediaTime& to) const {
    const CaptureAudioPacket& packet = timed.packet;
    auto bpf = bytesPerFrame(packet.format);
    if (!bpf) {
        AppLog::shared().debug(LogCategory::audio, [&] {
            return fmt::format("Replay sound of {}-bit samples is not played", packet.format.bitDepth);
        });
        return std::nullopt;
    }
    int64_t bytes = packet.data ? int64_t(packet.data->size()) : 0;
    // A packet with fewer bytes than its frame count needs is refused whole, which keeps the cut
    // below inside the data.
    if (packet.frameCount < 1 || bytes / *bpf < packet.frameCount) {
        AppLog::shared().debug(LogCategory::audio, [&] {
            return fmt::format("Replay sound packet of {} frames holds only {} bytes; dropped", packet.frameCount,
                               bytes);
        });
        return std::nullopt;
    }
    const int64_t r = packet.format.sampleRate;
    const MediaTime t0 = timed.timelineTime;
    const int64_t n = packet.frameCount;
    MediaTime packetEnd = t0 + MediaTime::make(n, int32_t(r));
    int64_t h = framesBetween(t0, from, r);
    int64_t l = framesBetween(to, packetEnd, r);
    int64_t head = std::max<int64_t>(0, h), tail = std::max<int64_t>(0, l);
    int64_t keep = n - head - tail;
    // Also catches packets wholly outside: 480 frames ending 20 before `from` give head 500, so
    // keep is -20.
    if (keep <= 0) return std::nullopt;
    // Nothing to cut, so the packet passes with all its fields; a cut one gets a new stream time,
    // moved on by `head` frames.
    if (h <= 0 && l <= 0) return packet;
    CaptureAudioPacket result;
    auto begin = packet.data->data() + head * *bpf;
    result.data = std::make_shared<const std::vector<uint8_t>>(begin, begin + keep * *bpf);
    result.frameCount = keep;
    result.format = packet.format;
    result.hostTime = packet.hostTime;
    result.streamTime = t0 + MediaTime::make(head, int32_t(r));
    return result;
}

CaptureAudioPacket ReplayAudioFeeder::faded(CaptureAudioPacket packet) {
    if (fadeRemaining_ < 1 || packet.frameCount < 1 || !packet.data) return packet;
    auto width = pcmSampleBytes(packet.format.bitDepth);
    int64_t channels = packet.format.channelCount;
    if (!width || channels < 1) return packet;
    // Never past the bytes held, whatever the frame count claims.
    int64_t held = int64_t(packet.data->size()) / (*width * channels);
    // With a fade of 480 and 160 remaining, a 1024-frame packet has its first 160 frames scaled by
    // 321/480 up to 1; the rest stay as they are.
    int64_t k = std::min({packet.frameCount, fadeRemaining_, held});
    int64_t done = fadeLength_ - fadeRemaining_;
    // The packet's bytes are shared and const, so the ramp works on a copy.
    auto data = std::make_shared<std::vector<uint8_t>>(*packet.data);
    uint8_t* p = data->data();
    switch (*width) {
        case 2:
            rampFrames(p, k, channels, 2, done, fadeLength_,
                       [](const uint8_t* s) { int16_t v; std::memcpy(&v, s, 2); return int64_t(v); },
                       [](uint8_t* s, int64_t v) { int16_t x = int16_t(v); std::memcpy(s, &x, 2); });
            break;
        case 3:
            rampFrames(p, k, channels, 3, done, fadeLength_,
                       [](const uint8_t* s) {
                           // The three little-endian bytes go into the top of the word so that
                           // shifting back down extends the sign: FF FF FF becomes -1.
                           return int64_t(int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 8);
                       },
                       [](uint8_t* s, int64_t v) {
                           uint32_t x = uint32_t(int32_t(v));
                           s[0] = uint8_t(x), s[1] = uint8_t(x >> 8), s[2] = uint8_t(x >> 16);
                       });
            break;
        default:
            rampFrames(p, k, channels, 4, done, fadeLength_,
                       [](const uint8_t* s) { int32_t v; std::memcpy(&v, s, 4); return int64_t(v); },
                       [](uint8_t* s, int64_t v) { int32_t x = int32_t(v); std::memcpy(s, &x, 4); });
            break;
    }
    // Counts only the frames scaled, so the next packet continues the ramp where this one stopped.
    fadeRemaining_ -= k;
    packet.data = std::move(data);
    packet.mediaTime.reset();
    return packet;
}

}  // namespace velmorant
