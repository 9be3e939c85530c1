/*
 * Drives a V4L2 capture node through V4L2Io, whose failures arrive as negative errno values.
 * open() lists the formats, apply() records what the driver settled on, and startStreaming() maps
 * the driver's buffers and queues them. Each readFrame() then lends out one of those buffers
 * through held_ and takes it back at the next call. stopStreaming() and close() undo these steps
 * in reverse.
 */
#include "devices/uvc/V4L2Backend.h"

#include <algorithm>
#include <utility>
#include <cstring>

#include <linux/videodev2.h>

namespace velmorant {

namespace {
// Drivers answer the enumerations until EINVAL; a broken one that never does is cut off here.
constexpr unsigned maxEnumerations = 256;
// In frames per second: an interval of 1/1000 s still passes, a shorter one does not.
constexpr double maxFrameRate = 1000;

struct StandardSize {
    int width, height;
};
// Offered inside a stepwise or continuous size range.
constexpr StandardSize standardSizes[] = {{640, 480},   {720, 480},   {720, 576},   {1280, 720},
                                          {1920, 1080}, {2560, 1440}, {3840, 2160}, {4096, 2160}};

bool sane(int width, int height) {
    return width > 0 && height > 0 && width <= V4L2Backend::maxDimension && height <= V4L2Backend::maxDimension;
}

// An interval of n/d seconds, unless it is 0/x, x/0 or faster than any camera.
std::optional<MediaTime> interval(const v4l2_fract& f) {
    // The denominator becomes a signed 32-bit timescale, so larger values are refused as well.
    if (f.numerator == 0 || f.denominator == 0 || f.denominator > uint32_t(INT32_MAX)) return std::nullopt;
    if (double(f.denominator) / double(f.numerator) > maxFrameRate) return std::nullopt;
    return MediaTime::make(f.numerator, int32_t(f.denominator));
}

// Asks for one index after another until the driver refuses. An unusable discrete interval is
// skipped without ending the list, and the result may be empty.
std::vector<UvcFrameRateRange> frameRates(V4L2Io& io, int fd, uint32_t fourcc, int width, int height) {
    std::vector<UvcFrameRateRange> ranges;
    for (unsigned i = 0; i < maxEnumerations; ++i) {
        v4l2_frmivalenum e{};
        e.index = i;
        e.pixel_format = fourcc;
        e.width = uint32_t(width);
        e.height = uint32_t(height);
        if (io.ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &e) != 0) break;
        if (e.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            if (auto d = interval(e.discrete)) ranges.push_back(UvcFrameRateRange::between(*d, *d));
            continue;
        }
        // The smallest interval is the fastest rate, so min and max swap their meaning when read
        // as rates. The step between them is not kept.
        auto fastest = interval(e.stepwise.min), slowest = interval(e.stepwise.max);
        if (fastest && slowest && fastest->seconds() <= slowest->seconds())
            ranges.push_back(UvcFrameRateRange::between(*fastest, *slowest));
        break;  // a stepwise answer is the only one
    }
    return ranges;
}

// Bytes an uncompressed picture needs, or 0 for layouts checked by their byte count only.
size_t pictureBytes(uint32_t fourcc, size_t bytesPerLine, int height) {
    switch (fourcc) {
        case V4L2_PIX_FMT_YUYV:
        case V4L2_PIX_FMT_UYVY: return bytesPerLine * size_t(height);
        case V4L2_PIX_FMT_NV12:
        // 4:2:0 chroma adds half the luma size: 640x480 at 640 bytes per line needs 460800 bytes.
        case V4L2_PIX_FMT_YUV420: return bytesPerLine * size_t(height) * 3 / 2;
        default: return 0;
    }
}

size_t minimumBytesPerLine(uint32_t fourcc, int width) {
    switch (fourcc) {
        case V4L2_PIX_FMT_YUYV:
        case V4L2_PIX_FMT_UYVY: return 2 * size_t(width);
        case V4L2_PIX_FMT_NV12:
        case V4L2_PIX_FMT_YUV420: return size_t(width);
        default: return 0;
    }
}

// Takes a positive errno, so callers negate what V4L2Io returned.
[[noreturn]] void fail(int code, const std::string& what) {
    throw UvcBackendError(code, what + ": " + std::strerror(code));
}
}  // namespace

V4L2Backend::V4L2Backend(std::string devicePath, V4L2Io& io) : path_(std::move(devicePath)), io_(io) {}

V4L2Backend::~V4L2Backend() { close(); }

std::optional<V4L2Backend::Capabilities> V4L2Backend::queryCapabilities(V4L2Io& io, int fd) {
    v4l2_capability cap{};
    if (io.ioctl(fd, VIDIOC_QUERYCAP, &cap) != 0) return std::nullopt;
    // capabilities covers the whole physical device, device_caps just this node. Without the
    // distinction, a camera's metadata node would look like one that captures video.
    const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    Capabilities out;
    // The length is bounded because a name that fills the array need not be terminated.
    out.card.assign(reinterpret_cast<const char*>(cap.card), strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
    // Streaming is required too, since readFrame() gets its pictures solely from mapped, queued
    // buffers.
    out.capturesVideo = (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
    return out;
}

// Walks layouts, then the sizes of each layout, then the rates of each size. Each level ends at
// the first index the driver refuses, and a size without usable rates is still listed.
std::vector<UvcFormat> V4L2Backend::enumerateFormats(V4L2Io& io, int fd) {
    std::vector<UvcFormat> out;
    for (unsigned f = 0; f < maxEnumerations; ++f) {
        v4l2_fmtdesc desc{};
        desc.index = f;
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (io.ioctl(fd, VIDIOC_ENUM_FMT, &desc) != 0) break;
        const uint32_t fourcc = desc.pixelformat;
        for (unsigned s = 0; s < maxEnumerations; ++s) {
            v4l2_frmsizeenum size{};
            size.index = s;
            size.pixel_format = fourcc;
            if (io.ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) != 0) break;
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                // Clamped before the cast, which could otherwise make a huge unsigned width
                // negative.
                const int w = int(std::min<uint32_t>(size.discrete.width, INT32_MAX));
                const int h = int(std::min<uint32_t>(size.discrete.height, INT32_MAX));
                if (sane(w, h)) out.push_back(UvcFormat{fourcc, w, h, frameRates(io, fd, fourcc, w, h)});
                continue;
            }
            const auto& r = size.stepwise;
            // A reported step of 0 would divide by zero in the remainder below.
            const uint32_t stepW = std::max<uint32_t>(r.step_width, 1), stepH = std::max<uint32_t>(r.step_height, 1);
            for (const auto& standard : standardSizes) {
                const auto w = uint32_t(standard.width), h = uint32_t(standard.height);
                if (w < r.min_width || w > r.max_width || h < r.min_height || h > r.max_height) continue;
                // The size must lie on the driver's grid. With a minimum width of 160 and a step
                // of 32, 1280 is 35 steps up and fits, while 720 would be 17.5 steps and is
                // skipped.
                if ((w - r.min_width) % stepW || (h - r.min_height) % stepH) continue;
                out.push_back(UvcFormat{fourcc, standard.width, standard.height,
                                        frameRates(io, fd, fourcc, standard.width, standard.height)});
            }
            break;  // a stepwise answer is the only one
        }
    }
    return out;
}

std::vector<UvcFormat> V4L2Backend::formats() {
    // While the camera is open, the list made by open() is returned. Otherwise the node is opened
    // just for the question, and a failure to open gives an empty list.
    if (fd_ >= 0) return formats_;
    const int fd = io_.open(path_);
    if (fd < 0) return {};
    auto out = enumerateFormats(io_, fd);
    io_.close(fd);
    return out;
}

void V4L2Backend::open() {
    // Reopening starts from nothing: an earlier stream, descriptor and chosen format are let go
    // first.
    close();
    const int fd = io_.open(path_);
    if (fd < 0) fail(-fd, "Cannot open " + path_);
    auto caps = queryCapabilities(io_, fd);
    if (!caps || !caps->capturesVideo) {
        // fd_ is not set yet, so close() would not release this descriptor.
        io_.close(fd);
        throw UvcBackendError(ENOTTY, path_ + " does not capture video");
    }
    fd_ = fd;
    formats_ = enumerateFormats(io_, fd_);
}

std::optional<UvcFormat> V4L2Backend::activeFormat() {
    if (fd_ < 0) return std::nullopt;
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (io_.ioctl(fd_, VIDIOC_G_FMT, &f) != 0) return std::nullopt;
    const int w = int(std::min<uint32_t>(f.fmt.pix.width, INT32_MAX)), h = int(std::min<uint32_t>(f.fmt.pix.height, INT32_MAX));
    if (!sane(w, h)) return std::nullopt;
    UvcFormat out{f.fmt.pix.pixelformat, w, h, {}};
    // The driver's answer holds no rates, so the listed entry is preferred. A size that was not
    // listed is returned with empty ranges.
    for (const auto& listed : formats_)
        if (listed.fourcc == out.fourcc && listed.width == w && listed.height == h) return listed;
    return out;
}

MediaTime V4L2Backend::activeFrameDuration() {
    if (fd_ < 0) return MediaTime::invalid();
    v4l2_streamparm p{};
    p.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Without this capability flag the driver does not vouch for the interval field, so it is not
    // read.
    if (io_.ioctl(fd_, VIDIOC_G_PARM, &p) != 0 || !(p.parm.capture.capability & V4L2_CAP_TIMEPERFRAME))
        return MediaTime::invalid();
    return interval(p.parm.capture.timeperframe).value_or(MediaTime::invalid());
}

void V4L2Backend::apply(const UvcFormat& format, MediaTime frameDuration) {
    if (fd_ < 0) fail(EBADF, "Camera not open");
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.pixelformat = format.fourcc;
    f.fmt.pix.width = uint32_t(format.width);
    f.fmt.pix.height = uint32_t(format.height);
    f.fmt.pix.field = V4L2_FIELD_NONE;
    if (int rc = io_.ioctl(fd_, VIDIOC_S_FMT, &f); rc != 0) fail(-rc, "Cannot set the format");
    // The driver may adjust the request and writes its choice back into f. If 1920x1080 is asked
    // and 1280x720 answered, the latter must be recorded, because readFrame() checks and labels
    // pictures by it.
    const int w = int(std::min<uint32_t>(f.fmt.pix.width, INT32_MAX)), h = int(std::min<uint32_t>(f.fmt.pix.height, INT32_MAX));
    if (!sane(w, h)) throw UvcBackendError(EINVAL, "The camera answered an impossible size");
    fourcc_ = f.fmt.pix.pixelformat;
    width_ = w;
    height_ = h;
    // A row length reported as 0 or too short is raised to what the width needs, since the size
    // check in readFrame() is built on it.
    bytesPerLine_ = std::max<size_t>(f.fmt.pix.bytesperline, minimumBytesPerLine(fourcc_, w));
    // An invalid duration leaves the rate alone, which startStreaming() uses. A duration of 1/30 s
    // is sent as numerator 1 and denominator 30.
    if (frameDuration.isNumeric() && frameDuration.value > 0 && frameDuration.value <= INT32_MAX) {
        v4l2_streamparm p{};
        p.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        p.parm.capture.timeperframe.numerator = uint32_t(frameDuration.value);
        p.parm.capture.timeperframe.denominator = uint32_t(frameDuration.timescale);
        // Cameras without a settable rate run their own; that is not a failure.
        io_.ioctl(fd_, VIDIOC_S_PARM, &p);
    }
}

void V4L2Backend::startStreaming() {
    if (fd_ < 0) fail(EBADF, "Camera not open");
    // Zero width means that apply() has not succeeded since opening. The camera's current format
    // is then applied, so that readFrame() knows the layout, size and row length.
    if (width_ == 0) {
        auto active = activeFormat();
        if (!active) fail(EINVAL, "The camera reports no format");
        apply(*active, MediaTime::invalid());
    }
    v4l2_requestbuffers req{};
    req.count = requestedBuffers;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (int rc = io_.ioctl(fd_, VIDIOC_REQBUFS, &req); rc != 0) fail(-rc, "Cannot get capture buffers");
    // The driver rewrites count with what it granted, which may differ from the request.
    if (req.count == 0 || req.count > maxBuffers) {
        releaseBuffers();
        throw UvcBackendError(ENOMEM, "The camera granted " + std::to_string(req.count) + " buffers");
    }
    for (unsigned i = 0; i < req.count; ++i) {
        v4l2_buffer b{};
        b.index = i;
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        if (int rc = io_.ioctl(fd_, VIDIOC_QUERYBUF, &b); rc != 0) {
            releaseBuffers();
            fail(-rc, "Cannot query a capture buffer");
        }
        void* p = b.length ? io_.mmap(fd_, b.length, b.m.offset) : nullptr;
        if (!p) {
            releaseBuffers();
            throw UvcBackendError(ENOMEM, "Cannot map a capture buffer");
        }
        // Added only after mapping succeeded, so releaseBuffers() unmaps exactly what was mapped
        // when a later step fails.
        buffers_.push_back(Buffer{p, b.length});
    }
    // Queued before delivery starts, so that the first pictures have somewhere to go.
    for (unsigned i = 0; i < buffers_.size(); ++i) requeue(i);
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (int rc = io_.ioctl(fd_, VIDIOC_STREAMON, &type); rc != 0) {
        releaseBuffers();
        fail(-rc, "Cannot start streaming");
    }
    streaming_ = true;
    badFrames_ = 0;
}

// From here on the driver may overwrite the buffer, so no sample may still be using it.
void V4L2Backend::requeue(unsigned index) {
    v4l2_buffer b{};
    b.index = index;
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    io_.ioctl(fd_, VIDIOC_QBUF, &b);
}

UvcReadResult V4L2Backend::readFrame(int timeoutMs, UvcSample& sample) {
    if (!streaming_) return UvcReadResult::unplugged;
    // The previous picture's buffer goes back only now, which keeps its data valid between calls.
    // Clearing held_ at the same time prevents it from being queued twice.
    if (held_) requeue(*std::exchange(held_, std::nullopt));
    const int ready = io_.poll(fd_, timeoutMs);
    if (ready == -ENODEV) return UvcReadResult::unplugged;
    if (ready <= 0) return UvcReadResult::timeout;

    // Everything ready is taken; only the newest readable picture is kept.
    std::optional<v4l2_buffer> newest;
    // Remembers a dropped picture, so that a call that found nothing else reports badFrame instead
    // of timeout.
    bool bad = false;
    // With 4 buffers this makes at most 5 attempts: four pictures and the EAGAIN that ends them.
    // The limit also stops the loop when the camera refills requeued buffers as fast as they are
    // drained.
    for (unsigned n = 0; n <= buffers_.size(); ++n) {
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        const int rc = io_.ioctl(fd_, VIDIOC_DQBUF, &b);
        if (rc == -EAGAIN) break;
        if (rc == -ENODEV || rc == -EIO) {
            // held_ does not cover this buffer yet, so it would otherwise stay out of the queue.
            if (newest) requeue(newest->index);
            return UvcReadResult::unplugged;
        }
        if (rc != 0) break;
        if (b.index >= buffers_.size()) {  // not ours: nothing to give back
            bad = true;
            ++badFrames_;
            continue;
        }
        // Zero for compressed layouts, which then only have to be non-empty and fit in the mapped
        // buffer.
        const size_t needed = pictureBytes(fourcc_, bytesPerLine_, height_);
        const bool readable = !(b.flags & V4L2_BUF_FLAG_ERROR) && b.bytesused > 0 &&
                              b.bytesused <= buffers_[b.index].length && b.bytesused >= needed;
        if (!readable) {
            bad = true;
            ++badFrames_;
            requeue(b.index);
            continue;
        }
        // If buffers 2, 0 and 3 are ready in that order, 2 and 0 go back in turn and 3 is handed
        // out.
        if (newest) requeue(newest->index);
        newest = b;
    }
    if (!newest) return bad ? UvcReadResult::badFrame : UvcReadResult::timeout;
    // Keeps the buffer out of the driver's queue while the sample points into it.
    held_ = newest->index;
    sample.data = static_cast<const uint8_t*>(buffers_[newest->index].data);
    sample.size = newest->bytesused;
    sample.fourcc = fourcc_;
    sample.width = width_;
    sample.height = height_;
    sample.bytesPerLine = pictureBytes(fourcc_, bytesPerLine_, height_) ? bytesPerLine_ : 0;
    sample.timestampNanos.reset();
    // Times from another clock cannot be compared with CLOCK_MONOTONIC, so they are left out. 12 s
    // and 345678 µs become 12345678000 ns.
    if ((newest->flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC)
        sample.timestampNanos = int64_t(newest->timestamp.tv_sec) * 1'000'000'000 + int64_t(newest->timestamp.tv_usec) * 1000;
    return UvcReadResult::frame;
}

// Also used to undo a start that failed halfway, so it copes with any number of mapped buffers,
// including none. Unmapping comes first because a driver may refuse to free buffers that are still
// mapped.
void V4L2Backend::releaseBuffers() {
    for (const auto& b : buffers_) io_.munmap(b.data, b.length);
    buffers_.clear();
    held_.reset();
    if (fd_ >= 0) {
        v4l2_requestbuffers req{};
        // A request for zero buffers frees the ones granted earlier.
        req.count = 0;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        io_.ioctl(fd_, VIDIOC_REQBUFS, &req);
    }
}

void V4L2Backend::stopStreaming() {
    if (!streaming_) return;
    streaming_ = false;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Delivery ends before the buffers are unmapped and freed, and the driver takes back the
    // queued ones.
    io_.ioctl(fd_, VIDIOC_STREAMOFF, &type);
    releaseBuffers();
}

void V4L2Backend::close() {
    // Must run while fd_ is still open, since stopping and freeing the buffers go through it.
    stopStreaming();
    if (fd_ >= 0) io_.close(std::exchange(fd_, -1));
    // Zero width makes the next startStreaming() pick up the camera's format again. formats_ may
    // stay filled, as it is read only while fd_ is open and open() replaces it.
    width_ = height_ = 0;
    fourcc_ = 0;
    bytesPerLine_ = 0;
}

}  // namespace velmorant
