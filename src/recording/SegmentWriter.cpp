#include "recording/SegmentWriter.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "base/FFmpeg.h"
#include "capture/CaptureError.h"
#include "diagnostics/AppLog.h"
#include "diagnostics/LogThrottle.h"
#include "recording/SegmentIndex.h"

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
}

namespace velmorant {

namespace {

constexpr int ioBufferSize = 1 << 20;

std::string systemErrorText(int err) { return std::generic_category().message(err); }

// The muxer gathers each 2 s fragment (tens of megabytes at broadcast rates) in a buffer that
// it frees after writing it. With glibc's defaults such a buffer is mapped afresh for every
// fragment and the heap under it is trimmed back each time, so every page is faulted in again:
// that cost the writer twenty times a bare write(2) of the same bytes. A fixed mapping
// threshold at glibc's own upper limit and a trim threshold above a fragment's size let the
// heap keep that memory for the next fragment. Process-wide, set once with the first writer.
void keepFragmentMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
    });
}

// Where a packet's PCM goes: its presentation time at the sample rate and its byte length.
struct PcmPlacement {
    MediaTime pts;
    size_t length = 0;
};

// Absent when the packet does not match the description, has no whole sample frame or no
// numeric time.
std::optional<PcmPlacement> placePcm(const TimedAudioPacket& packet, const AudioFormatDescription& formatDescription) {
    if (!formatDescription || formatDescription->kind != CodecDescription::Kind::audio) return std::nullopt;
    const CodecDescription& d = *formatDescription;
    const CaptureAudioPacket& p = packet.packet;
    if (p.format.sampleRate != d.sampleRate || p.format.channelCount != d.channelCount ||
        p.format.bitDepth != d.bitsPerSample)
        return std::nullopt;
    int64_t bytesPerFrame = pcmBytesPerFrame(d);
    if (!p.data || p.frameCount < 1 || bytesPerFrame < 1 || p.frameCount > int64_t(p.data->size()) / bytesPerFrame ||
        p.frameCount * bytesPerFrame > INT32_MAX)
        return std::nullopt;
    MediaTime pts = packet.timelineTime.convertScale(d.sampleRate);
    if (!pts.isNumeric()) return std::nullopt;
    return PcmPlacement{pts, size_t(p.frameCount * bytesPerFrame)};
}

// The pictures' colour and scan as the encoder described them, for the track's sample
// description: the muxer writes "colr" when primaries, transfer and matrix are all known and
// "fiel" when the field order is. Every recording codec codes video-range Y'CbCr.
void describeScanAndColour(const CodecDescription& d, AVCodecParameters& par) {
    if (d.fieldOrder > AV_FIELD_UNKNOWN && d.fieldOrder <= AV_FIELD_BT) par.field_order = AVFieldOrder(d.fieldOrder);
    if (d.colorPrimaries == AVCOL_PRI_UNSPECIFIED || d.colorTransfer == AVCOL_TRC_UNSPECIFIED ||
        d.colorMatrix == AVCOL_SPC_UNSPECIFIED)
        return;
    par.color_primaries = AVColorPrimaries(d.colorPrimaries);
    par.color_trc = AVColorTransferCharacteristic(d.colorTransfer);
    par.color_space = AVColorSpace(d.colorMatrix);
    par.color_range = AVCOL_RANGE_MPEG;
}

}  // namespace

// The muxer and the file it writes through: our own descriptor, so the file is created
// exclusively and every write error is seen.
struct SegmentWriter::Output {
    AVFormatContext* ctx = nullptr;
    AVIOContext* io = nullptr;
    AVPacket* packet = nullptr;
    int fd = -1;
    int writeErrno = 0;  // errno of the first failed write
    int videoStream = -1;
    int audioStream = -1;

    ~Output() { close(); }

    void close() {
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (ctx) {
            ctx->pb = nullptr;
            avformat_free_context(ctx);
            ctx = nullptr;
        }
        if (packet) av_packet_free(&packet);
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

#if LIBAVFORMAT_VERSION_MAJOR >= 61
    static int writeBytes(void* opaque, const uint8_t* bytes, int size) {
#else
    static int writeBytes(void* opaque, uint8_t* bytes, int size) {
#endif
        auto* self = static_cast<Output*>(opaque);
        int done = 0;
        while (done < size) {
            ssize_t n = ::write(self->fd, bytes + done, size_t(size - done));
            if (n < 0) {
                if (errno == EINTR) continue;
                if (!self->writeErrno) self->writeErrno = errno;
                return AVERROR(errno);
            }
            done += int(n);
        }
        return size;
    }

    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<Output*>(opaque);
        if (whence == AVSEEK_SIZE) {
            struct stat st {};
            return ::fstat(self->fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
        }
        off_t at = ::lseek(self->fd, off_t(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : int64_t(at);
    }

    /// The first write error, or the I/O context's.
    std::optional<std::string> ioError() const {
        if (writeErrno) return systemErrorText(writeErrno);
        if (io && io->error < 0) return ffmpeg::errorText(io->error);
        return std::nullopt;
    }
};

SegmentWriter::SegmentWriter(std::filesystem::path url, FrameRate frameRate, VideoFormatDescription videoFormat,
                             std::optional<AudioFormat> audio)
    : url_(std::move(url)), frameRate_(frameRate), videoFormat_(std::move(videoFormat)) {
    ffmpeg::quietLogging();
    keepFragmentMemory();
    std::error_code ec;
    if (!std::filesystem::is_directory(url_.parent_path(), ec)) throw SegmentWriterError(systemErrorText(ENOENT));
    if (std::filesystem::symlink_status(url_, ec).type() != std::filesystem::file_type::not_found)
        throw SegmentWriterError(systemErrorText(EEXIST));

    const AVCodecDescriptor* codec =
        videoFormat_ && videoFormat_->kind == CodecDescription::Kind::video
            ? avcodec_descriptor_get_by_name(videoFormat_->codecName.c_str())
            : nullptr;
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO || videoFormat_->width < 1 || videoFormat_->height < 1)
        throw SegmentWriterError("The video format cannot be written to a movie file");

    auto out = std::make_unique<Output>();
    int rc = avformat_alloc_output_context2(&out->ctx, nullptr, "mov", url_.c_str());
    if (rc < 0 || !out->ctx) throw SegmentWriterError(ffmpeg::errorText(rc));
    out->packet = av_packet_alloc();
    if (!out->packet) throw SegmentWriterError(systemErrorText(ENOMEM));
    // The timeline never goes below zero; keep the muxer from shifting it if it did.
    out->ctx->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;

    AVStream* video = avformat_new_stream(out->ctx, nullptr);
    if (!video) throw SegmentWriterError(systemErrorText(ENOMEM));
    AVCodecParameters* par = video->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = codec->id;
    if (videoFormat_->fourcc) par->codec_tag = __builtin_bswap32(videoFormat_->fourcc);  // FFmpeg keeps tags little-endian
    par->width = videoFormat_->width;
    par->height = videoFormat_->height;
    describeScanAndColour(*videoFormat_, *par);
    if (!videoFormat_->extradata.empty()) {
        par->extradata = static_cast<uint8_t*>(av_mallocz(videoFormat_->extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!par->extradata) throw SegmentWriterError(systemErrorText(ENOMEM));
        std::copy(videoFormat_->extradata.begin(), videoFormat_->extradata.end(), par->extradata);
        par->extradata_size = int(videoFormat_->extradata.size());
    }
    video->time_base = AVRational{1, frameRate_.timescale};
    video->avg_frame_rate = AVRational{frameRate_.timescale, frameRate_.duration};
    out->videoStream = video->index;

    if (audio && audio->channelCount >= 1) {
        hasAudioInput_ = true;
        int status = 0;
        audioFormatDescription_ = makePCMFormatDescription(audio->sampleRate, audio->channelCount, audio->bitDepth, &status);
        if (!audioFormatDescription_) {
            AppLog::shared().error(LogCategory::recording, [&] {
                return fmt::format("Audio format description failed ({}); segments will have no audio", status);
            });
        } else {
            AVStream* sound = avformat_new_stream(out->ctx, nullptr);
            if (!sound) throw SegmentWriterError(systemErrorText(ENOMEM));
            const auto& d = *audioFormatDescription_;
            AVCodecParameters* ap = sound->codecpar;
            ap->codec_type = AVMEDIA_TYPE_AUDIO;
            ap->codec_id = avcodec_descriptor_get_by_name(d.codecName.c_str())->id;
            ap->sample_rate = d.sampleRate;
            av_channel_layout_default(&ap->ch_layout, d.channelCount);
            ap->bits_per_coded_sample = d.bitsPerSample;
            ap->block_align = int(pcmBytesPerFrame(d));
            sound->time_base = AVRational{1, d.sampleRate};
            out->audioStream = sound->index;
        }
    }
    output_ = std::move(out);
}

SegmentWriter::~SegmentWriter() { closeOutput(); }

bool SegmentWriter::start(int64_t atFrame) {
    if (started_) return true;
    auto refuse = [&](const std::string& text) {
        // A full drive refuses every retry alike: the same line is written once a minute.
        static LogThrottle throttle;
        throttle.log(LogLevel::error, LogCategory::recording,
                     fmt::format("Segment {} failed to start: {}", url_.filename().string(), text.empty() ? "?" : text));
        return false;
    };
    if (status_ != Status::unknown || !output_ || !output_->ctx) return refuse(errorText_.value_or(""));

    Output& out = *output_;
    out.fd = ::open(url_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out.fd < 0) {
        fail(systemErrorText(errno));
        closeOutput();
        return refuse(*errorText_);
    }
    createdFile_ = true;
    auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    out.io = buffer ? avio_alloc_context(buffer, ioBufferSize, 1, &out, nullptr, &Output::writeBytes, &Output::seek)
                    : nullptr;
    if (!out.io) av_free(buffer);
    // Fragments arrive in one piece from the muxer's own buffer: hand them to write(2) as they
    // are instead of copying them through ours.
    if (out.io) out.io->direct = 1;

    int rc = AVERROR(ENOMEM);
    if (out.io) {
        out.ctx->pb = out.io;
        out.ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVDictionary* options = nullptr;
        // Fragments are cut by us (every 2 s of video); each fragment's decode time is the
        // absolute series time, with no edit list (see the header's time-stamp contract).
        av_dict_set(&options, "movflags", "+frag_custom+empty_moov+frag_discont", 0);
        av_dict_set(&options, "use_editlist", "1", 0);
        av_dict_set_int(&options, "video_track_timescale", frameRate_.timescale, 0);
        av_dict_set_int(&options, "movie_timescale", frameRate_.timescale, 0);
        rc = avformat_write_header(out.ctx, &options);
        av_dict_free(&options);
        if (rc >= 0) avio_flush(out.io);
    }
    auto ioError = out.ioError();
    if (rc < 0 || ioError) {
        fail(ioError.value_or(ffmpeg::errorText(rc)));
        closeOutput();
        removeCreatedFile();
        return refuse(*errorText_);
    }
    // Room for a fragment's packets at any common packet length, so the list does not grow
    // beside the muxer's buffers.
    if (audioFormatDescription_) heldSound_.reserve(512);
    sessionStart_ = frameRate_.time(atFrame);
    started_ = true;
    status_ = Status::writing;
    return true;
}

bool SegmentWriter::append(const EncodedSample& video, int64_t frameIndex) {
    if (!started_ || status_ != Status::writing) return false;
    auto refuse = [&](const std::string& text) {
        droppedVideo_ += 1;
        AppLog::shared().error(LogCategory::recording, [&] {
            return fmt::format("Video append failed in {}: {}", url_.filename().string(), text.empty() ? "?" : text);
        });
        return false;
    };
    if (video.size() == 0 || video.size() > size_t(INT32_MAX)) return refuse("the picture has no data or too much");
    if (frameIndex < 0 || frameIndex > INT64_MAX / frameRate_.duration)
        return refuse(fmt::format("frame {} lies outside the timeline", frameIndex));

    // The frame number alone places the picture (the recording codecs are all-intra, so decode
    // order is presentation order); the muxer takes only rising times.
    const int64_t dts = frameIndex * frameRate_.duration;
    const int64_t pts = dts;
    if (lastVideoDts_ && dts <= *lastVideoDts_)
        return refuse(fmt::format("frame {} does not follow the pictures already written", frameIndex));

    int64_t interval = fragmentInterval.convertScale(frameRate_.timescale).value;
    if (!fragmentStartDts_) {
        fragmentStartDts_ = dts;
    } else if (dts - *fragmentStartDts_ >= interval) {
        if (!cutFragment()) return refuse(*errorText_);
        fragmentStartDts_ = dts;
    }

    Output& out = *output_;
    AVPacket* pkt = out.packet;
    pkt->data = const_cast<uint8_t*>(video.data->data());  // the muxer copies, never writes
    pkt->size = int(video.size());
    const AVRational trackBase{1, frameRate_.timescale};
    const AVRational streamBase = out.ctx->streams[out.videoStream]->time_base;
    pkt->pts = av_rescale_q(pts, trackBase, streamBase);
    pkt->dts = av_rescale_q(dts, trackBase, streamBase);
    pkt->duration = av_rescale_q(frameRate_.duration, trackBase, streamBase);
    pkt->flags = video.keyFrame ? AV_PKT_FLAG_KEY : 0;
    pkt->stream_index = out.videoStream;
    if (!write(pkt)) return refuse(*errorText_);

    if (!firstFrame_) firstFrame_ = frameIndex;
    lastFrame_ = lastFrame_ ? std::max(*lastFrame_, frameIndex) : frameIndex;
    videoSamples_ += 1;
    lastVideoDts_ = dts;
    return true;
}

bool SegmentWriter::append(const TimedAudioPacket& audio) {
    if (!started_ || status_ != Status::writing || !hasAudioInput_) return false;
    std::optional<PcmPlacement> placement;
    if (audioFormatDescription_) placement = placePcm(audio, audioFormatDescription_);
    if (!placement) {
        droppedAudio_ += 1;
        return false;
    }
    const int64_t count = audio.packet.frameCount;
    int64_t start = placement->pts.value;  // the sound stream's time base is 1/sampleRate
    // Packet times are rounded picture times while packet lengths carry the remainder, so a
    // packet that follows on may seem to start a sample early or late: the samples already
    // written decide where it goes.
    if (audioEnd_ && std::llabs(start - *audioEnd_) <= soundJoinTolerance) start = *audioEnd_;
    // Nothing goes before the series start or into sound already written: an overlap is cut
    // off, a packet wholly behind is late.
    const int64_t floor = audioEnd_.value_or(0);
    int64_t skip = 0;
    if (start < floor) {
        if (start + count <= floor) {
            droppedAudio_ += 1;
            return false;
        }
        skip = floor - start;
        start = floor;
    }
    // Held for the fragment (see the header); the muxer takes it at the cut.
    const size_t bytesPerFrame = size_t(pcmBytesPerFrame(*audioFormatDescription_));
    heldSound_.push_back(HeldSound{audio.packet.data, size_t(skip) * bytesPerFrame,
                                   size_t(count - skip) * bytesPerFrame, start, count - skip});
    audioEnd_ = start + (count - skip);
    audioSamples_ += count - skip;
    return true;
}

bool SegmentWriter::writeHeldSound() {
    Output& out = *output_;
    bool ok = true;
    for (const HeldSound& held : heldSound_) {
        AVPacket* pkt = out.packet;
        pkt->data = const_cast<uint8_t*>(held.data->data()) + held.offset;  // the muxer copies
        pkt->size = int(held.size);
        pkt->pts = pkt->dts = held.start;
        pkt->duration = held.frames;
        pkt->flags = AV_PKT_FLAG_KEY;
        pkt->stream_index = out.audioStream;
        if (!write(pkt)) {
            ok = false;
            break;
        }
    }
    heldSound_.clear();  // keeps its storage for the next fragment
    return ok;
}

void SegmentWriter::trimHeldSoundToPictures() {
    // Packets of the last fragment that begin where the last picture ends, or later, lie under
    // no picture (none at all: the file keeps no sound); one that runs on past it from before
    // stays whole. Within the join tolerance a packet counts as beginning at the end.
    if (heldSound_.empty()) return;
    std::optional<int64_t> end;
    if (lastFrame_) end = frameRate_.time(*lastFrame_ + 1).convertScale(audioFormatDescription_->sampleRate).value;
    while (!heldSound_.empty() && (!end || heldSound_.back().start >= *end - soundJoinTolerance)) {
        audioSamples_ -= heldSound_.back().frames;
        heldSound_.pop_back();
    }
}

bool SegmentWriter::write(AVPacket* pkt) {
    int rc = av_write_frame(output_->ctx, pkt);
    av_packet_unref(pkt);
    if (rc < 0) {
        fail(ffmpeg::errorText(rc));
        return false;
    }
    return true;
}

bool SegmentWriter::cutFragment() {
    if (!writeHeldSound()) return false;
    Output& out = *output_;
    int rc = av_write_frame(out.ctx, nullptr);
    avio_flush(out.io);
    // The muxer dates a fragment by adding up the durations before it unless it is told the
    // fragment stands on its own; its "frag_discont" is taken back after one use. Without it, a
    // gap in the pictures at a cut (pictures dropped there) would move the whole next fragment
    // back by the gap, and its pictures would read back under other frame numbers.
    if (rc >= 0) av_opt_set(out.ctx->priv_data, "movflags", "+frag_discont", 0);
    // Starts writing the fragment back to the drive now, without waiting for it, so the flush
    // when the file is finished has only the last fragment left to do.
    if (out.fd >= 0) ::sync_file_range(out.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    auto ioError = out.ioError();
    if (rc < 0 || ioError) {
        fail(ioError.value_or(ffmpeg::errorText(rc)));
        return false;
    }
    return true;
}

SegmentWriter::FinishResult SegmentWriter::finish() {
    if (!started_) {
        closeOutput();
        removeCreatedFile();
        status_ = Status::cancelled;
        return OperatorError(CaptureError::startFailed("segment never started"));
    }
    if (status_ == Status::failed) {
        closeOutput();  // the file is kept: its complete fragments are footage
        if (errorText_) return OperatorError(SegmentWriterError(*errorText_));
        return OperatorError(CaptureError::startFailed("writer failed"));
    }
    if (status_ != Status::writing) return OperatorError(CaptureError::startFailed("finishWriting failed"));

    Output& out = *output_;
    trimHeldSoundToPictures();
    const bool soundWritten = writeHeldSound();
    int rc = soundWritten ? av_write_trailer(out.ctx) : 0;
    avio_flush(out.io);
    auto ioError = out.ioError();
    int fd = out.fd;
    out.fd = -1;
    // On the drive before it is called finished: the index marks the segment complete once this
    // returns, and a power loss must not leave it listing a file the drive does not hold whole.
    // Each fragment's write-back was started when it was cut, so little is left to wait for.
    if (rc >= 0 && !ioError && ::fdatasync(fd) != 0) ioError = systemErrorText(errno);
    if (::close(fd) != 0 && !ioError) ioError = systemErrorText(errno);
    if (!soundWritten || rc < 0 || ioError) {
        fail(ioError.value_or(ffmpeg::errorText(rc)));
        closeOutput();
        return OperatorError(SegmentWriterError(*errorText_));
    }
    closeOutput();
    status_ = Status::completed;
    struct stat st {};
    return ::stat(url_.c_str(), &st) == 0 ? int64_t(st.st_size) : int64_t(0);
}

void SegmentWriter::cancel() {
    if (status_ == Status::completed) return;  // a finished file is never taken back
    bool keepFile = started_ && status_ == Status::failed;
    closeOutput();
    if (!keepFile) removeCreatedFile();
    status_ = Status::cancelled;
}

std::optional<EncodedSample> SegmentWriter::makeAudioSample(const TimedAudioPacket& packet,
                                                            const AudioFormatDescription& formatDescription) {
    auto placement = placePcm(packet, formatDescription);
    if (!placement) return std::nullopt;
    const CaptureAudioPacket& p = packet.packet;
    EncodedSample sample;
    if (p.data->size() == placement->length) {
        sample.data = p.data;  // immutable and shared: no copy needed
    } else {
        sample.data = std::make_shared<const std::vector<uint8_t>>(p.data->begin(),
                                                                   p.data->begin() + ptrdiff_t(placement->length));
    }
    sample.pts = placement->pts;
    sample.dts = placement->pts;
    sample.duration = MediaTime::make(p.frameCount, formatDescription->sampleRate);
    sample.keyFrame = true;
    sample.description = formatDescription;
    return sample;
}

std::optional<int64_t> SegmentWriter::lastFrameOnDisk() const {
    if (!firstFrame_ || !createdFile_ || (output_ && output_->ctx)) return std::nullopt;
    auto pictures = SegmentIndex::pictures(url_, frameRate_);
    if (!pictures || pictures->empty()) return std::nullopt;
    return pictures->back().upperBound;
}

void SegmentWriter::fail(std::string text) {
    status_ = Status::failed;
    if (!errorText_) errorText_ = std::move(text);
}

void SegmentWriter::closeOutput() {
    if (output_) output_->close();
}

void SegmentWriter::removeCreatedFile() {
    if (!createdFile_) return;
    std::error_code ec;
    std::filesystem::remove(url_, ec);  // a failure to delete is ignored
    createdFile_ = false;
}

}  // namespace velmorant
