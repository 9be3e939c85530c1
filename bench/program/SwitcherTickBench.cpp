// One clocked switcher tick with eight 1080p59.94 inputs in the output format, a dissolve
// running and per-input recording on (the budget is half the frame period, 8.3 ms, since a
// driven tick runs inside the Program clock's tick), and the sound mix of one frame alone:
// eight inputs × 801 sample frames into master, A and B.
#include <benchmark/benchmark.h>

#include <cstring>

#include "base/EngineOwnership.h"
#include "capture/CaptureDeviceDelegate.h"
#include "program/Switcher.h"
#include "program/SwitcherMix.h"

using namespace velmorant;

namespace {

class BenchDevice final : public CaptureDevice {
public:
    explicit BenchDevice(std::string name) : name_(std::move(name)) {}
    CaptureDeviceInfo info() const override {
        CaptureDeviceInfo i;
        i.id = CaptureDeviceID{CaptureManufacturer::mock, name_};
        i.name = name_;
        i.maxAudioChannels = 2;
        return i;
    }
    bool isCapturing() const override { return true; }
    std::optional<CaptureFormat> activeFormat() const override { return std::nullopt; }
    SignalStatus signalStatus() const override { return {}; }
    std::vector<CaptureFormat> supportedFormats(CaptureConnection) const override { return {}; }
    void start(const CaptureConfiguration&) override {}
    void stop() override {}

private:
    std::string name_;
};

class TickingSwitcher final : public Switcher {
public:
    static std::shared_ptr<TickingSwitcher> create() {
        auto* s = new TickingSwitcher();
        return shareEngine(s, s->queue_);
    }
    void tickOnce() {
        queue_.sync([&] { tick(true, nowSeconds()); });
    }
    void settle() { queue_.drain(); }

private:
    TickingSwitcher() : Switcher(HostClock::system()) {}
};

struct NullRecording final : CaptureDeviceDelegate {
    void didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) override { benchmark::DoNotOptimize(&frame); }
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket& packet) override {
        benchmark::DoNotOptimize(&packet);
    }
    void signalDidChange(CaptureDevice&, const SignalStatus&) override {}
    void didDetectFormat(CaptureDevice&, const CaptureFormat&) override {}
    void didFail(CaptureDevice&, const CaptureError&) override {}
    void didWarn(CaptureDevice&, const std::string&) override {}
    void captureDeviceWasRemoved(CaptureDevice&) override {}
};

void BM_Switcher_Tick_8Inputs_1080p5994(benchmark::State& state) {
    CaptureFormat format;
    format.width = 1920;
    format.height = 1080;
    format.frameRate = FrameRate(1001, 60000);
    format.pixelFormat = CapturePixelFormat::yuv422_8bit;
    auto switcher = TickingSwitcher::create();
    auto recording = std::make_shared<NullRecording>();
    switcher->setDelegate(recording);
    switcher->setDrivenByProgramClock(true);
    switcher->setFixedOutputFormat(format);
    switcher->setRecordsInputs(true);
    switcher->setStartsInPreview(false);
    std::vector<std::shared_ptr<BenchDevice>> devices;
    std::vector<std::shared_ptr<SwitcherInput>> inputs;
    for (int i = 0; i < 8; ++i) {
        devices.push_back(std::make_shared<BenchDevice>("Cam " + std::to_string(i + 1)));
        inputs.push_back(switcher->addInput(devices.back(), Switcher::defaultConfiguration(), std::nullopt,
                                            Uuid::random()));
    }
    switcher->start(Switcher::defaultConfiguration());
    for (int i = 0; i < 8; ++i) {
        auto picture = PixelBuffer::create(PixelFormat::uyvy422, 1920, 1080);
        std::memset(picture->data(), 16 * (i + 1), picture->stride() * 1080);
        CaptureFrame frame;
        frame.pixelBuffer = picture;
        frame.format = format;
        frame.hostTime = HostTime::toMediaTime(HostTime::now());
        inputs[size_t(i)]->didReceiveFrame(*devices[size_t(i)], frame);
    }
    switcher->settle();
    switcher->beginManualTransition(SwitcherTransitionKind::fade);
    switcher->setManualPosition(0.5);
    double seconds = 0;
    for (auto _ : state) {
        const int64_t start = HostTime::now();
        switcher->tickOnce();
        seconds += HostTime::toSeconds(HostTime::now() - start);
    }
    const double period = 1001.0 / 60000.0;
    state.counters["fraction_of_frame"] = seconds / double(std::max<int64_t>(state.iterations(), 1)) / period;
    switcher->stop();
    switcher->shutdown();
}
BENCHMARK(BM_Switcher_Tick_8Inputs_1080p5994)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SwitcherMix_8Inputs801Frames3Buses(benchmark::State& state) {
    constexpr int64_t n = 801;
    SwitcherMix mix;
    SwitcherMixRouting routing;
    routing.busOutputs[AudioBus::a] = AudioBusOutput{-6, false, std::string("a")};
    routing.busOutputs[AudioBus::b] = AudioBusOutput{0, false, std::string("b")};
    auto connection = mix.connectBusAudio([](AudioBus, const CaptureAudioPacket& p) { benchmark::DoNotOptimize(&p); });
    std::vector<std::vector<float>> sounds(8);
    std::vector<AudioStripProcessor> strips(8);
    std::vector<SwitcherMixChannel> channels(8);
    for (size_t i = 0; i < 8; ++i) {
        channels[i].id = Uuid::random();
        channels[i].setting = SwitcherAudioSetting(SwitcherAudioMode::on, -3, false);
        channels[i].setting.buses = {AudioBus::master, AudioBus::a, AudioBus::b};
        channels[i].weight = 1;
        channels[i].strip = &strips[i];
        channels[i].sound = &sounds[i];
        channels[i].keepsRaw = true;
    }
    SwitcherMixFrame out;
    for (auto _ : state) {
        for (size_t i = 0; i < 8; ++i) sounds[i].assign(size_t(n) * 2, 0.1f * float(i));
        mix.mix(n, channels, routing, MediaTime::make(0, 60000), MediaTime::make(0, 1), out);
        benchmark::DoNotOptimize(out.program.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SwitcherMix_8Inputs801Frames3Buses)->Unit(benchmark::kMicrosecond);

}  // namespace
