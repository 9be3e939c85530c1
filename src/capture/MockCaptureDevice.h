#pragma once
// A test input that needs no hardware: it draws the test pattern with its tone, or loops a
// sample video file, paced by a timer at its format's frame rate, and delivers frames and audio
// packets to its delegate exactly as a capture card does.
//
// Pacing is anchored to the start: frame n is due n frame periods after it. A late tick makes
// up at most one extra frame; frame indexes are never skipped by timing, only when every picture
// of the pool is still held downstream (the slot's picture is then lost and told so, its index
// stays used, and its sound still goes out, as a card's would).
//
// Pictures and sound carry their stream time as media time too, so the switcher pairs each
// picture with its own sound even when a late tick hands two frames on at once.
#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "base/FFmpeg.h"
#include "base/HostTime.h"
#include "base/Json.h"
#include "base/PixelBuffer.h"
#include "base/RepeatingTimer.h"
#include "base/SerialQueue.h"
#include "capture/CaptureDevice.h"
#include "capture/SampleFileSource.h"
#include "capture/TestPatternGenerator.h"
#include "capture/ToneGenerator.h"

namespace velmorant {

class MockCaptureDevice final : public CaptureDevice {
public:
    /// What the device shows: the test pattern, or a looped file.
    struct Source {
        enum class Kind { testPattern, sampleFile };
        Kind kind = Kind::testPattern;
        std::filesystem::path url;  // sampleFile only

        static Source testPattern() { return {}; }
        static Source sampleFile(std::filesystem::path url) { return {Kind::sampleFile, std::move(url)}; }
        bool operator==(const Source&) const = default;
    };

    static constexpr const char* queueLabel = "com.torvanel.Ombrel.mock.capture";
    /// Pictures that may be out at once; the next frame slot's picture is lost beyond it. The
    /// switcher's ring alone keeps 16 pictures that carry a media time, and the recordings' encoders
    /// hold some more while they work.
    static constexpr size_t allocationThreshold = 32;

    /// `variant` 2 is the second pattern (bars reversed, label "CAM 2"). Pacing, frame host times
    /// and the start time are read from `clock`.
    MockCaptureDevice(Source source, CaptureFormat defaultFormat, int variant = 1,
                      HostClock& clock = HostClock::system());
    ~MockCaptureDevice() override;

    CaptureDeviceInfo info() const override { return info_; }
    bool isCapturing() const override { return isCapturing_.load(); }
    std::optional<CaptureFormat> activeFormat() const override;
    SignalStatus signalStatus() const override;
    /// Pattern: the 21 common formats, then their ten 1080-line ones again as 4:2:2 10-bit. File:
    /// the file's own format, or the pattern list when the file cannot be opened.
    std::vector<CaptureFormat> supportedFormats(CaptureConnection connection) const override;

    /// Stops a previous run, then starts: the pattern in the configuration's format, or the file
    /// in its own format. Throws the file's CaptureError, or `startFailed` when no picture pool
    /// can be made. Must not be called on the device's own queue.
    void start(const CaptureConfiguration& configuration) override;
    /// Waits for a tick in progress; nothing happens (and nothing is logged) when stopped.
    void stop() override;

    const Source& source() const { return source_; }
    int variant() const { return variant_; }
    /// Only remembered; a start never uses it.
    CaptureFormat defaultFormat() const;
    void setDefaultFormat(const CaptureFormat& format);
    /// Frame slots used since the start: the index of the next frame.
    int64_t frameCount() const { return frameCount_.load(); }

private:
    void stopRunning();
    void tick();
    void emitFrame(int64_t hostNanos);
    void fillFromFile(PixelBuffer& buffer);
    void fillPattern(PixelBuffer& buffer, int64_t index, const std::string& timecode);

    const Source source_;
    const int variant_;
    const CaptureDeviceInfo info_;
    HostClock& clock_;

    mutable std::mutex stateMutex_;  // the fields readable from any thread
    std::optional<CaptureFormat> activeFormat_;
    SignalStatus signalStatus_;
    CaptureFormat defaultFormat_;
    std::atomic<bool> isCapturing_{false};
    std::atomic<int64_t> frameCount_{0};

    std::mutex lifecycleMutex_;  // start and stop run one at a time

    // The run: written by start and stop while no tick can run, read by ticks on the queue.
    CaptureFormat runFormat_;
    std::string runLabel_;  // "TEST SOURCE 1080p25", "CAM 2 720p50"
    std::shared_ptr<PixelBufferPool> pool_;
    std::unique_ptr<TestPatternGenerator> generator_;
    std::unique_ptr<ToneGenerator> tone_;
    std::unique_ptr<SampleFileSource> file_;
    ffmpeg::Sws rgbConverter_;  // pattern into a BGRA/ARGB buffer
    std::array<ffmpeg::Sws, 3> bandConverters_;  // its changing rows, band by band
    int64_t startHostTime_ = 0;
    AudioFormat audioFormat_{48000, 8, 32};
    // Sample-frame fraction carried to the next video frame, in units of 1/timescale, so every
    // run of five frames at 30000/1001 adds up to exactly 8008 sample frames.
    int64_t audioRemainder_ = 0;
    Date sessionStartDate_;
    std::unique_ptr<RepeatingTimer> timer_;
    SerialQueue queue_;  // last: nothing else is torn down while it could still run a tick
};

}  // namespace velmorant
