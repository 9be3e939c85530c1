// Go Live against nginx on loopback: the time from the coordinator's Go Live to the stream's
// `live` state in the model, with Program showing the input monitor's test pattern at 320x180
// 29.97; beside it, the time from starting the ffmpeg command line, publishing its own test
// pattern at the same size, rate and bit rate to the same nginx, to nginx's "publish:" log line
// for it. Both are timed here, on the same machine and server, so their ratio means something.
// The model and the log are polled every 0.2 ms and every millisecond.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "BenchCoordinator.h"
#include "app/AppState.h"
#include "capture/MockCaptureDevice.h"
#include "capture/MockCaptureProvider.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "settings/AppSettings.h"
#include "support/StreamingPeers.h"
#include "recordingservice/RecordingService.h"

namespace velmorant {
namespace {

using Clock = std::chrono::steady_clock;

const FrameRate goLiveRate{1001, 30000};
constexpr int64_t videoBitrate = 500'000;
constexpr const char* benchKey = "bench-key";

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

/// nginx on a free port, or why it cannot run.
struct BenchNginx {
    test::TemporaryFolder folder;
    std::optional<test::NginxRTMPServer> server;
    std::optional<std::string> error = test::NginxRTMPServer::missing();
    BenchNginx() {
        if (error) return;
        server.emplace(folder.path() / "nginx", std::nullopt);
        if (!server->running()) error = "nginx did not start: " + server->errorLog();
    }
};

void BM_EngineCoordinator_GoLive(benchmark::State& state) {
    AppLog::shared().setMirrorEnabled(false);
    BenchNginx nginx;
    if (nginx.error) {
        state.SkipWithError(nginx.error->c_str());
        return;
    }
    auto store = std::make_shared<InMemoryCredentialStore>();
    test::BenchCoordinator bench(
        [](AppState& model, EngineCoordinator::Environment&) {
            CaptureConfiguration configuration = model.settings().captureConfiguration();
            configuration.format.width = 320;
            configuration.format.height = 180;
            configuration.format.frameRate = goLiveRate;
            configuration.format.scanMode = ScanMode::progressive;
            model.settings().captureConfiguration.set(configuration);
            model.settings().selectedDeviceID.set(model.mockProvider->patternDevice()->info().id);
            model.settings().monitorInputsWhenIdle.set(true);
            model.syncEngineInputFromSettings();
        },
        store);
    AppState& model = *bench.model;
    EngineCoordinator& coordinator = *bench.coordinator;
    const auto runMainUntil = [&](const std::function<bool()>& done, double seconds) {
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < seconds) {
            test::mainExecutor().drain();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    };
    coordinator.restartMonitor();
    if (!runMainUntil([&] { return coordinator.recording().idleSessionRunning(); }, 10)) {
        state.SkipWithError("the input monitor did not start");
        return;
    }

    StreamPreset preset;
    preset.name = "Bench";
    preset.destination = StreamDestinationKind::customRTMP;
    preset.serverURL = fmt::format("rtmp://127.0.0.1:{}/bench", nginx.server->rtmpPort());
    preset.credentialID = "bench";
    preset.width = 320;
    preset.height = 180;
    preset.frameRate = goLiveRate;
    preset.videoBitrate = videoBitrate;
    preset.hardwareEncoding = false;
    store->store(benchKey, preset.credentialID);
    model.streamPresets.set({preset});
    model.settings().selectedStreamPresetID.set(preset.id);
    coordinator.streamConfigurationChanged();

    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        coordinator.goLiveOnStream(preset, benchKey, true);
        const bool live = runMainUntil([&] { return model.stream().state.kind == StreamState::Kind::live; }, 10);
        const double seconds = secondsSince(start);
        coordinator.endStream();
        test::mainExecutor().drain();
        // nginx lets go of the stream name before the next iteration publishes it again (untimed).
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!live) {
            state.SkipWithError("the stream did not go live");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_EngineCoordinator_GoLive)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_FfmpegCLI_GoLive(benchmark::State& state) {
    BenchNginx nginx;
    const auto program = test::PeerProcess::find("ffmpeg");
    if (nginx.error || !program) {
        state.SkipWithError(program ? nginx.error->c_str() : "ffmpeg is not installed");
        return;
    }
    int64_t run = 0;
    for (auto _ : state) {
        const std::string name = fmt::format("cli-{}", ++run);
        const std::string published = "publish: name='" + name + "'";
        const Clock::time_point start = Clock::now();
        test::PeerProcess ffmpeg(
            {*program, "-nostdin", "-v", "error", "-re", "-f", "lavfi", "-i",
             fmt::format("testsrc2=size=320x180:rate={}/{}", goLiveRate.timescale, goLiveRate.duration), "-re", "-f", "lavfi",
             "-i", "sine=frequency=440:sample_rate=48000", "-t", "10", "-c:v", "libx264", "-preset", "veryfast", "-tune",
             "zerolatency", "-bf", "0", "-g", "30", "-pix_fmt", "yuv420p", "-b:v", std::to_string(videoBitrate), "-c:a",
             "aac", "-b:a", "128k", "-ac", "2", "-f", "flv",
             fmt::format("rtmp://127.0.0.1:{}/bench/{}", nginx.server->rtmpPort(), name)},
            nginx.folder.path() / (name + ".out"), nginx.folder.path() / (name + ".err"));
        bool seen = false;
        while (!seen && secondsSince(start) < 10) {
            seen = nginx.server->errorLog().find(published) != std::string::npos;
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double seconds = secondsSince(start);
        if (!seen) {
            state.SkipWithError("ffmpeg did not publish");
            return;
        }
        state.SetIterationTime(seconds);
    }  // the command line is killed with its process group
}
BENCHMARK(BM_FfmpegCLI_GoLive)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace velmorant
