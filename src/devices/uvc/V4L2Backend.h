#pragma once
// A USB camera through Video4Linux2: format lists from ENUM_FMT, ENUM_FRAMESIZES and
// ENUM_FRAMEINTERVALS, S_FMT and S_PARM to apply one, and memory-mapped streaming buffers of
// which only the newest ready one is handed out. Every answer of the driver is checked before
// use: sizes, intervals, buffer indexes and byte counts out of range are dropped, never read.
#include <memory>
#include <string>
#include <vector>

#include "devices/uvc/UvcBackend.h"
#include "devices/uvc/V4L2Io.h"

namespace velmorant {

class V4L2Backend final : public UvcBackend {
public:
    /// Buffers asked of the driver; more than `maxBuffers` granted are refused.
    static constexpr unsigned requestedBuffers = 4;
    static constexpr unsigned maxBuffers = 8;
    /// Sizes above this in either direction are taken for driver garbage.
    static constexpr int maxDimension = 16384;

    explicit V4L2Backend(std::string devicePath, V4L2Io& io = V4L2Io::system());
    ~V4L2Backend() override;

    std::vector<UvcFormat> formats() override;
    void open() override;
    std::optional<UvcFormat> activeFormat() override;
    MediaTime activeFrameDuration() override;
    void apply(const UvcFormat& format, MediaTime frameDuration) override;
    void startStreaming() override;
    UvcReadResult readFrame(int timeoutMs, UvcSample& sample) override;
    uint64_t badFrames() const override { return badFrames_; }
    void stopStreaming() override;
    void close() override;

    /// The card name and whether the node captures video (VIDIOC_QUERYCAP on an open node).
    struct Capabilities {
        std::string card;
        bool capturesVideo = false;
    };
    static std::optional<Capabilities> queryCapabilities(V4L2Io& io, int fd);
    /// The formats of an open node.
    static std::vector<UvcFormat> enumerateFormats(V4L2Io& io, int fd);

private:
    struct Buffer {
        void* data = nullptr;
        size_t length = 0;
    };
    void requeue(unsigned index);
    void releaseBuffers();

    std::string path_;
    V4L2Io& io_;
    int fd_ = -1;
    std::vector<UvcFormat> formats_;
    std::vector<Buffer> buffers_;
    bool streaming_ = false;
    std::optional<unsigned> held_;
    uint32_t fourcc_ = 0;
    int width_ = 0, height_ = 0;
    size_t bytesPerLine_ = 0;
    uint64_t badFrames_ = 0;
};

}  // namespace velmorant
