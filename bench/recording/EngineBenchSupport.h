#pragma once
// Stand-ins shared by the recording engine benchmarks: a compression backend that returns a
// ready picture instead of encoding, and a segment writer that writes nothing.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "recording/CompressionSession.h"
#include "recording/RecordingEngine.h"

namespace velmorant::bench {

inline const FrameRate rate5994{1001, 60000};
inline const CaptureFormat format1080{1920, 1080, rate5994, ScanMode::progressive, CapturePixelFormat::yuv422_10bit,
                                      VideoColorspace::rec709};

/// Sessions of type `Session`, each made with the same ~300 KB picture of a 1080-line ProRes
/// 422 frame.
template <class Session>
class SampleBackend final : public CompressionBackend {
public:
    std::unique_ptr<CompressionSession> makeSession(const CaptureFormat&, RecordingCodec, int32_t& status) override {
        status = EncoderStatus::ok;
        EncodedSample sample;
        sample.data = std::make_shared<const std::vector<uint8_t>>(300'000, uint8_t(0x5a));
        auto description = std::make_shared<CodecDescription>();
        description->fourcc = fourCC("apcn");
        description->codecName = "prores";
        description->width = 1920;
        description->height = 1080;
        sample.description = description;
        return std::make_unique<Session>(sample);
    }
};

// Takes everything and writes nothing; optionally holds every picture until released.
class NullOutput final : public SegmentOutput {
public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        bool open = true;
        void wait() {
            std::unique_lock lock(mutex);
            cv.wait(lock, [&] { return open; });
        }
        void set(bool value) {
            std::lock_guard g(mutex);
            open = value;
            cv.notify_all();
        }
    };
    explicit NullOutput(Gate* gate = nullptr) : gate_(gate) {}
    bool start(int64_t) override { return true; }
    bool append(const EncodedSample&, int64_t frameIndex) override {
        if (gate_) gate_->wait();
        last_ = frameIndex;
        return true;
    }
    bool append(const TimedAudioPacket&) override { return true; }
    SegmentWriter::FinishResult finish() override { return int64_t(1); }
    void cancel() override {}
    bool hasFailed() const override { return false; }
    std::optional<std::string> errorText() const override { return std::nullopt; }
    std::optional<int64_t> lastFrame() const override { return last_; }
    std::optional<int64_t> lastFrameOnDisk() const override { return std::nullopt; }
    int64_t droppedVideo() const override { return 0; }
    int64_t droppedAudio() const override { return 0; }

private:
    Gate* gate_;
    std::optional<int64_t> last_;
};

}  // namespace velmorant::bench
