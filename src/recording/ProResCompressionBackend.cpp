#include "recording/ProResCompressionBackend.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavutil/error.h>
#include <libavutil/pixdesc.h>
}

#include "base/RowWorkers.h"
#include "base/ThreadPriority.h"
#include "recording/FfmpegCompressionBackend.h"
#include "recording/ProResEncoder.h"

namespace velmorant {

namespace {

/// Frame buffers that come back when the last sample holding one goes.
class BufferPool : public std::enable_shared_from_this<BufferPool> {
public:
    std::unique_ptr<std::vector<uint8_t>> take() {
        std::lock_guard l(mutex_);
        if (free_.empty()) return std::make_unique<std::vector<uint8_t>>();
        auto b = std::move(free_.back());
        free_.pop_back();
        return b;
    }

    std::shared_ptr<const std::vector<uint8_t>> share(std::unique_ptr<std::vector<uint8_t>> buffer) {
        std::weak_ptr<BufferPool> pool = weak_from_this();
        return std::shared_ptr<const std::vector<uint8_t>>(buffer.release(), [pool](const std::vector<uint8_t>* b) {
            std::unique_ptr<std::vector<uint8_t>> owned(const_cast<std::vector<uint8_t>*>(b));
            if (auto p = pool.lock()) p->give(std::move(owned));
        });
    }

private:
    static constexpr size_t maxFree = 12;
    void give(std::unique_ptr<std::vector<uint8_t>> b) {
        std::lock_guard l(mutex_);
        if (free_.size() < maxFree) free_.push_back(std::move(b));
    }
    std::mutex mutex_;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> free_;
};

/// A session's slice threads: those of the process-wide pool.
constexpr int sharedSliceWorkers = -1;

struct Job {
    PixelBufferRef picture;
    MediaTime pts, duration;
};

/// What the session shares with its worker; a worker left running by `invalidate` keeps it.
struct Worker {
    std::mutex mutex;
    std::condition_variable work, idle;
    std::deque<Job> queue;
    uint64_t submitted = 0, reported = 0;
    bool stopping = false, busy = false;
    std::unique_ptr<ProResEncoder> encoder;
    std::shared_ptr<const CodecDescription> description;
    std::shared_ptr<BufferPool> buffers = std::make_shared<BufferPool>();
    std::shared_ptr<CompressionSession::Outputs> outputs;

    void run() {
        pthread_setname_np(pthread_self(), "prores-encoder");
        ThreadPriority::applyToCurrentThread(ThreadPriority::Class::userInitiated);
        for (;;) {
            Job job;
            {
                std::unique_lock l(mutex);
                work.wait(l, [&] { return stopping || !queue.empty(); });
                if (stopping) return;
                job = std::move(queue.front());
                queue.pop_front();
                busy = true;
            }
            CompressionOutput output;
            output.presentationTime = job.pts;
            auto buffer = buffers->take();
            if (encoder->encode(*job.picture, *buffer)) {
                EncodedSample sample;
                sample.data = buffers->share(std::move(buffer));
                sample.pts = job.pts;
                sample.dts = job.pts;
                sample.duration = job.duration;
                sample.keyFrame = true;
                sample.description = description;
                output.sample = std::move(sample);
            } else {
                output.status = AVERROR(EINVAL);
            }
            job.picture.reset();  // back to the capture pool before the listeners run
            outputs->emit(output);
            {
                std::lock_guard l(mutex);
                ++reported;
                busy = false;
            }
            idle.notify_all();
        }
    }
};

int colorCode(SessionProperty key, const std::string& name) {
    switch (key) {
        case SessionProperty::colorPrimaries: return av_color_primaries_from_name(name.c_str());
        case SessionProperty::transferFunction: return av_color_transfer_from_name(name.c_str());
        default: return av_color_space_from_name(name.c_str());
    }
}

class ProResSession final : public CompressionSession {
public:
    ProResSession(const CaptureFormat& format, RecordingCodec codec, int sliceThreads)
        : format_(format), codec_(codec), sliceThreads_(sliceThreads), worker_(std::make_shared<Worker>()) {
        worker_->outputs = outputs();
        if (isInterlaced(format.scanMode))
            fieldOrder_ = format.scanMode == ScanMode::interlacedLowerFieldFirst ? ProResEncoder::FieldOrder::bottomFirst
                                                                                 : ProResEncoder::FieldOrder::topFirst;
    }
    ~ProResSession() override { invalidate(); }

    int32_t setProperty(SessionProperty key, const SessionPropertyValue& value) override {
        if (prepared_) return AVERROR(EINVAL);
        const bool* flag = std::get_if<bool>(&value);
        const int64_t* number = std::get_if<int64_t>(&value);
        const double* real = std::get_if<double>(&value);
        const std::string* text = std::get_if<std::string>(&value);
        switch (key) {
            case SessionProperty::realTime:
            case SessionProperty::allowFrameReordering: return flag ? 0 : AVERROR(EINVAL);
            case SessionProperty::expectedFrameRate: return real && *real > 0 ? 0 : AVERROR(EINVAL);
            case SessionProperty::maxKeyFrameInterval:
            case SessionProperty::allowTemporalCompression:
            case SessionProperty::averageBitRate:
            case SessionProperty::profileLevel: return EncoderStatus::propertyNotSupported;
            case SessionProperty::fieldCount:
                if (!number || (*number != 1 && *number != 2)) return AVERROR(EINVAL);
                if (*number == 1) fieldOrder_ = ProResEncoder::FieldOrder::progressive;
                else if (fieldOrder_ == ProResEncoder::FieldOrder::progressive)
                    fieldOrder_ = ProResEncoder::FieldOrder::topFirst;
                return 0;
            case SessionProperty::fieldDetail:
                if (!text || (*text != "topFirst" && *text != "bottomFirst")) return AVERROR(EINVAL);
                fieldOrder_ = *text == "topFirst" ? ProResEncoder::FieldOrder::topFirst
                                                  : ProResEncoder::FieldOrder::bottomFirst;
                return 0;
            case SessionProperty::colorPrimaries:
            case SessionProperty::transferFunction:
            case SessionProperty::yCbCrMatrix: {
                const int code = text ? colorCode(key, *text) : -1;
                if (code < 0 || code > 255) return AVERROR(EINVAL);
                uint8_t& tag = key == SessionProperty::colorPrimaries     ? tags_.primaries
                               : key == SessionProperty::transferFunction ? tags_.transfer
                                                                          : tags_.matrix;
                tag = uint8_t(code);
                return 0;
            }
        }
        return AVERROR(EINVAL);
    }

    int32_t prepareToEncodeFrames() override {
        if (prepared_) return 0;
        auto encoder = sliceThreads_ == sharedSliceWorkers
                           ? std::make_unique<ProResEncoder>(format_, codec_, ProResCompressionBackend::sliceWorkers())
                           : std::make_unique<ProResEncoder>(format_, codec_, sliceThreads_);
        encoder->setColorTags(tags_);
        encoder->setFieldOrder(fieldOrder_);
        auto d = std::make_shared<CodecDescription>();
        d->kind = CodecDescription::Kind::video;
        d->fourcc = codecFourCC(codec_);
        d->codecName = "prores";
        d->width = int32_t(format_.width);
        d->height = int32_t(format_.height);
        d->fieldOrder = fieldOrder_ == ProResEncoder::FieldOrder::progressive ? AV_FIELD_PROGRESSIVE
                        : fieldOrder_ == ProResEncoder::FieldOrder::topFirst  ? AV_FIELD_TT
                                                                              : AV_FIELD_BB;
        d->colorPrimaries = tags_.primaries;
        d->colorTransfer = tags_.transfer;
        d->colorMatrix = tags_.matrix;
        worker_->encoder = std::move(encoder);
        worker_->description = std::move(d);
        thread_ = std::thread([w = worker_] { w->run(); });
        prepared_ = true;
        return 0;
    }

    int32_t encodeFrame(PixelBufferRef picture, MediaTime pts, MediaTime duration) override {
        if (!picture || picture->format() != pixelBufferFormat(format_.pixelFormat) ||
            uint32_t(picture->width()) != format_.width || uint32_t(picture->height()) != format_.height)
            return AVERROR(EINVAL);
        Worker& w = *worker_;
        {
            std::lock_guard l(w.mutex);
            if (!prepared_ || w.stopping) return EncoderStatus::invalidSession;
            w.queue.push_back(Job{std::move(picture), pts, duration});
            ++w.submitted;
        }
        w.work.notify_one();
        return 0;
    }

    void completeFrames() override {
        Worker& w = *worker_;
        std::unique_lock l(w.mutex);
        w.idle.wait(l, [&] { return w.stopping || w.reported == w.submitted; });
    }

    void invalidate() override {
        Worker& w = *worker_;
        bool busy = false;
        {
            std::lock_guard l(w.mutex);
            if (w.stopping) return;
            w.stopping = true;
            w.queue.clear();
            busy = w.busy;
        }
        w.work.notify_all();
        w.idle.notify_all();
        // A worker inside a picture is left to finish it on its own (it owns what it uses).
        if (thread_.joinable()) {
            if (busy) thread_.detach();
            else thread_.join();
        }
    }

    bool usesHardwareEncoder() const override { return false; }

private:
    CaptureFormat format_;
    RecordingCodec codec_;
    int sliceThreads_;
    ProResEncoder::ColorTags tags_;
    ProResEncoder::FieldOrder fieldOrder_ = ProResEncoder::FieldOrder::progressive;
    bool prepared_ = false;
    std::shared_ptr<Worker> worker_;
    std::thread thread_;
};

/// Small pictures are coded by the session's worker alone; HD and above on the shared pool.
int defaultSliceThreads(const CaptureFormat& format) {
    return uint64_t(format.width) * format.height < 1280ull * 720 ? 0 : sharedSliceWorkers;
}

/// ProRes on ours where it takes the format, the rest on libavcodec.
class RoutingBackend final : public CompressionBackend {
public:
    std::unique_ptr<CompressionSession> makeSession(const CaptureFormat& format, RecordingCodec codec,
                                                    int32_t& status) override {
        if (ProResEncoder::supports(format, codec) && !libavcodecChosen())
            return ProResCompressionBackend::shared()->makeSession(format, codec, status);
        return FfmpegCompressionBackend::shared()->makeSession(format, codec, status);
    }

private:
    static bool libavcodecChosen() {
        const char* v = std::getenv(proResEncoderVariable);
        return v && std::string_view(v) == "ffmpeg";
    }
};

}  // namespace

RowWorkers& ProResCompressionBackend::sliceWorkers() {
    // With each session's worker taking bands too, one helper fewer than the cores fills them;
    // each helper on a core of its own, so that the sessions' bands, all woken at each picture,
    // spread over every core however busy the machine is (see RowWorkers::Placement). Never
    // destroyed: a worker left to finish its picture after its session ended may still
    // run bands on it while the process exits.
    static RowWorkers* pool = new RowWorkers(RowWorkers::processCores() - 1, ThreadPriority::Class::userInitiated,
                                             RowWorkers::Placement::ownCore);
    return *pool;
}

std::shared_ptr<ProResCompressionBackend> ProResCompressionBackend::shared() {
    static auto backend = std::make_shared<ProResCompressionBackend>();
    return backend;
}

std::unique_ptr<CompressionSession> ProResCompressionBackend::makeSession(const CaptureFormat& format,
                                                                          RecordingCodec codec, int32_t& status) {
    status = 0;
    if (!ProResEncoder::supports(format, codec)) {
        status = AVERROR(EINVAL);
        return nullptr;
    }
    const int threads = options_.sliceThreads >= 0 ? options_.sliceThreads : defaultSliceThreads(format);
    return std::make_unique<ProResSession>(format, codec, threads);
}

std::shared_ptr<CompressionBackend> recordingCompressionBackend() {
    static auto backend = std::make_shared<RoutingBackend>();
    return backend;
}

}  // namespace velmorant
