#pragma once
// The state of one receive run of an NDI input, and the turning of the runtime's records into
// capture pictures and sound. Each run of a device has its own (pool, time bases, resampler,
// warning), so an old run that is still ending shares nothing with the new one. One thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/HostTime.h"
#include "base/PixelBuffer.h"
#include "base/StereoResampler.h"
#include "capture/CaptureAudioPacket.h"
#include "capture/CaptureFormat.h"
#include "capture/CaptureFrame.h"
#include "devices/ndi/VVNDI.h"

namespace velmorant {

class NDIReceiveRun {
public:
    /// Pictures of one pool that may exist at once; beyond it pictures are dropped.
    static constexpr size_t poolLimit = 16;
    static constexpr size_t poolMinimum = 6;
    /// Without a picture for this long the input has no signal.
    static constexpr int64_t silenceNanos = 1'500'000'000;
    static constexpr int32_t soundRate = 48000;

    explicit NDIReceiveRun(HostClock& clock = HostClock::system());

    /// The picture as a frame in a pooled buffer, or nothing when it cannot be taken (no size,
    /// no data, a size whose rows overflow, a line stride shorter than a row, another FourCC,
    /// a timestamp before the run's first, no pool buffer).
    std::optional<CaptureFrame> picture(const VVNDIVideo& video);
    /// The sound as interleaved stereo signed 32-bit at 48 kHz, timed at 48 kHz from the same
    /// bases as the pictures; nothing when it cannot be taken (no data, no samples, channels or
    /// rate, channel planes that overlap, a timestamp before the run's first, too few samples).
    /// The caller drops sound that comes before the device's first picture.
    std::optional<CaptureAudioPacket> sound(const VVNDIAudio& audio);

    /// When a picture came in last this run (host nanoseconds), if any.
    std::optional<int64_t> lastVideoHost() const { return lastVideoHost_; }
    int64_t startHost() const { return startHost_; }
    /// The warning for a silent source now, or nothing while pictures come. The same text is
    /// given once per outage (`takeWarning` returns it once).
    std::optional<std::string> takeWarning(const std::string& name, int64_t now);
    bool isSilent(int64_t now) const;

    static std::optional<CapturePixelFormat> pixelFormat(uint32_t fourCC);
    static VideoColorspace colorspace(int64_t height);
    /// N/D with N = 30000 when below 1 and D = 1001 when not above 0.
    static FrameRate frameRate(int32_t n, int32_t d);
    /// Left = channel 0, right = channel 1 (channel 0 again for mono); false when the planes
    /// would overlap.
    static bool interleaveStereo(const VVNDIAudio& audio, std::vector<float>& out);

private:
    /// The time of `timestamp` (100 ns units, INT64_MAX for none) at `timescale`; nothing for a
    /// timestamp before the run's first.
    std::optional<MediaTime> streamTime(int64_t timestamp, int64_t now, int32_t timescale);

    HostClock& clock_;
    const int64_t startHost_;
    std::shared_ptr<PixelBufferPool> pool_;
    std::optional<int64_t> timeBase_;
    std::optional<int64_t> hostBase_;
    std::optional<int64_t> lastVideoHost_;
    std::optional<std::string> warned_;
    std::unique_ptr<StereoResampler> resampler_;
    int32_t resamplerRate_ = 0;
    std::vector<float> stereo_;
};

}  // namespace velmorant
