/*
 * Muxes compressed samples into one movie without re-encoding, moving them from the series
 * timeline to one that starts at the clip's first frame. The constructor sets up the tracks and
 * writes the header, the append methods trim and restamp the samples, and `finish()` writes the
 * trailer. All of them share `ctx_`, which is null once the writer is closed, so later writes
 * throw. A writer destroyed before `finish()` leaves a file without its trailer.
 */
#include "clips/ClipMovieWriter.h"

#include <fmt/format.h>

#include "clips/ClipExportError.h"

namespace velmorant {

namespace {

// Keeps the segment's codec tag where the output format knows it for the same codec, as a
// stream copy does; otherwise lets the muxer choose its own.
void chooseTag(AVCodecParameters* par, const AVOutputFormat* format) {
    unsigned int tag = 0;
    // The tag also stays when the format has no tag table or lists no tag for this codec, since
    // the muxer would then have nothing to choose.
    if (!format->codec_tag || av_codec_get_id(format->codec_tag, par->codec_tag) == par->codec_id ||
        !av_codec_get_tag2(format->codec_tag, par->codec_id, &tag))
        return;
    par->codec_tag = 0;
}

}  // namespace

ClipMovieWriter::ClipMovieWriter(std::filesystem::path url, FrameRate rate, int64_t firstFrame, int64_t frameCount,
                                 const AVCodecParameters& video, const AVCodecParameters* audio)
    : url_(std::move(url)), rate_(rate), firstFrame_(firstFrame), frameCount_(frameCount) {
    ffmpeg::quietLogging();
    try {
        int rc = avformat_alloc_output_context2(&ctx_, nullptr, "mov", url_.c_str());
        if (rc < 0 || !ctx_) throw ClipExportError::writerFailed(ffmpeg::errorText(rc));
        // Timestamps are already counted from the clip's start, so the muxer must not shift them.
        ctx_->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;

        AVStream* v = avformat_new_stream(ctx_, nullptr);
        if (!v || avcodec_parameters_copy(v->codecpar, &video) < 0)
            throw ClipExportError::writerFailed("video track cannot be made");
        chooseTag(v->codecpar, ctx_->oformat);
        v->time_base = AVRational{1, rate_.timescale};
        v->avg_frame_rate = AVRational{rate_.timescale, rate_.duration};
        v->r_frame_rate = v->avg_frame_rate;
        videoStream_ = v->index;

        if (audio) {
            AVStream* a = avformat_new_stream(ctx_, nullptr);
            if (!a || avcodec_parameters_copy(a->codecpar, audio) < 0)
                throw ClipExportError::writerFailed("audio track cannot be made");
            chooseTag(a->codecpar, ctx_->oformat);
            sampleRate_ = audio->sample_rate;
            blockAlign_ = SegmentSampleCursor::bytesPerSampleFrame(*audio);
            a->time_base = AVRational{1, sampleRate_};
            audioStream_ = a->index;
            // The clip's window in sample frames of the series timeline.
            audioStart_ = divideRoundingHalfAway(__int128(firstFrame_) * rate_.duration * sampleRate_, rate_.timescale);
            // The end comes from the absolute end frame, not from start plus length, so a clip
            // ending before frame n and one starting at n meet on the same sample frame. At
            // 30000/1001 and 48 kHz, frame 1 falls on 1601.6, rounded to 1602.
            audioEnd_ = divideRoundingHalfAway(__int128(firstFrame_ + frameCount_) * rate_.duration * sampleRate_,
                                               rate_.timescale);
        }

        rc = avio_open(&ctx_->pb, url_.c_str(), AVIO_FLAG_WRITE);
        if (rc < 0) throw ClipExportError::fileSystem(ffmpeg::errorText(rc) + ": " + url_.string());
        AVDictionary* options = nullptr;
        av_dict_set_int(&options, "movie_timescale", rate_.timescale, 0);
        // Packets are stamped in units of 1/timescale and not rescaled later, so the track has to
        // keep this scale; left to itself the muxer may raise a small one.
        av_dict_set_int(&options, "video_track_timescale", rate_.timescale, 0);
        rc = avformat_write_header(ctx_, &options);
        av_dict_free(&options);
        if (rc < 0) throw ClipExportError::writerFailed(ffmpeg::errorText(rc));
    } catch (...) {
        // The destructor does not run when a constructor throws, so the context and the open file
        // are released here.
        close();
        throw;
    }
}

ClipMovieWriter::~ClipMovieWriter() { close(); }

void ClipMovieWriter::close() {
    if (!ctx_) return;
    if (ctx_->pb) avio_closep(&ctx_->pb);
    avformat_free_context(ctx_);
    ctx_ = nullptr;
}

void ClipMovieWriter::write(AVPacket* packet, const char* what) {
    if (!ctx_ || finished_) throw ClipExportError::writerFailed(what);
    // The muxer takes over the packet's data and holds it until it can be interleaved by time; the
    // caller's sample is spent afterwards.
    int rc = av_interleaved_write_frame(ctx_, packet);
    if (rc < 0) throw ClipExportError::writerFailed(fmt::format("{}: {}", what, ffmpeg::errorText(rc)));
}

bool ClipMovieWriter::appendVideo(SegmentSampleCursor::Sample&& sample) {
    const int64_t slot = sample.frame - firstFrame_;
    if (slot < 0 || slot >= frameCount_ || !sample.packet) return false;
    AVPacket* p = sample.packet.get();
    p->stream_index = videoStream_;
    // Time follows the slot, not the number of packets written, so a missing picture leaves a gap
    // and does not pull later ones forward. With first frame 100 and duration 1001, frame 103 gets
    // 3003.
    p->pts = p->dts = slot * rate_.duration;
    p->duration = rate_.duration;
    p->time_base = AVRational{1, rate_.timescale};
    p->pos = -1;
    write(p, "video append failed");
    ++videoPackets_;
    return true;
}

bool ClipMovieWriter::appendAudio(SegmentSampleCursor::Sample&& sample) {
    if (audioStream_ < 0 || !sample.packet || !sample.pts.isNumeric()) return false;
    AVPacket* p = sample.packet.get();
    int64_t first = sample.pts.convertScale(sampleRate_).value;
    int64_t count = p->size / blockAlign_;
    // Cut to the clip's window, to the sample frame.
    const int64_t skip = std::max<int64_t>(0, audioStart_ - first);
    // With a window of 1000 to 5000, a packet of 1024 sample frames starting at 600 has `skip`
    // 400, `end` 1624 and `keep` 624, and is written at time 0.
    const int64_t end = std::min(first + count, audioEnd_);
    if (end <= first + skip) return false;
    const int64_t keep = end - (first + skip);
    if (skip > 0 || keep < count) {  // a view into the same buffer: nothing is copied
        p->data += skip * blockAlign_;
        p->size = int(keep * blockAlign_);
    }
    p->stream_index = audioStream_;
    p->pts = p->dts = first + skip - audioStart_;
    p->duration = keep;
    p->time_base = AVRational{1, sampleRate_};
    p->pos = -1;
    write(p, "audio append failed");
    return true;
}

void ClipMovieWriter::finish() {
    if (!ctx_ || finished_) throw ClipExportError::writerFailed("finishWriting");
    int rc = av_interleaved_write_frame(ctx_, nullptr);  // flush what waits for interleaving
    if (rc >= 0) rc = av_write_trailer(ctx_);
    // The file is closed even when flushing or the trailer failed, and the close result counts
    // too, because buffered data may only reach the disk here. The earlier error is the one
    // reported.
    int closeRc = avio_closep(&ctx_->pb);
    if (rc < 0 || closeRc < 0) throw ClipExportError::writerFailed(ffmpeg::errorText(rc < 0 ? rc : closeRc));
    finished_ = true;
    close();
}

}  // namespace velmorant
