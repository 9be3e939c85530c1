#include "replay/SegmentFrameReader.h"

#include <cstdlib>

#include <fmt/format.h>

#include "base/OwnMovie.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

SegmentFrameReader::SegmentFrameReader(RecordingSegment segment, SegmentAssetCache& assets)
    : segment_(std::move(segment)), asset_(assets.entry(segment_.url)), packet_(ffmpeg::makePacket()) {
    auto tracks = asset_->tracks(AVSync::MediaType::video);
    if (!tracks.empty()) track_ = tracks.front();
}

SegmentFrameReader::~SegmentFrameReader() = default;

int64_t SegmentFrameReader::frameAt(int64_t pts, int timeBaseNum, int timeBaseDen) const {
    const FrameRate& rate = segment_.format.frameRate;
    return divideRoundingHalfAway(__int128(pts) * timeBaseNum * rate.timescale,
                                  __int128(timeBaseDen) * rate.duration);
}

void SegmentFrameReader::fail(const std::string& error) {
    AppLog::shared().warning(LogCategory::replay, [&] {
        return fmt::format("Reader failed for segment {}: {}", segment_.index, error.empty() ? "?" : error);
    });
}

std::string SegmentFrameReader::whyNoVideoTrack() const {
    OwnMovie movie = openOwnMovie(segment_.url);
    return movie.context ? "the file has no video track" : movie.error;
}

bool SegmentFrameReader::position(int64_t at) {
    nextFrame_.reset();
    if (!track_) {
        // Nothing will change that: said once, not for every frame asked.
        if (!reportedNoTrack_) fail(whyNoVideoTrack());
        reportedNoTrack_ = true;
        return false;
    }
    ++readsStarted_;
    if (!context_) {
        OwnMovie movie = openOwnMovie(segment_.url);
        if (!movie.context) {
            fail(movie.error);
            return false;
        }
        context_ = std::move(movie.context);
        if (unsigned(track_->streamIndex) >= context_->nb_streams ||
            context_->streams[track_->streamIndex]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
            context_.reset();
            fail("the video track is gone");
            return false;
        }
        // Only the pictures are read; the demuxer skips the sound.
        for (unsigned i = 0; i < context_->nb_streams; ++i)
            if (int(i) != track_->streamIndex) context_->streams[i]->discard = AVDISCARD_ALL;
    }
    const AVStream* stream = context_->streams[track_->streamIndex];
    const FrameRate& rate = segment_.format.frameRate;
    int64_t target = av_rescale_q(at * rate.duration, AVRational{1, rate.timescale}, stream->time_base);
    int rc = av_seek_frame(context_.get(), track_->streamIndex, target, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) {
        context_.reset();  // opened afresh by the next attempt
        fail(ffmpeg::errorText(rc));
        return false;
    }
    nextFrame_ = at;
    readStart_ = at;
    return true;
}

void SegmentFrameReader::store(int64_t frame, EncodedSample sample) {
    cache_.insert_or_assign(frame, std::move(sample));
    if (cache_.size() <= cacheLimit) return;
    // The farthest frame is the lowest or the highest one.
    auto first = cache_.begin();
    auto last = std::prev(cache_.end());
    if (std::llabs(frame - first->first) >= std::llabs(last->first - frame)) cache_.erase(first);
    else cache_.erase(last);
}

std::optional<EncodedSample> SegmentFrameReader::sample(int64_t n) {
    if (segment_.isEmpty() || n < segment_.firstFrame || n > segment_.lastFrame) return std::nullopt;
    if (auto hit = cache_.find(n); hit != cache_.end()) return hit->second;

    if (!nextFrame_) {
        if (!position(std::max(segment_.firstFrame, n))) return std::nullopt;
    } else if (n < *nextFrame_) {
        if (!position(std::max(segment_.firstFrame, n - (chunk - 1)))) return std::nullopt;
    } else if (n > *nextFrame_) {
        if (!position(std::max(segment_.firstFrame, n))) return std::nullopt;
    }

    const AVStream* stream = context_->streams[track_->streamIndex];
    const FrameRate& rate = segment_.format.frameRate;
    int reads = 0, emptyInRow = 0;
    while (reads < maxReadsPerRequest) {
        if (av_read_frame(context_.get(), packet_.get()) < 0) break;  // the end of the file
        struct Unref {
            AVPacket* p;
            ~Unref() { av_packet_unref(p); }
        } unref{packet_.get()};
        if (packet_->stream_index != track_->streamIndex) continue;
        // An empty packet, or the picture a cut-off file ends in, holds no picture.
        if (packet_->size <= 0 || (packet_->flags & AV_PKT_FLAG_CORRUPT)) {
            if (++emptyInRow >= 4) break;
            continue;
        }
        emptyInRow = 0;
        int64_t pts = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
        if (pts == AV_NOPTS_VALUE) continue;
        int64_t t = frameAt(pts, stream->time_base.num, stream->time_base.den);
        nextFrame_ = t + 1;
        EncodedSample sample;
        sample.data = std::make_shared<const std::vector<uint8_t>>(packet_->data, packet_->data + packet_->size);
        sample.pts = rate.time(t);
        sample.dts = MediaTime::invalid();
        sample.duration = rate.frameDurationTime();
        sample.keyFrame = (packet_->flags & AV_PKT_FLAG_KEY) != 0;
        sample.description = track_->description;
        // A backward seek may land on an earlier key frame: those pictures are kept but do not
        // count as reads.
        if (t < readStart_) {
            store(t, std::move(sample));
            continue;
        }
        ++reads;
        if (t == n) {
            store(t, sample);
            return sample;
        }
        store(t, std::move(sample));
        if (t > n) break;  // the file does not hold the frame
    }
    if (auto hit = cache_.find(n); hit != cache_.end()) return hit->second;
    return std::nullopt;
}

void SegmentFrameReader::close() {
    context_.reset();
    nextFrame_.reset();
    cache_.clear();
}

}  // namespace velmorant
