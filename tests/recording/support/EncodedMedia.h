#pragma once
// Real compressed pictures and PCM packets for the recording tests: tiny ProRes frames from
// FFmpeg's "prores" encoder, handed over as the recording encoder hands over its output.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/EncodedSample.h"
#include "base/FormatDescription.h"
#include "base/PixelBuffer.h"
#include "capture/CaptureFormat.h"
#include "capture/FrameRate.h"
#include "capture/TimedAudioPacket.h"
#include "capture/ToneGenerator.h"

struct AVCodecContext;

namespace velmorant::test {

/// Encodes 64×64 yuv422p10le pictures to ProRes 422 ('apcn').
class ProResFrames {
public:
    explicit ProResFrames(FrameRate rate, int width = 64, int height = 64);
    ~ProResFrames();

    const VideoFormatDescription& format() const { return format_; }
    /// Frame `frameIndex` with pts = dts = frameIndex × the frame duration; its luma level
    /// encodes frameIndex mod 25, so decoded pictures can be told apart.
    EncodedSample frame(int64_t frameIndex);

private:
    FrameRate rate_;
    int width_, height_;
    AVCodecContext* encoder_ = nullptr;
    VideoFormatDescription format_;
};

/// `frameCount` sample frames of interleaved PCM in `format` (a quiet ramp) at `timelineTime`.
TimedAudioPacket pcmPacket(const AudioFormat& format, int64_t frameCount, MediaTime timelineTime);

/// The capture path's sound, as the test input makes it: one packet per picture at the picture's
/// time, as long as the picture's share of the sample rate with the remainder carried (1601 and
/// 1602 sample frames in turn at 29.97 and 48 kHz), holding the test tone, whose channel 0 bursts
/// (0.5 instead of 0.1) for 100 ms from every whole second of sound generated.
class ToneFeed {
public:
    ToneFeed(FrameRate rate, AudioFormat format);
    /// The packet of picture `frame`; call for frames 0, 1, 2 … in turn.
    TimedAudioPacket packet(int64_t frame);
    /// Sample frames generated with pictures 0 … frame − 1.
    int64_t samplesBefore(int64_t frame) const;

private:
    FrameRate rate_;
    AudioFormat format_;
    ToneGenerator tone_;
    int64_t remainder_ = 0;
};

/// Decodes every picture of the first video stream of a movie: its presentation time (on the
/// stream's time base) with the 8-bit luma of its first pixel; pictures that do not decode are
/// left out.
std::map<int64_t, int> decodedPictures(const std::filesystem::path& movie);

/// `decodedPictures` with each luma level turned back into the frame number mod 25 that
/// `ProResFrames` painted.
std::map<int64_t, int> decodedFrameNumbersMod25(const std::filesystem::path& movie);

/// Pictures that carry their own frame number: the low `codeBits` bits of it as black and
/// white blocks of `codeBlock` pixels along the top, which survive compression.
constexpr int codeBits = 16;
constexpr int codeBlock = 32;
/// Paints frame number `frame` into a '2vuy' picture at least `codeBits` × `codeBlock` wide.
void paintPictureCode(PixelBuffer& picture, int64_t frame);
/// Decodes every picture of the first video stream of a movie: its presentation time with the
/// frame number painted into it (its low `codeBits` bits).
std::map<int64_t, int> decodedPictureCodes(const std::filesystem::path& movie);

/// One stream of a movie as libavformat demuxes it.
struct DemuxedStream {
    bool isVideo = false;
    std::string codecName;  // "prores", "pcm_s32le", ...
    std::string codecTag;   // "apcn", "in32", ...
    int64_t timeBaseNum = 0, timeBaseDen = 0;
    int sampleRate = 0, channels = 0;
    std::vector<int64_t> pts;        // packet times on the time base, in file order
    std::vector<int64_t> byteSizes;  // packet sizes, in file order
    std::vector<bool> corrupt;       // packets cut short by the end of the file
    std::vector<std::vector<uint8_t>> data;  // packet bytes, in file order
};

/// Every stream of a movie file; empty when it cannot be opened.
std::vector<DemuxedStream> demux(const std::filesystem::path& movie);

/// Byte offsets of the top-level boxes of `type` ("moof", "moov", ...) in a movie file.
std::vector<uint64_t> topLevelBoxOffsets(const std::filesystem::path& movie, const char (&type)[5]);
/// Number of top-level boxes of `type` in a movie file.
int countTopLevelBoxes(const std::filesystem::path& movie, const char (&type)[5]);

}  // namespace velmorant::test
