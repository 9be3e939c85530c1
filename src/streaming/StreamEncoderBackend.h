#pragma once
// What the stream video encoder asks of a compression backend: sessions that take NV12
// pictures and hand back H.264 pictures as 4-byte length-prefixed NAL units with the AVC
// decoder configuration record of their stream. libavcodec provides the real one; tests give
// a simulated one that holds, fails and releases output on command.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/PixelBuffer.h"
#include "capture/FrameRate.h"

namespace velmorant {

struct StreamVideoSettings {
    int width = 1920;
    int height = 1080;
    FrameRate frameRate{1001, 30000};
    int64_t bitrate = 6'000'000;
    double keyframeIntervalSeconds = 2.0;

    /// Pictures between keyframes at most: the whole part of fps × interval.
    int keyframeIntervalFrames() const;
};

/// One compressed picture as a session delivers it.
struct EncoderSample {
    /// NAL units, each preceded by its 4-byte big-endian length.
    std::vector<uint8_t> data;
    double ptsSeconds = 0;
    bool notSync = false;
    /// The decoder configuration record of the stream so far; empty until the session has one.
    std::vector<uint8_t> avcC;
};

/// What came of one submitted picture.
struct EncoderOutput {
    /// 0, or the session's failure code.
    int32_t status = 0;
    /// The session chose not to code the picture.
    bool dropped = false;
    std::optional<EncoderSample> sample;
};

class EncoderSession {
public:
    /// A failure code saying that the session can no longer be used.
    static constexpr int32_t invalidSessionStatus = -12903;
    using OutputHandler = std::function<void(const EncoderOutput&)>;

    virtual ~EncoderSession() = default;
    virtual bool isHardwareAccelerated() const = 0;
    /// Hands an NV12 picture of the session's size to the encoder. `handler` is called once
    /// per picture, now or later on another thread, unless the session is invalidated first.
    /// Returns 0 or a failure code (the handler is then not called).
    virtual int32_t submit(const PixelBufferRef& picture, int64_t ptsMicroseconds, bool forceKeyframe,
                           OutputHandler handler) = 0;
    /// Stops the session; no handler is called after this returns.
    virtual void invalidate() = 0;
};

class EncoderBackend {
public:
    virtual ~EncoderBackend() = default;
    /// A new session, or null with the failure code in `status`.
    virtual std::unique_ptr<EncoderSession> makeSession(const StreamVideoSettings& settings, bool hardware,
                                                        int32_t& status) = 0;
};

}  // namespace velmorant
