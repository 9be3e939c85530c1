#pragma once
// Decodes H.264 access units in Annex B form (the payload of a transport stream's video units)
// into BGRA pictures with libavcodec's h264 decoder, converted by libswscale with the matrix the
// stream's VUI names. Access units go in in decoding order, as they arrive; pictures come out in
// presentation order, each with the timestamp of its own access unit as the decoder reorders
// them. Streams without B-frames give each picture inside the call that fed it (with frame
// threads, `frameThreads` − 1 access units later); streams with B-frames give it a few access
// units later.
//
// Owned by one reader and called from its queue only (no locking).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "base/FFmpeg.h"
#include "base/PixelBuffer.h"

namespace velmorant {

class H264StreamDecoder {
public:
    /// Receives a decoded picture and its presentation timestamp (90 kHz ticks). Runs inside
    /// `decode`; keep a reference to the picture to use it later.
    using Output = std::function<void(const PixelBufferRef& picture, int64_t pts)>;

    /// The largest picture decoded: the 139,264 macroblocks of H.264's largest level (6.2).
    static constexpr int64_t maxPixels = int64_t(139'264) * 16 * 16;

    /// `threadCount` slice threads for decoding and conversion (0: one per core). With
    /// `frameThreads` over 1 the decoder works on that many pictures at once instead, holding
    /// each back by `frameThreads` − 1 pictures: a stream of one slice a picture (what most
    /// senders send) is then shared out over several cores.
    explicit H264StreamDecoder(int threadCount = 0, int frameThreads = 1);
    ~H264StreamDecoder();
    H264StreamDecoder(const H264StreamDecoder&) = delete;
    H264StreamDecoder& operator=(const H264StreamDecoder&) = delete;

    /// Feeds one access unit with its 90 kHz timestamps and hands every picture the decoder gives
    /// back to `output`. Nothing decodes before the parameter sets and, after every new decoder
    /// session, before the first access unit with an IDR slice. Takes any bytes.
    void decode(std::span<const uint8_t> accessUnit, int64_t pts, std::optional<int64_t> dts,
                const Output& output);

    /// The NAL units of Annex B bytes (views into `bytes`), without their start codes; bytes
    /// before the first start code are ignored and empty units left out.
    static std::vector<std::span<const uint8_t>> nalUnits(std::span<const uint8_t> bytes);

    /// While set, access units without an IDR slice are dropped. Set at first and by every new
    /// session; an owner may set it to make the decoder wait for the next IDR picture.
    bool waitingForKeyFrame = true;

    const std::optional<std::vector<uint8_t>>& sps() const { return sps_; }
    const std::optional<std::vector<uint8_t>>& pps() const { return pps_; }
    bool hasSession() const { return bool(session_); }

private:
    bool makeSession();
    /// Ends the current session, first handing out the pictures it still holds.
    void retireSession(const Output& output);
    void receive(const Output& output);
    ffmpeg::Packet makePacket(const std::vector<std::span<const uint8_t>>& units, size_t bytes);
    PixelBufferRef convert(const AVFrame& frame);

    int threadCount_;
    int frameThreads_;
    std::optional<std::vector<uint8_t>> sps_, pps_;
    /// The parameter sets in Annex B form that the session was built from; cleared by a change.
    std::optional<std::vector<uint8_t>> format_;
    ffmpeg::CodecContext session_;
    /// The size line is logged with the first picture of a session, when the size is known.
    bool sizePending_ = false;

    struct BufferPoolDeleter {
        void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
    };
    std::unique_ptr<AVBufferPool, BufferPoolDeleter> packetPool_;
    size_t packetPoolSize_ = 0;
    ffmpeg::Frame frame_;
    ffmpeg::Sws sws_;
    std::tuple<int, int, int, int, int> swsKey_{};  // width, height, format, matrix, full range
    std::shared_ptr<PixelBufferPool> pictures_;
};

}  // namespace velmorant
