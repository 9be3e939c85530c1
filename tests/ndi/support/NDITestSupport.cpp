#include "ndi/support/NDITestSupport.h"

#include "devices/ndi/NDIRuntime.h"

namespace velmorant::test {

namespace {
class SimulatedRuntimeEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(NDISimulatedRuntime::install());
        ASSERT_TRUE(NDIRuntime::loaded());
    }
};
[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new SimulatedRuntimeEnvironment);
}  // namespace

void NDISimulation::SetUp() { sim().reset(); }
void NDISimulation::TearDown() { sim().reset(); }

VideoFixture videoFixture(int32_t width, int32_t height, uint32_t fourCC, int32_t n, int32_t d, int64_t timestamp,
                          uint8_t fill) {
    VideoFixture f;
    const int32_t bytesPerPixel = fourCC == ndiFourCC('U', 'Y', 'V', 'Y') ? 2 : 4;
    f.video.width = width;
    f.video.height = height;
    f.video.fourCC = fourCC;
    f.video.frameRateN = n;
    f.video.frameRateD = d;
    f.video.lineStride = width * bytesPerPixel;
    f.video.frameFormat = 1;
    f.video.aspectRatio = float(width) / float(height);
    f.video.timestamp = timestamp;
    f.bytes.assign(size_t(f.video.lineStride) * size_t(height), fill);
    f.video.data = f.bytes.data();
    return f;
}

AudioFixture audioFixture(int32_t rate, int32_t channels, int32_t samples, int64_t timestamp,
                          float (*value)(int channel, int index)) {
    AudioFixture f;
    f.audio.sampleRate = rate;
    f.audio.channels = channels;
    f.audio.samples = samples;
    f.audio.channelStride = samples * 4;
    f.audio.timestamp = timestamp;
    f.samples.resize(size_t(channels) * size_t(samples));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i) f.samples[size_t(c) * size_t(samples) + size_t(i)] = value(c, i);
    f.audio.data = f.samples.data();
    return f;
}

void RecordingDelegate::didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) {
    std::lock_guard g(mutex_);
    frames_.push_back(frame);
    events_.push_back("frame");
}
void RecordingDelegate::didReceiveAudio(CaptureDevice&, const CaptureAudioPacket& packet) {
    std::lock_guard g(mutex_);
    packets_.push_back(packet);
    events_.push_back("audio");
}
void RecordingDelegate::signalDidChange(CaptureDevice&, const SignalStatus& status) {
    std::lock_guard g(mutex_);
    events_.push_back(status.isLocked()                                 ? "locked " + status.format()->standardName()
                      : status.kind() == SignalStatus::Kind::noSignal ? "noSignal"
                                                                        : "unknown");
}
void RecordingDelegate::didDetectFormat(CaptureDevice&, const CaptureFormat& format) {
    std::lock_guard g(mutex_);
    events_.push_back("detected " + format.standardName());
}
void RecordingDelegate::didFail(CaptureDevice&, const CaptureError& error) {
    std::lock_guard g(mutex_);
    events_.push_back("failed " + error.detail());
}
void RecordingDelegate::didWarn(CaptureDevice&, const std::string& message) {
    std::lock_guard g(mutex_);
    events_.push_back("warn " + message);
}
void RecordingDelegate::captureDeviceWasRemoved(CaptureDevice&) {
    std::lock_guard g(mutex_);
    events_.push_back("removed");
}
std::vector<CaptureFrame> RecordingDelegate::frames() const {
    std::lock_guard g(mutex_);
    return frames_;
}
std::vector<CaptureAudioPacket> RecordingDelegate::packets() const {
    std::lock_guard g(mutex_);
    return packets_;
}
std::vector<std::string> RecordingDelegate::events() const {
    std::lock_guard g(mutex_);
    return events_;
}
size_t RecordingDelegate::count(const std::string& event) const {
    std::lock_guard g(mutex_);
    return size_t(std::count(events_.begin(), events_.end(), event));
}

}  // namespace velmorant::test
