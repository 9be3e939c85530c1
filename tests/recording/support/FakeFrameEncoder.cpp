#include "recording/support/FakeFrameEncoder.h"

namespace velmorant::test {

namespace {

class FakeSession final : public CompressionSession {
public:
    explicit FakeSession(FrameRate rate) : rate_(rate), frames_(std::make_shared<ProResFrames>(rate)) {}
    ~FakeSession() override { queue_.drain(); }

    int32_t setProperty(SessionProperty, const SessionPropertyValue&) override { return EncoderStatus::ok; }
    int32_t prepareToEncodeFrames() override { return EncoderStatus::ok; }
    int32_t encodeFrame(PixelBufferRef, MediaTime pts, MediaTime, CompressionOutputHandler handler) override {
        if (invalid_) return EncoderStatus::invalidSession;
        const int64_t frame = pts.value / rate_.duration;
        queue_.async([frames = frames_, frame, handler = std::move(handler), this] {
            if (invalid_) return;
            CompressionOutput out;
            out.sample = frames->frame(frame);
            handler(std::move(out));
        });
        return EncoderStatus::ok;
    }
    void completeFrames() override { queue_.drain(); }
    void invalidate() override { invalid_ = true; }
    bool usesHardwareEncoder() const override { return false; }

private:
    FrameRate rate_;
    std::shared_ptr<ProResFrames> frames_;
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
    return std::make_unique<FakeSession>(format.frameRate);
}

std::unique_ptr<FrameEncoder> FakeFrameEncoder::make(const std::shared_ptr<FakeFrameEncoder>& backend,
                                                     const CaptureFormat& format, RecordingCodec codec) {
    return std::make_unique<FrameEncoder>(format, codec, backend);
}

}  // namespace velmorant::test
