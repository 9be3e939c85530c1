/*
 * Turns the video and audio records of one receive run into capture frames and packets, and
 * decides when the source counts as silent. picture() and sound() refuse unusable records first
 * and then both ask streamTime() for the time, so the first timestamp of either kind is zero for
 * both. A finished picture also sets lastVideoHost_, which isSilent() and takeWarning() read.
 * Nothing here is locked, so calls on one object must not overlap.
 */
#include "devices/ndi/NDIReceiveRun.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "base/Int32Samples.h"

namespace velmorant {

namespace {
constexpr int64_t ticksPerSecond = 10'000'000;  // runtime timestamps are in 100 ns units
constexpr int64_t undefinedTimestamp = std::numeric_limits<int64_t>::max();
}  // namespace

NDIReceiveRun::NDIReceiveRun(HostClock& clock) : clock_(clock), startHost_(clock.now()) {}

std::optional<CapturePixelFormat> NDIReceiveRun::pixelFormat(uint32_t fourCC) {
    if (fourCC == ndiFourCC('U', 'Y', 'V', 'Y')) return CapturePixelFormat::yuv422_8bit;
    if (fourCC == ndiFourCC('B', 'G', 'R', 'A') || fourCC == ndiFourCC('B', 'G', 'R', 'X'))
        return CapturePixelFormat::bgra8;
    return std::nullopt;
}

VideoColorspace NDIReceiveRun::colorspace(int64_t height) {
    // Height alone decides: 576 gives rec601, 720 and 1080 give rec709, 2160 gives rec2020.
    if (height < 720) return VideoColorspace::rec601;
    if (height <= 1080) return VideoColorspace::rec709;
    return VideoColorspace::rec2020;
}

FrameRate NDIReceiveRun::frameRate(int32_t n, int32_t d) {
    // A record without a rate, 0/0, becomes 30000/1001, about 29.97 fps. The fallback for d also
    // keeps the division from dividing by zero.
    const double num = n < 1 ? 30000.0 : double(n);
    const double den = d <= 0 ? 1001.0 : double(d);
    return FrameRate::fromFps(num / den);
}

bool NDIReceiveRun::interleaveStereo(const VVNDIAudio& audio, std::vector<float>& out) {
    const size_t samples = size_t(audio.samples);
    const size_t planeBytes = samples * sizeof(float);
    size_t strideBytes = audio.channelStride > 0 ? size_t(audio.channelStride) : planeBytes;
    // The stride is in bytes but the planes are addressed in floats, so it has to be a multiple of
    // 4. With 1024 samples and a stride of 4096 the right plane begins at float 1024; a stride of
    // 4000 would reach back into the left one and is refused.
    if (strideBytes < planeBytes || strideBytes % sizeof(float) != 0) return false;
    const float* left = audio.data;
    const float* right = audio.channels >= 2 ? audio.data + strideBytes / sizeof(float) : left;
    out.resize(samples * 2);
    float* o = out.data();
    for (size_t i = 0; i < samples; ++i) {
        o[2 * i] = left[i];
        o[2 * i + 1] = right[i];
    }
    return true;
}

std::optional<MediaTime> NDIReceiveRun::streamTime(int64_t timestamp, int64_t now, int32_t timescale) {
    if (timestamp != undefinedTimestamp) {
        if (!timeBase_) timeBase_ = timestamp;
        // With a base of 5,000,000 a timestamp of 15,000,000 lies 10,000,000 ticks, one second,
        // into the stream; 4,000,000 would give a negative time and is refused.
        if (timestamp < *timeBase_) return std::nullopt;
        return MediaTime::make(timestamp - *timeBase_, int32_t(ticksPerSecond)).convertScale(timescale);
    }
    // Records without a timestamp count from the host time of the first such record, a base
    // separate from timeBase_.
    if (!hostBase_) hostBase_ = now;
    return MediaTime::make(now - *hostBase_, 1'000'000'000).convertScale(timescale);
}

std::optional<CaptureFrame> NDIReceiveRun::picture(const VVNDIVideo& video) {
    if (video.width < 1 || video.height < 1 || !video.data) return std::nullopt;
    const auto format = pixelFormat(video.fourCC);
    if (!format) return std::nullopt;
    const int64_t bytesPerPixel = *format == CapturePixelFormat::yuv422_8bit ? 2 : 4;
    // Rows of more than INT32_MAX bytes are no picture a runtime can hold.
    if (int64_t(video.width) * 4 > std::numeric_limits<int32_t>::max()) return std::nullopt;
    const int64_t rowBytes = int64_t(video.width) * bytesPerPixel;
    // A stride below 1 means packed rows: 1920 UYVY pixels then take 3840 bytes.
    const int64_t sourceStride = video.lineStride < 1 ? rowBytes : int64_t(video.lineStride);
    if (sourceStride < rowBytes) return std::nullopt;

    const PixelFormat bufferFormat = pixelBufferFormat(*format);
    if (!pool_ || pool_->width() != video.width || pool_->height() != video.height ||
        pool_->format() != bufferFormat)
        pool_ = PixelBufferPool::create(bufferFormat, video.width, video.height, poolMinimum);
    auto buffer = pool_->acquire(poolLimit);
    if (!buffer) return std::nullopt;

    const int64_t now = clock_.now();
    const FrameRate rate = frameRate(video.frameRateN, video.frameRateD);
    // Asked for only after the checks and the buffer, so a refused picture never sets the time
    // base.
    const auto time = streamTime(video.timestamp, now, rate.timescale);
    if (!time) return std::nullopt;

    const size_t copy = std::min<size_t>(buffer->rowBytes(), size_t(rowBytes));
    const uint8_t* source = video.data;
    uint8_t* target = buffer->data();
    for (int32_t y = 0; y < video.height; ++y) {
        std::memcpy(target, source, copy);
        source += sourceStride;
        target += buffer->stride();
    }

    CaptureFrame frame;
    frame.pixelBuffer = std::move(buffer);
    frame.format.width = video.width;
    frame.format.height = video.height;
    frame.format.frameRate = rate;
    frame.format.scanMode = ScanMode::progressive;
    frame.format.pixelFormat = *format;
    frame.format.colorspace = colorspace(video.height);
    frame.streamTime = *time;
    frame.duration = rate.frameDurationTime();
    frame.hostTime = HostTime::toMediaTime(now);
    frame.hasValidSignal = true;
    // Only a finished picture ends an outage, and clearing warned_ lets the same text be given
    // again in the next one. Sound touches neither, so a source that sends sound alone still
    // counts as silent.
    lastVideoHost_ = now;
    warned_.reset();
    return frame;
}

std::optional<CaptureAudioPacket> NDIReceiveRun::sound(const VVNDIAudio& audio) {
    if (!audio.data || audio.sampleRate < 1 || audio.samples < 1 || audio.channels < 1) return std::nullopt;
    if (audio.samples > std::numeric_limits<int32_t>::max() / 4) return std::nullopt;
    if (!interleaveStereo(audio, stereo_)) return std::nullopt;
    const std::vector<float>* stereo = &stereo_;
    std::vector<float> resampled;
    if (audio.sampleRate != soundRate) {
        if (!resampler_ || audio.sampleRate != resamplerRate_) {
            // The ratio is source rate over target rate, 0.91875 for 44100 Hz. The resampler is
            // kept between packets and made anew only when the rate changes.
            resampler_ = std::make_unique<StereoResampler>(double(audio.sampleRate) / double(soundRate));
            resamplerRate_ = audio.sampleRate;
        }
        resampled = resampler_->process(stereo_);
        stereo = &resampled;
    }
    // Less than one left/right pair ends here, before streamTime() could set a base from it.
    if (stereo->size() < 2) return std::nullopt;

    const int64_t now = clock_.now();
    const auto time = streamTime(audio.timestamp, now, soundRate);
    if (!time) return std::nullopt;

    const size_t frames = stereo->size() / 2;
    auto bytes = std::make_shared<std::vector<uint8_t>>(frames * 2 * sizeof(int32_t));
    auto* out = reinterpret_cast<int32_t*>(bytes->data());
    const float* in = stereo->data();
    toInt32Samples(in, out, frames * 2);

    CaptureAudioPacket packet;
    packet.data = std::move(bytes);
    packet.frameCount = int64_t(frames);
    packet.format = AudioFormat{soundRate, 2, 32};
    packet.streamTime = *time;
    packet.hostTime = HostTime::toMediaTime(now);
    return packet;
}

// Before the first picture the silence is measured from the start of the run. Exactly 1.5 s is not
// silent yet.
bool NDIReceiveRun::isSilent(int64_t now) const { return now - lastVideoHost_.value_or(startHost_) > silenceNanos; }

std::optional<std::string> NDIReceiveRun::takeWarning(const std::string& name, int64_t now) {
    if (!isSilent(now)) return std::nullopt;
    std::string text = lastVideoHost_
                           ? "The NDI source " + name + " stopped sending. It is picked up again by itself when it comes back."
                           : "The NDI source " + name + " is not sending yet.";
    // An empty warned_ equals no text, so the first warning of an outage gets through.
    if (warned_ == text) return std::nullopt;
    warned_ = text;
    return text;
}

}  // namespace velmorant
