// Clip export of 60 s of 1080p59.94 ProRes 422 with stereo sound from 2 s segment files: the
// whole export (waiting, copying, thumbnail, sidecar), the thumbnail alone, and the peer in the
// same run: FFmpeg's own remux of the same segment files (`ffmpeg -f concat -c copy`).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include <fmt/format.h>

#include "clips/ClipExporter.h"
#include "recording/SegmentWriter.h"
#include "support/ProResPictures.h"

using namespace velmorant;
using namespace velmorant::bench;

namespace {

// The clip length must stay a multiple of this. The recording is written in whole segments, here
// 3600 / 120 = 30; a clip of 3650 frames would get 31 segments and 3720 frames.
constexpr int64_t segmentFrames = 120;  // 2 s
constexpr int64_t clipFrames = 3600;    // 60 s
const AudioFormat stereo{48000, 2, 32};

std::filesystem::path benchFolder() {
    return std::filesystem::temp_directory_path() / fmt::format("clips-bench-{}", ::getpid());
}

/// A finished recording: its index over 30 segment files, written once per run.
struct Recording final : FrameSource {
    // Set once at the end of the constructor and constant from then on, so every caller of index()
    // shares the same snapshot.
    std::shared_ptr<const SegmentIndex> published;

    // Writes the segment files one after another and enters each in the index only after its
    // writer has finished. The index is published last, when it is complete.
    Recording() {
        const auto& pictures = Pictures::shared();
        const auto folder = benchFolder() / "Session";
        std::filesystem::create_directories(folder);
        // Removes the folder with everything the benchmarks put in it when the program exits.
        // atexit takes a plain function, so the lambda captures nothing and works out the path
        // again.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(benchFolder(), ec);
        });
        SegmentIndex index;
        index.series.id = Uuid::random();
        index.series.format = format1080();
        index.series.audio = stereo;
        // The rounding makes each packet 0.2 samples longer than its frame. Over 3600 frames the
        // sound runs 720 samples, or 15 ms, past the pictures.
        const int64_t samplesPerFrame = 801;  // 800.8 rounded, as a 59.94 capture's packets run
        // Segment numbers start at 1 and frame numbers at 0: segment 1 holds frames 0 to 119,
        // segment 30 holds 3480 to 3599. Both ends are inclusive.
        for (int64_t first = 0, n = 1; first < clipFrames; first += segmentFrames, ++n) {
            RecordingSegment s;
            s.id = Uuid::random();
            s.seriesID = index.series.id;
            s.index = n;
            s.url = folder / fmt::format("segment_{:06d}.mov", n);
            s.format = format1080();
            s.audio = stereo;
            s.firstFrame = first;
            s.lastFrame = first + segmentFrames - 1;
            s.state = RecordingSegment::State::complete;
            SegmentWriter writer(s.url, rate59, pictures.format, stereo);
            if (!writer.start(first)) std::abort();
            // Two channels of 4 bytes make 8 bytes per sample frame, so 6408 zero bytes. All
            // packets of the segment share this one block.
            auto silence = std::make_shared<const std::vector<uint8_t>>(size_t(samplesPerFrame * 8));
            for (int64_t f = s.firstFrame; f <= s.lastFrame; ++f) {
                writer.append(pictures.sample(f), f);
                TimedAudioPacket sound;
                sound.packet.data = silence;
                sound.packet.frameCount = samplesPerFrame;
                sound.packet.format = stereo;
                // Sound is placed by sample count and not by picture time, so packets join without
                // gap or overlap, also from one segment to the next: frame 120 starts at sample
                // 96,120.
                sound.timelineTime = MediaTime::make(f * samplesPerFrame, 48000);
                writer.append(sound);
            }
            auto result = writer.finish();
            // std::get throws if the writer returned something other than a size, so a failed
            // segment does not reach the index.
            s.byteSize = std::get<int64_t>(result);
            index.segments.push_back(s);
        }
        published = std::make_shared<const SegmentIndex>(std::move(index));
    }

    std::shared_ptr<const SegmentIndex> index() const override { return published; }
    // There is no ring in memory: the range, the samples and the packets are all empty, which
    // leaves the segment files as the only source of media.
    std::optional<FrameRange> ringRange() const override { return std::nullopt; }
    std::optional<EncodedSample> ringSample(int64_t) const override { return std::nullopt; }
    std::vector<TimedAudioPacket> audioPackets(const MediaTime&, const MediaTime&) const override { return {}; }
    double segmentSeconds() const override { return 2; }
    // Nothing to hold back here, because the segment files stay in place until the program exits.
    void protect(const std::unordered_set<Uuid>&) override {}
    void unprotect(const std::unordered_set<Uuid>&) override {}

    // The size of all segment files together. Export and peer both report their throughput against
    // it, so the two figures compare directly.
    int64_t bytes() const {
        int64_t total = 0;
        for (const auto& s : published->segments) total += s.byteSize;
        return total;
    }

    // The first benchmark to ask pays for writing the recording, before its timed loop; later ones
    // get the same object.
    static std::shared_ptr<Recording> shared() {
        static auto recording = std::make_shared<Recording>();
        return recording;
    }
};

void BM_ClipExporter_export60s_1080p5994(benchmark::State& state) {
    auto recording = Recording::shared();
    const auto clips = benchFolder() / "Clips";
    auto exporter = ClipExporter::create(recording, clips);
    ClipExportRequest request;
    request.seriesID = recording->published->series.id;
    request.inFrame = 0;
    // The out frame belongs to the clip, so 0 to 3599 is the full 3600 frames.
    request.outFrame = clipFrames - 1;
    request.name = "Bench";
    for (auto _ : state) {
        request.id = Uuid::random();
        // The exporter answers through a callback. Waiting on the promise makes the iteration last
        // until the result is there, and keeps the captured local alive until it has been set.
        std::promise<ClipExportResult> done;
        exporter->exportClip(request, recording->published->series,
                             [&](const ClipExportResult& r) { done.set_value(r); });
        auto result = done.get_future().get();
        if (!std::holds_alternative<ReplayClip>(result)) {
            state.SkipWithError(std::get<ClipExportError>(result).what());
            break;
        }
        // Deleting the finished clip is not timed. Without it the exports would pile up on the
        // disk.
        state.PauseTiming();
        std::filesystem::remove_all(clips);
        state.ResumeTiming();
    }
    exporter->shutdown();
    // The counter is scaled by the iterations and divided by the time: exports of 0.5 s each would
    // read 7200 fps.
    state.counters["fps"] = benchmark::Counter(double(clipFrames), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(state.iterations() * recording->bytes());
}
BENCHMARK(BM_ClipExporter_export60s_1080p5994)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The peer: FFmpeg's stream copy of the same 30 segment files into one movie.
void BM_FfmpegCopy_Peer_60s_1080p5994(benchmark::State& state) {
    auto recording = Recording::shared();
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    const auto list = benchFolder() / "segments.txt";
    {
        // The inner scope closes the stream, so the whole list is on file before ffmpeg opens it.
        // The lines follow the index, which is already in timeline order.
        std::ofstream out(list);
        for (const auto& s : recording->published->segments) out << "file '" << s.url.string() << "'\n";
    }
    const auto movie = benchFolder() / "ffmpeg-copy.mov";
    // The list holds absolute paths, which the concat demuxer refuses unless safe is 0.
    const std::string command = fmt::format("ffmpeg -v error -nostdin -y -f concat -safe 0 -i '{}' -c copy -f mov '{}'",
                                            list.string(), movie.string());
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        state.PauseTiming();
        std::filesystem::remove(movie);
        state.ResumeTiming();
    }
    state.counters["fps"] = benchmark::Counter(double(clipFrames), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(state.iterations() * recording->bytes());
}
BENCHMARK(BM_FfmpegCopy_Peer_60s_1080p5994)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The thumbnail of a 1080p59.94 clip: decode at 1 s, fit into 480 × 270, encode as JPEG.
void BM_ClipExporter_makeThumbnail_1080p(benchmark::State& state) {
    auto recording = Recording::shared();
    // The first segment alone is enough: it lasts 2 s and the picture is taken at 1 s.
    const auto& movie = recording->published->segments.front().url;
    const auto folder = benchFolder() / "Thumbnails";
    for (auto _ : state) {
        if (!ClipExporter::makeThumbnail(movie, folder)) state.SkipWithError("no thumbnail");
    }
}
BENCHMARK(BM_ClipExporter_makeThumbnail_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
