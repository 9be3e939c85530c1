#pragma once
// One USB camera's picture stream as the capture device drives it: the formats it lists, the
// format and frame duration it runs, and the newest picture it has ready. `V4L2Backend` reads a
// real /dev/video node; tests drive a simulated camera through the same interface.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/MediaTime.h"

namespace velmorant {

/// Four-character codes of the picture layouts cameras deliver.
namespace UvcFourcc {
constexpr uint32_t make(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t uyvy = make('U', 'Y', 'V', 'Y');
constexpr uint32_t yuyv = make('Y', 'U', 'Y', 'V');
constexpr uint32_t mjpeg = make('M', 'J', 'P', 'G');
constexpr uint32_t jpeg = make('J', 'P', 'E', 'G');
constexpr uint32_t nv12 = make('N', 'V', '1', '2');
constexpr uint32_t yuv420 = make('Y', 'U', '1', '2');
/// "YUYV"; non-printable bytes as '.'.
std::string text(uint32_t fourcc);
/// Motion-JPEG in either of its codes.
inline bool isMotionJPEG(uint32_t fourcc) { return fourcc == mjpeg || fourcc == jpeg; }
}  // namespace UvcFourcc

/// Rates a format runs at: a discrete interval is a range whose ends are equal.
struct UvcFrameRateRange {
    double minFrameRate = 0;
    double maxFrameRate = 0;
    /// The fastest rate's frame duration (the smallest interval).
    MediaTime minFrameDuration;
    /// The slowest rate's frame duration.
    MediaTime maxFrameDuration;

    static UvcFrameRateRange discrete(int64_t numerator, int32_t denominator);
    static UvcFrameRateRange between(MediaTime fastest, MediaTime slowest);
    bool operator==(const UvcFrameRateRange&) const = default;
};

/// One camera format: a picture layout at one size, with its rate ranges.
struct UvcFormat {
    uint32_t fourcc = 0;
    int width = 0;
    int height = 0;
    std::vector<UvcFrameRateRange> ranges;
    bool operator==(const UvcFormat&) const = default;
};

/// The newest picture a camera has ready. `data` points into the camera's own buffer and stays
/// valid until the next `readFrame`, `stopStreaming` or `close`.
struct UvcSample {
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint32_t fourcc = 0;
    int width = 0;
    int height = 0;
    /// Bytes per row of uncompressed layouts (0 for compressed ones).
    size_t bytesPerLine = 0;
    /// The driver's capture time on CLOCK_MONOTONIC, when it gives one.
    std::optional<int64_t> timestampNanos;
};

enum class UvcReadResult {
    frame,      // `sample` holds the newest picture
    timeout,    // nothing arrived in time
    badFrame,   // the driver handed out a picture that cannot be read; it was dropped
    unplugged,  // the camera is gone
};

/// A failure of the camera with the system's error number.
class UvcBackendError : public std::runtime_error {
public:
    UvcBackendError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

class UvcBackend {
public:
    virtual ~UvcBackend() = default;

    /// The formats the camera lists, in its order; empty when it cannot be asked.
    virtual std::vector<UvcFormat> formats() = 0;
    /// Opens the camera for capture; throws UvcBackendError (EACCES, EBUSY, ENODEV, ...).
    virtual void open() = 0;
    /// The format the camera runs now (size and layout; its ranges as listed), when open.
    virtual std::optional<UvcFormat> activeFormat() = 0;
    /// The frame duration the camera runs now; invalid when it does not say.
    virtual MediaTime activeFrameDuration() = 0;
    /// Sets the layout, size and frame duration; throws UvcBackendError.
    virtual void apply(const UvcFormat& format, MediaTime frameDuration) = 0;
    /// Starts delivery; throws UvcBackendError.
    virtual void startStreaming() = 0;
    /// Waits up to `timeoutMs` for a picture and hands out the newest one ready, older ones
    /// being given back to the camera (late pictures are dropped).
    virtual UvcReadResult readFrame(int timeoutMs, UvcSample& sample) = 0;
    /// Pictures the camera handed out that could not be read, since the last start.
    virtual uint64_t badFrames() const = 0;
    virtual void stopStreaming() = 0;
    /// Stops delivery and releases the camera; safe when not open.
    virtual void close() = 0;
};

}  // namespace velmorant
