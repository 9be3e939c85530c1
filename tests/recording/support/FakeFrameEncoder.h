#pragma once
// A frame encoder for engine tests: a compression backend whose sessions turn every picture
// into a real tiny ProRes sample of its frame number, on a thread of their own, as the real
// encoder's output arrives.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/SerialQueue.h"
#include "recording/CompressionSession.h"
#include "recording/FrameEncoder.h"
#include "recording/support/EncodedMedia.h"

namespace velmorant::test {

class FakeFrameEncoder final : public CompressionBackend {
public:
    /// Sessions fail to be made while set.
    std::atomic<bool> refuseSessions{false};
    /// Pictures the sessions report as dropped (no sample) instead of compressing them; set
    /// before the first picture.
    std::function<bool(int64_t frame)> drops;

    std::unique_ptr<CompressionSession> makeSession(const CaptureFormat& format, RecordingCodec,
                                                    int32_t& status) override;

    /// A FrameEncoder on this backend (throws CaptureError while sessions are refused).
    static std::unique_ptr<FrameEncoder> make(const std::shared_ptr<FakeFrameEncoder>& backend,
                                              const CaptureFormat& format, RecordingCodec codec);

    /// Reports picture `frame` through session `session` (0: the first made) on the calling
    /// thread, as a worker still running after its session ended would.
    void reportLate(size_t session, int64_t frame);

private:
    struct Made {
        std::shared_ptr<CompressionSession::Outputs> outputs;
        FrameRate rate;
    };
    std::mutex mutex_;
    std::vector<Made> made_;
};

}  // namespace velmorant::test
