#pragma once
// A Video4Linux2 driver answered from tables: the formats, sizes and intervals a camera lists,
// the format it runs, and the pictures it hands out, each with the byte count, buffer index,
// flags and time stamp the test scripts, so that wrong answers can be given on purpose.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <linux/videodev2.h>

#include "devices/uvc/V4L2Io.h"

namespace velmorant::test {

struct FakeV4L2Device {
    struct Size {
        bool stepwise = false;
        v4l2_frmsize_discrete discrete{};
        v4l2_frmsize_stepwise steps{};
        /// Discrete intervals; one entry of `intervalRange` instead when set.
        std::vector<v4l2_fract> intervals;
        std::optional<v4l2_frmival_stepwise> intervalRange;
    };
    struct Format {
        uint32_t fourcc = 0;
        std::vector<Size> sizes;
    };
    struct Delivery {
        std::vector<uint8_t> bytes;
        /// What the driver claims; the byte count when absent.
        std::optional<uint32_t> bytesused;
        /// Buffer index the driver names; the next queued one when absent.
        std::optional<uint32_t> index;
        uint32_t flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
        int64_t timestampNanos = 0;
        /// DQBUF fails with this error instead of handing out a buffer.
        int error = 0;
    };

    std::string card = "Test Camera";
    uint32_t deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    std::vector<Format> formats;
    int openError = 0;
    int streamOnError = 0;
    int setFormatError = 0;
    bool timePerFrame = true;
    uint32_t grantedBuffers = 4;
    uint32_t bufferLength = 0;  // 0: the format's picture size

    // The running state, as the driver keeps it.
    v4l2_pix_format pix{};
    v4l2_fract timeperframe{1, 30};
    std::deque<Delivery> ready;
    bool unplugged = false;
    /// Hands out the same prefilled picture forever (for measuring), without copying.
    std::optional<Delivery> endless;
};

class FakeV4L2Io final : public V4L2Io {
public:
    explicit FakeV4L2Io(FakeV4L2Device device) : device_(std::move(device)) {}
    ~FakeV4L2Io() override;

    /// Adds a picture to hand out.
    void deliver(FakeV4L2Device::Delivery delivery);
    void unplug();
    /// Runs `f` on the device's state under its lock.
    template <class F>
    auto with(F&& f) {
        std::lock_guard g(mutex_);
        return f(device_);
    }
    int openCount() const;
    /// Buffers currently queued to the driver (given back by the reader).
    size_t queuedBuffers() const;
    size_t mappedBuffers() const;

    int open(const std::string& path) override;
    void close(int fd) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    void* mmap(int fd, size_t length, int64_t offset) override;
    void munmap(void* address, size_t length) override;
    int poll(int fd, int timeoutMs) override;

private:
    int enumerate(unsigned long request, void* argument);
    mutable std::mutex mutex_;
    FakeV4L2Device device_;
    int opens_ = 0;
    int nextFd_ = 10;
    std::vector<std::vector<uint8_t>> buffers_;
    std::vector<bool> queued_, filled_;
    size_t mapped_ = 0;
    bool streaming_ = false;
};

/// The recorded tables of two devices.
namespace FakeCameras {
/// A webcam: MJPEG at 1920×1080 (30, 29.97, 25 fps), 1280×720 (60, 59.94, 50, 30) and
/// 640×480 (30); YUYV at 1280×720 (10 fps), 640×480 (30, 15) and 160×120 (30).
FakeV4L2Device webcam();
/// A capture box: UYVY at sizes 320×240 to 1920×1080 in steps of 16×8, any interval between
/// 1/60 and 1/1 s.
FakeV4L2Device captureBox();
}  // namespace FakeCameras

/// A picture of `format` at the size, filled with a gradient.
std::vector<uint8_t> packedPicture(int width, int height, uint8_t seed = 0);

}  // namespace velmorant::test
