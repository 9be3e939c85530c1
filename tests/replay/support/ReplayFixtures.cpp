#include "replay/support/ReplayFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "base/FFmpeg.h"

extern "C" {
#include <libavutil/opt.h>
}
#include "recording/SegmentWriter.h"

namespace velmorant::test {

std::shared_ptr<const SegmentIndex> FakeFrameSource::index() const {
    std::lock_guard g(lock_);
    ++indexReads_;
    return index_;
}

std::optional<FrameRange> FakeFrameSource::ringRange() const {
    std::lock_guard g(lock_);
    if (ring_.empty()) return std::nullopt;
    return FrameRange{ring_.begin()->first, ring_.rbegin()->first};
}

std::optional<EncodedSample> FakeFrameSource::ringSample(int64_t frame) const {
    std::lock_guard g(lock_);
    auto it = ring_.find(frame);
    if (it == ring_.end()) return std::nullopt;
    return it->second;
}

std::vector<TimedAudioPacket> FakeFrameSource::audioPackets(const MediaTime& from, const MediaTime& to) const {
    std::lock_guard guard(lock_);
    std::vector<TimedAudioPacket> found;
    for (const auto& p : audio_) {
        MediaTime end = p.timelineTime + MediaTime::make(p.packet.frameCount, int32_t(p.packet.format.sampleRate));
        if (end > from && p.timelineTime < to) found.push_back(p);
    }
    return found;
}

void FakeFrameSource::putAudio(TimedAudioPacket packet) {
    std::lock_guard guard(lock_);
    audio_.push_back(std::move(packet));
    std::stable_sort(audio_.begin(), audio_.end(),
                     [](const auto& a, const auto& b) { return a.timelineTime < b.timelineTime; });
}

void FakeFrameSource::setIndex(std::optional<SegmentIndex> index) {
    std::shared_ptr<const SegmentIndex> published;
    if (index) published = std::make_shared<const SegmentIndex>(std::move(*index));
    std::lock_guard g(lock_);
    index_ = std::move(published);
}

void FakeFrameSource::putInRing(int64_t frame, EncodedSample sample) {
    std::lock_guard g(lock_);
    ring_[frame] = std::move(sample);
}

void FakeFrameSource::clearRing() {
    std::lock_guard g(lock_);
    ring_.clear();
}

int FakeFrameSource::indexReads() const {
    std::lock_guard g(lock_);
    return indexReads_;
}

CaptureFormat fixtureFormat(FrameRate rate, int width, int height) {
    CaptureFormat format;
    format.width = width;
    format.height = height;
    format.frameRate = rate;
    format.pixelFormat = CapturePixelFormat::yuv422_8bit;
    return format;
}

LongGopFrames::LongGopFrames(FrameRate rate, int gop) : rate_(rate), gop_(gop) {
    auto d = std::make_shared<CodecDescription>();
    d->kind = CodecDescription::Kind::video;
    d->fourcc = fourCC("mp4v");
    d->codecName = "mpeg4";
    d->width = 64;
    d->height = 64;
    format_ = d;
}

LongGopFrames::~LongGopFrames() = default;

std::vector<EncodedSample> LongGopFrames::encode(int64_t first, int64_t last) {
    ffmpeg::quietLogging();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) throw std::runtime_error("FFmpeg has no mpeg4 encoder");
    ffmpeg::CodecContext encoder(avcodec_alloc_context3(codec));
    encoder->width = 64;
    encoder->height = 64;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = AVRational{rate_.duration, rate_.timescale};
    encoder->gop_size = gop_;
    encoder->max_b_frames = 0;
    // Each picture differs from the last: keep the encoder from making every one a key frame.
    av_opt_set_int(encoder.get(), "sc_threshold", 1'000'000'000, AV_OPT_SEARCH_CHILDREN);
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0) throw std::runtime_error("cannot open the mpeg4 encoder");
    std::vector<EncodedSample> out;
    auto packet = ffmpeg::makePacket();
    auto collect = [&] {
        while (avcodec_receive_packet(encoder.get(), packet.get()) >= 0) {
            EncodedSample sample;
            sample.data = std::make_shared<const std::vector<uint8_t>>(packet->data, packet->data + packet->size);
            sample.pts = rate_.time(packet->pts);
            sample.dts = sample.pts;
            sample.duration = rate_.frameDurationTime();
            sample.keyFrame = packet->flags & AV_PKT_FLAG_KEY;
            sample.description = format_;
            out.push_back(std::move(sample));
            av_packet_unref(packet.get());
        }
    };
    for (int64_t n = first; n <= last; ++n) {
        auto picture = ffmpeg::makeFrame();
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = picture->height = 64;
        if (av_frame_get_buffer(picture.get(), 0) < 0) throw std::runtime_error("frame buffer");
        for (int plane = 0; plane < 3; ++plane) {
            int size = plane == 0 ? 64 : 32;
            uint8_t value = plane == 0 ? uint8_t(16 + 8 * (n % 25)) : uint8_t(128);
            for (int row = 0; row < size; ++row) std::memset(picture->data[plane] + row * picture->linesize[plane], value, size_t(size));
        }
        picture->pts = n;
        if (avcodec_send_frame(encoder.get(), picture.get()) < 0) throw std::runtime_error("mpeg4 encoding failed");
        collect();
    }
    avcodec_send_frame(encoder.get(), nullptr);
    collect();
    return out;
}

RecordingSegment segmentRecord(std::filesystem::path url, int64_t index, int64_t first, int64_t last,
                               const CaptureFormat& format) {
    RecordingSegment segment;
    segment.id = Uuid::random();
    segment.index = index;
    segment.url = std::move(url);
    segment.format = format;
    segment.firstFrame = first;
    segment.lastFrame = last;
    segment.state = RecordingSegment::State::complete;
    return segment;
}

namespace {

// Writes the pictures (frame number, picture) and, with `audio`, one frame of sound with each;
// returns the file's size.
int64_t writeFile(const std::filesystem::path& url, const CaptureFormat& format, const VideoFormatDescription& video,
                  std::optional<AudioFormat> audio, const std::vector<std::pair<int64_t, EncodedSample>>& pictures) {
    SegmentWriter writer(url, format.frameRate, video, audio);
    if (pictures.empty() || !writer.start(pictures.front().first)) throw std::runtime_error("segment did not start");
    const int64_t samplesPerFrame =
        audio ? int64_t(std::llround(double(audio->sampleRate) * format.frameRate.duration / format.frameRate.timescale))
              : 0;
    for (const auto& [f, picture] : pictures) {
        if (!writer.append(picture, f)) throw std::runtime_error("picture refused");
        if (audio)
            writer.append(pcmPacket(*audio, samplesPerFrame, MediaTime::make(f * samplesPerFrame, int32_t(audio->sampleRate))));
    }
    SegmentWriter::FinishResult result = writer.finish();
    if (auto* bytes = std::get_if<int64_t>(&result)) return *bytes;
    throw std::runtime_error(std::get<OperatorError>(result).message());
}

std::filesystem::path segmentURL(const std::filesystem::path& folder, int64_t index) {
    return folder / fmt::format("segment_{:06d}.mov", index);
}

}  // namespace

RecordingSegment writeSegment(const std::filesystem::path& folder, int64_t index, int64_t first,
                              const std::vector<EncodedSample>& samples, const CaptureFormat& format) {
    if (samples.empty()) throw std::runtime_error("no samples");
    std::vector<std::pair<int64_t, EncodedSample>> pictures;
    for (size_t i = 0; i < samples.size(); ++i) pictures.emplace_back(first + int64_t(i), samples[i]);
    auto segment = segmentRecord(segmentURL(folder, index), index, first, first + int64_t(samples.size()) - 1, format);
    segment.byteSize = writeFile(segment.url, format, samples.front().description, std::nullopt, pictures);
    return segment;
}

RecordingSegment writeSegment(const std::filesystem::path& folder, int64_t index, int64_t first, int64_t last,
                              ProResFrames& frames, const CaptureFormat& format, std::optional<AudioFormat> audio,
                              const Uuid& seriesID, const std::set<int64_t>& dropped) {
    std::vector<std::pair<int64_t, EncodedSample>> pictures;
    for (int64_t f = first; f <= last; ++f)
        if (!dropped.contains(f)) pictures.emplace_back(f, frames.frame(f));
    auto segment = segmentRecord(segmentURL(folder, index), index, first, last, format);
    segment.seriesID = seriesID;
    segment.audio = audio;
    segment.byteSize = writeFile(segment.url, format, frames.format(), audio, pictures);
    return segment;
}

SegmentIndex fixtureIndex(std::vector<RecordingSegment> segments, const CaptureFormat& format) {
    RecordingSeries series;
    series.id = segments.empty() ? Uuid::random() : segments.front().seriesID;
    series.format = format;
    return SegmentIndex(series, std::move(segments));
}

int lumaToFrameMod25(int luma8) {
    int k = int(std::lround((luma8 - 16) / 8.0));
    if (k < 0 || k > 24 || std::abs(luma8 - (16 + 8 * k)) > 2) return -1;
    return k;
}

}  // namespace velmorant::test
