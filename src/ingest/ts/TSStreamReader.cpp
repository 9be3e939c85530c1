/*
 * Cuts incoming chunks into whole transport-stream packets, demuxes them and turns them into timed
 * pictures and sound for the listeners. `process` drives it: H.264 goes through the decoder to
 * `decoded`, which restores display order, and on to `emit`; AAC goes through `sound` to
 * `deliverSound`. The two paths meet at `basePTS_`, set by the first picture emitted: until then
 * sound waits in `heldSound_`. The stream state has no lock and relies on the serial queue running
 * one task at a time.
 */
#include "ingest/ts/TSStreamReader.h"

#include <algorithm>
#include <cmath>

#include "diagnostics/AppLog.h"
#include "ingest/ts/ADTS.h"
#include "ingest/ts/PTSFrameRate.h"

namespace velmorant {

namespace {

constexpr int64_t ptsWrap = int64_t(1) << 33;
// How far before the first picture sound may start without being trimmed.
constexpr int64_t audioSlack = 1'800;     // 20 ms
// A larger gap between expected and stamped sound time starts a new run of sound.
constexpr int64_t audioRestart = 9'000;   // 0.1 s
constexpr size_t rateSamples = 12;

MediaTime ticks(int64_t value) { return MediaTime::make(value, 90'000); }

}  // namespace

TSStreamReader::TSStreamReader(int decodeThreads, int frameThreads)
    : h264_(decodeThreads, frameThreads), queue_(queueLabel, SerialQueue::Priority::userInteractive) {}

TSStreamReader::~TSStreamReader() { shutdown(); }

void TSStreamReader::feed(std::span<const uint8_t> bytes) {
    if (shutDown_) return;
    // The task owns a copy because the caller's bytes need not outlive this call.
    queue_.async([this, copy = std::vector<uint8_t>(bytes.begin(), bytes.end())] { process(copy); });
}

void TSStreamReader::reset() {
    if (shutDown_) return;
    queue_.async([this] { resetNow(); });
}

// The flag goes up first, so later `feed` and `reset` calls return at once. Draining comes before
// disconnecting, so work already queued still reaches the listeners.
void TSStreamReader::shutdown() {
    if (shutDown_.exchange(true)) return;
    queue_.drain();
    video_.disconnectAll();
    audio_.disconnectAll();
    unsupported_.disconnectAll();
}

Connection TSStreamReader::connectVideo(std::function<void(const PixelBufferRef&, MediaTime, FrameRate)> listener) {
    return video_.connect(std::move(listener));
}

Connection TSStreamReader::connectAudio(std::function<void(const std::vector<float>&, MediaTime)> listener) {
    return audio_.connect(std::move(listener));
}

Connection TSStreamReader::connectUnsupported(std::function<void(const std::string&)> listener) {
    return unsupported_.connect(std::move(listener));
}

// `demuxedPackets_` and `loggedJump_` are left alone: the count runs on across resets and the
// clock warning is logged once per reader.
void TSStreamReader::resetNow() {
    ts_ = MPEGTransportStream();
    remainder_.clear();
    restartTimes();
    reorderDepth_ = 0;
    reported_ = false;
    h264_.waitingForKeyFrame = true;
}

// Also used in mid-stream after a clock jump, so it keeps the demuxer, the partial packet and the
// reorder depth. Pictures and sound still held are dropped, as their times belong to the old
// clock.
void TSStreamReader::restartTimes() {
    videoClock_ = TimestampUnwrapper();
    audioClock_ = TimestampUnwrapper();
    basePTS_.reset();
    reorder_.clear();
    lastEmittedPTS_.reset();
    lastVideoPTS_.reset();
    recentPTS_.clear();
    frameRate_.reset();
    nextAudioPTS_.reset();
    heldSound_.clear();
    heldSoundFloats_ = 0;
    aac_.reset();
}

// The first reason wins; others stay silent until `resetNow`.
void TSStreamReader::report(const char* text) {
    if (reported_) return;
    reported_ = true;
    unsupported_.emit(std::string(text));
}

void TSStreamReader::process(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> buffer;
    buffer.reserve(remainder_.size() + bytes.size());
    buffer.insert(buffer.end(), remainder_.begin(), remainder_.end());
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
    // Bytes before the first sync byte are skipped; with none in the buffer, all of it is dropped.
    // For 400 bytes with the sync byte at 10, two packets of 188 end at 386 and 14 bytes wait for
    // the next chunk.
    const auto first = std::find(buffer.begin(), buffer.end(), uint8_t(0x47));
    const size_t start = size_t(first - buffer.begin());
    const size_t whole = (buffer.size() - start) / MPEGTransportStream::packetSize;
    const size_t end = start + whole * MPEGTransportStream::packetSize;
    remainder_.assign(buffer.begin() + ptrdiff_t(end), buffer.end());
    if (whole == 0) return;
    demuxedPackets_ += whole;

    using Type = MPEGTransportStream::Kind::Type;
    for (MPEGTransportStream::Packet& packet :
         ts_.demux(std::span<const uint8_t>(buffer.data() + start, end - start), false)) {
        if (!packet.pts) continue;
        switch (packet.kind.type) {
        case Type::h264: {
            int64_t pts = videoClock_.unwrap(*packet.pts);
            // Compares unwrapped times, so the 33-bit wrap is no jump. After 1,000,000, anything
            // from 910,000 to 1,900,000 is accepted.
            if (lastVideoPTS_ && (pts < *lastVideoPTS_ - backwardJump || pts > *lastVideoPTS_ + forwardJump)) {
                if (!loggedJump_) {
                    loggedJump_ = true;
                    AppLog::shared().warning(LogCategory::capture, [] {
                        return std::string("Network source: the sender's clock jumped; its times start again");
                    });
                }
                restartTimes();
                // Unwrapped again because the first result carried the old clock's offset, and the
                // fresh unwrapper needs this value as its starting point.
                pts = videoClock_.unwrap(*packet.pts);
            }
            lastVideoPTS_ = pts;
            // A decode time that differs from the display time means pictures arrive out of
            // display order. The double modulo keeps the difference right across the wrap: pts 5
            // with dts 2^33 − 10 gives 15.
            if (packet.dts && ((*packet.pts - *packet.dts) % ptsWrap + ptsWrap) % ptsWrap != 0 && reorderDepth_ == 0) {
                reorderDepth_ = 3;
            }
            h264_.decode(packet.data, pts, std::nullopt,
                         [this](const PixelBufferRef& picture, int64_t at) { decoded(picture, at); });
            break;
        }
        case Type::hevc: report(hevcText); break;
        case Type::aac: {
            const auto frames = ADTS::frames(packet.data, 0);
            sound(frames, audioClock_.unwrap(*packet.pts));
            break;
        }
        case Type::id3:
        case Type::other: break;
        }
    }
    // Waits until the demuxer knows some streams. HEVC counts as pictures here because its packets
    // bring their own report.
    if (!reported_ && !ts_.streams.empty()) {
        const bool pictures = std::any_of(ts_.streams.begin(), ts_.streams.end(), [](const auto& entry) {
            return entry.second.type == Type::h264 || entry.second.type == Type::hevc;
        });
        if (!pictures) report(noH264Text);
    }
}

// Keeps `reorder_` sorted by time and releases the earliest once more than `reorderDepth_` are
// held. At depth 3, arrivals 0, 9000, 3000, 6000 release 0 on the fourth; at depth 0 each picture
// leaves at once.
void TSStreamReader::decoded(const PixelBufferRef& picture, int64_t pts) {
    const auto at = std::upper_bound(reorder_.begin(), reorder_.end(), pts,
                                     [](int64_t value, const Held& held) { return value < held.pts; });
    reorder_.insert(at, Held{pts, picture});
    while (reorder_.size() > reorderDepth_) {
        Held first = std::move(reorder_.front());
        reorder_.erase(reorder_.begin());
        emit(std::move(first));
    }
}

void TSStreamReader::emit(Held held) {
    // Late or duplicate times are dropped, so emitted times strictly rise.
    if (lastEmittedPTS_ && *lastEmittedPTS_ >= held.pts) return;
    lastEmittedPTS_ = held.pts;
    const bool first = !basePTS_;
    if (!basePTS_) basePTS_ = held.pts;
    FrameRate rate;
    if (!frameRate_) {
        recentPTS_.push_back(held.pts);
        // The twelfth time settles the rate until the times restart.
        if (recentPTS_.size() == rateSamples) {
            frameRate_ = ptsFrameRate(recentPTS_);
            recentPTS_.clear();
        }
    }
    rate = frameRate_ ? *frameRate_ : ptsFrameRate(recentPTS_);
    video_.emit(held.picture, ticks(held.pts - *basePTS_), rate);
    // Held sound follows the picture that gave it a time base.
    if (first) {
        std::deque<HeldSound> waiting;
        waiting.swap(heldSound_);
        heldSoundFloats_ = 0;
        for (const HeldSound& block : waiting) deliverSound(block.samples, block.start);
    }
}

// Needs `basePTS_` to be set. Times handed on can be slightly negative, down to the slack.
void TSStreamReader::deliverSound(const std::vector<float>& samples, int64_t start) {
    const int64_t earliest = *basePTS_ - audioSlack;
    if (start >= earliest) {
        audio_.emit(samples, ticks(start - *basePTS_));
        return;
    }
    // A block that begins before the first picture (a sender's sound often leads its pictures
    // by a frame or two, in blocks of many frames) loses only what lies before it.
    const size_t frames = samples.size() / 2;
    // With the base at 90,000 and a start of 85,000, sound may begin at 88,200: 3,200 ticks are
    // 1,706.7 frames, so 1,707 are cut and the rest is stamped −1,800.
    const auto skip = size_t(std::ceil(double(earliest - start) * 48'000.0 / 90'000.0));
    if (skip >= frames) return;
    const int64_t at = start + int64_t(double(skip) * 90'000.0 / 48'000.0);
    audio_.emit(std::vector<float>(samples.begin() + ptrdiff_t(2 * skip), samples.end()), ticks(at - *basePTS_));
}

void TSStreamReader::sound(const std::vector<ADTS::Frame>& frames, int64_t pts) {
    if (frames.empty()) return;
    if (nextAudioPTS_ && (*nextAudioPTS_ - pts > audioRestart || pts - *nextAudioPTS_ > audioRestart)) {
        aac_.reset();
        nextAudioPTS_.reset();
    }
    const std::vector<float> samples = aac_.decode(frames);
    if (samples.empty()) return;
    // Within a run, time is counted from decoded samples, not packet stamps, which hides small
    // stamp jitter: 1,024 frames advance it by 1,920 ticks.
    const int64_t start = nextAudioPTS_.value_or(pts);
    nextAudioPTS_ = start + int64_t(double(samples.size() / 2) * 90'000.0 / 48'000.0);
    if (basePTS_) {
        deliverSound(samples, start);
        return;
    }
    heldSound_.push_back({start, samples});
    heldSoundFloats_ += samples.size();
    // Bounded by length, not by time stamps: a sender's times may run backwards.
    while (heldSoundFloats_ > heldSoundLimit && heldSound_.size() > 1) {
        // The oldest block goes first; the last one stays even if it alone exceeds the limit.
        heldSoundFloats_ -= heldSound_.front().samples.size();
        heldSound_.pop_front();
    }
}

}  // namespace velmorant
