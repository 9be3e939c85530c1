/*
 * Opens a segment movie, picks its first sound stream, seeks near the requested time and then
 * hands out one copied packet per call. Opening settles the stream, its time base and the
 * byte-swap width, which next() relies on for each packet.
 */
#include "replay/SegmentAudioReader.h"

#include <algorithm>

#include "base/OwnMovie.h"

namespace velmorant {

std::unique_ptr<SegmentAudioReader> SegmentAudioReader::open(const RecordingSegment& segment, const MediaTime& from) {
    std::unique_ptr<SegmentAudioReader> reader(new SegmentAudioReader());
    reader->context_ = openOwnMovie(segment.url).context;
    if (!reader->context_) return nullptr;
    for (unsigned i = 0; i < reader->context_->nb_streams && reader->stream_ < 0; ++i)
        if (reader->context_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) reader->stream_ = int(i);
    if (reader->stream_ < 0) return nullptr;
    AVStream* stream = reader->context_->streams[reader->stream_];
    reader->timeBaseNum_ = stream->time_base.num;
    reader->timeBaseDen_ = stream->time_base.den;
    // Remembers the bytes per sample for big-endian PCM; other codecs keep 0 and their bytes pass
    // through unchanged.
    switch (stream->codecpar->codec_id) {
        case AV_CODEC_ID_PCM_S16BE: reader->swapBytes_ = 2; break;
        case AV_CODEC_ID_PCM_S24BE: reader->swapBytes_ = 3; break;
        case AV_CODEC_ID_PCM_S32BE: reader->swapBytes_ = 4; break;
        default: break;
    }
    // Discarding the other streams lets the demuxer skip their packets, so pictures are not read
    // just to be thrown away.
    for (unsigned i = 0; i < reader->context_->nb_streams; ++i)
        reader->context_->streams[i]->discard = int(i) == reader->stream_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    reader->packet_ = ffmpeg::makePacket();
    if (from.isNumeric() && reader->timeBaseNum_ > 0) {
        // Converts the time to stream ticks: 3/2 s with a time base of 1/48000 gives 3 * 48000 /
        // (2 * 1) = 72000. The products are 128-bit so that large times do not overflow.
        int64_t ts = divideRoundingHalfAway(__int128(from.value) * reader->timeBaseDen_,
                                            __int128(from.timescale) * reader->timeBaseNum_);
        // Backwards to the packet holding `from`; a failed seek reads from the start instead.
        av_seek_frame(reader->context_.get(), reader->stream_, std::max<int64_t>(0, ts), AVSEEK_FLAG_BACKWARD);
    }
    return reader;
}

std::optional<SegmentAudioReader::Sample> SegmentAudioReader::next() {
    while (av_read_frame(context_.get(), packet_.get()) >= 0) {
        // Releases the packet's buffer on each way out of the loop body, including continue; the
        // bytes are therefore copied before returning.
        struct Unref {
            AVPacket* p;
            ~Unref() { av_packet_unref(p); }
        } unref{packet_.get()};
        if (packet_->stream_index != stream_ || packet_->pts == AV_NOPTS_VALUE) continue;
        auto data = std::make_shared<std::vector<uint8_t>>(packet_->data, packet_->data + packet_->size);
        // Reverses each whole sample in place: 24-bit 01 02 03 becomes 03 02 01. An incomplete
        // sample at the end is left alone.
        if (swapBytes_ > 0)
            for (size_t i = 0; i + size_t(swapBytes_) <= data->size(); i += size_t(swapBytes_))
                std::reverse(data->begin() + i, data->begin() + i + swapBytes_);
        return Sample{ffmpeg::toMediaTime(packet_->pts, AVRational{timeBaseNum_, timeBaseDen_}), std::move(data)};
    }
    return std::nullopt;
}

}  // namespace velmorant
