#include "CaptureFakes.h"

#include <future>

namespace velmorant::test {

CaptureFormat hd1080(FrameRate rate, ScanMode scan) {
    CaptureFormat f;
    f.width = 1920;
    f.height = 1080;
    f.frameRate = rate;
    f.scanMode = scan;
    f.pixelFormat = CapturePixelFormat::yuv422_8bit;
    f.colorspace = VideoColorspace::rec709;
    return f;
}

CaptureConfiguration testConfiguration(int64_t audioChannels) {
    CaptureConfiguration c;
    c.connection = CaptureConnection::hdmi;
    c.format = hd1080();
    c.autoDetectFormat = true;
    c.audioChannels = audioChannels;
    c.audioBitDepth = 24;
    return c;
}

CaptureDeviceInfo fakeInfo(const std::string& name, CaptureManufacturer manufacturer, int64_t maxAudioChannels) {
    return {{manufacturer, name}, name, "Fake", "test", {CaptureConnection::sdi}, maxAudioChannels, true};
}

int64_t hostAt(const FrameRate& rate, int64_t frames, int64_t startNanos) {
    return startNanos + frames * rate.duration * 1'000'000'000 / rate.timescale;
}

CaptureFrame makeFrame(const CaptureFormat& format, int64_t streamFrame, int64_t hostNanos, bool validSignal,
                       PixelBufferRef buffer) {
    CaptureFrame f;
    f.pixelBuffer = buffer ? std::move(buffer) : PixelBuffer::create(PixelFormat::uyvy422, 16, 8);
    f.format = format;
    f.streamTime = format.frameRate.time(streamFrame);
    f.duration = format.frameRate.frameDurationTime();
    f.hostTime = HostTime::toMediaTime(hostNanos);
    f.hasValidSignal = validSignal;
    return f;
}

CaptureAudioPacket makePacket(MediaTime streamTime, MediaTime hostTime, int64_t frames) {
    CaptureAudioPacket p;
    p.format = AudioFormat{48000, 2, 32};
    p.frameCount = frames;
    p.data = std::make_shared<const std::vector<uint8_t>>(size_t(frames * 2 * 4), 0);
    p.streamTime = streamTime;
    p.hostTime = hostTime;
    return p;
}

std::vector<RecordingSeries> FakeSink::started() const {
    std::vector<RecordingSeries> out;
    for (auto& s : starts()) out.push_back(s.series);
    return out;
}

std::thread::id FakeProvider::changeFromOwnThread(std::vector<std::shared_ptr<CaptureDevice>> devices) {
    std::promise<std::thread::id> reported;
    auto future = reported.get_future();
    threads_.emplace_back([this, devices = std::move(devices), &reported]() mutable {
        setDevices(std::move(devices));
        notifyDevicesDidChange();
        reported.set_value(std::this_thread::get_id());
    });
    return future.get();
}

void Gate::close() {
    std::lock_guard g(m_);
    open_ = false;
    waiting_ = false;
}

void Gate::open() {
    {
        std::lock_guard g(m_);
        open_ = true;
    }
    cv_.notify_all();
}

void Gate::passOrWait() {
    std::unique_lock lock(m_);
    waiting_ = true;
    cv_.notify_all();
    cv_.wait(lock, [&] { return open_; });
}

bool Gate::waitUntilSomeoneWaits() {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return waiting_; });
}

}  // namespace velmorant::test
