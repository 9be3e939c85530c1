/*
 * Reduces each audio packet to one peak per channel and keeps the peaks in two equally long lists,
 * one slot per timeline frame. firstFrame_ is the timeline number of slot 0, so frames become
 * indexes by subtracting it, and it must change together with the lists under the lock. Ingesting
 * raises an existing slot or appends a new one after zero padding, and now and then drops the
 * oldest frames. The queries clip the asked range to what is stored before they walk it; the
 * searches for silence, loud spots and quiet frames judge by the louder channel.
 */
#include "media/WaveformStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/Rounding.h"
#include "diagnostics/PerfSignpost.h"

namespace velmorant {

namespace {

// Largest magnitude of one channel of interleaved samples, as a wider integer so that the most
// negative sample counts in full. The sample type's loads go through memcpy (no alignment is
// promised for the packet's bytes).
template <class Sample>
int64_t channelPeak(const uint8_t* bytes, int64_t frames, int channels, int channel) {
    int64_t peak = 0;
    if (channels == 1) {
        // Contiguous: the compiler vectorises this form.
        for (int64_t i = 0; i < frames; ++i) {
            Sample s;
            std::memcpy(&s, bytes + size_t(i) * sizeof(Sample), sizeof(Sample));
            const int64_t m = s < 0 ? -int64_t(s) : int64_t(s);
            peak = m > peak ? m : peak;
        }
        return peak;
    }
    const size_t stride = size_t(channels) * sizeof(Sample);
    // Starts at the channel's first sample and steps over whole frames: channel 1 of 16-bit stereo
    // begins at byte 2 and moves 4 bytes at a time.
    const uint8_t* p = bytes + size_t(channel) * sizeof(Sample);
    for (int64_t i = 0; i < frames; ++i, p += stride) {
        Sample s;
        std::memcpy(&s, p, sizeof(Sample));
        const int64_t m = s < 0 ? -int64_t(s) : int64_t(s);
        peak = m > peak ? m : peak;
    }
    return peak;
}

// Stereo 32-bit, the capture path's usual packet: both channels in one pass.
void stereoPeaks32(const uint8_t* bytes, int64_t frames, int64_t& left, int64_t& right) {
    int64_t l = 0, r = 0;
    for (int64_t i = 0; i < frames; ++i) {
        int32_t s[2];
        std::memcpy(s, bytes + size_t(i) * 8, 8);
        const int64_t a = s[0] < 0 ? -int64_t(s[0]) : int64_t(s[0]);
        const int64_t b = s[1] < 0 ? -int64_t(s[1]) : int64_t(s[1]);
        l = a > l ? a : l;
        r = b > r ? b : r;
    }
    left = l;
    right = r;
}

// An empty span gives 0, the same as silence.
float maxOf(const float* from, const float* to) {
    float m = 0;
    for (const float* p = from; p < to; ++p) m = *p > m ? *p : m;
    return m;
}

}  // namespace

WaveformStore::WaveformStore(FrameRate frameRate, double capacitySeconds) : frameRate_(frameRate) {
    const double fps = frameRate.fps();
    const double frames = capacitySeconds * fps;
    // A product that is not finite or not positive gives a capacity of 0; the upper limit of 2^40
    // keeps the cast and the sums with the slack in range.
    capacityFrames_ = std::isfinite(frames) && frames > 0 ? int64_t(std::min(frames, double(int64_t(1) << 40))) : 0;
    // The lists may outgrow the capacity by this much before a trim, so that the costly shift of
    // all stored frames happens once in a while and not per frame. One hour at 25 fps is 90000
    // frames; a sixteenth is 5625, a minute is 1500, so the slack is 1500.
    trimSlackFrames_ = std::max<int64_t>(1, std::min<int64_t>(capacityFrames_ / 16, int64_t(fps * 60)));
}

void WaveformStore::reset(FrameRate frameRate) {
    std::lock_guard guard(lock_);
    frameRate_ = frameRate;
    left_.clear();
    right_.clear();
    // A placeholder while the store is empty; the next accepted packet sets the real start.
    firstFrame_ = 0;
}

void WaveformStore::ingest(const CaptureAudioPacket& packet, MediaTime timelineTime) {
    const int channels = packet.format.channelCount;
    const int64_t frames = packet.frameCount;
    const int depth = packet.format.bitDepth;
    if (channels <= 0 || frames <= 0 || !packet.data) return;
    // Only 16- and 32-bit integer samples are read, and only when the data holds all of them.
    if (depth != 16 && depth != 32) return;
    const size_t sampleBytes = size_t(depth / 8);
    // Dividing first proves that the product in the next test cannot overflow.
    if (uint64_t(frames) > std::numeric_limits<uint64_t>::max() / sampleBytes / uint64_t(channels)) return;
    if (packet.data->size() < sampleBytes * size_t(channels) * size_t(frames)) return;

    const uint8_t* bytes = packet.data->data();
    int64_t left = 0, right = 0;
    if (depth == 32 && channels == 2) {
        stereoPeaks32(bytes, frames, left, right);
    } else if (depth == 32) {
        left = channelPeak<int32_t>(bytes, frames, channels, 0);
        // Mono fills both sides with the same peak; channels past the second are not looked at.
        right = channels > 1 ? channelPeak<int32_t>(bytes, frames, channels, 1) : left;
    } else {
        left = channelPeak<int16_t>(bytes, frames, channels, 0);
        right = channels > 1 ? channelPeak<int16_t>(bytes, frames, channels, 1) : left;
    }
    // Full negative scale maps to exactly 1: 32768 / 32768. A 16-bit sample of 16384 gives 0.5.
    const float scale = depth == 16 ? 1.0f / 32768.0f : 1.0f / 2147483648.0f;
    const float peakLeft = float(left) * scale, peakRight = float(right) * scale;

    std::lock_guard guard(lock_);
    // At 25 fps, 0.5 s is 12.5 and goes to frame 13. The limit of 2^62 leaves room for the
    // subtraction of firstFrame_ below.
    const int64_t frame = roundHalfAwayClamped(timelineTime.seconds() * frameRate_.fps(), int64_t(1) << 62);
    // The first packet decides where the stored range begins. One before frame 0 gets a negative
    // index and is ignored, and the store stays empty.
    if (left_.empty()) firstFrame_ = std::max<int64_t>(frame, 0);
    const int64_t index = frame - firstFrame_;
    if (index < 0) return;
    const int64_t length = int64_t(left_.size());
    if (index < length) {
        // Several packets can fall in one frame, and a late one can return to an older frame; the
        // larger peak stays.
        left_[size_t(index)] = std::max(left_[size_t(index)], peakLeft);
        right_[size_t(index)] = std::max(right_[size_t(index)], peakRight);
        return;
    }
    // With capacity 90000, slack 1500 and 1000 frames stored from 0, frame 200000 passes both
    // tests: 200001 > 91500 and 110001 ≥ 1000. The lists become 89999 zeros from frame 110001, and
    // the new peak makes 90000.
    if (index + 1 > capacityFrames_ + trimSlackFrames_ && index + 1 - capacityFrames_ >= length) {
        // The trim below would keep none of the stored frames, only padding: start at the last
        // `capacityFrames` before this frame rather than pad a gap that could be any size.
        const int64_t keep = std::max<int64_t>(capacityFrames_ - 1, 0);
        left_.assign(size_t(keep), 0.0f);
        right_.assign(size_t(keep), 0.0f);
        firstFrame_ = frame - keep;
    } else {
        // Frames skipped since the last packet become zeros, so a gap reads as silence. The next
        // frame in order needs no padding.
        left_.resize(size_t(index), 0.0f);
        right_.resize(size_t(index), 0.0f);
    }
    left_.push_back(peakLeft);
    right_.push_back(peakRight);
    const int64_t stored = int64_t(left_.size());
    if (stored > capacityFrames_ + trimSlackFrames_) {
        // Cuts back to the capacity, not to capacity plus slack: 91501 stored frames lose 1501.
        // Moving firstFrame_ by the same number keeps each remaining peak at its timeline frame.
        const int64_t drop = stored - capacityFrames_;
        left_.erase(left_.begin(), left_.begin() + drop);
        right_.erase(right_.begin(), right_.begin() + drop);
        firstFrame_ += drop;
    }
}

std::pair<std::vector<float>, std::vector<float>> WaveformStore::samples(FrameRange range, int buckets) const {
    if (buckets <= 0) return {};
    const auto interval = PerfSignpost::begin("Waveform samples");
    std::vector<float> left(size_t(buckets), 0.0f), right(size_t(buckets), 0.0f);
    const int64_t lower = range.lowerBound;
    // Both bounds belong to the range, hence the 1; working in double avoids integer overflow for
    // far bounds.
    const double count = double(range.upperBound) - double(lower) + 1;
    {
        std::lock_guard guard(lock_);
        const int64_t available = int64_t(left_.size());
        for (int k = 0; k < buckets; ++k) {
            // Each edge is computed from k afresh, so rounding does not add up and neighbours
            // share an edge: 10 frames in 4 buckets split as 0–1, 2–4, 5–6 and 7–9.
            const int64_t start = lower + int64_t(double(k) / double(buckets) * count);
            const int64_t next = lower + int64_t(double(k + 1) / double(buckets) * count);
            // With more buckets than frames a share could be empty; it takes at least one frame,
            // so 2 frames in 4 buckets show as 0, 0, 1, 1.
            const int64_t end = std::max(start + 1, next);
            int64_t from = start - firstFrame_;
            const int64_t to = std::min(end - firstFrame_, available);
            // Buckets wholly outside the stored frames keep their 0.
            if (to <= 0 || from >= available) continue;
            from = std::max<int64_t>(from, 0);
            if (from >= to) continue;
            left[size_t(k)] = maxOf(left_.data() + from, left_.data() + to);
            right[size_t(k)] = maxOf(right_.data() + from, right_.data() + to);
        }
    }
    PerfSignpost::end("Waveform samples", interval);
    return {std::move(left), std::move(right)};
}

std::vector<FrameRange> WaveformStore::silences(FrameRange in, float threshold, int64_t minFrames) const {
    std::vector<FrameRange> runs;
    if (in.upperBound < in.lowerBound) return runs;
    std::lock_guard guard(lock_);
    // For an empty store this lies one before firstFrame_, so the loop below does not run and no
    // index is formed.
    const int64_t last = firstFrame_ + int64_t(left_.size()) - 1;
    auto quiet = [&](int64_t frame) { return level(size_t(frame - firstFrame_)) < threshold; };
    // Frames outside the stored range are never quiet: walk only the stored part.
    const int64_t from = std::max(in.lowerBound, firstFrame_);
    const int64_t to = std::min(in.upperBound, last);
    bool inRun = false;
    int64_t runStart = 0;
    for (int64_t f = from; f <= to; ++f) {
        if (quiet(f)) {
            if (!inRun) runStart = f;
            inRun = true;
            continue;
        }
        // f is the first loud frame after the run, so it is not counted: quiet from 10 to 14 and
        // loud at 15 is 5 frames, reported as 10 to 14.
        if (inRun && f - runStart >= minFrames) runs.push_back({runStart, f - 1});
        inRun = false;
    }
    // A run still open ends at the range's upper end, or at the last stored frame before it.
    if (inRun && to + 1 - runStart >= minFrames) runs.push_back({runStart, to});
    return runs;
}

std::vector<int64_t> WaveformStore::loudSpots(FrameRange in, float threshold, int64_t separation) const {
    std::vector<int64_t> spots;
    std::lock_guard guard(lock_);
    if (left_.empty()) return spots;
    const int64_t from = std::max(in.lowerBound, firstFrame_);
    const int64_t to = std::min(in.upperBound, firstFrame_ + int64_t(left_.size()) - 1);
    std::optional<int64_t> previousLoud;
    for (int64_t f = from; f <= to; ++f) {
        if (level(size_t(f - firstFrame_)) < threshold) continue;
        // The distance counts from the last loud frame, not the last spot, so a long loud passage
        // stays one spot. Loud at 10, 11, 12 and 20: a separation of 8 gives 10 and 20, a
        // separation of 9 gives 10 alone.
        if (!previousLoud || f - *previousLoud >= separation) spots.push_back(f);
        previousLoud = f;
    }
    return spots;
}

int64_t WaveformStore::nearestQuietFrame(int64_t to, int64_t window) const {
    std::lock_guard guard(lock_);
    const int64_t last = firstFrame_ + int64_t(left_.size()) - 1;
    const int64_t from = std::max(to - window, firstFrame_);
    const int64_t until = std::min(to + window, last);
    int64_t best = to;
    float bestScore = std::numeric_limits<float>::infinity();
    for (int64_t f = from; f <= until; ++f) {
        // A frame 10 away with level 0.05 scores 0.15 and beats a level of 0.30 at the wanted
        // frame. On equal scores the earlier frame stays.
        const float score = level(size_t(f - firstFrame_)) + 0.01f * float(f > to ? f - to : to - f);
        if (score < bestScore) {
            bestScore = score;
            best = f;
        }
    }
    return best;
}

int64_t WaveformStore::firstFrame() const {
    std::lock_guard guard(lock_);
    return firstFrame_;
}

// Locks for this call alone, so an ingest can come between it and firstFrame(); the two results
// need not belong together.
int64_t WaveformStore::count() const {
    std::lock_guard guard(lock_);
    return int64_t(left_.size());
}

FrameRate WaveformStore::frameRate() const {
    std::lock_guard guard(lock_);
    return frameRate_;
}

std::optional<std::pair<float, float>> WaveformStore::peaks(int64_t frame) const {
    std::lock_guard guard(lock_);
    const int64_t i = frame - firstFrame_;
    if (i < 0 || i >= int64_t(left_.size())) return std::nullopt;
    return std::pair{left_[size_t(i)], right_[size_t(i)]};
}

}  // namespace velmorant
