/*
 * Demuxes and decodes one input into two queues of timed frames and releases them as the caller's
 * item time moves on. A tick goes through advance, which fills the queues, takes the newest due
 * picture, sends sound to the callback and checks for the end. Item time is computed from an
 * anchor pair (item time, host time) and the rate, so each change of rate or position has to set a
 * new anchor. Seeking empties the queues and decoders and sets the drop limit that receive and
 * deliverSound apply.
 */
#include "base/MediaFilePlayer.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace velmorant {

namespace {
// A picture or sound buffer this far past the asked-for time is enough read-ahead for one
// stream, even while the other stream has nothing yet (a sound track that ends early).
constexpr double readAhead = 2.0;
// One microsecond of tolerance, so that rounding in the conversion of timestamps to doubles does
// not make a frame miss its own boundary.
constexpr double epsilon = 1e-6;
// While playing, what is due this far ahead is decoded once the due picture is out, so that the
// next picture is ready when its time comes instead of being decoded then.
constexpr double decodeAhead = 0.1;
}  // namespace

// Holds the clock by reference, so the clock must outlive the player. The status starts as failed
// and changes only when open succeeds.
MediaFilePlayer::MediaFilePlayer(const std::filesystem::path& file, SoundPrepared prepared, SoundBuffer sound,
                                 HostClock& clock)
    : clock_(clock), prepared_(std::move(prepared)), sound_(std::move(sound)), packet_(ffmpeg::makePacket()) {
    // Item time starts at 0 with rate 0, so it stays there until play.
    anchorHost_ = clock_.now();
    if (open(file.string(), nullptr, 0)) status_ = Status::readyToPlay;
}

MediaFilePlayer::MediaFilePlayer(const std::string& address, const ffmpeg::InputOptions& options,
                                 SoundPrepared prepared, SoundBuffer sound, HostClock& clock, int maxVideoHeight)
    : clock_(clock), prepared_(std::move(prepared)), sound_(std::move(sound)), packet_(ffmpeg::makePacket()) {
    anchorHost_ = clock_.now();
    if (open(address, &options, maxVideoHeight)) status_ = Status::readyToPlay;
}

// Tracks two candidates in one pass: the tallest stream within the limit and the smallest of all
// as the fallback. With heights 360, 720 and 1080, a limit of 800 picks 720, while a limit of 240
// finds none that fits and picks 360. Cover art and streams of unknown height are passed over.
int MediaFilePlayer::videoStreamUnder(int maxVideoHeight) const {
    if (maxVideoHeight <= 0) return -1;
    int best = -1, smallest = -1;
    auto better = [&](int candidate, int current, bool taller) {
        if (current < 0) return true;
        const AVCodecParameters* a = input_->streams[candidate]->codecpar;
        const AVCodecParameters* b = input_->streams[current]->codecpar;
        if (a->height != b->height) return taller ? a->height > b->height : a->height < b->height;
        // Equal heights are decided by the higher bit rate, for both candidates.
        return a->bit_rate > b->bit_rate;
    };
    for (unsigned i = 0; i < input_->nb_streams; ++i) {
        const AVStream* stream = input_->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) ||
            stream->codecpar->height <= 0)
            continue;
        if (stream->codecpar->height <= maxVideoHeight && better(int(i), best, true)) best = int(i);
        if (better(int(i), smallest, false)) smallest = int(i);
    }
    return best >= 0 ? best : smallest;
}

double MediaFilePlayer::nominalFrameRate() const {
    if (video_ < 0) return 0;
    const AVRational rate = input_->streams[video_]->avg_frame_rate;
    // An unknown rate can come as 0/0, so both parts are checked before dividing; 30000/1001 gives
    // about 29.97.
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
}

// The resampler is a raw pointer without an owning wrapper, so it is freed by hand; swr_free
// accepts a pointer that is still null.
MediaFilePlayer::~MediaFilePlayer() { swr_free(&swr_); }

// Stream indexes are stored only once their decoder has opened, so an index of 0 or more means
// that its codec context exists. One playable stream is enough: a file whose picture cannot be
// decoded still plays its sound.
bool MediaFilePlayer::open(const std::string& address, const ffmpeg::InputOptions* options, int maxVideoHeight) {
    std::string error;
    input_ = options ? ffmpeg::openInput(address, *options, &error) : ffmpeg::openInput(address, &error);
    if (!input_) {
        error_ = error.empty() ? "the file cannot be opened" : error;
        return false;
    }
    const int video = av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, videoStreamUnder(maxVideoHeight), -1, nullptr, 0);
    // Cover art is stored as a video stream with a single picture; taking it would make a music
    // file look like a video.
    if (video >= 0 && !(input_->streams[video]->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
        openDecoder(video, videoCodec_))
        video_ = video;
    // Sound of the picture's own program first (an HLS variant), so that no other variant is read.
    int audio = video_ >= 0 ? av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, video_, nullptr, 0) : -1;
    if (audio < 0) audio = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio >= 0 && openDecoder(audio, audioCodec_)) audio_ = audio;
    if (video_ < 0 && audio_ < 0) {
        if (error_.empty()) error_ = "the file has no picture or sound that can be decoded";
        return false;
    }
    // Discarded streams let the demuxer skip their packets, and for HLS skip loading the variants
    // that are not played.
    for (unsigned i = 0; i < input_->nb_streams; ++i)
        if (int(i) != video_ && int(i) != audio_) input_->streams[i]->discard = AVDISCARD_ALL;
    // Containers may start at a time other than zero. A start_time of 1400000 in units of
    // 1/1000000 s gives an offset of 1.4, which seconds() subtracts and seek() adds back.
    if (input_->start_time != AV_NOPTS_VALUE) startOffset_ = double(input_->start_time) / AV_TIME_BASE;
    if (input_->duration > 0) duration_ = double(input_->duration) / AV_TIME_BASE;
    return true;
}

// Builds the context locally and moves it to `out` only after it has opened, so a failure on the
// way leaves `out` as it was.
bool MediaFilePlayer::openDecoder(int stream, ffmpeg::CodecContext& out) {
    const AVCodecParameters* parameters = input_->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        error_ = std::string("no decoder for ") + avcodec_get_name(parameters->codec_id);
        return false;
    }
    ffmpeg::CodecContext context(avcodec_alloc_context3(codec));
    if (!context) return false;
    int status = avcodec_parameters_to_context(context.get(), parameters);
    if (status < 0) {
        error_ = ffmpeg::errorText(status);
        return false;
    }
    // The decoder needs the unit of the packet timestamps to work out frame times correctly.
    context->pkt_timebase = input_->streams[stream]->time_base;
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
        // Zero lets libavcodec choose the number of threads. Frame threading delays output by some
        // frames, which is why the decoder must be drained at the end of the file.
        context->thread_count = 0;
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    status = avcodec_open2(context.get(), codec, nullptr);
    if (status < 0) {
        error_ = ffmpeg::errorText(status);
        return false;
    }
    out = std::move(context);
    return true;
}

double MediaFilePlayer::seconds(int64_t ts, int stream) const {
    // NaN marks a missing timestamp; receive tests for it with isfinite and puts in a time of its
    // own.
    if (ts == AV_NOPTS_VALUE) return std::nan("");
    // With a time base of 1/90000 and an offset of 1.4, a timestamp of 216000 is 2.4 s in the file
    // and 1.0 s of item time.
    return double(ts) * av_q2d(input_->streams[stream]->time_base) - startOffset_;
}

void MediaFilePlayer::anchor(double itemTime) {
    anchorItem_ = itemTime;
    anchorHost_ = clock_.now();
}

// With the anchor at item time 10 and a host time 500 ms later, this gives 10.5 at rate 1 and
// stays at 10 at rate 0.
double MediaFilePlayer::itemTime(std::optional<int64_t> hostNanos) const {
    const int64_t host = hostNanos.value_or(clock_.now());
    return anchorItem_ + HostTime::toSeconds(host - anchorHost_) * rate_;
}

void MediaFilePlayer::play() {
    if (status_ != Status::readyToPlay || rate_ > 0) return;
    // Must come before the rate changes: the item time is still the paused one here, and the new
    // host anchor keeps the time spent paused from counting as playback.
    anchor(itemTime());
    rate_ = 1;
}

void MediaFilePlayer::pause() {
    if (rate_ == 0) return;
    // Freezes the position reached so far; it has to be read while the rate is still 1.
    anchor(itemTime());
    rate_ = 0;
}

// Jumps to a key frame at or before the target, then decodes forward. The rate is left alone, so a
// playing player goes on playing from the target.
bool MediaFilePlayer::seek(double target) {
    if (status_ != Status::readyToPlay) return false;
    target = std::max(target, 0.0);
    // Stream index -1 means that the timestamp is in AV_TIME_BASE units, on the file's own
    // timeline, so the start offset is added back.
    const int64_t ts = int64_t(std::llround((target + startOffset_) * AV_TIME_BASE));
    const int status = av_seek_frame(input_.get(), -1, ts, AVSEEK_FLAG_BACKWARD);
    // The decoders still hold frames and references from the old position. The flush also ends
    // draining, without which a decoder that had reached the end of the file would accept no more
    // packets.
    if (videoCodec_) avcodec_flush_buffers(videoCodec_.get());
    if (audioCodec_) avcodec_flush_buffers(audioCodec_.get());
    pictures_.clear();
    sounds_.clear();
    eof_ = false;
    ended_ = false;
    endReported_ = false;
    // Must be set before fill runs, since receive compares each decoded frame with it.
    dropBefore_ = target;
    lastPictureTime_ = -1;
    lastPictureEnd_ = 0;
    // Back to "nothing decoded"; after a backward seek the old, later values would make fill think
    // that the target was already covered.
    videoDecodedUntil_ = -1;
    soundDecodedUntil_ = -1;
    anchor(target);
    if (status < 0) return false;
    fill(target);  // decode and drop up to the target
    return true;
}

// Packets of the two streams come interleaved, so reading for one stream also queues frames of the
// other. A stream that is not there counts as done. Decoding has to go past `until`, because only
// a later picture proves that the newest one due has been found.
void MediaFilePlayer::fill(double until) {
    while (!eof_) {
        const bool videoDone = video_ < 0 || videoDecodedUntil_ > until ||
                               (!pictures_.empty() && pictures_.back().time > until + readAhead);
        const bool audioDone = audio_ < 0 || soundDecodedUntil_ > until ||
                               (!sounds_.empty() && sounds_.back().time > until + readAhead);
        if (videoDone && audioDone) return;
        if (!readOne()) break;
    }
}

// Handles one packet, which may yield no frame, one or several. False means that no more input
// comes, though draining may just have queued the last frames.
bool MediaFilePlayer::readOne() {
    const int status = av_read_frame(input_.get(), packet_.get());
    if (status < 0) {
        // The end of the file, or data cut short: what was read plays, then the item ends.
        eof_ = true;
        if (videoCodec_) drain(videoCodec_.get(), video_);
        if (audioCodec_) drain(audioCodec_.get(), audio_);
        return false;
    }
    const int stream = packet_->stream_index;
    // Packets of other streams get no codec and are simply released below.
    AVCodecContext* codec = stream == video_ ? videoCodec_.get() : stream == audio_ ? audioCodec_.get() : nullptr;
    if (codec) {
        // A decoder that is full takes the packet once its pictures are out; a packet it
        // refuses is dropped, and decoding goes on with the next.
        if (avcodec_send_packet(codec, packet_.get()) == AVERROR(EAGAIN)) {
            receive(codec, stream);
            avcodec_send_packet(codec, packet_.get());
        }
        receive(codec, stream);
    }
    // The packet is reused for each read, so its data must be released before the next one.
    av_packet_unref(packet_.get());
    return true;
}

// A null packet switches the decoder to draining, so that it gives out the frames it still holds.
// It takes no new packets afterwards until seek flushes it.
void MediaFilePlayer::drain(AVCodecContext* codec, int stream) {
    avcodec_send_packet(codec, nullptr);
    receive(codec, stream);
}

// Takes frames until the decoder wants more input or is finished; both come back as negative
// codes. Each pass needs a fresh frame, because the queue takes ownership of the last one.
void MediaFilePlayer::receive(AVCodecContext* codec, int stream) {
    for (;;) {
        ffmpeg::Frame frame = ffmpeg::makeFrame();
        if (avcodec_receive_frame(codec, frame.get()) < 0) return;
        double time = seconds(frame->best_effort_timestamp, stream);
        if (stream == video_) {
            // Tries the frame's own duration, then the inverse of the average rate (25 fps gives
            // 0.04 s), then a thirtieth of a second. It must be positive for the drop test and for
            // the end of the last picture.
            double duration = frame->pkt_duration > 0 ? frame->pkt_duration * av_q2d(input_->streams[stream]->time_base) : 0;
            if (duration <= 0) {
                const AVRational rate = input_->streams[stream]->avg_frame_rate;
                duration = rate.num > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 30;
            }
            if (!std::isfinite(time)) time = std::max(videoDecodedUntil_, 0.0);
            // Updated before the drops below, so that dropped pictures count as progress too;
            // otherwise fill would keep reading past the end time.
            videoDecodedUntil_ = std::max(videoDecodedUntil_, time);
            // A picture that is still showing at the seek target is kept. For a target of 0.50,
            // one at 0.48 lasting 0.04 stays, while one at 0.44 ends at 0.48 and goes.
            if (time + duration <= dropBefore_ + epsilon) continue;
            if (endTime_ && time >= *endTime_ - epsilon) continue;
            lastPictureEnd_ = std::max(lastPictureEnd_, time + duration);
            pictures_.push_back({std::move(frame), time, duration});
        } else {
            const double duration = frame->sample_rate > 0 ? double(frame->nb_samples) / frame->sample_rate : 0;
            if (!std::isfinite(time)) time = std::max(soundDecodedUntil_, 0.0);
            // Sound progress counts to the end of the buffer, picture progress to the start of the
            // picture. 1024 samples at 48000 Hz add about 0.021 s.
            soundDecodedUntil_ = std::max(soundDecodedUntil_, time + duration);
            // Only buffers wholly before the target go here; deliverSound trims the one that
            // straddles it.
            if (time + duration <= dropBefore_ + epsilon) continue;
            sounds_.push_back({std::move(frame), time, duration});
        }
    }
}

// The order matters: fill first, then take the picture, deliver sound, test for the end, and
// decode ahead last. Returns nothing when no new picture is due, so the caller keeps showing the
// previous one.
std::optional<MediaFilePlayer::Picture> MediaFilePlayer::advance(double itemTime) {
    if (status_ != Status::readyToPlay) return std::nullopt;
    double t = itemTime;
    if (endTime_) t = std::min(t, *endTime_);
    fill(t);
    std::optional<Decoded> due;
    // Takes all due pictures and keeps the last; after a late tick the skipped ones cost no
    // conversion.
    while (!pictures_.empty() && pictures_.front().time <= t + epsilon) {
        due = std::move(pictures_.front());
        pictures_.pop_front();
    }
    deliverSound(t);
    std::optional<Picture> out;
    if (due) {
        lastPictureTime_ = due->time;
        if (PixelBufferRef buffer = convert(*due->frame)) out = Picture{std::move(buffer), due->time};
    }
    if (rate_ > 0 && !ended_) {
        // Compares the unclamped item time, whereas the file's end also needs empty queues and the
        // last picture's full duration to have passed.
        const bool atEndTime = endTime_ && itemTime >= *endTime_ - epsilon;
        const bool atFileEnd = eof_ && pictures_.empty() && sounds_.empty() &&
                               itemTime >= std::max(lastPictureEnd_, soundDecodedUntil_) - epsilon;
        if (atEndTime || atFileEnd) {
            ended_ = true;
            // At an end time the clock is set back to exactly that time, even if the tick came
            // late; the zero rate then holds it there.
            anchor(atEndTime ? *endTime_ : itemTime);
            rate_ = 0;
        }
    }
    // The rate is read again because the end test may just have paused the player. The look-ahead
    // is capped at the end time, beyond which no picture is kept.
    if (rate_ > 0) fill(endTime_ ? std::min(t + decodeAhead, *endTime_) : t + decodeAhead);
    return out;
}

std::optional<int64_t> MediaFilePlayer::nextPictureHostTime() const {
    if (rate_ <= 0 || pictures_.empty()) return std::nullopt;
    // Inverse of itemTime: with the anchor at item time 10 and the next picture at 10.04, the
    // result is 40 ms after the anchor's host time.
    return anchorHost_ + HostTime::fromSeconds((pictures_.front().time - anchorItem_) / rate_);
}

bool MediaFilePlayer::takeEnded() {
    if (!ended_ || endReported_) return false;
    endReported_ = true;
    return true;
}

// Delivers each buffer that starts before `until`, whole except for the trims, so sound may run
// past `until` by up to one buffer.
void MediaFilePlayer::deliverSound(double until) {
    while (!sounds_.empty() && sounds_.front().time < until - epsilon) {
        Decoded item = std::move(sounds_.front());
        sounds_.pop_front();
        const AVFrame& frame = *item.frame;
        const int channels = frame.ch_layout.nb_channels;
        if (channels < 1 || frame.nb_samples < 1 || frame.sample_rate < 1) continue;
        int from = 0, to = frame.nb_samples;
        // Cuts the samples before the seek target: a buffer starting at 0.99 with a target of 1.0
        // at 48000 Hz skips 480 samples.
        if (item.time < dropBefore_)
            from = std::clamp(int(std::lround((dropBefore_ - item.time) * frame.sample_rate)), 0, to);
        if (endTime_ && item.time + item.duration > *endTime_)
            to = std::clamp(int(std::lround((*endTime_ - item.time) * frame.sample_rate)), from, to);
        if (to <= from) continue;
        // Comes after the trims, so that only a buffer with something left to play triggers the
        // announcement.
        if (!soundAnnounced_) {
            soundAnnounced_ = true;
            if (prepared_) prepared_(double(frame.sample_rate), frame.ch_layout);
        }
        // Float planar, as the decoders of compressed sound give it; anything else is converted.
        std::vector<const float*> planes(static_cast<size_t>(channels), nullptr);
        if (frame.format == AV_SAMPLE_FMT_FLTP) {
            for (int c = 0; c < channels; ++c) planes[size_t(c)] = reinterpret_cast<const float*>(frame.extended_data[c]) + from;
        } else {
            if (!swr_ || swrFormat_ != frame.format) {
                swr_free(&swr_);
                AVChannelLayout layout{};
                av_channel_layout_copy(&layout, &frame.ch_layout);
                const int made = swr_alloc_set_opts2(&swr_, &layout, AV_SAMPLE_FMT_FLTP, frame.sample_rate, &layout,
                                                     AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
                av_channel_layout_uninit(&layout);
                if (made < 0 ||
                    swr_init(swr_) < 0) {
                    // Null again after a failure, so this buffer is lost but the next one tries to
                    // build the converter anew.
                    swr_free(&swr_);
                    continue;
                }
                swrFormat_ = frame.format;
            }
            // One block holds all channels one after another, channel c starting at c *
            // nb_samples. The next converted buffer overwrites it, so the callback must use or
            // copy the samples before it returns.
            soundScratch_.resize(size_t(channels) * size_t(frame.nb_samples));
            std::vector<uint8_t*> out(static_cast<size_t>(channels));
            for (int c = 0; c < channels; ++c)
                out[size_t(c)] = reinterpret_cast<uint8_t*>(soundScratch_.data() + size_t(c) * size_t(frame.nb_samples));
            // Converts the whole buffer, then applies `from` and `to` to the result, so the trim
            // offsets mean the same on both paths.
            const int got = swr_convert(swr_, out.data(), frame.nb_samples,
                                        const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
            if (got <= 0) continue;
            to = std::min(to, got);
            if (to <= from) continue;
            for (int c = 0; c < channels; ++c) planes[size_t(c)] = reinterpret_cast<float*>(out[size_t(c)]) + from;
        }
        // Set before the callback, which may read it through soundTime(); it includes the samples
        // trimmed at the front.
        soundTime_ = item.time + double(from) / frame.sample_rate;
        if (sound_) sound_(planes.data(), channels, to - from);
    }
}

// Converts at the picture's own size, without scaling. Null on any failure, and advance then
// returns no picture.
PixelBufferRef MediaFilePlayer::convert(const AVFrame& frame) {
    if (frame.width < 1 || frame.height < 1) return nullptr;
    // A stream may change its picture size midway; the pool serves one size, so it is replaced
    // then.
    if (!pool_ || pool_->width() != frame.width || pool_->height() != frame.height)
        pool_ = PixelBufferPool::create(PixelFormat::bgra, frame.width, frame.height, 4);
    PixelBufferRef out = pool_->acquire();
    if (!out) return nullptr;
    // sws_getCachedContext returns the old context or frees it and makes a new one. Ownership is
    // therefore released first, or the wrapper would free it a second time.
    SwsContext* context = sws_getCachedContext(sws_.release(), frame.width, frame.height, AVPixelFormat(frame.format),
                                               frame.width, frame.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                               nullptr, nullptr);
    sws_.reset(context);
    if (!context) return nullptr;
    // Pictures without one of these tags are judged by height: 720 lines take the BT.709 matrix,
    // 480 lines BT.601. The wrong matrix would shift the colours.
    const int space = frame.colorspace == AVCOL_SPC_BT470BG || frame.colorspace == AVCOL_SPC_SMPTE170M ? SWS_CS_ITU601
                      : frame.colorspace == AVCOL_SPC_BT709                                           ? SWS_CS_ITU709
                      : frame.height > 576                                                            ? SWS_CS_ITU709
                                                                                                      : SWS_CS_ITU601;
    const int fullRange = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    // The output is full range. Brightness 0 and 1 << 16 for contrast and saturation, which is 1.0
    // in 16.16 fixed point, leave the picture unadjusted.
    sws_setColorspaceDetails(context, sws_getCoefficients(space), fullRange, sws_getCoefficients(SWS_CS_ITU709), 1, 0,
                             1 << 16, 1 << 16);
    // BGRA is packed into a single plane, so the other three stay empty.
    uint8_t* dst[4] = {out->data(0), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(out->stride(0)), 0, 0, 0};
    if (sws_scale(context, frame.data, frame.linesize, 0, frame.height, dst, dstStride) <= 0) return nullptr;
    return out;
}

}  // namespace velmorant
