// Segment writing against a bare write(2) of the same bytes, and FFmpeg's own remux as a peer.
// Files go to tmpfs (/dev/shm) so that the figures are CPU, not drive speed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include <benchmark/benchmark.h>

#include "base/FFmpeg.h"
#include "recording/SegmentWriter.h"

extern char** environ;

using namespace velmorant;

namespace {

// ProRes 422 at 1080p59.94: 18,375,018 bytes per second (the codec's estimate).
const FrameRate writerRate{1001, 60000};
constexpr size_t proRes422FrameBytes = size_t(18'375'018ll * 1001 / 60000);
constexpr int64_t framesPerSegment = 600;  // 10 s segments

std::filesystem::path benchFolder() {
    auto base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                    : std::filesystem::temp_directory_path();
    auto folder = base / ("velmorant-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

EncodedSample proResSizedSample() {
    std::mt19937 random(1);
    auto bytes = std::make_shared<std::vector<uint8_t>>(proRes422FrameBytes);
    for (auto& b : *bytes) b = uint8_t(random());
    auto format = std::make_shared<CodecDescription>();
    format->kind = CodecDescription::Kind::video;
    format->fourcc = fourCC("apcn");
    format->codecName = "prores";
    format->width = 1920;
    format->height = 1080;
    EncodedSample s;
    s.data = bytes;
    s.keyFrame = true;
    s.description = format;
    return s;
}

// 48 kHz, 8 channels of 32 bits, one packet per frame as the capture cards deliver it.
TimedAudioPacket soundFor(int64_t frame) {
    static const auto bytes = std::make_shared<const std::vector<uint8_t>>(802 * 8 * 4);
    TimedAudioPacket p;
    p.packet.format = AudioFormat{48000, 8, 32};
    p.timelineTime = writerRate.time(frame);
    int64_t start = p.timelineTime.convertScale(48000).value;
    p.packet.frameCount = writerRate.time(frame + 1).convertScale(48000).value - start;
    p.packet.data = bytes;
    return p;
}

void addCounters(benchmark::State& state, int64_t frames) {
    state.SetBytesProcessed(int64_t(proRes422FrameBytes) * frames);
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    // Share of one core spent at the real-time rate of 59.94 pictures per second.
    state.counters["coreAtRealTime"] =
        benchmark::Counter(double(frames) / writerRate.fps(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SegmentWriter_ProRes422_1080p5994(benchmark::State& state) {
    const bool withSound = state.range(0) != 0;
    auto folder = benchFolder();
    auto sample = proResSizedSample();
    std::unique_ptr<SegmentWriter> writer;
    int64_t frame = 0, segment = 0;
    auto rotate = [&] {
        if (writer) {
            writer->finish();
            std::filesystem::remove(writer->url());
        }
        auto url = folder / ("segment_" + std::to_string(++segment) + ".mov");
        writer = std::make_unique<SegmentWriter>(url, writerRate, sample.description,
                                                 withSound ? std::optional(AudioFormat{48000, 8, 32}) : std::nullopt);
        writer->start(frame);
    };
    for (auto _ : state) {
        if (frame % framesPerSegment == 0) rotate();
        if (!writer->append(sample, frame)) state.SkipWithError("append failed");
        if (withSound) writer->append(soundFor(frame));
        ++frame;
    }
    writer->finish();
    std::filesystem::remove_all(folder);
    addCounters(state, frame);
}
BENCHMARK(BM_SegmentWriter_ProRes422_1080p5994)->Arg(0)->Arg(1)->ArgName("sound");

// The floor: the same picture bytes written with write(2), files rotated alike.
void BM_BareWrite_ProRes422_1080p5994(benchmark::State& state) {
    auto folder = benchFolder();
    auto sample = proResSizedSample();
    int fd = -1;
    int64_t frame = 0, segment = 0;
    for (auto _ : state) {
        if (frame % framesPerSegment == 0) {
            if (fd >= 0) ::close(fd);
            auto path = folder / ("bare_" + std::to_string(++segment) + ".bin");
            std::filesystem::remove(folder / ("bare_" + std::to_string(segment - 1) + ".bin"));
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        }
        if (::write(fd, sample.data->data(), sample.size()) != ssize_t(sample.size())) state.SkipWithError("write failed");
        ++frame;
    }
    ::close(fd);
    std::filesystem::remove_all(folder);
    addCounters(state, frame);
}
BENCHMARK(BM_BareWrite_ProRes422_1080p5994);

// Peer: FFmpeg's command-line remux of a 2 s segment into a fragmented movie (process start
// included), on wall-clock time.
void BM_FFmpegCli_RemuxCopy_ProRes422_1080p5994(benchmark::State& state) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) return state.SkipWithError("ffmpeg is not installed");
    auto folder = benchFolder();
    auto sample = proResSizedSample();
    auto input = folder / "segment_000001.mov";
    constexpr int64_t frames = 120;
    {
        SegmentWriter writer(input, writerRate, sample.description, std::nullopt);
        writer.start(0);
        for (int64_t f = 0; f < frames; ++f) writer.append(sample, f);
        writer.finish();
    }
    auto output = folder / "remux.mov";
    std::vector<std::string> args{"ffmpeg", "-v", "error", "-y", "-i", input.string(), "-c", "copy", "-f", "mov",
                                  "-movflags", "+empty_moov+frag_discont", "-frag_duration", "2000000", output.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start ffmpeg");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("ffmpeg failed");
    }
    std::filesystem::remove_all(folder);
    state.SetBytesProcessed(int64_t(proRes422FrameBytes) * frames * int64_t(state.iterations()));
    state.counters["fps"] = benchmark::Counter(double(frames * int64_t(state.iterations())), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FFmpegCli_RemuxCopy_ProRes422_1080p5994)->UseRealTime()->Unit(benchmark::kMillisecond);

// What making a segment durable costs: each finished segment is flushed to the drive before the
// index calls it complete. Written to the drive the temporary folder lies on (not tmpfs, where a
// flush costs nothing), 4 s segments; reports the share of a segment's whole write time that its
// finish (trailer and flush) takes. Goal: at most 5 %.
void BM_SegmentWriter_DurableFinish_ProRes422_1080p5994(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("velmorant-durability-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const EncodedSample sample = proResSizedSample();
    constexpr int64_t frames = 240;
    using Clock = std::chrono::steady_clock;
    double writeSeconds = 0, finishSeconds = 0;
    int64_t segments = 0;
    for (auto _ : state) {
        const auto url = folder / "segment_000001.mov";
        std::filesystem::remove(url);
        SegmentWriter writer(url, writerRate, sample.description, std::nullopt);
        const auto begin = Clock::now();
        if (!writer.start(0)) state.SkipWithError("the segment did not start");
        for (int64_t f = 0; f < frames; ++f) writer.append(sample, f);
        const auto written = Clock::now();
        const auto result = writer.finish();
        const auto finished = Clock::now();
        if (!std::holds_alternative<int64_t>(result)) state.SkipWithError("the segment did not finish");
        writeSeconds += std::chrono::duration<double>(written - begin).count();
        finishSeconds += std::chrono::duration<double>(finished - written).count();
        ++segments;
    }
    std::filesystem::remove_all(folder);
    state.counters["writeMsPerSegment"] = 1000 * writeSeconds / double(segments);
    state.counters["finishMsPerSegment"] = 1000 * finishSeconds / double(segments);
    state.counters["finishShare"] = finishSeconds / (writeSeconds + finishSeconds);
}
BENCHMARK(BM_SegmentWriter_DurableFinish_ProRes422_1080p5994)->Iterations(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
