#include "recording/support/FakeFrameEncoder.h"

namespace velmorant::test {

namespace {

class FakeSession final : public CompressionSession {
public:
    FakeSession(FrameRate rate, std::function<bool(int64_t)> drops)
        : rate_(rate), frames_(std::make_shared<ProResFrames>(rate)), drops_(std::move(drops)) {}
    ~FakeSession() override { queue_.drain(); }

    using CompressionSession::outputs;

    int32_t setProperty(SessionProperty, const SessionPropertyValue&) override { return EncoderStatus::ok; }
    int32_t prepareToEncodeFrames() override { return EncoderStatus::ok; }
    int32_t encodeFrame(PixelBufferRef, MediaTime pts, MediaTime) override {
        if (invalid_) return EncoderStatus::invalidSession;
        const int64_t frame = pts.value / rate_.duration;
        queue_.async([frames = frames_, outputs = outputs(), frame, pts, this] {
            if (invalid_) return;
            CompressionOutput out;
            out.presentationTime = pts;
            if (drops_ && drops_(frame)) out.frameDropped = true;
            else out.sample = frames->frame(frame);
            outputs->emit(out);
        });
        return EncoderStatus::ok;
    }
    void completeFrames() override { queue_.drain(); }
    void invalidate() override { invalid_ = true; }
    bool usesHardwareEncoder() const override { return false; }

private:
    FrameRate rate_;
    std::shared_ptr<ProResFrames> frames_;
    std::function<bool(int64_t)> drops_;
    std::atomic<bool> invalid_{false};
    SerialQueue queue_{"com.torvanel.Ombrel.fakeencoder"};
};

}  // namespace

std::unique_ptr<CompressionSession> FakeFrameEncoder::makeSession(const CaptureFormat& format, RecordingCodec,
                                                                  int32_t& status) {
    if (refuseSessions) {
        status = -12902;
        return nullptr;
    }
    status = EncoderStatus::ok;
    auto session = std::make_unique<FakeSession>(format.frameRate, drops);
    std::lock_guard g(mutex_);
    made_.push_back({session->outputs(), format.frameRate});
    return session;
}

std::unique_ptr<FrameEncoder> FakeFrameEncoder::make(const std::shared_ptr<FakeFrameEncoder>& backend,
                                                     const CaptureFormat& format, RecordingCodec codec) {
    return std::make_unique<FrameEncoder>(format, codec, backend);
}

void FakeFrameEncoder::reportLate(size_t session, int64_t frame) {
    Made made;
    {
        std::lock_guard g(mutex_);
        made = made_.at(session);
    }
    CompressionOutput out;
    out.presentationTime = made.rate.time(frame);
    out.sample = ProResFrames(made.rate).frame(frame);
    made.outputs->emit(out);
}

}  // namespace velmorant::test
