// The clip's thumbnail: one picture of the movie, fitted into 480 × 270, as JPEG.
#include <algorithm>
#include <cmath>

#include "base/FFmpeg.h"
#include "base/Json.h"
#include "capture/AVSync.h"
#include "clips/ClipExporter.h"
#include "clips/ClipMovieInfo.h"

namespace velmorant {

namespace {

constexpr int maxWidth = 480, maxHeight = 270;
// MJPEG quantiser scale; about what a 0.8 JPEG quality gives.
constexpr int jpegQuality = 3;

std::optional<std::vector<uint8_t>> encodeJpeg(const PixelBuffer& picture) {
    const double scale = std::min({double(maxWidth) / picture.width(), double(maxHeight) / picture.height(), 1.0});
    const int width = std::max(1, int(std::lround(picture.width() * scale)));
    const int height = std::max(1, int(std::lround(picture.height() * scale)));

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) return std::nullopt;
    ffmpeg::CodecContext encoder(avcodec_alloc_context3(codec));
    if (!encoder) return std::nullopt;
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
    encoder->time_base = AVRational{1, 25};
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = FF_QP2LAMBDA * jpegQuality;
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0) return std::nullopt;

    auto frame = ffmpeg::makeFrame();
    frame->format = AV_PIX_FMT_YUVJ420P;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return std::nullopt;
    ffmpeg::Sws sws(sws_getContext(picture.width(), picture.height(), AV_PIX_FMT_BGRA, width, height,
                                   AV_PIX_FMT_YUVJ420P, SWS_AREA, nullptr, nullptr, nullptr));
    if (!sws) return std::nullopt;
    const uint8_t* src[4] = {picture.data(0), nullptr, nullptr, nullptr};
    const int srcStride[4] = {int(picture.stride(0)), 0, 0, 0};
    sws_scale(sws.get(), src, srcStride, 0, picture.height(), frame->data, frame->linesize);
    frame->quality = encoder->global_quality;
    frame->pts = 0;

    auto packet = ffmpeg::makePacket();
    if (avcodec_send_frame(encoder.get(), frame.get()) < 0 || avcodec_send_frame(encoder.get(), nullptr) < 0 ||
        avcodec_receive_packet(encoder.get(), packet.get()) < 0)
        return std::nullopt;
    return std::vector<uint8_t>(packet->data, packet->data + packet->size);
}

}  // namespace

std::optional<std::filesystem::path> ClipExporter::makeThumbnail(const std::filesystem::path& movie,
                                                                 const std::filesystem::path& folder) {
    const std::filesystem::path thumbnails = folder / ClipFiles::thumbnailFolder;
    std::error_code ec;
    std::filesystem::create_directories(thumbnails, ec);

    auto info = ClipMovieInfo::probe(movie);
    if (!info) return std::nullopt;
    // At 1 s, or half-way through a shorter movie.
    MediaTime half = info->duration.isNumeric() ? info->duration.convertScale(600) : MediaTime::zero();
    half.value /= 2;
    const MediaTime time = std::min(MediaTime::make(600, 600), half);
    PixelBufferRef picture = AVSync::image(movie, time);
    if (!picture) return std::nullopt;
    auto jpeg = encodeJpeg(*picture);
    if (!jpeg) return std::nullopt;

    const std::filesystem::path url = thumbnails / (movie.stem().string() + ".jpg");
    try {
        writeFileAtomically(url, std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()));
    } catch (const std::exception&) {
        return std::nullopt;  // a clip names no thumbnail it does not have
    }
    return url;
}

}  // namespace velmorant
