/*
 * Splits each access unit into NAL units, sets the SPS and PPS aside and packs the remaining units
 * into one packet for libavcodec. A changed parameter set clears format_, which makes decode drain
 * the old session and open a new one with both sets as extradata. Decoded frames pass through
 * receive, which drops damaged ones and has convert scale the others into pooled BGRA pictures for
 * the callback. The packet pool, scaler and picture pool outlive single calls and are replaced
 * only when they no longer fit.
 */
#include "ingest/ts/H264StreamDecoder.h"

#include <cstring>

#include <fmt/format.h>

extern "C" {
#include <libavutil/opt.h>
}

#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

constexpr uint8_t startCode[4] = {0, 0, 0, 1};

enum NalType : int { idrSlice = 5, sequenceParameterSet = 7, pictureParameterSet = 8, delimiter = 9, filler = 12 };

// Keeps a parameter set; true when it differs from the one stored (or none was).
bool store(std::optional<std::vector<uint8_t>>& stored, std::span<const uint8_t> unit) {
    // The sizes are compared first because std::equal reads as many stored bytes as the unit has.
    // Senders may repeat the same sets before every IDR picture; returning false for those keeps
    // the session alive.
    if (stored && stored->size() == unit.size() && std::equal(unit.begin(), unit.end(), stored->begin())) return false;
    stored.emplace(unit.begin(), unit.end());
    return true;
}

// The libswscale matrix of the picture's VUI; by size when the stream names none.
int swsMatrix(const AVFrame& f) {
    switch (f.colorspace) {
        case AVCOL_SPC_BT709: return SWS_CS_ITU709;
        case AVCOL_SPC_FCC: return SWS_CS_FCC;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
        case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
        // An unnamed or unlisted matrix is chosen by height: 1280 × 720 gets BT.709, 720 × 576
        // gets BT.601.
        default: return f.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

bool fullRange(const AVFrame& f) {
    // The YUVJ formats mean full range by themselves, even where color_range is left unspecified.
    return f.color_range == AVCOL_RANGE_JPEG || f.format == AV_PIX_FMT_YUVJ420P || f.format == AV_PIX_FMT_YUVJ422P ||
           f.format == AV_PIX_FMT_YUVJ444P;
}

}  // namespace

H264StreamDecoder::H264StreamDecoder(int threadCount, int frameThreads)
    : threadCount_(threadCount), frameThreads_(frameThreads), frame_(ffmpeg::makeFrame()) {}

H264StreamDecoder::~H264StreamDecoder() = default;

// One forward pass in which each start code closes the unit before it and the end of the bytes
// closes the last. For 00 00 00 01 67 AA 00 00 01 65, the start codes are found at 1 and 6, which
// gives the units 67 AA and 65.
std::vector<std::span<const uint8_t>> H264StreamDecoder::nalUnits(std::span<const uint8_t> bytes) {
    std::vector<std::span<const uint8_t>> units;
    const size_t n = bytes.size();
    const uint8_t* d = bytes.data();
    size_t unitBegin = 0;
    bool inUnit = false;
    auto close = [&](size_t end) {
        if (inUnit && end > unitBegin) units.emplace_back(d + unitBegin, end - unitBegin);
    };
    // Only where byte i + 2 is 1 can 00 00 01 begin at i; where it is above 1, no start code
    // begins at i, i + 1 or i + 2.
    for (size_t i = 0; i + 3 <= n;) {
        const uint8_t third = d[i + 2];
        if (third > 1) {
            i += 3;
        } else if (third == 0) {
            // The zero may be the first or second byte of a start code, so the scan may move by
            // only one.
            i += 1;
        } else if (d[i] == 0 && d[i + 1] == 0) {
            // A zero just before 00 00 01 belongs to a four-byte start code and is kept out of the
            // unit that ends here.
            close(i > 0 && d[i - 1] == 0 ? i - 1 : i);
            unitBegin = i + 3;
            inUnit = true;
            i += 3;
        } else {
            // A start code at i + 1 or i + 2 would need a zero where this 1 stands, so three bytes
            // can be skipped here too.
            i += 3;
        }
    }
    close(n);
    return units;
}

void H264StreamDecoder::decode(std::span<const uint8_t> accessUnit, int64_t pts, std::optional<int64_t> dts,
                               const Output& output) {
    const auto units = nalUnits(accessUnit);
    std::vector<std::span<const uint8_t>> kept;
    kept.reserve(units.size());
    size_t keptBytes = 0;
    bool keyFrame = false;
    for (const auto& unit : units) {
        // The low five bits are the unit type: 67 gives 7, an SPS, and 65 gives 5, an IDR slice.
        // Reading the first byte needs no check, as nalUnits leaves out empty units.
        switch (unit[0] & 0x1F) {
            case sequenceParameterSet:
                // Parameter sets stay out of the packet; the decoder gets them as extradata when a
                // session is built.
                if (store(sps_, unit)) format_.reset();
                break;
            case pictureParameterSet:
                if (store(pps_, unit)) format_.reset();
                break;
            case delimiter:
            case filler: break;
            case idrSlice: keyFrame = true; [[fallthrough]];
            default:
                kept.push_back(unit);
                keptBytes += sizeof startCode + unit.size();
        }
    }
    // This waits until all units are scanned, so a new SPS and PPS in one access unit cost a
    // single rebuild. After a failed build session_ stays empty, and the next access unit tries
    // again.
    if (!format_ || !session_) {
        retireSession(output);
        if (!makeSession()) return;
    }
    // Tested after the rebuild because makeSession sets the flag: the access unit that brought new
    // parameter sets must itself hold an IDR slice to be decoded.
    if (waitingForKeyFrame) {
        if (!keyFrame) return;
        waitingForKeyFrame = false;
    }
    // An access unit of nothing but parameter sets ends here, with the session already built for
    // the next one.
    if (kept.empty()) return;
    ffmpeg::Packet packet = makePacket(kept, keptBytes);
    if (!packet) return;
    packet->pts = pts;
    packet->dts = dts.value_or(AV_NOPTS_VALUE);
    if (keyFrame) packet->flags |= AV_PKT_FLAG_KEY;
    int rc = avcodec_send_packet(session_.get(), packet.get());
    if (rc == AVERROR(EAGAIN)) {
        // Pictures wait to be taken first.
        receive(output);
        // EAGAIN means the packet was not consumed, so the same one can be sent again once receive
        // has emptied the decoder.
        rc = avcodec_send_packet(session_.get(), packet.get());
    }
    if (rc == AVERROR(EINVAL) || rc == AVERROR_EOF || rc == AVERROR(ENOMEM) || rc == AVERROR(EAGAIN)) {
        // The session cannot take input any more: build a new one at the next access unit and
        // resume at the next IDR picture.
        session_.reset();
        waitingForKeyFrame = true;
        return;
    }
    // Other errors belong to this access unit: it gives no picture, but earlier ones may be ready.
    receive(output);
}

void H264StreamDecoder::receive(const Output& output) {
    if (!session_ || !frame_) return;
    // Any result but 0 ends the loop, be it a need for more input, the end of draining or an
    // error.
    while (avcodec_receive_frame(session_.get(), frame_.get()) == 0) {
        const bool damaged = frame_->decode_error_flags != 0 || (frame_->flags & AV_FRAME_FLAG_CORRUPT);
        const int64_t pts = frame_->pts != AV_NOPTS_VALUE ? frame_->pts : frame_->best_effort_timestamp;
        PixelBufferRef picture = damaged || pts == AV_NOPTS_VALUE ? nullptr : convert(*frame_);
        // The picture has its own pixels by now, so the decoder's buffer can be given back before
        // the callback runs.
        av_frame_unref(frame_.get());
        if (!picture) continue;
        if (sizePending_) {
            sizePending_ = false;
            AppLog::shared().notice(LogCategory::capture, [&] {
                return fmt::format("Network source picture: H.264 {} × {}", picture->width(), picture->height());
            });
        }
        if (output) output(picture, pts);
    }
}

void H264StreamDecoder::retireSession(const Output& output) {
    if (!session_) return;
    // The null packet starts draining, which makes the decoder release the pictures held for
    // reordering or by frame threads. A drained session takes no more input, hence the reset.
    if (avcodec_send_packet(session_.get(), nullptr) == 0) receive(output);
    session_.reset();
}

bool H264StreamDecoder::makeSession() {
    session_.reset();
    if (!sps_ || !pps_) return false;
    std::vector<uint8_t> extradata;
    extradata.reserve(2 * sizeof startCode + sps_->size() + pps_->size());
    // Each set gets its own start code, SPS first: 25 and 4 bytes make 37 bytes of extradata.
    for (const auto* set : {&*sps_, &*pps_}) {
        extradata.insert(extradata.end(), std::begin(startCode), std::end(startCode));
        extradata.insert(extradata.end(), set->begin(), set->end());
    }
    ffmpeg::quietLogging();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) return false;
    ffmpeg::CodecContext context(avcodec_alloc_context3(codec));
    if (!context) return false;
    // The context frees its extradata with av_free, so it has to come from libav's allocator. The
    // zeroed padding is there for the bitstream reader, which may read past the end.
    context->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context->extradata) return false;
    std::memcpy(context->extradata, extradata.data(), extradata.size());
    context->extradata_size = int(extradata.size());
    context->pkt_timebase = AVRational{1, 90000};
    // Slice threads add no delay; frame threads hold pictures back, but share out a stream of
    // one slice a picture.
    context->thread_type = frameThreads_ > 1 ? FF_THREAD_FRAME : FF_THREAD_SLICE;
    context->thread_count = frameThreads_ > 1 ? frameThreads_ : threadCount_;
    // The stream comes from the network: a picture larger than any level allows is refused
    // before the decoder allocates it.
    context->max_pixels = maxPixels;
    // Parameter sets the decoder cannot read fail the opening instead of being passed over.
    const int recognition = context->err_recognition;
    context->err_recognition |= AV_EF_EXPLODE;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return false;
    context->err_recognition = recognition;
    // The members change only once the decoder is open; every earlier return leaves session_
    // empty.
    session_ = std::move(context);
    format_ = std::move(extradata);
    waitingForKeyFrame = true;
    sizePending_ = true;
    return true;
}

ffmpeg::Packet H264StreamDecoder::makePacket(const std::vector<std::span<const uint8_t>>& units, size_t bytes) {
    // The pool is replaced only when an access unit outgrows it, with half as much again to spare.
    // With 64 bytes of padding, 10,000 bytes make a pool of 15,064, which then serves units up to
    // 15,000 bytes. Buffers of the old pool that are still in use stay valid until released.
    if (!packetPool_ || packetPoolSize_ < bytes + AV_INPUT_BUFFER_PADDING_SIZE) {
        packetPoolSize_ = bytes + bytes / 2 + AV_INPUT_BUFFER_PADDING_SIZE;
        packetPool_.reset(av_buffer_pool_init(packetPoolSize_, nullptr));
        if (!packetPool_) return nullptr;
    }
    ffmpeg::Packet packet = ffmpeg::makePacket();
    if (!packet) return nullptr;
    // The packet holds a reference to its buffer, so the decoder can keep the data after decode
    // returns without copying it.
    packet->buf = av_buffer_pool_get(packetPool_.get());
    if (!packet->buf) return nullptr;
    packet->data = packet->buf->data;
    packet->size = int(bytes);
    uint8_t* at = packet->data;
    for (const auto& unit : units) {
        std::memcpy(at, startCode, sizeof startCode);
        std::memcpy(at + sizeof startCode, unit.data(), unit.size());
        at += sizeof startCode + unit.size();
    }
    // Pool buffers come back with old bytes in them, so the padding is cleared for every packet.
    std::memset(at, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    return packet;
}

PixelBufferRef H264StreamDecoder::convert(const AVFrame& frame) {
    // The key holds all the frame properties the scaler is set up with; a change in any of them
    // rebuilds it.
    const auto key = std::tuple(frame.width, frame.height, frame.format, swsMatrix(frame), int(fullRange(frame)));
    if (!sws_ || key != swsKey_) {
        sws_.reset(sws_alloc_context());
        if (!sws_) return nullptr;
        SwsContext* s = sws_.get();
        av_opt_set_int(s, "srcw", frame.width, 0);
        av_opt_set_int(s, "srch", frame.height, 0);
        av_opt_set_int(s, "src_format", frame.format, 0);
        av_opt_set_int(s, "dstw", frame.width, 0);
        av_opt_set_int(s, "dsth", frame.height, 0);
        av_opt_set_int(s, "dst_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(s, "sws_flags", SWS_BILINEAR, 0);
        av_opt_set_int(s, "threads", threadCount_, 0);
        if (sws_init_context(s, nullptr, nullptr) < 0) {
            // A context that failed to initialise must not stay, or a later frame whose key equals
            // the stored one would use it.
            sws_.reset();
            return nullptr;
        }
        const int* matrix = sws_getCoefficients(std::get<3>(key));
        // The source range follows the frame, while the BGRA output is always full range.
        // Brightness 0 and 1 << 16 for contrast and saturation, which is 1.0 in 16.16 fixed point,
        // leave the picture unadjusted.
        sws_setColorspaceDetails(s, matrix, std::get<4>(key), matrix, 1, 0, 1 << 16, 1 << 16);
        swsKey_ = key;
    }
    if (!pictures_ || pictures_->width() != frame.width || pictures_->height() != frame.height)
        pictures_ = PixelBufferPool::create(PixelFormat::bgra, frame.width, frame.height);
    PixelBufferRef picture = pictures_ ? pictures_->acquire() : nullptr;
    if (!picture) return nullptr;
    // The destination frame points at the picture's memory; its buffer reference frees nothing.
    ffmpeg::Frame target = ffmpeg::makeFrame();
    if (!target) return nullptr;
    target->format = AV_PIX_FMT_BGRA;
    target->width = frame.width;
    target->height = frame.height;
    target->data[0] = picture->data(0);
    target->linesize[0] = int(picture->stride(0));
    // With no buffer set, sws_scale_frame would allocate memory of its own and leave the picture
    // unwritten.
    target->buf[0] = av_buffer_create(picture->data(0), picture->allocationSize(), [](void*, uint8_t*) {}, nullptr, 0);
    if (!target->buf[0]) return nullptr;
    if (sws_scale_frame(sws_.get(), target.get(), &frame) < 0) return nullptr;
    return picture;
}

}  // namespace velmorant
