/*
 * Draws each frame of the test movie with Qt, converts it to YUV, encodes it with libx264 and
 * muxes the packets into a QuickTime file. The frame number alone decides the picture and the time
 * stamp, so no clock is involved. `encodeMovie` runs the whole chain and calls `drain` after each
 * frame and once more after the flush. `writeTestMovie` wraps it with a temporary name and a
 * rename, and removes the partial file on failure. Errors travel up as `false` with a text in the
 * optional `error` string.
 */
#include "snapshot/model/TestMovie.h"

#include <array>
#include <atomic>
#include <memory>

#include <QPainter>
#include <QtEndian>
#include <unistd.h>

#include "base/FFmpeg.h"
#include "base/SwsConverter.h"
#include "snapshot/model/SnapshotPalette.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace velmorant::DebugSnapshot {

namespace TestMovie {

// Integer division gives the second: frame 95 is in second 3 and is pink. Frame 180 would wrap
// round to teal; `n` must not be negative.
QRgb colourOfFrame(int n) {
    static constexpr std::array<QRgb, 6> colours{SnapshotPalette::teal, SnapshotPalette::blue, SnapshotPalette::purple,
                                                 SnapshotPalette::pink, SnapshotPalette::orange, SnapshotPalette::green};
    return colours[size_t((n / framesPerSecond) % int(colours.size()))];
}

// The cast comes before the division, which would otherwise give 0. Frame 45 gives 15 / 30 × 1280
// = 640; the last step, 29, gives about 1237.3, so the square stays inside the picture.
double squareLeft(int n) { return double(n % framesPerSecond) / framesPerSecond * width; }

void drawFrame(QImage& frame, int n) {
    // The same image is reused for every frame, so the fill also wipes out the previous square.
    frame.fill(QColor::fromRgb(colourOfFrame(n)));
    QPainter painter(&frame);
    painter.fillRect(QRectF(squareLeft(n), squareTop, squareSize, squareSize), Qt::white);
}

bool encoderAvailable() { return avcodec_find_encoder_by_name("libx264") != nullptr; }

}  // namespace TestMovie

namespace {

struct OutputDeleter {
    void operator()(AVFormatContext* context) const {
        // Freeing the context does not close its file, so that comes first. `avio_closep` also
        // clears the pointer, which keeps a file already closed by `encodeMovie` from being closed
        // twice.
        if (context->pb) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;

// Returns false so that callers can report and leave in one statement.
bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

/// Hands every packet the encoder has ready to the muxer; false on an error other than "needs
/// more input" or "ended".
bool drain(AVCodecContext* encoder, AVFormatContext* output, AVStream* stream, AVPacket* packet, std::string* error) {
    for (;;) {
        const int rc = avcodec_receive_packet(encoder, packet);
        // "Needs more input" is the normal end after a frame, since the encoder may hold frames
        // back; "ended" comes after the flush.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return fail(error, "encoding failed: " + ffmpeg::errorText(rc));
        // The encoder counts in 1/30 s, the track in its own unit. With a track unit of 1/600 s,
        // frame 3 would become 60.
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, so the loop can
        // reuse it without an unref.
        const int written = av_interleaved_write_frame(output, packet);
        if (written < 0) return fail(error, "writing failed: " + ffmpeg::errorText(written));
    }
}

bool encodeMovie(const std::filesystem::path& file, std::string* error) {
    using namespace TestMovie;
    ffmpeg::quietLogging();
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) return fail(error, "no H.264 encoder (libx264)");

    AVFormatContext* raw = nullptr;
    // The format is named because the partial file ends in ".part", from which FFmpeg could not
    // guess it.
    int rc = avformat_alloc_output_context2(&raw, nullptr, "mov", file.c_str());
    if (rc < 0 || !raw) return fail(error, "no movie writer: " + ffmpeg::errorText(rc));
    Output output(raw);

    ffmpeg::CodecContext encoder(avcodec_alloc_context3(codec));
    if (!encoder) return fail(error, "no encoder context");
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = AVRational{1, framesPerSecond};
    encoder->framerate = AVRational{framesPerSecond, 1};
    // These tags only describe the colours; the conversion below must use the same BT.709 matrix,
    // or players would show shifted colours.
    encoder->color_primaries = AVCOL_PRI_BT709;
    encoder->color_trc = AVCOL_TRC_BT709;
    encoder->colorspace = AVCOL_SPC_BT709;
    encoder->color_range = AVCOL_RANGE_MPEG;
    // Containers with this flag keep the codec's parameter sets in the header, not in the packets.
    // The encoder must know before it is opened.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(encoder->priv_data, "preset", "ultrafast", 0);
    if ((rc = avcodec_open2(encoder.get(), codec, nullptr)) < 0)
        return fail(error, "encoder refused: " + ffmpeg::errorText(rc));

    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!stream) return fail(error, "no video track");
    stream->time_base = encoder->time_base;
    stream->avg_frame_rate = encoder->framerate;
    // Copied only after the encoder is open, because opening it fills in the parameter sets the
    // track needs.
    if ((rc = avcodec_parameters_from_context(stream->codecpar, encoder.get())) < 0)
        return fail(error, "track parameters: " + ffmpeg::errorText(rc));

    if ((rc = avio_open(&output->pb, file.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail(error, "cannot open " + file.string() + ": " + ffmpeg::errorText(rc));
    // The muxer may replace the track's time base here, so `drain` reads it from the stream for
    // each packet.
    if ((rc = avformat_write_header(output.get(), nullptr)) < 0)
        return fail(error, "movie header: " + ffmpeg::errorText(rc));

    ffmpeg::Frame frame = ffmpeg::makeFrame();
    ffmpeg::Packet packet = ffmpeg::makePacket();
    if (!frame || !packet) return fail(error, "out of memory");
    frame->format = encoder->pix_fmt;
    frame->width = width;
    frame->height = height;
    if ((rc = av_frame_get_buffer(frame.get(), 0)) < 0) return fail(error, "frame buffer: " + ffmpeg::errorText(rc));

    // QImage's 32-bit formats are 0xAARRGGBB words: B, G, R, A in memory on a little-endian machine.
    constexpr AVPixelFormat sourceFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    SwsConverter converter;
    for (int n = 0; n < frameCount; ++n) {
        drawFrame(picture, n);
        // The encoder may still refer to the buffer of an earlier frame; this gives the frame a
        // fresh one in that case, so that queued pictures are not overwritten.
        if ((rc = av_frame_make_writable(frame.get())) < 0) return fail(error, "frame: " + ffmpeg::errorText(rc));
        const uint8_t* source[] = {picture.constBits()};
        const int sourceStride[] = {int(picture.bytesPerLine())};
        if (!converter.convert(source, sourceStride, width, height, sourceFormat, SWS_CS_ITU709, true, frame->data,
                               frame->linesize, width, height, AV_PIX_FMT_YUV420P, SWS_CS_ITU709))
            return fail(error, "colour conversion refused");
        // In units of 1/30 s the frame number is the time: frame 90 is shown at 3 s.
        frame->pts = n;
        if ((rc = avcodec_send_frame(encoder.get(), frame.get())) < 0)
            return fail(error, "encoding failed: " + ffmpeg::errorText(rc));
        if (!drain(encoder.get(), output.get(), stream, packet.get(), error)) return false;
    }
    // A null frame starts the flush. Without it and the `drain` after it, frames still held by the
    // encoder would be missing from the end.
    if ((rc = avcodec_send_frame(encoder.get(), nullptr)) < 0)
        return fail(error, "encoding failed: " + ffmpeg::errorText(rc));
    if (!drain(encoder.get(), output.get(), stream, packet.get(), error)) return false;
    // The index of the movie is written here; without it the file cannot be played.
    if ((rc = av_write_trailer(output.get())) < 0) return fail(error, "movie trailer: " + ffmpeg::errorText(rc));
    // Closed by hand on success, because buffered data may fail to be written only now and the
    // deleter ignores that result.
    if ((rc = avio_closep(&output->pb)) < 0) return fail(error, "closing the movie: " + ffmpeg::errorText(rc));
    return true;
}

}  // namespace

bool writeTestMovie(const std::filesystem::path& to, std::string* error) {
    // A name of this process and call, so parallel runs sharing the folder never write into
    // one another's file; the rename puts the finished movie in place in one step.
    static std::atomic<int> calls{0};
    // For process 4711 the first call gives ".Opening Titles.mov.4711-0.part". Staying in the
    // target's folder keeps the rename within one file system.
    const auto partial = to.parent_path() / ("." + to.filename().string() + "." + std::to_string(::getpid()) + "-" +
                                             std::to_string(calls++) + ".part");
    bool written = encodeMovie(partial, error);
    std::error_code fileError;
    if (written) {
        std::filesystem::rename(partial, to, fileError);
        if (fileError) written = fail(error, "cannot rename the movie into place: " + fileError.message());
    }
    // Covers a failed rename as well as a failed encoding. The outcome is ignored, as the partial
    // file may never have been created.
    if (!written) std::filesystem::remove(partial, fileError);
    return written;
}

}  // namespace velmorant::DebugSnapshot
