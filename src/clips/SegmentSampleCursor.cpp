/*
 * Reads one kind of sample, video or audio, for a frame range that may span several recording
 * segments. `next()` drives everything: it opens segments through `openNext()` in the order given,
 * hands out their packets stamped on the series timeline, and closes each one when its share of
 * the range ends. A segment that cannot be opened throws, whereas one whose reading breaks off is
 * logged and the cursor moves to the next. For video, pictures lost that way are added to
 * `missingFrames_`, which lasts across segments along with `position_` and `opened_`.
 */
#include "clips/SegmentSampleCursor.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/OwnMovie.h"
#include "clips/ClipExportError.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

struct ParametersDeleter {
    void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};

// The stream's own parameters die with the input context, while samples already handed out may
// outlive it; they share this copy instead. Null when allocation or copying fails.
std::shared_ptr<const AVCodecParameters> copyParameters(const AVCodecParameters* from) {
    std::shared_ptr<AVCodecParameters> copy(avcodec_parameters_alloc(), ParametersDeleter{});
    if (!copy || avcodec_parameters_copy(copy.get(), from) < 0) return nullptr;
    return copy;
}

// Pictures the segment's file holds within lo…hi: the frames its record lists as never
// recorded are no loss of the clip.
int64_t heldPictures(const RecordingSegment& segment, int64_t lo, int64_t hi) {
    if (hi < lo) return 0;
    int64_t count = hi - lo + 1;
    for (const FrameRange& run : segment.missingFrames) {
        // For 10…19 with a missing run 15…22, the overlap is 15…19, so 5 of 10 pictures remain.
        // Runs must not overlap each other, or their common frames would be subtracted twice.
        const int64_t from = std::max(run.lowerBound, lo), to = std::min(run.upperBound, hi);
        if (to >= from) count -= to - from + 1;
    }
    return count;
}

}  // namespace

SegmentSampleCursor::SegmentSampleCursor(Kind kind, std::vector<RecordingSegment> segments, int64_t inFrame,
                                         int64_t outFrame, FrameRate rate)
    : kind_(kind), segments_(std::move(segments)), inFrame_(inFrame), outFrame_(outFrame), rate_(rate) {}

SegmentSampleCursor::~SegmentSampleCursor() = default;

// Rounding to the nearest frame absorbs time bases too coarse for the rate: at 30000/1001, pts 100
// on a 1/1000 base is 2.997 frames and gives 3, where truncation would give 2. The products are
// formed in 128 bits so that long absolute times do not overflow.
int64_t SegmentSampleCursor::frameAt(int64_t pts, AVRational timeBase, FrameRate rate) {
    return divideRoundingHalfAway(__int128(pts) * timeBase.num * rate.timescale,
                                  __int128(timeBase.den) * rate.duration);
}

int SegmentSampleCursor::bytesPerSampleFrame(const AVCodecParameters& parameters) {
    // Demuxed PCM tracks do not always state a block alignment; the codec's sample width does.
    const int bits = av_get_bits_per_sample(parameters.codec_id);
    const int channels = parameters.ch_layout.nb_channels;
    // Stereo 24-bit sound gives 2 × 24 / 8 = 6 bytes.
    if (bits > 0 && channels > 0) return channels * bits / 8;
    return std::max(1, parameters.block_align);
}

// The end is exclusive, hence the extra frame. There is a range only while a segment is open, so
// not before the first `next()` nor after the last segment is done.
std::optional<std::pair<MediaTime, MediaTime>> SegmentSampleCursor::timeRange() const {
    if (!current_) return std::nullopt;
    const FrameRate& r = current_->format.frameRate;
    return std::make_pair(r.time(segIn_), r.time(segOut_ + 1));
}

void SegmentSampleCursor::closeSegment() {
    context_.reset();
    stream_ = -1;
    parameters_.reset();
    current_.reset();
    // Left in place, the last frame of this segment would distort the missing count of the next
    // one.
    lastFrame_.reset();
}

bool SegmentSampleCursor::openNext() {
    while (position_ < segments_.size()) {
        // The position advances before anything can fail, so a segment that throws is not tried
        // again by a later call.
        const RecordingSegment& seg = segments_[position_++];
        const int64_t lo = std::max(inFrame_, seg.firstFrame);
        const int64_t hi = std::min(outFrame_, seg.lastFrame);
        if (hi < lo) continue;  // nothing of the range in it: never opened

        OwnMovie movie = openOwnMovie(seg.url);
        if (!movie.context)
            throw ClipExportError::writerFailed(fmt::format("segment {} cannot be read: {}", seg.index, movie.error));
        ffmpeg::InputContext context = std::move(movie.context);
        opened_.push_back(seg.index);

        const AVMediaType wanted = kind_ == Kind::video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
        int stream = -1;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            if (stream < 0 && context->streams[i]->codecpar->codec_type == wanted) stream = int(i);
            else context->streams[i]->discard = AVDISCARD_ALL;  // only this kind is read
        }
        if (stream < 0) {
            // A segment without sound is skipped silently, but one without video loses pictures
            // the clip should have had, so these are counted.
            if (kind_ == Kind::video) {
                missingFrames_ += heldPictures(seg, lo, hi);
                AppLog::shared().warning(LogCategory::export_, [&] {
                    return fmt::format("segment {} has no video track; skipped", seg.index);
                });
            }
            continue;
        }
        const AVStream* s = context->streams[stream];
        auto parameters = copyParameters(s->codecpar);
        if (!parameters) throw ClipExportError::writerFailed("reader failed");

        // The read runs from frame lo to the end of frame hi, in the file's own (absolute) time.
        const FrameRate& r = seg.format.frameRate;
        const AVRational frameBase{1, r.timescale};
        // A file's timestamps run on the series timeline, so the frame number converts directly,
        // without subtracting the segment's start. The backward seek lands at or before that time;
        // `next()` drops the earlier pictures, and earlier sound is left for the writer to cut.
        const int64_t start = av_rescale_q(lo * r.duration, frameBase, s->time_base);
        const int rc = av_seek_frame(context.get(), stream, start, AVSEEK_FLAG_BACKWARD);
        // A failed seek does no harm when the range begins at the segment's first frame, because a
        // freshly opened file is read from its start anyway.
        if (rc < 0 && lo > seg.firstFrame) {
            throw ClipExportError::writerFailed(
                fmt::format("segment {} cannot be read at frame {}: {}", seg.index, lo, ffmpeg::errorText(rc)));
        }
        // The cursor's segment state is set only after the last step that can throw, so a failure
        // leaves no half-open segment.
        context_ = std::move(context);
        stream_ = stream;
        parameters_ = std::move(parameters);
        current_ = seg;
        segIn_ = lo;
        segOut_ = hi;
        // An exclusive limit, rounded up so that samples inside the last frame are kept: at
        // 30000/1001 on a 1/1000 base, frame 0 ends at 33.37, and the limit 34 still admits a
        // sample at 33.
        endPts_ = av_rescale_q_rnd(hi * r.duration + r.duration, frameBase, s->time_base,
                                   AVRounding(AV_ROUND_UP | AV_ROUND_PASS_MINMAX));
        AppLog::shared().debug(LogCategory::export_, [&] {
            return fmt::format("segment {}: reading {} frames {}-{}", seg.index, kindName(), lo, hi);
        });
        return true;
    }
    return false;
}

std::optional<SegmentSampleCursor::Sample> SegmentSampleCursor::next() {
    for (;;) {
        if (!context_ && !openNext()) return std::nullopt;
        if (!current_) return std::nullopt;

        ffmpeg::Packet packet = ffmpeg::makePacket();
        if (!packet) throw ClipExportError::writerFailed("reader failed");
        int rc = 0;
        for (;;) {
            rc = av_read_frame(context_.get(), packet.get());
            if (rc < 0 || packet->stream_index == stream_) break;
            av_packet_unref(packet.get());
        }
        const AVStream* s = rc >= 0 ? context_->streams[stream_] : nullptr;
        const int64_t pts = rc >= 0 ? (packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts) : AV_NOPTS_VALUE;
        const bool corrupt = rc >= 0 && (packet->flags & AV_PKT_FLAG_CORRUPT);
        // Stopping at the first packet at or past the limit relies on packets arriving in time
        // order.
        if (rc < 0 || corrupt || pts == AV_NOPTS_VALUE || pts >= endPts_) {
            // The segment's part of the range is done, or its reading ended early.
            const bool failed = (rc < 0 && rc != AVERROR_EOF) || corrupt;
            if (failed) {
                AppLog::shared().warning(LogCategory::export_, [&] {
                    std::string why = rc < 0 ? ffmpeg::errorText(rc) : "a damaged sample";
                    return fmt::format("segment {} {} read failed: {}", current_->index, kindName(),
                                       why.empty() ? "?" : why);
                });
            }
            if (kind_ == Kind::video) {
                // Counting resumes after the last picture handed out, or at `segIn_` when there
                // was none. If the part is 100…149 and reading stopped after 119, frames 120…149
                // count as missing, less those the record lists as never recorded. After a
                // complete read the range is empty and adds 0.
                const int64_t after = std::max(lastFrame_.value_or(segIn_ - 1), segIn_ - 1);
                missingFrames_ += heldPictures(*current_, after + 1, segOut_);
            }
            // This must follow the log and the count, which still need `current_` and
            // `lastFrame_`. With the context gone, the next pass opens the following segment.
            closeSegment();
            continue;
        }
        if (packet->size <= 0) continue;  // no samples in it

        Sample sample;
        sample.parameters = parameters_;
        if (kind_ == Kind::audio) {
            const int64_t blockAlign = bytesPerSampleFrame(*parameters_);
            const int sampleRate = parameters_->sample_rate > 0 ? parameters_->sample_rate : s->time_base.den;
            sample.sampleFrames = packet->size / blockAlign;
            if (sample.sampleFrames < 1) continue;
            // Absolute already; stated on the sample rate's scale.
            sample.pts = MediaTime::make(av_rescale_q(pts, s->time_base, AVRational{1, sampleRate}), sampleRate);
            // This is the length of one sample frame, not of the packet; the packet lasts
            // `sampleFrames` times as long.
            sample.duration = MediaTime::make(1, sampleRate);
        } else {
            const int64_t frame = frameAt(pts, s->time_base, rate_);
            if (frame < segIn_ || frame > segOut_) continue;  // outside this segment's part of the range
            // Set only for pictures inside the range: one before `segIn_`, reached through the
            // backward seek, has no part in the missing count.
            lastFrame_ = frame;
            sample.frame = frame;
            sample.pts = rate_.time(frame);
            sample.duration = rate_.frameDurationTime();
        }
        sample.packet = std::move(packet);
        return sample;
    }
}

}  // namespace velmorant
