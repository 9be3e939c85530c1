/*
 * Plays the driver's side of V4L2 in memory, returning zero or a positive value on success and a
 * negative errno on failure. Setting a format stores it, requesting buffers allocates memory to
 * fit it, and querying a buffer yields the offset that mmap turns into an address. Queuing marks a
 * buffer as the driver's; dequeuing takes the next scripted delivery, copies it into a queued
 * buffer and reports the scripted metadata. One mutex guards all of this state, so a test can
 * deliver or unplug while another thread reads.
 */
#include "FakeV4L2Io.h"

#include <cerrno>
#include <cstring>

namespace velmorant::test {

namespace {
v4l2_fract fract(uint32_t n, uint32_t d) { return v4l2_fract{n, d}; }

FakeV4L2Device::Size discrete(uint32_t w, uint32_t h, std::vector<v4l2_fract> intervals) {
    FakeV4L2Device::Size s;
    s.discrete = {w, h};
    s.intervals = std::move(intervals);
    return s;
}

// Compressed pictures have no line length (bytesperline is 0), so MJPEG gets room for two bytes
// per pixel. Packed formats use the stride: 1280 · 480 = 614400 bytes for 640×480.
uint32_t pictureSize(const v4l2_pix_format& pix) {
    if (pix.pixelformat == V4L2_PIX_FMT_MJPEG) return pix.width * pix.height * 2;
    return pix.bytesperline * pix.height;
}
}  // namespace

FakeV4L2Device FakeCameras::webcam() {
    FakeV4L2Device d;
    d.card = "HD Webcam C900";
    FakeV4L2Device::Format mjpeg{V4L2_PIX_FMT_MJPEG,
                                 {discrete(1920, 1080, {fract(1, 30), fract(1001, 30000), fract(1, 25)}),
                                  discrete(1280, 720, {fract(1, 60), fract(1001, 60000), fract(1, 50), fract(1, 30)}),
                                  discrete(640, 480, {fract(1, 30)})}};
    FakeV4L2Device::Format yuyv{V4L2_PIX_FMT_YUYV,
                                {discrete(1280, 720, {fract(1, 10)}), discrete(640, 480, {fract(1, 30), fract(1, 15)}),
                                 discrete(160, 120, {fract(1, 30)})}};
    d.formats = {mjpeg, yuyv};
    // The format in force before any is set: G_FMT reports it, and buffers requested without a
    // prior S_FMT are sized from it. The stride is 640 · 2 = 1280.
    d.pix = {640, 480, V4L2_PIX_FMT_YUYV, V4L2_FIELD_NONE, 1280, 1280 * 480, 0, 0, 0, 0, 0, 0};
    return d;
}

FakeV4L2Device FakeCameras::captureBox() {
    FakeV4L2Device d;
    d.card = "USB Capture HDMI";
    FakeV4L2Device::Size steps;
    steps.stepwise = true;
    // Minimum, maximum and step of the width, then the same three for the height.
    steps.steps = {320, 1920, 16, 240, 1080, 8};
    // Minimum, maximum and step as durations, so the minimum of 1/60 s is the fastest rate.
    steps.intervalRange = v4l2_frmival_stepwise{fract(1, 60), fract(1, 1), fract(1, 60)};
    d.formats = {{V4L2_PIX_FMT_UYVY, {steps}}};
    d.pix = {1920, 1080, V4L2_PIX_FMT_UYVY, V4L2_FIELD_NONE, 3840, 3840 * 1080, 0, 0, 0, 0, 0, 0};
    return d;
}

std::vector<uint8_t> packedPicture(int width, int height, uint8_t seed) {
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 2);
    // The cast wraps at 256, and byte 0 is the seed itself: seed 3 gives 3, 10, 17 and so on.
    // Pictures with different seeds differ in every byte.
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(i * 7 + seed);
    return out;
}

FakeV4L2Io::~FakeV4L2Io() = default;

// Nothing is signalled here; the delivery waits in order until a dequeue takes it, and poll sees
// it when next called.
void FakeV4L2Io::deliver(FakeV4L2Device::Delivery delivery) {
    std::lock_guard g(mutex_);
    device_.ready.push_back(std::move(delivery));
}

void FakeV4L2Io::unplug() {
    std::lock_guard g(mutex_);
    device_.unplugged = true;
}

int FakeV4L2Io::openCount() const {
    std::lock_guard g(mutex_);
    return opens_;
}

size_t FakeV4L2Io::queuedBuffers() const {
    std::lock_guard g(mutex_);
    size_t n = 0;
    for (bool q : queued_) n += q;
    return n;
}

size_t FakeV4L2Io::mappedBuffers() const {
    std::lock_guard g(mutex_);
    return mapped_;
}

// An unplugged device wins over a scripted open error. The count rises on success alone, so failed
// opens need no matching close, and each success gets a new descriptor number, starting at 10.
int FakeV4L2Io::open(const std::string&) {
    std::lock_guard g(mutex_);
    if (device_.unplugged) return -ENODEV;
    if (device_.openError) return -device_.openError;
    ++opens_;
    return nextFd_++;
}

void FakeV4L2Io::close(int) {
    std::lock_guard g(mutex_);
    --opens_;
    streaming_ = false;
}

// Does not lock: the caller must already hold mutex_, which is not recursive. An index past the
// end of a table gives -EINVAL, the V4L2 sign that an enumeration is finished.
int FakeV4L2Io::enumerate(unsigned long request, void* argument) {
    auto findFormat = [&](uint32_t fourcc) -> const FakeV4L2Device::Format* {
        for (const auto& f : device_.formats)
            if (f.fourcc == fourcc) return &f;
        return nullptr;
    };
    switch (request) {
        case VIDIOC_ENUM_FMT: {
            auto* d = static_cast<v4l2_fmtdesc*>(argument);
            if (d->index >= device_.formats.size()) return -EINVAL;
            d->pixelformat = device_.formats[d->index].fourcc;
            return 0;
        }
        case VIDIOC_ENUM_FRAMESIZES: {
            auto* s = static_cast<v4l2_frmsizeenum*>(argument);
            const auto* f = findFormat(s->pixel_format);
            if (!f || s->index >= f->sizes.size()) return -EINVAL;
            const auto& size = f->sizes[s->index];
            if (size.stepwise) {
                s->type = V4L2_FRMSIZE_TYPE_STEPWISE;
                s->stepwise = size.steps;
            } else {
                s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
                s->discrete = size.discrete;
            }
            return 0;
        }
        case VIDIOC_ENUM_FRAMEINTERVALS: {
            auto* e = static_cast<v4l2_frmivalenum*>(argument);
            const auto* f = findFormat(e->pixel_format);
            if (!f) return -EINVAL;
            for (const auto& size : f->sizes) {
                // A stepwise size matches by its bounds, a discrete one by exact equality. For the
                // capture box, 640×480 matches because it lies within 320 to 1920 and 240 to 1080.
                const bool matches = size.stepwise ? (e->width >= size.steps.min_width && e->width <= size.steps.max_width &&
                                                      e->height >= size.steps.min_height && e->height <= size.steps.max_height)
                                                   : (e->width == size.discrete.width && e->height == size.discrete.height);
                if (!matches) continue;
                if (size.intervalRange) {
                    // A range is one entry that covers all its intervals, so index 0 answers and
                    // index 1 already ends the list.
                    if (e->index > 0) return -EINVAL;
                    e->type = V4L2_FRMIVAL_TYPE_STEPWISE;
                    e->stepwise = *size.intervalRange;
                    return 0;
                }
                if (e->index >= size.intervals.size()) return -EINVAL;
                e->type = V4L2_FRMIVAL_TYPE_DISCRETE;
                e->discrete = size.intervals[e->index];
                return 0;
            }
            return -EINVAL;
        }
    }
    return -ENOTTY;
}

int FakeV4L2Io::ioctl(int, unsigned long request, void* argument) {
    std::lock_guard g(mutex_);
    // Checked ahead of the request, so after an unplug even stopping the stream or freeing buffers
    // fails.
    if (device_.unplugged) return -ENODEV;
    switch (request) {
        case VIDIOC_QUERYCAP: {
            auto* cap = static_cast<v4l2_capability*>(argument);
            std::memset(cap, 0, sizeof *cap);
            // Copying one byte less than the field holds keeps the last zero from the memset, so a
            // long name is cut but still terminated.
            std::strncpy(reinterpret_cast<char*>(cap->card), device_.card.c_str(), sizeof cap->card - 1);
            // V4L2_CAP_DEVICE_CAPS tells the caller that device_caps is filled in and describes
            // this node.
            cap->capabilities = device_.deviceCaps | V4L2_CAP_DEVICE_CAPS;
            cap->device_caps = device_.deviceCaps;
            return 0;
        }
        case VIDIOC_ENUM_FMT:
        case VIDIOC_ENUM_FRAMESIZES:
        case VIDIOC_ENUM_FRAMEINTERVALS: return enumerate(request, argument);
        case VIDIOC_G_FMT: static_cast<v4l2_format*>(argument)->fmt.pix = device_.pix; return 0;
        case VIDIOC_S_FMT: {
            if (device_.setFormatError) return -device_.setFormatError;
            auto& pix = static_cast<v4l2_format*>(argument)->fmt.pix;
            // The driver's values replace the caller's and go back through the same structure, so
            // the caller must read them after the call. YUYV at 1280×720 gets a stride of 2560 and
            // an image size of 1843200. Sizes are not compared with the device's tables.
            pix.bytesperline = pix.pixelformat == V4L2_PIX_FMT_MJPEG ? 0 : pix.width * 2;
            pix.sizeimage = pix.width * pix.height * 2;
            device_.pix = pix;
            return 0;
        }
        case VIDIOC_G_PARM: {
            auto* p = static_cast<v4l2_streamparm*>(argument);
            // With timePerFrame off, the capability is missing here and S_PARM is refused, as for
            // a camera whose rate cannot be set.
            p->parm.capture.capability = device_.timePerFrame ? V4L2_CAP_TIMEPERFRAME : 0;
            p->parm.capture.timeperframe = device_.timeperframe;
            return 0;
        }
        case VIDIOC_S_PARM: {
            if (!device_.timePerFrame) return -ENOTTY;
            device_.timeperframe = static_cast<v4l2_streamparm*>(argument)->parm.capture.timeperframe;
            return 0;
        }
        case VIDIOC_REQBUFS: {
            auto* r = static_cast<v4l2_requestbuffers*>(argument);
            // A count of zero frees the buffers, as in V4L2. The mapping count stays as it is, so
            // a missed munmap still shows in mappedBuffers().
            if (r->count == 0) {
                buffers_.clear();
                queued_.clear();
                filled_.clear();
                return 0;
            }
            // The requested count is overwritten, so the caller has to go by the value returned.
            // New buffers start unqueued and must each be handed over with QBUF before a picture
            // can land in them.
            r->count = device_.grantedBuffers;
            const uint32_t length = device_.bufferLength ? device_.bufferLength : pictureSize(device_.pix);
            buffers_.assign(r->count, std::vector<uint8_t>(length));
            queued_.assign(r->count, false);
            filled_.assign(r->count, false);
            return 0;
        }
        case VIDIOC_QUERYBUF: {
            auto* b = static_cast<v4l2_buffer*>(argument);
            if (b->index >= buffers_.size()) return -EINVAL;
            b->length = uint32_t(buffers_[b->index].size());
            // The offset is a token, not a position in memory: buffer 2 gets 8192, and mmap
            // divides by 4096 to find 2 again. The buffers themselves may be far larger than 4096
            // bytes.
            b->m.offset = b->index * 4096;
            return 0;
        }
        case VIDIOC_QBUF: {
            auto* b = static_cast<v4l2_buffer*>(argument);
            if (b->index >= buffers_.size()) return -EINVAL;
            queued_[b->index] = true;
            return 0;
        }
        case VIDIOC_DQBUF: {
            auto* b = static_cast<v4l2_buffer*>(argument);
            FakeV4L2Device::Delivery* d = nullptr;
            std::optional<FakeV4L2Device::Delivery> popped;
            if (device_.endless) {
                d = &*device_.endless;
            } else {
                if (device_.ready.empty()) return -EAGAIN;
                // The delivery leaves the queue before anything else is checked, so one that
                // carries an error, or finds no queued buffer, is used up as well.
                popped = std::move(device_.ready.front());
                device_.ready.pop_front();
                d = &*popped;
            }
            // Returns before a buffer is chosen, so a scripted error leaves the set of queued
            // buffers unchanged.
            if (d->error) return -d->error;
            std::optional<uint32_t> index = d->index;
            if (!index) {
                // Takes the lowest queued index, not the one queued longest: with buffers 1 and 3
                // queued, buffer 1 is filled.
                for (uint32_t i = 0; i < queued_.size(); ++i)
                    if (queued_[i]) {
                        index = i;
                        break;
                    }
                if (!index) return -EAGAIN;  // nothing queued: the driver has nowhere to write
            }
            // A scripted index may lie outside the buffers. No memory or mark is touched then, but
            // the index is still reported below, so the reader gets to see it.
            if (*index < buffers_.size()) {
                queued_[*index] = false;
                auto& memory = buffers_[*index];
                // An endless picture is copied once per buffer and then left there, which keeps
                // copying out of measurements. Other deliveries are copied each time, cut to the
                // buffer's length whatever byte count they claim.
                if (!device_.endless || !filled_[*index])
                    std::memcpy(memory.data(), d->bytes.data(), std::min(memory.size(), d->bytes.size()));
                filled_[*index] = true;
            }
            b->index = *index;
            // A scripted 0 counts as a value and is reported as 0; the real size is used when
            // nothing was scripted.
            b->bytesused = d->bytesused.value_or(uint32_t(d->bytes.size()));
            b->flags = d->flags;
            b->timestamp.tv_sec = d->timestampNanos / 1'000'000'000;
            // Time stamps are carried in microseconds: 1'066'000'000 ns becomes 1 s and 66000 µs,
            // and anything below a microsecond is lost.
            b->timestamp.tv_usec = (d->timestampNanos % 1'000'000'000) / 1000;
            return 0;
        }
        case VIDIOC_STREAMON:
            if (device_.streamOnError) return -device_.streamOnError;
            streaming_ = true;
            return 0;
        case VIDIOC_STREAMOFF: streaming_ = false; return 0;
    }
    return -ENOTTY;
}

void* FakeV4L2Io::mmap(int, size_t length, int64_t offset) {
    std::lock_guard g(mutex_);
    const size_t index = size_t(offset / 4096);
    // The length must equal the one QUERYBUF reported, or the result is null. The address points
    // into buffers_, so it must not be used once the buffers are requested anew or freed.
    if (index >= buffers_.size() || buffers_[index].size() != length) return nullptr;
    ++mapped_;
    return buffers_[index].data();
}

// Just counts, since the memory belongs to buffers_; each successful mmap needs exactly one call
// for the count to return to zero.
void FakeV4L2Io::munmap(void*, size_t) {
    std::lock_guard g(mutex_);
    --mapped_;
}

// Answers at once and ignores the timeout, so tests do not wait. A delivery that carries an error
// counts as ready too; the failure then appears at the dequeue.
int FakeV4L2Io::poll(int, int) {
    std::lock_guard g(mutex_);
    if (device_.unplugged) return -ENODEV;
    return (device_.endless || !device_.ready.empty()) ? 1 : 0;
}

}  // namespace velmorant::test
