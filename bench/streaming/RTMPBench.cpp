// The RTMP send path: cutting a key frame into chunks beside a plain memcpy of its bytes, and
// publishing a whole H.264/AAC file to nginx on loopback beside libavformat's own RTMP client
// (the flv muxer on its rtmp protocol) publishing the same packets in the same program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

#include "diagnostics/AppLog.h"
#include "streaming/NWStreamTransport.h"
#include "streaming/RTMPChunkWriter.h"
#include "streaming/RTMPConnection.h"
#include "support/StreamingPeers.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
// Measures chunking alone against a memcpy, then whole publishing runs against a local nginx. The
// publishing benchmarks share one lazily made fixture that holds the server, the media file and
// its tags, and they check its error text before using anything else in it. In each iteration
// connecting and closing are untimed, so the figures cover handing over the packets and getting
// them sent. Both divide by the same payload size, which keeps their throughput comparable.
constexpr size_t keyframeSize = 200 * 1024;

void BM_RTMPChunkWriter_Chunks(benchmark::State& state) {
    RTMPMessage message{6, RTMPMessageType::video, 123'456, 1, Bytes(keyframeSize)};
    // The product wraps at 256, so index 20 gives 260 and is stored as 4; the payload is varied
    // yet the same in every run.
    for (size_t i = 0; i < keyframeSize; ++i) message.payload[i] = uint8_t(i * 13);
    RTMPChunkWriter writer;
    // 200 KiB in chunks of 4096 bytes makes exactly 50 chunks.
    writer.chunkSize = 4096;
    for (auto _ : state) {
        Bytes chunks = writer.chunks(message);
        benchmark::DoNotOptimize(chunks.data());
    }
    // Counts the payload without the chunk headers, so the figure compares directly with the
    // memcpy below.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(keyframeSize));
}
BENCHMARK(BM_RTMPChunkWriter_Chunks);

void BM_RTMPChunkWriter_Memcpy(benchmark::State& state) {
    Bytes source(keyframeSize), destination(keyframeSize);
    for (size_t i = 0; i < keyframeSize; ++i) source[i] = uint8_t(i * 13);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), keyframeSize);
        benchmark::DoNotOptimize(destination.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy as a
        // dead store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(keyframeSize));
}
BENCHMARK(BM_RTMPChunkWriter_Memcpy);

// nginx and a 10-second 720p59.94 H.264/AAC file, made once for both publishing benchmarks.
struct PublishFixture {
    fs::path folder;
    std::unique_ptr<test::NginxRTMPServer> server;
    std::vector<test::FLVTag> tags;
    fs::path file;
    // Sum of the tag bodies without FLV headers: the throughput base of both benchmarks, and the
    // floor that bytesSent() must pass before our own run counts as finished.
    size_t bodyBytes = 0;
    // Empty when the fixture is usable. The constructor stops at the first failed step and leaves
    // its reason here, so later members may be unset.
    std::string error;

    PublishFixture() {
        AppLog::shared().setMirrorEnabled(false);
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/velmorant-bench-rtmp-XXXXXX";
        if (!::mkdtemp(pattern)) {
            error = "no temporary folder";
            return;
        }
        folder = pattern;
        if (auto missing = test::NginxRTMPServer::missing()) {
            error = *missing;
            return;
        }
        server = std::make_unique<test::NginxRTMPServer>(folder / "nginx", std::nullopt);
        if (!server->running()) {
            error = "nginx did not start: " + server->errorLog();
            return;
        }
        const auto made = test::makeFLV(folder, "publish", 10.0, "60000/1001", 60, "1280x720", "6M");
        // Reads the file only if it was made, so a failure of either step ends in the same error
        // below.
        const auto read = made ? test::readFLV(*made) : std::nullopt;
        if (!read) {
            error = "ffmpeg could not make the file";
            return;
        }
        file = *made;
        tags = *read;
        for (const auto& tag : tags) bodyBytes += tag.body.size();
    }
    ~PublishFixture() {
        // The server goes first, since it runs out of a subfolder of the folder deleted next.
        server.reset();
        std::error_code ignored;
        // The path is empty if mkdtemp failed. The error_code overload keeps a failed removal from
        // throwing out of the destructor.
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    // Needs a running server. An empty key ends the address at "/bench", for connect(), which
    // takes the key separately; "theirs-0" ends it in "/bench/theirs-0", as libavformat wants it
    // in one string.
    std::string url(const std::string& key) const {
        return "rtmp://127.0.0.1:" + std::to_string(server->rtmpPort()) + "/bench" + (key.empty() ? "" : "/" + key);
    }
};

PublishFixture& fixture() {
    // Made on first use, so running the chunk benchmarks alone starts neither nginx nor ffmpeg. A
    // failure is kept too, and the second publishing benchmark reports it without another try.
    static PublishFixture instance;
    return instance;
}

// Polls every 200 µs or so, which is also how late it may notice the change. With a timeout of
// zero it returns false without asking the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

void BM_RTMPConnection_Publish(benchmark::State& state) {
    PublishFixture& f = fixture();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    int take = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto connection = std::make_unique<RTMPConnection>(NWStreamTransport::factory()());
        // A new stream name for each iteration, so a run cannot collide with the previous one if
        // nginx has not yet let go of it.
        connection->connect(f.url(""), "ours-" + std::to_string(take++));
        // connect() returns before the stream is up, so the timed part must wait for the
        // publishing state.
        if (!waitUntil([&] { return connection->state().kind == RTMPConnectionState::Kind::publishing; }, 10'000)) {
            state.SkipWithError(("not publishing: " + connection->state().description()).c_str());
            return;
        }
        // The packets as the caller would hand them over: owned buffers, moved in.
        std::vector<Bytes> bodies;
        bodies.reserve(f.tags.size());
        // The tags serve every iteration, so their bodies are copied here, off the clock, and the
        // copies are moved away below. Script tags (type 18) go through setDataFrame, the form in
        // which RTMP publishers send metadata.
        for (const auto& tag : f.tags) bodies.push_back(tag.type == 18 ? test::setDataFrame(tag) : tag.body);
        state.ResumeTiming();
        // FLV tag types: 18 is script data, 9 video, 8 audio. The file's order is kept, and no
        // pacing is applied: packets go out as fast as they are taken.
        for (size_t i = 0; i < f.tags.size(); ++i) {
            const auto& tag = f.tags[i];
            if (tag.type == 18) connection->sendMetadata(std::move(bodies[i]));
            else if (tag.type == 9) connection->sendVideo(std::move(bodies[i]), tag.timestamp);
            else if (tag.type == 8) connection->sendAudio(std::move(bodies[i]), tag.timestamp);
        }
        // Done when every byte is in the kernel, as for libavformat's blocking writes.
        waitUntil([&] { return connection->pendingBytes() == 0 && connection->bytesSent() > f.bodyBytes; }, 60'000);
        state.PauseTiming();
        connection->close();
        connection.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bodyBytes));
}
// Much of the run is spent sleeping in waitUntil, which CPU time would leave out.
BENCHMARK(BM_RTMPConnection_Publish)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibavformatRTMP_Publish(benchmark::State& state) {
    PublishFixture& f = fixture();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    avformat_network_init();
    // The same packets, demuxed from the same file.
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, f.file.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(input, nullptr) < 0) {
        state.SkipWithError("cannot read the file");
        return;
    }
    std::vector<AVPacket*> packets;
    // Everything is read into memory first, so neither disk nor demuxer is part of the timing.
    // Each packet gets its own AVPacket because the list keeps them all.
    for (AVPacket* packet = av_packet_alloc(); av_read_frame(input, packet) >= 0; packet = av_packet_alloc())
        packets.push_back(packet);
    int take = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string url = f.url("theirs-" + std::to_string(take++));
        AVFormatContext* output = nullptr;
        avformat_alloc_output_context2(&output, nullptr, "flv", url.c_str());
        // Streams are added in the input's order, so a packet's stream_index is valid on both
        // sides.
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            AVStream* stream = avformat_new_stream(output, nullptr);
            avcodec_parameters_copy(stream->codecpar, input->streams[i]->codecpar);
            // A tag copied from the input container may not suit the output; zero lets the flv
            // muxer choose its own.
            stream->codecpar->codec_tag = 0;
            stream->time_base = input->streams[i]->time_base;
        }
        // Opening the address connects and starts the publishing, so this stays off the clock like
        // connect() in the benchmark above.
        if (avio_open(&output->pb, url.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(output, nullptr) < 0) {
            state.SkipWithError("libavformat could not publish");
            avformat_free_context(output);
            break;
        }
        state.ResumeTiming();
        for (AVPacket* packet : packets) {
            // The clone shares the media data and owns just its fields, so rescaling its times
            // leaves the original intact for the next iteration.
            AVPacket* copy = av_packet_clone(packet);
            // The output time base is read after the header was written, because the muxer may
            // replace the one set above.
            av_packet_rescale_ts(copy, input->streams[copy->stream_index]->time_base,
                                 output->streams[copy->stream_index]->time_base);
            av_write_frame(output, copy);
            av_packet_free(&copy);
        }
        // Still timed: it pushes the buffered rest into the socket, matching the wait for pending
        // bytes in our own run.
        avio_flush(output->pb);
        state.PauseTiming();
        av_write_trailer(output);
        avio_closep(&output->pb);
        avformat_free_context(output);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bodyBytes));
    for (AVPacket* packet : packets) av_packet_free(&packet);
    avformat_close_input(&input);
}
BENCHMARK(BM_LibavformatRTMP_Publish)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmorant
