#pragma once
// A camera behind UvcBackend whose pictures the test hands in one by one, and a microphone
// whose blocks it hands in the same way; both wake the capture device at once.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "devices/uvc/UvcAudioSource.h"
#include "devices/uvc/UvcBackend.h"

namespace velmorant::test {

class SimulatedCamera final : public UvcBackend {
public:
    struct Script {
        std::vector<UvcFormat> formats;
        /// The format the camera runs before anything is applied.
        UvcFormat current;
        int openError = 0;
        int applyError = 0;
        int streamError = 0;
        /// When set, the camera runs this frame duration whatever is applied.
        std::optional<MediaTime> runsAt;
    };
    struct Picture {
        std::vector<uint8_t> bytes;
        uint32_t fourcc = UvcFourcc::yuyv;
        int width = 0, height = 0;
        std::optional<int64_t> timestampNanos;
    };

    explicit SimulatedCamera(Script script) : script_(std::move(script)), current_(script_.current) {}

    /// Hands in a picture; `unplug` makes the next read report the camera gone.
    void push(Picture picture);
    void unplug();
    int opens() const;
    bool streaming() const;
    std::optional<std::pair<UvcFormat, MediaTime>> applied() const;

    std::vector<UvcFormat> formats() override;
    void open() override;
    std::optional<UvcFormat> activeFormat() override;
    MediaTime activeFrameDuration() override;
    void apply(const UvcFormat& format, MediaTime frameDuration) override;
    void startStreaming() override;
    UvcReadResult readFrame(int timeoutMs, UvcSample& sample) override;
    uint64_t badFrames() const override { return 0; }
    void stopStreaming() override;
    void close() override;

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    Script script_;
    UvcFormat current_;
    MediaTime duration_ = MediaTime::make(1, 30);
    std::optional<std::pair<UvcFormat, MediaTime>> applied_;
    std::deque<Picture> pictures_;
    Picture held_;
    bool unplugged_ = false;
    bool open_ = false;
    bool streaming_ = false;
    int opens_ = 0;
};

class ScriptedMicrophone final : public UvcAudioSource {
public:
    explicit ScriptedMicrophone(std::string name, bool opens = true) : name_(std::move(name)), opens_(opens) {}
    /// A block of `frames` sample frames whose samples count up from `first`; `claimed` is the
    /// count the read reports (a lying source claims more than it wrote).
    void push(int64_t frames, int32_t first = 0, std::optional<int64_t> claimed = std::nullopt);
    bool isOpen() const;

    std::string name() const override { return name_; }
    bool open(std::string& error) override;
    int64_t read(uint8_t* out, int64_t maxFrames, int timeoutMs) override;
    void close() override;

private:
    struct Block {
        std::vector<int32_t> samples;
        int64_t claimed;
    };
    std::string name_;
    bool opens_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Block> blocks_;
    bool open_ = false;
};

}  // namespace velmorant::test
