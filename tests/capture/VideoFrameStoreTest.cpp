#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "capture/VideoFrameStore.h"

using namespace velmorant;

namespace {
DisplayFrame frameNumbered(int64_t index, PixelBufferRef buffer = PixelBuffer::create(PixelFormat::bgra, 4, 2)) {
    DisplayFrame f;
    f.pixelBuffer = std::move(buffer);
    f.frameIndex = index;
    return f;
}
}  // namespace

TEST(VideoFrameStore, SequenceCountsEveryPublishIncludingClears) {
    VideoFrameStore store;
    auto s = store.snapshot();
    EXPECT_FALSE(s.frame);
    EXPECT_EQ(s.sequence, 0u);

    store.publish(frameNumbered(7));
    s = store.snapshot();
    ASSERT_TRUE(s.frame);
    EXPECT_EQ(s.frame->frameIndex, 7);
    EXPECT_EQ(s.sequence, 1u);

    store.publish(std::nullopt);
    EXPECT_FALSE(store.frame());
    EXPECT_EQ(store.sequence(), 2u);
    store.publish(std::nullopt);
    EXPECT_EQ(store.sequence(), 3u);
}

TEST(VideoFrameStore, SequenceWrapsAtTheTop) {
    VideoFrameStore store(std::numeric_limits<uint64_t>::max() - 1);
    store.publish(frameNumbered(1));
    EXPECT_EQ(store.sequence(), std::numeric_limits<uint64_t>::max());
    store.publish(frameNumbered(2));
    EXPECT_EQ(store.sequence(), 0u);
    EXPECT_EQ(store.frame()->frameIndex, 2);
}

TEST(VideoFrameStore, PublishSharesThePixelsAndReleasesTheOldPicture) {
    auto pool = PixelBufferPool::create(PixelFormat::bgra, 8, 8, 4);
    VideoFrameStore store;
    auto first = pool->acquire();
    const auto* pixels = first.get();
    store.publish(frameNumbered(1, first));
    EXPECT_EQ(store.frame()->pixelBuffer.get(), pixels);
    EXPECT_EQ(first.use_count(), 2);  // ours and the store's: no copy was made
    first.reset();
    store.publish(frameNumbered(2, pool->acquire()));
    // The replaced picture went back to its pool.
    EXPECT_EQ(pool->freeCount(), 1u);
}

// One writer, several readers: every snapshot pairs a picture with its own publish's sequence.
// (Run under ThreadSanitizer as well.)
TEST(VideoFrameStore, ReadersAlwaysSeeAMatchingPictureAndSequence) {
    VideoFrameStore store;
    std::atomic<bool> done{false};
    std::atomic<int64_t> mismatches{0}, reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            uint64_t last = 0;
            while (!done.load()) {
                auto s = store.snapshot();
                reads++;
                if (s.sequence == 0) continue;
                // The writer publishes frame k with sequence k.
                if (!s.frame || uint64_t(s.frame->frameIndex) != s.sequence || s.sequence < last) mismatches++;
                last = s.sequence;
            }
        });
    }
    auto buffer = PixelBuffer::create(PixelFormat::bgra, 2, 2);
    // Publish until the readers have overlapped plenty of publishes, however they are scheduled.
    int64_t k = 0;
    while (k < 20000 || reads.load() < 20000) store.publish(frameNumbered(++k, buffer));
    done = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(store.sequence(), uint64_t(k));
}
