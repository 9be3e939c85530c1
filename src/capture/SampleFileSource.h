#pragma once
// Reads a video file in a loop for the sample-file test input: one picture per call in file
// order as 4:2:2 8-bit ('2vuy' byte order) at the format's size, and any amount of sound as
// 48 kHz stereo 32-bit interleaved PCM. At the end of the file it starts over by itself.
//
// Pictures come out the way the file asks them to be shown: a file with a quarter-turn display
// matrix gives upright pictures of the turned size, matching `format`. Conversion: video range
// out; the matrix follows the format's colour space (BT.601 below 720 lines, BT.709 up to 1080,
// BT.2020 above); the file's own range and matrix are read from its pictures, guessed from the
// height (the same rule) when it does not say.
//
// Pictures are decoded ahead on a thread of the source's own, a few at a time, so that the
// caller's pace does not stall where the file starts over. Not thread-safe otherwise: one thread
// uses a source at a time.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/PixelBuffer.h"
#include "capture/AVSync.h"
#include "capture/CaptureFormat.h"

namespace velmorant {

class SampleFileSource {
public:
    /// Opens the file (blocks while it is read). Throws CaptureError: `unsupportedFormat`
    /// "No video track in <name>", or `startFailed` when it cannot be read or decoded.
    explicit SampleFileSource(std::filesystem::path url);
    ~SampleFileSource();
    SampleFileSource(const SampleFileSource&) = delete;
    SampleFileSource& operator=(const SampleFileSource&) = delete;

    const std::filesystem::path& url() const { return url_; }
    const CaptureFormat& format() const { return format_; }
    /// 48000 Hz, 2 channels, 32 bits when the file has sound; absent when it has none.
    const std::optional<AudioFormat>& audioFormat() const { return audioFormat_; }

    /// The next picture, starting over after the last; null when the file cannot be read now.
    /// Waits while the picture is still being decoded.
    PixelBufferRef nextPixelBuffer();
    /// Pictures decoded ahead and waiting to be taken (none before the first is asked for).
    size_t picturesReady();
    /// Exactly `frames` sample frames (silence where the file's sound has run out); absent when
    /// there is no sound to read.
    std::optional<std::vector<uint8_t>> nextAudio(int64_t frames);

    /// The capture format a video track amounts to: its size as displayed, its nominal rate
    /// (30 fps when it declares none), progressive 4:2:2 8-bit, colour space by height.
    static CaptureFormat formatFor(const AVSync::VideoTrackInfo& info);

private:
    class Reader;
    /// A picture read ahead, with the pass over the file it belongs to.
    struct Ahead {
        PixelBufferRef picture;
        uint64_t pass = 0;
    };

    /// A fresh reader at the start of the file, of its pictures or of its sound only; throws
    /// CaptureError.
    std::unique_ptr<Reader> openReader(bool pictures) const;
    /// Decodes pictures ahead until stopped (the read-ahead thread).
    void readAhead();
    /// The next picture of the pictures reader and the pass it belongs to, starting the file
    /// over after its last; null when the file cannot be read now (read-ahead thread).
    PixelBufferRef readPicture(uint64_t& pass);
    /// Starts the sound over with a new pass of the pictures.
    void restartSound();

    std::filesystem::path url_;
    CaptureFormat format_;
    std::optional<AudioFormat> audioFormat_;
    AVSync::AssetTrack videoTrack_;
    std::optional<AVSync::AssetTrack> audioTrack_;
    AVSync::VideoTrackInfo videoInfo_;
    /// Touched by the read-ahead thread only once it runs.
    std::unique_ptr<Reader> pictures_;
    std::unique_ptr<Reader> sound_;
    std::vector<uint8_t> audioFIFO_;
    /// The pass of the last picture handed out.
    uint64_t pass_ = 0;

    std::mutex aheadMutex_;
    std::condition_variable aheadChanged_;
    std::deque<Ahead> ahead_;
    /// The read-ahead thread found nothing to read; it tries again when asked.
    bool unreadable_ = false;
    bool retry_ = false;
    bool stopping_ = false;
    std::thread reader_;  // started with the first picture asked for
};

}  // namespace velmorant
