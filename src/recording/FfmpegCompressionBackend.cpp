/*
 * Compresses captured pictures with libavcodec on worker threads and reports the results in input
 * order. makeSession picks an encoder and writes the choice into a Recipe; setProperty tries each
 * property on an unopened probe context and records what it took. prepareToEncodeFrames opens one
 * or more lanes from that recipe, each an encoder with its own thread, after which properties are
 * refused and pictures accepted. encodeFrame numbers and queues a picture, a free worker encodes
 * it, and deliver uses the number to restore the order. The queue, counters and flags live in
 * Workers, under its mutex.
 */
#include "recording/FfmpegCompressionBackend.h"

#include <pthread.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "base/FFmpeg.h"
#include "base/RowWorkers.h"
#include "base/ThreadPriority.h"
#include "capture/AVSync.h"
#include "recording/EncoderInputConverter.h"

namespace velmorant {

namespace {

enum class Family { proRes, h264, hevc };

// Codecs other than the two intra ones count as ProRes, and proResProfile then tells the variants
// apart, with the standard profile as its default.
Family familyOf(RecordingCodec codec) {
    switch (codec) {
        case RecordingCodec::hevcIntra: return Family::hevc;
        case RecordingCodec::h264Intra: return Family::h264;
        default: return Family::proRes;
    }
}

const char* softwareEncoderName(Family family) {
    switch (family) {
        case Family::proRes: return "prores";
        case Family::h264: return "libx264";
        case Family::hevc: return "libx265";
    }
    return "";
}

int proResProfile(RecordingCodec codec) {
    switch (codec) {
        case RecordingCodec::proRes422HQ: return FF_PROFILE_PRORES_HQ;
        case RecordingCodec::proRes422LT: return FF_PROFILE_PRORES_LT;
        case RecordingCodec::proRes422Proxy: return FF_PROFILE_PRORES_PROXY;
        default: return FF_PROFILE_PRORES_STANDARD;
    }
}

/// The key-frame interval given to x265 when each picture is forced to be a key frame.
constexpr int forcedIntraInterval = 600;

/// Every picture a key frame. x265 marks a stream coded with a key-frame interval of 1 as
/// "Main Intra", a range-extensions profile that many decoders lack; with a long interval and
/// every picture forced to IDR instead, the stream is plain Main and still all-intra.
int intraOnly(AVCodecContext* c, Family family) {
    // A VAAPI encoder takes the plain interval of 1 even for HEVC; the forced-IDR route is for
    // libx265 alone. The test reads pix_fmt, so configure must have set it before any property is
    // applied.
    if (family != Family::hevc || c->pix_fmt == AV_PIX_FMT_VAAPI) {
        c->gop_size = 1;
        return 0;
    }
    c->gop_size = forcedIntraInterval;
    return av_opt_set(c->priv_data, "forced-idr", "1", 0);
}

// Shared by the probe and by each context that gets opened, so a property acts the same in both.
// Each case demands one type in the variant and answers EINVAL for another.
// AVERROR_OPTION_NOT_FOUND has its own meaning: setProperty turns it into propertyNotSupported,
// which is how ProRes declines key-frame, bit-rate and profile settings, before it even looks at
// the value.
int applyProperty(AVCodecContext* c, Family family, SessionProperty key, const SessionPropertyValue& value) {
    const bool* flag = std::get_if<bool>(&value);
    const int64_t* number = std::get_if<int64_t>(&value);
    const double* real = std::get_if<double>(&value);
    const std::string* text = std::get_if<std::string>(&value);
    bool proRes = family == Family::proRes;
    switch (key) {
        case SessionProperty::realTime:
            if (!flag) return AVERROR(EINVAL);
            if (*flag) {
                c->flags |= AV_CODEC_FLAG_LOW_DELAY;
                // x264/x265 hold pictures for look-ahead unless told not to.
                int rc = av_opt_set(c->priv_data, "tune", "zerolatency", 0);
                // An encoder without a tune option still has the low-delay flag, so the missing
                // option is not an error. Passing false changes nothing rather than undoing an
                // earlier true.
                if (rc < 0 && rc != AVERROR_OPTION_NOT_FOUND) return rc;
            }
            return 0;
        case SessionProperty::allowFrameReordering:
            if (!flag) return AVERROR(EINVAL);
            if (!*flag) c->max_b_frames = 0;
            return 0;
        case SessionProperty::expectedFrameRate:
            if (!real || !std::isfinite(*real) || *real <= 0) return AVERROR(EINVAL);
            c->framerate = av_d2q(*real, 1'000'000);
            return 0;
        case SessionProperty::maxKeyFrameInterval:
            if (proRes) return AVERROR_OPTION_NOT_FOUND;
            if (!number || *number < 1) return AVERROR(EINVAL);
            if (*number == 1) return intraOnly(c, family);
            // The cap keeps a 64-bit interval from turning negative or wrapping in the int field.
            // An interval of 1 has already gone to intraOnly above.
            c->gop_size = int(std::min<int64_t>(*number, INT_MAX));
            return 0;
        case SessionProperty::allowTemporalCompression:
            if (proRes) return AVERROR_OPTION_NOT_FOUND;
            if (!flag) return AVERROR(EINVAL);
            return *flag ? 0 : intraOnly(c, family);
        case SessionProperty::averageBitRate:
            if (proRes) return AVERROR_OPTION_NOT_FOUND;
            if (!number || *number < 1) return AVERROR(EINVAL);
            c->bit_rate = *number;
            return 0;
        case SessionProperty::profileLevel:
            if (proRes) return AVERROR_OPTION_NOT_FOUND;
            if (!text) return AVERROR(EINVAL);
            return av_opt_set(c->priv_data, "profile", text->c_str(), 0);
        case SessionProperty::fieldCount:
            if (!number || (*number != 1 && *number != 2)) return AVERROR(EINVAL);
            if (*number == 1) {
                c->field_order = AV_FIELD_PROGRESSIVE;
                c->flags &= ~(AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME);
                return 0;
            }
            // Keeps a bottom-first order that fieldDetail has set, so the two properties may come
            // in either order: bottomFirst then 2 stays bottom first, and 2 then bottomFirst
            // changes top first to bottom first.
            if (c->field_order != AV_FIELD_BB) c->field_order = AV_FIELD_TT;
            // libx265 cannot code fields here; its pictures are tagged as interlaced by the
            // container's field order instead.
            if (family != Family::hevc && c->pix_fmt != AV_PIX_FMT_VAAPI)
                c->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
            return 0;
        case SessionProperty::fieldDetail:
            if (!text || (*text != "topFirst" && *text != "bottomFirst")) return AVERROR(EINVAL);
            c->field_order = *text == "topFirst" ? AV_FIELD_TT : AV_FIELD_BB;
            return 0;
        case SessionProperty::colorPrimaries: {
            // A value that is not text and a name FFmpeg does not know both end up negative, so
            // one check covers them. The two cases below work the same way.
            int v = text ? av_color_primaries_from_name(text->c_str()) : -1;
            if (v < 0) return AVERROR(EINVAL);
            c->color_primaries = AVColorPrimaries(v);
            return 0;
        }
        case SessionProperty::transferFunction: {
            int v = text ? av_color_transfer_from_name(text->c_str()) : -1;
            if (v < 0) return AVERROR(EINVAL);
            c->color_trc = AVColorTransferCharacteristic(v);
            return 0;
        }
        case SessionProperty::yCbCrMatrix: {
            int v = text ? av_color_space_from_name(text->c_str()) : -1;
            if (v < 0) return AVERROR(EINVAL);
            c->colorspace = AVColorSpace(v);
            return 0;
        }
    }
    return AVERROR(EINVAL);
}

/// How every encoder instance of a session is made: the base set-up, then the properties the
/// session took, replayed in order.
struct Recipe {
    const AVCodec* codec = nullptr;
    Family family = Family::proRes;
    RecordingCodec recordingCodec = RecordingCodec::proRes422;
    bool hardware = false;
    CaptureFormat format;
    std::vector<std::pair<SessionProperty, SessionPropertyValue>> properties;

    // The layout of the frame in system memory that the converter fills. For hardware this is not
    // the context's own pixel format: encode uploads the NV12 frame to a surface first. The answer
    // follows the hardware flag, so it changes when the session falls back to software.
    AVPixelFormat inputFormat() const {
        if (family == Family::proRes) return AV_PIX_FMT_YUV422P10LE;
        return hardware ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
    }
};

int configure(AVCodecContext* c, const Recipe& r) {
    // These casts rely on makeSession, which has refused sizes that are not positive or exceed
    // INT_MAX.
    c->width = int(r.format.width);
    c->height = int(r.format.height);
    // One tick is one picture: a duration of 1001 at timescale 60000 gives a time base of
    // 1001/60000 and a rate of 60000/1001. This is why a lane can count its timestamps up by one.
    c->time_base = AVRational{r.format.frameRate.duration, r.format.frameRate.timescale};
    c->framerate = av_inv_q(c->time_base);
    c->sample_aspect_ratio = AVRational{1, 1};
    c->color_range = AVCOL_RANGE_MPEG;
    if (r.family == Family::proRes) {
        c->pix_fmt = AV_PIX_FMT_YUV422P10LE;
        c->profile = proResProfile(r.recordingCodec);
        c->thread_count = 1;  // sessions run several instances instead
        return 0;
    }
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // parameter sets in the codec description
    c->thread_count = 0;                      // the encoder's own threads, sized to the machine
    if (r.hardware) return ffmpeg::attachVaapiFrames(c);
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    if (r.family == Family::h264) {
        int rc = av_opt_set(c->priv_data, "preset", FfmpegCompressionBackend::h264Preset, 0);
        // The fastest preset plus the 8x8 transform: a High profile stream at twice the speed
        // of the next preset, whose CABAC coding costs the most at all-intra data rates.
        return rc < 0 ? rc : av_opt_set(c->priv_data, "x264-params", "8x8dct=1", 0);
    }
    int rc = av_opt_set(c->priv_data, "preset", FfmpegCompressionBackend::hevcPreset, 0);
    if (rc < 0) return rc;
    // Parameter sets with every picture, so each sample decodes on its own; x265 writes its
    // own console log unless told otherwise.
    return av_opt_set(c->priv_data, "x265-params", "repeat-headers=1:log-level=error", 0);
}

/// A configured context that has taken the recipe's properties; null with `status` on failure.
ffmpeg::CodecContext makeContext(const Recipe& r, bool open, int& status) {
    ffmpeg::CodecContext c(avcodec_alloc_context3(r.codec));
    if (!c) {
        status = AVERROR(ENOMEM);
        return nullptr;
    }
    // The base set-up comes first because some properties look at the pixel format, and because a
    // property must be able to override a default.
    if ((status = configure(c.get(), r)) < 0) return nullptr;
    // Replay order matters, since a later property overrides an earlier one: an interval of 30
    // followed by no temporal compression ends as all-intra. Results are not checked here;
    // setProperty has recorded only what the probe accepted, and a setting that the software
    // fallback lacks does not stop it from opening.
    for (const auto& [key, value] : r.properties) applyProperty(c.get(), r.family, key, value);
    if (open && (status = avcodec_open2(c.get(), r.codec, nullptr)) < 0) return nullptr;
    status = 0;
    return c;
}

// Needs an opened context, because an encoder with global headers fills extradata while it opens.
// Some encoders produce none, and the description then simply has no extradata.
std::shared_ptr<const CodecDescription> describe(const AVCodecContext* c, RecordingCodec codec) {
    auto d = std::make_shared<CodecDescription>();
    d->kind = CodecDescription::Kind::video;
    d->fourcc = codecFourCC(codec);
    d->codecName = avcodec_get_name(c->codec_id);
    d->width = c->width;
    d->height = c->height;
    if (c->extradata && c->extradata_size > 0) d->extradata.assign(c->extradata, c->extradata + c->extradata_size);
    // A field order other than the two coded-in-order ones, including the unknown one left when no
    // field property was set, is described as progressive.
    d->fieldOrder = c->field_order == AV_FIELD_TT || c->field_order == AV_FIELD_BB ? c->field_order : AV_FIELD_PROGRESSIVE;
    d->colorPrimaries = c->color_primaries;
    d->colorTransfer = c->color_trc;
    d->colorMatrix = c->colorspace;
    return d;
}

// The sequence is the picture's place in the session's input. It travels with the job into the
// Report, where deliver sorts by it, and is separate from the lane's own timestamp counter.
struct LaneJob {
    PixelBufferRef picture;
    MediaTime pts, duration;
    uint64_t sequence = 0;
};

struct Report {
    uint64_t sequence = 0;
    MediaTime pts = MediaTime::invalid();  // the picture's, as given
    CompressionOutput output;
};

CompressionOutput failure(int status) {
    CompressionOutput out;
    out.status = status;
    return out;
}

/// One encoder instance with its input frame; used by one worker thread only.
class Lane {
public:
    // Returns a lane that is ready to encode, or null with status set. The buffers of input_ are
    // allocated once here and reused for each picture.
    static std::unique_ptr<Lane> make(std::shared_ptr<const Recipe> recipe, int& status) {
        auto lane = std::unique_ptr<Lane>(new Lane());
        lane->recipe_ = std::move(recipe);
        const Recipe& r = *lane->recipe_;
        lane->context_ = makeContext(r, true, status);
        if (!lane->context_) return nullptr;
        lane->converter_ = std::make_unique<EncoderInputConverter>(r.format.pixelFormat, int(r.format.width),
                                                              int(r.format.height), r.inputFormat(),
                                                              r.format.colorspace, r.format.scanMode);
        lane->input_ = ffmpeg::makeFrame();
        lane->hardwareFrame_ = ffmpeg::makeFrame();
        lane->packet_ = ffmpeg::makePacket();
        if (!lane->converter_->isValid() || !lane->input_ || !lane->hardwareFrame_ || !lane->packet_) {
            status = AVERROR(EINVAL);
            return nullptr;
        }
        lane->input_->format = r.inputFormat();
        lane->input_->width = int(r.format.width);
        lane->input_->height = int(r.format.height);
        if ((status = av_frame_get_buffer(lane->input_.get(), 0)) < 0) return nullptr;
        lane->forceKeyFrames_ = r.family == Family::hevc && lane->context_->gop_size == forcedIntraInterval;
        return lane;
    }

    const AVCodecContext* context() const { return context_.get(); }
    void setDescription(std::shared_ptr<const CodecDescription> d) { description_ = std::move(d); }
    // Called from the wait in Workers::run by the same thread that changes held_, so the queue of
    // held pictures needs no lock of its own.
    bool holding() const { return !held_.empty(); }

    /// Compresses one picture; the reports of every picture that came out (or failed).
    /// `fatal`: the instance cannot go on.
    std::vector<Report> encode(LaneJob job, bool& fatal) {
        std::vector<Report> out;
        auto fail = [&](int rc) {
            out.push_back({job.sequence, job.pts, failure(rc)});
            return out;
        };
        AVFrame* frame = input_.get();
        // The encoder may still hold a reference to the buffers from the previous picture. This
        // gives the frame new buffers in that case, so that the conversion does not overwrite a
        // picture still being coded.
        int rc = av_frame_make_writable(frame);
        if (rc < 0) return fail(rc);
        if ((rc = converter_->convert(*job.picture, *frame)) < 0) return fail(rc);
        job.picture.reset();  // the capture buffer can go back to its pool
        const AVCodecContext* c = context_.get();
        // The encoder sees a plain counter instead of the caller's time, which may not fit its
        // time base. The counter comes back on the packet, and receive uses it to find the job
        // with the real times.
        const int64_t pts = nextPts_++;
        frame->pts = pts;
        frame->interlaced_frame = c->field_order == AV_FIELD_TT || c->field_order == AV_FIELD_BB;
        frame->top_field_first = c->field_order == AV_FIELD_TT;
        frame->color_primaries = c->color_primaries;
        frame->color_trc = c->color_trc;
        frame->colorspace = c->colorspace;
        frame->color_range = c->color_range;
        frame->pict_type = forceKeyFrames_ ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (recipe_->hardware) {
            AVFrame* hw = hardwareFrame_.get();
            av_frame_unref(hw);
            // The transfer copies pixels only, so the timestamp, field flags, colour tags and
            // picture type have to be copied separately or the encoder would not see them.
            if ((rc = av_hwframe_get_buffer(c->hw_frames_ctx, hw, 0)) < 0 ||
                (rc = av_hwframe_transfer_data(hw, frame, 0)) < 0 || (rc = av_frame_copy_props(hw, frame)) < 0)
                return fail(rc);
            frame = hw;
        }
        rc = avcodec_send_frame(context_.get(), frame);
        // The encoder keeps its own reference if it needs the surface, so dropping this one lets
        // the surface return to its pool. For software encoding the frame is empty and this does
        // nothing.
        av_frame_unref(hardwareFrame_.get());
        if (rc == AVERROR_EOF) {
            fatal = true;
            return fail(EncoderStatus::invalidSession);
        }
        if (rc < 0) return fail(rc);
        // The job must be in held_ before receive runs, because the packet for this very picture
        // may come out at once and has to find it. An encoder that delays its output leaves the
        // job here, and encode then returns no report for it yet.
        held_.push_back({pts, std::move(job)});
        receive(out);
        return out;
    }

    /// Makes the encoder give up every picture it holds, then starts a fresh instance so the
    /// session stays usable.
    std::vector<Report> drain(bool& fatal) {
        std::vector<Report> out;
        // A null frame tells the encoder that input has ended, and receive then collects packets
        // until it signals the end. After that the context accepts no more pictures, which is why
        // a new one replaces it below.
        if (avcodec_send_frame(context_.get(), nullptr) >= 0) receive(out);
        // Whatever is still held produced no packet and is reported as dropped. Each submitted
        // picture needs a report, or completeFrames would keep waiting and deliver would stall at
        // the gap.
        for (auto& h : held_) {
            CompressionOutput dropped;
            dropped.frameDropped = true;
            out.push_back({h.job.sequence, h.job.pts, std::move(dropped)});
        }
        held_.clear();
        int status = 0;
        auto fresh = makeContext(*recipe_, true, status);
        // The description and the timestamp counter carry over, since the new context comes from
        // the same recipe. If it cannot be opened the lane has no usable encoder left, and the
        // session is given up.
        if (fresh) context_ = std::move(fresh);
        else fatal = true;
        return out;
    }

    /// Reports for what the lane still holds when the session dies.
    std::vector<Report> abandon() {
        std::vector<Report> out;
        for (auto& h : held_) out.push_back({h.job.sequence, h.job.pts, failure(EncoderStatus::invalidSession)});
        held_.clear();
        return out;
    }

    bool busy = false;  // guarded by the session's mutex

private:
    struct Held {
        int64_t pts;
        LaneJob job;
    };

    Lane() = default;

    // Takes packets until the encoder wants more input or has finished, and matches each to a held
    // job by timestamp. With jobs 4, 5 and 6 held and a packet stamped 5, job 4 is reported as
    // dropped, job 5 gets the sample and job 6 stays.
    void receive(std::vector<Report>& out) {
        AVPacket* p = packet_.get();
        for (;;) {
            int rc = avcodec_receive_packet(context_.get(), p);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            if (rc < 0) {
                // Nothing the encoder holds will come out.
                for (auto& h : held_) out.push_back({h.job.sequence, h.job.pts, failure(rc)});
                held_.clear();
                return;
            }
            // Intra-only: packets come in input order; a picture passed over was dropped.
            while (!held_.empty() && held_.front().pts < p->pts) {
                CompressionOutput dropped;
                dropped.frameDropped = true;
                out.push_back({held_.front().job.sequence, held_.front().job.pts, std::move(dropped)});
                held_.pop_front();
            }
            if (!held_.empty() && held_.front().pts == p->pts) {
                LaneJob& job = held_.front().job;
                CompressionOutput output;
                EncodedSample sample;
                // The bytes are copied because the packet is cleared and reused on the next turn
                // of the loop, while the sample may live much longer.
                sample.data = std::make_shared<const std::vector<uint8_t>>(p->data, p->data + p->size);
                sample.pts = job.pts;
                // Decode time equals presentation time because pictures leave in the order they
                // came in.
                sample.dts = job.pts;
                sample.duration = job.duration;
                sample.keyFrame = (p->flags & AV_PKT_FLAG_KEY) != 0;
                sample.description = description_;
                output.sample = std::move(sample);
                out.push_back({job.sequence, job.pts, std::move(output)});
                held_.pop_front();
            }
            av_packet_unref(p);
        }
    }

    std::shared_ptr<const Recipe> recipe_;
    ffmpeg::CodecContext context_;
    std::unique_ptr<EncoderInputConverter> converter_;
    ffmpeg::Frame input_, hardwareFrame_;
    ffmpeg::Packet packet_;
    std::shared_ptr<const CodecDescription> description_;
    std::deque<Held> held_;
    int64_t nextPts_ = 0;
    bool forceKeyFrames_ = false;
};

/// What the session shares with its worker threads; a worker left running by `invalidate`
/// keeps it alive until it ends.
struct Workers {
    std::mutex mutex;
    // work wakes the workers for a new job, a drain or the end; idle wakes completeFrames when a
    // report has gone out or the session stops.
    std::condition_variable work, idle;
    std::deque<LaneJob> queue;
    // submitted numbers the incoming pictures and reported counts the outputs sent, so the two
    // being equal means nothing is pending. nextReport is the sequence number that must go out
    // next.
    uint64_t submitted = 0, reported = 0, nextReport = 0;
    std::map<uint64_t, Report> finished;
    std::mutex reportOrder;
    bool stopping = false, dead = false, drainRequested = false;
    std::vector<std::unique_ptr<Lane>> lanes;
    std::shared_ptr<CompressionSession::Outputs> outputs;

    void run(Lane& lane) {
        // Linux limits a thread name to 15 characters and refuses a longer one.
        pthread_setname_np(pthread_self(), "frame-encoder");
        ThreadPriority::applyToCurrentThread(ThreadPriority::Class::userInitiated);
        for (;;) {
            std::optional<LaneJob> job;
            {
                std::unique_lock l(mutex);
                // A lane wakes for a drain only when it holds pictures itself, so lanes with
                // nothing to give up keep sleeping instead of spinning while drainRequested is
                // set.
                work.wait(l, [&] { return stopping || (!dead && !queue.empty()) || (drainRequested && lane.holding()); });
                if (stopping) return;
                // Queued pictures go before a drain, so the encoder is flushed only after this
                // worker finds the queue empty.
                if (!dead && !queue.empty()) {
                    job = std::move(queue.front());
                    queue.pop_front();
                }
                // Set under the same lock as the check of stopping, so invalidate sees either a
                // worker that has taken work or one that will end without taking any.
                lane.busy = true;
            }
            bool fatal = false;
            std::vector<Report> reports = job ? lane.encode(std::move(*job), fatal) : lane.drain(fatal);
            if (fatal) {
                auto rest = lane.abandon();
                std::move(rest.begin(), rest.end(), std::back_inserter(reports));
                std::lock_guard l(mutex);
                // Set together with emptying the queue under one lock. encodeFrame checks dead
                // under that lock, so no picture can enter a queue that will not be served, and
                // those already in it are reported as failures to keep the counts level.
                dead = true;
                for (auto& j : queue)
                    reports.push_back({j.sequence, j.pts, failure(EncoderStatus::invalidSession)});
                queue.clear();
            }
            deliver(std::move(reports));
            {
                std::lock_guard l(mutex);
                lane.busy = false;
            }
            idle.notify_all();
        }
    }

    /// Reports in input order, one at a time (`reportOrder` only keeps the workers in turn: no
    /// listener and no teardown takes it). Once stopping, whatever is finished goes out at
    /// once, since the pictures dropped from the queue leave gaps.
    void deliver(std::vector<Report> reports) {
        {
            std::lock_guard l(mutex);
            for (auto& r : reports) {
                uint64_t sequence = r.sequence;
                finished.emplace(sequence, std::move(r));
            }
        }
        // Taken before mutex and held across the whole loop, so two workers cannot take
        // neighbouring reports and emit them in the wrong order.
        std::lock_guard order(reportOrder);
        for (;;) {
            Report r;
            {
                std::lock_guard l(mutex);
                auto it = finished.begin();
                if (it == finished.end() || (it->first != nextReport && !stopping)) break;
                r = std::move(it->second);
                finished.erase(it);
                nextReport = r.sequence + 1;
            }
            // Set for failures and dropped pictures too, which have no sample to carry a time, so
            // the receiver can tell which picture is meant.
            r.output.presentationTime = r.pts;
            // Called without mutex, so a listener may submit the next picture from here. The count
            // goes up only after emit has returned, and completeFrames relies on that.
            outputs->emit(r.output);
            {
                std::lock_guard l(mutex);
                ++reported;
            }
            idle.notify_all();
        }
    }
};

class FfmpegSession final : public CompressionSession {
public:
    FfmpegSession(Recipe recipe, int laneCount, int& status)
        : recipe_(std::move(recipe)), laneCount_(laneCount), workers_(std::make_shared<Workers>()) {
        // The workers share ownership of the outputs, so a worker that outlives the session can
        // still send its last reports.
        workers_->outputs = outputs();
        probe_ = makeContext(recipe_, false, status);
    }
    ~FfmpegSession() override { invalidate(); }

    int32_t setProperty(SessionProperty key, const SessionPropertyValue& value) override {
        // The lanes are already open by then and would not see a later change.
        if (prepared_) return AVERROR(EINVAL);
        int rc = applyProperty(probe_.get(), recipe_.family, key, value);
        if (rc == AVERROR_OPTION_NOT_FOUND) return EncoderStatus::propertyNotSupported;
        if (rc < 0) return rc;
        recipe_.properties.emplace_back(key, value);
        return 0;
    }

    // Opens the lanes, then starts one thread for each. A second call after success returns 0 and
    // changes nothing.
    int32_t prepareToEncodeFrames() override {
        if (prepared_) return 0;
        probe_.reset();
        int status = 0;
        auto lanes = makeLanes(status);
        if (lanes.empty() && recipe_.hardware) {
            // The hardware encoder would not open: the software one instead.
            recipe_.hardware = false;
            recipe_.codec = avcodec_find_encoder_by_name(softwareEncoderName(recipe_.family));
            if (recipe_.codec) lanes = makeLanes(status);
        }
        if (lanes.empty()) return status != 0 ? status : AVERROR_ENCODER_NOT_FOUND;
        hardware_ = AVSync::usesHardware(lanes.front()->context());
        // One description serves all lanes, since they are built from the same recipe. It is
        // shared, so samples from different lanes point to the same object.
        auto description = describe(lanes.front()->context(), recipe_.recordingCodec);
        for (auto& lane : lanes) lane->setDescription(description);
        // The lanes must be in place before the first thread starts, because each thread looks up
        // its lane by index. Each thread also holds its own reference to Workers, which keeps the
        // lane alive if the thread is detached.
        workers_->lanes = std::move(lanes);
        for (size_t i = 0; i < workers_->lanes.size(); ++i)
            threads_.emplace_back([w = workers_, i] { w->run(*w->lanes[i]); });
        prepared_ = true;
        return 0;
    }

    int32_t encodeFrame(PixelBufferRef picture, MediaTime pts, MediaTime duration) override {
        const CaptureFormat& f = recipe_.format;
        if (!picture || picture->format() != pixelBufferFormat(f.pixelFormat) || picture->width() != f.width ||
            picture->height() != f.height)
            return AVERROR(EINVAL);
        Workers& w = *workers_;
        {
            std::lock_guard l(w.mutex);
            if (!prepared_ || w.stopping || w.dead) return EncoderStatus::invalidSession;
            // Numbering and queueing happen under one lock, so the sequence numbers follow the
            // queue order without gaps even with several callers.
            w.queue.push_back(LaneJob{std::move(picture), pts, duration, w.submitted++});
        }
        w.work.notify_one();
        return 0;
    }

    void completeFrames() override {
        Workers& w = *workers_;
        std::unique_lock l(w.mutex);
        if (w.stopping) return;
        w.drainRequested = true;
        // Wakes all workers, not just one, because each lane can only flush its own encoder.
        w.work.notify_all();
        // Dropped and failed pictures count as reported too, so the wait ends even when some
        // produce no sample. Pictures submitted meanwhile raise the target and are waited for as
        // well.
        w.idle.wait(l, [&] { return w.stopping || w.reported == w.submitted; });
        w.drainRequested = false;
    }

    void invalidate() override {
        Workers& w = *workers_;
        std::vector<bool> busy;
        {
            // The busy flags are copied under the lock that sets stopping. A worker seen idle here
            // can no longer take work, so joining it below is brief.
            std::lock_guard l(w.mutex);
            if (w.stopping) return;
            w.stopping = true;
            // Pictures still waiting in the queue are let go without a report; those inside a lane
            // may still be reported by their worker.
            w.queue.clear();
            for (auto& lane : w.lanes) busy.push_back(lane->busy);
        }
        w.work.notify_all();
        w.idle.notify_all();
        // An idle worker ends at once; a busy one may be stuck inside the encoder, so it is
        // left to end on its own (it owns what it uses).
        for (size_t i = 0; i < threads_.size(); ++i) {
            if (!threads_[i].joinable()) continue;
            // A worker stays busy while it emits, so a listener that ends the session from its
            // callback leads to a detach and not to a thread joining itself.
            if (i < busy.size() && busy[i]) threads_[i].detach();
            else threads_[i].join();
        }
    }

    bool usesHardwareEncoder() const override { return hardware_; }

private:
    // All or nothing: if one lane fails, those already made are released and the empty result lets
    // the caller try another encoder or return the status. The lanes share one constant copy of
    // the recipe, so a later change to recipe_ does not reach them.
    std::vector<std::unique_ptr<Lane>> makeLanes(int& status) {
        auto recipe = std::make_shared<const Recipe>(recipe_);
        std::vector<std::unique_ptr<Lane>> lanes;
        for (int i = 0; i < laneCount_; ++i) {
            auto lane = Lane::make(recipe, status);
            if (!lane) return {};
            lanes.push_back(std::move(lane));
        }
        return lanes;
    }

    Recipe recipe_;
    int laneCount_;
    ffmpeg::CodecContext probe_;  // unopened: tells which properties the encoder takes
    bool prepared_ = false;
    bool hardware_ = false;
    std::shared_ptr<Workers> workers_;
    std::vector<std::thread> threads_;
};

}  // namespace

std::shared_ptr<FfmpegCompressionBackend> FfmpegCompressionBackend::shared() {
    static auto backend = std::make_shared<FfmpegCompressionBackend>();
    return backend;
}

std::unique_ptr<CompressionSession> FfmpegCompressionBackend::makeSession(const CaptureFormat& format,
                                                                          RecordingCodec codec, int32_t& status) {
    ffmpeg::quietLogging();
    status = 0;
    if (format.width <= 0 || format.height <= 0 || format.width > INT_MAX || format.height > INT_MAX) {
        status = AVERROR(EINVAL);
        return nullptr;
    }
    Recipe recipe;
    recipe.family = familyOf(codec);
    recipe.recordingCodec = codec;
    recipe.format = format;
    // Hardware is considered for H.264 and HEVC only. If no VAAPI device or no such encoder
    // exists, codec stays null and the software lookup below fills it.
    if (recipe.family != Family::proRes && options_.tryHardware && ffmpeg::vaapiDevice()) {
        recipe.codec = avcodec_find_encoder_by_name(recipe.family == Family::h264 ? "h264_vaapi" : "hevc_vaapi");
        recipe.hardware = recipe.codec != nullptr;
    }
    if (!recipe.codec) recipe.codec = avcodec_find_encoder_by_name(softwareEncoderName(recipe.family));
    if (!recipe.codec) {
        status = AVERROR_ENCODER_NOT_FOUND;
        return nullptr;
    }
    // ProRes pictures are coded independently, so several encoders can work side by side. The
    // other families stay at one lane, which uses the encoder's own threads, or the hardware.
    int lanes = 1;
    if (recipe.family == Family::proRes) {
        int cores = RowWorkers::processCores();
        // A positive option wins. Otherwise half the cores are used, between 1 and 4: a single
        // core gives 0, raised to 1, six give 3 and sixteen give 8, cut to 4.
        lanes = options_.proResLanes > 0 ? options_.proResLanes : std::clamp(cores / 2, 1, 4);
    }
    int rc = 0;
    auto session = std::make_unique<FfmpegSession>(std::move(recipe), lanes, rc);
    // The constructor cannot return a failure itself, so it reports through rc whether the probe
    // context could be made. A session without a probe must not be handed out, because setProperty
    // uses it without a check.
    if (rc < 0) {
        status = rc;
        return nullptr;
    }
    return session;
}

}  // namespace velmorant
