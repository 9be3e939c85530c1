#pragma once
// A player of one media file on libavformat/libavcodec, driven by its owner's tick: no device
// renders it, so its clock is the host clock anchored at play and at every seek, and the owner
// asks it for the picture due at an item time and for the sound up to that time.
//
// Pictures come out as BGRA in pooled buffers (libswscale); only the picture the owner takes is
// converted. Sound comes out as float planar buffers at the file's rate, announced first by the
// rate and channel layout. Seeks are exact: back to the key frame before the target, then
// decode and drop up to it. An end time stops playback there; at the end the player pauses on
// its last picture and reports the end once.
//
// Owned by one caller and called from its serial queue only; decoding runs on that thread
// (libavcodec's own frame and slice threads do the heavy work).
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/FFmpeg.h"
#include "base/HostTime.h"
#include "base/PixelBuffer.h"

struct SwrContext;

namespace velmorant {

class MediaFilePlayer {
public:
    enum class Status { readyToPlay, failed };

    struct Picture {
        PixelBufferRef buffer;
        /// Item time (seconds from the file's start) at which the picture is to be shown.
        double displayTime = 0;
    };

    /// Told the sound's rate and channel layout once, before the first buffer.
    using SoundPrepared = std::function<void(double sampleRate, const AVChannelLayout& layout)>;
    /// One decoded buffer: `channels` planes of `frames` floats.
    using SoundBuffer = std::function<void(const float* const* planes, int channels, int frames)>;

    /// Opens the file at once; a file that cannot be opened or has neither pictures nor sound
    /// gives a `failed` player with FFmpeg's text in `errorText()`.
    MediaFilePlayer(const std::filesystem::path& file, SoundPrepared prepared, SoundBuffer sound,
                    HostClock& clock = HostClock::system());
    /// Opens an address: a file path, or an http or https URL (a file served over HTTP, or an
    /// HLS stream through FFmpeg's demuxer) read with `options` (cancellation, read time-out;
    /// certificates are checked). Opening blocks until the stream's information is read.
    /// With `maxVideoHeight` > 0 and several pictures to choose from (the variants of an HLS
    /// stream), the tallest no taller than that plays, else the smallest; the others are not read.
    MediaFilePlayer(const std::string& address, const ffmpeg::InputOptions& options, SoundPrepared prepared,
                    SoundBuffer sound, HostClock& clock = HostClock::system(), int maxVideoHeight = 0);
    ~MediaFilePlayer();
    MediaFilePlayer(const MediaFilePlayer&) = delete;
    MediaFilePlayer& operator=(const MediaFilePlayer&) = delete;

    Status status() const { return status_; }
    const std::string& errorText() const { return error_; }
    bool hasVideo() const { return video_ >= 0; }
    bool hasAudio() const { return audio_ >= 0; }
    /// Length of the file in seconds (0 when unknown).
    double duration() const { return duration_; }
    /// The video stream's average frame rate in frames per second (0 when unknown).
    double nominalFrameRate() const;
    /// Inside the sound callback: the item time of the buffer's first frame.
    double soundTime() const { return soundTime_; }

    /// Playback stops at `seconds` of item time.
    void setEndTime(double seconds) { endTime_ = seconds; }
    void play();
    void pause();
    /// 1 while playing, 0 otherwise.
    double rate() const { return rate_; }
    /// Item time at host time `hostNanos` (the clock's current time when none is given).
    double itemTime(std::optional<int64_t> hostNanos = std::nullopt) const;
    double currentTime() const { return itemTime(); }

    /// Exact seek: the next picture taken is the one shown at `seconds`, and sound resumes
    /// there. Anchors the clock at `seconds`. False when the file cannot be read there.
    bool seek(double seconds);

    /// Decodes up to `itemTime` and hands over the newest picture due by then that was not
    /// handed over before; sound up to `itemTime` goes to the sound callback. Reaching the end
    /// time or the file's end pauses the player on the end and marks the end. While playing,
    /// what falls due in the next tenth of a second is decoded after the picture is handed over.
    std::optional<Picture> advance(double itemTime);
    /// While playing: the host time at which the next decoded picture falls due (none when no
    /// picture is decoded ahead).
    std::optional<int64_t> nextPictureHostTime() const;
    /// True once after playback has reached the end.
    bool takeEnded();

private:
    struct Decoded {
        ffmpeg::Frame frame;
        double time = 0, duration = 0;
    };
    bool open(const std::string& address, const ffmpeg::InputOptions* options, int maxVideoHeight);
    /// The video stream to play under `maxVideoHeight`, or -1 for FFmpeg's own choice.
    int videoStreamUnder(int maxVideoHeight) const;
    bool openDecoder(int stream, ffmpeg::CodecContext& out);
    /// Reads and decodes until both streams hold something past `until`, or the file ends.
    void fill(double until);
    bool readOne();
    void drain(AVCodecContext* codec, int stream);
    void receive(AVCodecContext* codec, int stream);
    void deliverSound(double until);
    PixelBufferRef convert(const AVFrame& frame);
    double seconds(int64_t ts, int stream) const;
    void anchor(double itemTime);

    HostClock& clock_;
    SoundPrepared prepared_;
    SoundBuffer sound_;
    Status status_ = Status::failed;
    std::string error_;
    ffmpeg::InputContext input_;
    ffmpeg::CodecContext videoCodec_, audioCodec_;
    int video_ = -1, audio_ = -1;
    double startOffset_ = 0;
    double duration_ = 0;
    std::optional<double> endTime_;
    double rate_ = 0;
    int64_t anchorHost_ = 0;
    double anchorItem_ = 0;
    bool eof_ = false;
    bool ended_ = false;
    bool endReported_ = false;
    /// Pictures and sound before this item time are dropped (exact seek).
    double dropBefore_ = -1;
    std::deque<Decoded> pictures_;
    std::deque<Decoded> sounds_;
    double lastPictureTime_ = -1;
    double videoDecodedUntil_ = -1;
    double lastPictureEnd_ = 0;
    double soundDecodedUntil_ = -1;
    bool soundAnnounced_ = false;
    double soundTime_ = 0;
    ffmpeg::Packet packet_;
    ffmpeg::Sws sws_;
    SwrContext* swr_ = nullptr;
    int swrFormat_ = -1;
    std::vector<float> soundScratch_;
    std::shared_ptr<PixelBufferPool> pool_;
};

}  // namespace velmorant
