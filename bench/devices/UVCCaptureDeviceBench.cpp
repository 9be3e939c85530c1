// The per-picture path of a USB camera at 1080 lines, from the driver's buffer to the '2vuy'
// picture handed out: dequeue through the Video4Linux2 layer (a driver answered from tables that
// hands out the same prefilled buffer) and conversion. Beside each, its peer in the same
// program: a plain copy of the same bytes for YUYV; libavcodec decoding the same JPEG plus one
// sws_scale to uyvy422 for Motion-JPEG. `allocs` counts operator new calls per picture.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/FFmpeg.h"
#include "delay/AllocationCounter.h"
#include "devices/uvc/UvcPictureConverter.h"
#include "devices/uvc/V4L2Backend.h"
#include "uvc/support/FakeV4L2Io.h"
#include "uvc/support/JpegFixture.h"

using namespace velmorant;

namespace {
constexpr int uvcWidth = 1920, uvcHeight = 1080;

void cameraPath(benchmark::State& state, uint32_t fourcc, std::vector<uint8_t> payload) {
    test::FakeV4L2Device device = test::FakeCameras::webcam();
    device.endless = test::FakeV4L2Device::Delivery{std::move(payload)};
    test::FakeV4L2Io io(device);
    V4L2Backend backend("/dev/video0", io);
    backend.open();
    backend.apply(UvcFormat{fourcc, uvcWidth, uvcHeight, {}}, MediaTime::make(1, 30));
    backend.startStreaming();
    UvcPictureConverter converter;
    UvcSample sample;
    for (int i = 0; i < 4; ++i) {  // warm-up: pool, decoder, scaler
        backend.readFrame(0, sample);
        converter.convert(sample);
    }
    int64_t frames = 0, missing = 0;
    test::AllocationCount allocations;
    for (auto _ : state) {
        if (backend.readFrame(0, sample) != UvcReadResult::frame) ++missing;
        PixelBufferRef picture = converter.convert(sample);
        if (!picture) ++missing;
        benchmark::DoNotOptimize(picture.get());
        ++frames;
    }
    state.counters["allocs"] = double(allocations.value()) / double(std::max<int64_t>(frames, 1));
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    if (missing) state.SkipWithError("pictures were dropped");
}
}  // namespace

static void BM_UVCCaptureDevice_YuyvToUYVY_1080p(benchmark::State& state) {
    cameraPath(state, UvcFourcc::yuyv, test::packedPicture(uvcWidth, uvcHeight));
}
BENCHMARK(BM_UVCCaptureDevice_YuyvToUYVY_1080p)->Unit(benchmark::kMillisecond);

static void BM_UVCCaptureDevice_YuyvPeer_memcpy_1080p(benchmark::State& state) {
    const auto source = test::packedPicture(uvcWidth, uvcHeight);
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UVCCaptureDevice_YuyvPeer_memcpy_1080p)->Unit(benchmark::kMillisecond);

static void BM_UVCCaptureDevice_MjpegToUYVY_1080p(benchmark::State& state) {
    cameraPath(state, UvcFourcc::mjpeg, test::makeJpeg(uvcWidth, uvcHeight));
}
BENCHMARK(BM_UVCCaptureDevice_MjpegToUYVY_1080p)->Unit(benchmark::kMillisecond);

static void BM_UVCCaptureDevice_MjpegPeer_libavcodec_1080p(benchmark::State& state) {
    auto jpeg = test::makeJpeg(uvcWidth, uvcHeight);
    jpeg.resize(jpeg.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    ffmpeg::CodecContext decoder(avcodec_alloc_context3(codec));
    avcodec_open2(decoder.get(), codec, nullptr);
    auto packet = ffmpeg::makePacket();
    auto frame = ffmpeg::makeFrame();
    ffmpeg::Sws sws;
    std::vector<uint8_t> out(size_t(uvcWidth) * uvcHeight * 2);
    for (auto _ : state) {
        packet->data = jpeg.data();
        packet->size = int(jpeg.size() - AV_INPUT_BUFFER_PADDING_SIZE);
        avcodec_send_packet(decoder.get(), packet.get());
        avcodec_receive_frame(decoder.get(), frame.get());
        if (!sws) {
            sws.reset(sws_getContext(uvcWidth, uvcHeight, AVPixelFormat(frame->format), uvcWidth, uvcHeight, AV_PIX_FMT_UYVY422,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr));
            sws_setColorspaceDetails(sws.get(), sws_getCoefficients(SWS_CS_ITU601), 1,
                                     sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
        }
        uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {uvcWidth * 2, 0, 0, 0};
        sws_scale(sws.get(), frame->data, frame->linesize, 0, uvcHeight, dst, dstStride);
        av_frame_unref(frame.get());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UVCCaptureDevice_MjpegPeer_libavcodec_1080p)->Unit(benchmark::kMillisecond);
