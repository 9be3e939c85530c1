// Media on Program: a take from the media preview to Program's first picture, for a 1080p H.264
// and a ProRes 422 file cued in the middle, beside libavformat seeking the same file and
// libavcodec decoding its first picture there; and the 20 Hz overlay synchronisation with
// nothing changed, with its file-system lookups counted.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "BenchCoordinator.h"
#include "app/AppState.h"
#include "base/HostTime.h"
#include "engine/EngineCoordinator.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "program/OverlaySetting.h"
#include "program/ProgramBus.h"
#include "settings/AppSettings.h"
#include "support/TestSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include "overlayservice/OverlayService.h"
}

namespace velmorant {
namespace {

// Seconds into the 4 s movies. At 30000/1001 pictures a second, 2.0 s falls between picture 59
// (1.969 s) and picture 60 (2.002 s), so the first picture at or after it is picture 60.
constexpr double middle = 2.0;

/// A 4 s 1080p movie of each codec, made once.
const std::filesystem::path& movie(int codec) {
    // The statics outlive each benchmark, so both benchmarks and their repeated runs share one
    // encode per codec. `codec` indexes `files` directly and must be 0 (H.264) or 1 (ProRes).
    static test::TemporaryFolder folder;
    static std::filesystem::path files[2];
    if (files[codec].empty()) {
        const char* encoder = codec == 0 ? "-c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p"
                                         : "-c:v prores_ks -profile:v 2 -pix_fmt yuv422p10le";
        files[codec] = folder.path() / (codec == 0 ? "h264.mp4" : "prores.mov");
        test::commandOutput("ffmpeg -v error -nostdin -y -f lavfi -i testsrc=size=1920x1080:rate=30000/1001:duration=4 " +
                            std::string(encoder) + " '" + files[codec].string() + "' 2>&1");
    }
    return files[codec];
}

// Holds the clock in a base class so that it is built before BenchCoordinator and destroyed after
// it; as a plain member of Coordinator it would not exist yet when the setup lambda takes its
// address.
struct HeldClock {
    TestHostClock clock;
};

/// The shared bench coordinator on a clock of its own.
struct Coordinator : HeldClock, test::BenchCoordinator {
    Coordinator()
        : BenchCoordinator([this](AppState&, EngineCoordinator::Environment& environment) {
              environment.clock = &clock;
          }) {}
    // Adds the file to the media library and drains the main executor, so that work the change
    // queued there is done before the caller uses the returned id. The fixed duration matches the
    // length `movie` encodes.
    Uuid add(const std::filesystem::path& file, MediaKind kind) {
        MediaAsset asset;
        asset.name = file.stem().string();
        asset.url = file;
        asset.kind = kind;
        asset.duration = 4;
        coordinator->mediaLibrary()->mutate([&](MediaLibrary::Document& document) { document.assets.push_back(asset); });
        test::mainExecutor().drain();
        return asset.id;
    }
    // Drains without sleeping, so no sleep interval is added to a timed wait. There is no
    // deadline: `done` must be a condition that the drained work or another thread will bring
    // about.
    template <class Done>
    void runUntil(Done done) {
        while (!done()) test::mainExecutor().drain();
    }
};

void BM_EngineCoordinator_TakeFirstFrame(benchmark::State& state) {
    Coordinator engines;
    const Uuid asset = engines.add(movie(int(state.range(0))), MediaKind::video);
    MediaPlaylist playlist;
    playlist.name = "Clips";
    playlist.append(asset);
    ProgramBus& bus = *engines.coordinator->programBus();
    MediaPlayer& preview = *engines.coordinator->previewPlayer();
    for (auto _ : state) {
        // Each iteration has to start from live with the preview cued again. If the bus stayed on
        // media, the timed wait below would return at once.
        state.PauseTiming();
        bus.switchTo(ProgramSource::live);
        engines.model->mediaPreviewCue.set(MediaCue{asset, playlist.id, 0, "Clip", false});
        engines.coordinator->cueMediaInPreview(playlist, 0);
        engines.runUntil([&] { return preview.status().assetID == asset; });
        engines.coordinator->previewMediaSeek(middle);
        // The 0.01 s tolerance is smaller than a picture's 0.033 s: picture 60 at 2.002 s passes,
        // while picture 59 at 1.969 s does not.
        engines.runUntil([&] { return preview.statusAndSeconds().second >= middle - 0.01; });
        state.ResumeTiming();
        engines.coordinator->takeMediaPreview();
        // The timed part ends when the bus names media as its source, as seen from the main thread
        // between two drains.
        engines.runUntil([&] { return bus.current() == ProgramSource::media; });
    }
}
BENCHMARK(BM_EngineCoordinator_TakeFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Opens the file, seeks to the middle and decodes until the first picture at or after it.
void BM_FFmpeg_SeekFirstPicture(benchmark::State& state) {
    // Fetching the path before the loop keeps a first-time encode out of the measurement.
    const std::string file = movie(int(state.range(0))).string();
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) {
            state.SkipWithError("open failed");
            break;
        }
        avformat_find_stream_info(format, nullptr);
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        AVStream* video = format->streams[stream];
        const AVCodec* codec = avcodec_find_decoder(video->codecpar->codec_id);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, video->codecpar);
        avcodec_open2(decoder, codec, nullptr);
        // The target is converted to the stream's own units to be comparable with packet and frame
        // timestamps: with a time base of 1/30000, 2.0 s becomes 60000, and picture 60 has
        // timestamp 60060.
        const int64_t target = av_rescale_q(int64_t(middle * AV_TIME_BASE), AV_TIME_BASE_Q, video->time_base);
        // A backward seek lands on the key frame at or before the target. With one every 30
        // pictures, H.264 decoding starts at picture 30 and runs through to 60; in ProRes every
        // picture is a key frame, so it starts at 59.
        av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool found = false;
        while (!found && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0)
                while (avcodec_receive_frame(decoder, frame) >= 0)
                    if (frame->best_effort_timestamp >= target) found = true;
            // av_read_frame hands over a new reference each time, for packets of other streams
            // too, so every packet is released before the next read.
            av_packet_unref(packet);
        }
        benchmark::DoNotOptimize(found);
        // Closing is timed along with opening, because the whole body runs in each iteration; the
        // take above starts with its player already open and cued.
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
}
BENCHMARK(BM_FFmpeg_SeekFirstPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineCoordinator_SyncOverlays_Steady(benchmark::State& state) {
    Coordinator engines;
    TitleContent title;
    title.line1 = "Jo Example";
    title.line2 = "Host";
    const Uuid clip = engines.add(movie(0), MediaKind::video);
    engines.model->settings().overlays.set({OverlaySetting{1, OverlayContent::title(title), true},
                                            OverlaySetting{2, OverlayContent::media(clip), true},
                                            OverlaySetting{3, std::nullopt, true}, OverlaySetting{4, std::nullopt, true}});
    // The first call does the one-time work of applying the settings. The lookup count is read
    // after it, so the counter covers just the repeated calls.
    engines.coordinator->syncOverlays();
    const int64_t lookups = engines.coordinator->overlayService().fileLookups();
    for (auto _ : state) engines.coordinator->syncOverlays();
    // A total over all iterations, not a figure per call: a single lookup in 1000 calls shows as
    // 1.
    state.counters["fileLookups"] = double(engines.coordinator->overlayService().fileLookups() - lookups);
}
BENCHMARK(BM_EngineCoordinator_SyncOverlays_Steady)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
