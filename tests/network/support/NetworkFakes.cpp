/*
 * Runs timer work on a clock the test moves by hand, records what a capture device reports, and
 * builds media for tests. ManualScheduler keeps entries that share a cancel flag with the handle
 * it gives out; advance() takes the earliest due entry, sets the clock to its deadline, and waits
 * for its run before choosing another. RecordingDelegate stores reports under one mutex and hands
 * out copies, so a test can read while a device still reports.
 */
#include "support/NetworkFakes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "support/TestSupport.h"

namespace velmorant::test {

// Dropping the handle cancels the entry: both hold the same flag, so it does not matter which of
// them goes first. The entry itself stays in the list until the next advance() erases it.
struct ManualScheduler::Handle final : Work {
    std::shared_ptr<std::atomic<bool>> cancelled;
    ~Handle() override { cancelled->store(true); }
};

std::unique_ptr<NetworkCaptureScheduler::Work> ManualScheduler::schedule(SerialQueue& queue, double seconds,
                                                                         bool repeats, std::function<void()> work) {
    auto entry = std::make_shared<Entry>();
    entry->due = clock_.now() + HostTime::fromSeconds(seconds);
    // At least 1, because an interval of 0 marks a one-shot; a repeating timer with a zero delay
    // would otherwise run once.
    entry->interval = repeats ? std::max<int64_t>(HostTime::fromSeconds(seconds), 1) : 0;
    entry->queue = &queue;
    entry->work = std::move(work);
    entry->cancelled = std::make_shared<std::atomic<bool>>(false);
    auto handle = std::make_unique<Handle>();
    handle->cancelled = entry->cancelled;
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    return handle;
}

size_t ManualScheduler::pending() {
    std::lock_guard lock(mutex_);
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->cancelled->load(); }));
}

void ManualScheduler::advance(double seconds) {
    const int64_t end = clock_.now() + HostTime::fromSeconds(seconds);
    // Each pass looks at the list afresh, so work scheduled by a run is found if it falls due
    // before `end`. Advancing 1.0 s over a 0.4 s repeating entry runs it at 0.4 and 0.8, then
    // leaves the clock at 1.0.
    for (;;) {
        std::shared_ptr<Entry> next;
        {
            std::lock_guard lock(mutex_);
            std::erase_if(entries_, [](const auto& e) { return e->cancelled->load(); });
            // The strict comparison keeps the first entry found, so equal deadlines run in the
            // order they were scheduled.
            for (const auto& e : entries_)
                if (e->due <= end && (!next || e->due < next->due)) next = e;
        }
        if (!next) break;
        // An entry already overdue runs at the present time; the clock is not set back.
        if (next->due > clock_.now()) clock_.set(next->due);
        if (next->interval > 0) next->due += next->interval;
        else next->cancelled->store(true);
        auto cancelled = next->cancelled;
        auto work = next->work;
        const bool repeating = next->interval > 0;
        // The one-shot's flag was set just above, so testing it here would suppress its single
        // run. A repeating run does test it, and is skipped if its handle was dropped meanwhile.
        // mutex_ is free by now, so the work may call schedule() or pending().
        next->queue->async([cancelled, work, repeating] {
            if (repeating ? !cancelled->load() : true) work();
        });
        // Waiting here keeps the clock at this deadline until the work has finished.
        next->queue->drain();
    }
    if (end > clock_.now()) clock_.set(end);
}

void RecordingDelegate::didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) {
    std::lock_guard lock(mutex_);
    frames_.push_back({frame.pixelBuffer ? frame.pixelBuffer->width() : 0,
                       frame.pixelBuffer ? frame.pixelBuffer->height() : 0, frame.streamTime, frame.format,
                       frame.pixelBuffer, frame.mediaTime, frame.hostTime});
}
void RecordingDelegate::didReceiveAudio(CaptureDevice&, const CaptureAudioPacket& packet) {
    std::lock_guard lock(mutex_);
    // Counted under the same lock that guards frames_, so a packet is early exactly when no frame
    // has been recorded yet.
    if (frames_.empty()) ++early_;
    packets_.push_back(packet);
}
void RecordingDelegate::signalDidChange(CaptureDevice&, const SignalStatus& status) {
    {
        std::lock_guard lock(mutex_);
        signals_.push_back(status);
    }
    // Called after the lock is released, since the callback may read signals() and mutex_ is not
    // recursive. The new status is already in the list by then.
    if (onSignal) onSignal(status);
}
void RecordingDelegate::didDetectFormat(CaptureDevice&, const CaptureFormat& format) {
    std::lock_guard lock(mutex_);
    detected_.push_back(format);
}
void RecordingDelegate::didFail(CaptureDevice&, const CaptureError& error) {
    std::lock_guard lock(mutex_);
    failures_.push_back(error.what());
}
void RecordingDelegate::didWarn(CaptureDevice&, const std::string& message) {
    std::lock_guard lock(mutex_);
    warnings_.push_back(message);
}

// Returns by value, copied under the lock, so reports that come later do not alter what a test
// holds.
#define VELMORANT_COPY(name, member)                 \
    auto RecordingDelegate::name()->decltype(member) { \
        std::lock_guard lock(mutex_);                  \
        return member;                                 \
    }
VELMORANT_COPY(frames, frames_)
VELMORANT_COPY(packets, packets_)
VELMORANT_COPY(signals, signals_)
VELMORANT_COPY(detected, detected_)
VELMORANT_COPY(warnings, warnings_)
VELMORANT_COPY(failures, failures_)
#undef VELMORANT_COPY

int RecordingDelegate::earlyPackets() {
    std::lock_guard lock(mutex_);
    return early_;
}

// ffmpeg wants frames per second, so the timescale goes first: a duration of 1001 at timescale
// 60000 becomes 60000/1001. The result is the file's bytes, not a path. Width and height must be
// even for yuv420p.
std::string makeMP4(FrameRate rate, int audioRate, double seconds, int width, int height) {
    TemporaryFolder folder;
    const auto out = folder.path() / "show.mp4";
    const std::string command = fmt::format(
        "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i testsrc2=size={}x{}:rate={}/{} "
        "-f lavfi -i sine=frequency=440:sample_rate={} -t {} -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
        "-c:a aac -ac 2 -movflags +faststart '{}'",
        width, height, rate.timescale, rate.duration, audioRate, seconds, out.string());
    if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg failed");
    return readText(out);
}

PixelBufferRef solidPicture(int width, int height, uint32_t bgra) {
    auto pool = PixelBufferPool::create(PixelFormat::bgra, width, height, 1);
    PixelBufferRef picture = pool->acquire();
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes and may exceed width * 4, so each row is located in bytes before
        // the cast.
        auto* row = reinterpret_cast<uint32_t*>(picture->data() + size_t(y) * picture->stride());
        std::fill(row, row + width, bgra);
    }
    return picture;
}

// x and y must lie inside the picture. With a stride of 1280, the pixel (3, 2) starts at byte 2 *
// 1280 + 3 * 4 = 2572.
uint32_t pixelAt(const PixelBuffer& picture, int x, int y) {
    uint32_t word = 0;
    std::memcpy(&word, picture.data() + size_t(y) * picture.stride() + size_t(x) * 4, 4);
    return word;
}

}  // namespace velmorant::test
