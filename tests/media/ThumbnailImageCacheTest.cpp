/*
 * Tests a cache of decoded pictures, keyed by file and size, that joins requests for the same key,
 * drops the least recently used pictures over a byte budget and tells listeners when thumbnails
 * are restored. Most tests swap the real decoder for one that counts its calls, so a count that
 * stays still proves an answer came from the cache. Holding that decoder at a gate makes the
 * waiting state visible without relying on timing. One test decodes a real JPEG to check size and
 * orientation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>

#include "media/StillImage.h"
#include "media/ThumbnailImageCache.h"
#include "base/Json.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A decoder that counts its calls, can be held until released, and makes a square picture
// of the requested size (none for paths containing "missing").
struct CountingDecoder {
    // Atomic because decodes can run on threads other than the test's.
    std::atomic<int> calls{0};
    std::mutex mutex;
    // Shared, so that any number of decodes can wait on the same gate; once open it stays open.
    std::shared_future<void> gate;
    std::promise<void> open;

    CountingDecoder() { gate = open.get_future().share(); }
    // May be called only once, since a promise throws when it is set again. A decoder that was not
    // held has already used that call.
    void release() { open.set_value(); }
    // The returned function keeps a pointer to this object, so the object must outlive the cache.
    // The tests declare it before the cache, which makes it the later one to be destroyed. A held
    // decoder blocks until release() is called.
    ThumbnailImageCache::Decoder decoder(bool held) {
        if (!held) release();
        return [this](const fs::path& file, int size) -> PixelBufferRef {
            // Counted before the wait, so decodes still held at the gate are included.
            ++calls;
            gate.wait();
            if (file.string().find("missing") != std::string::npos) return nullptr;
            return PixelBuffer::create(PixelFormat::bgra, size, size);
        };
    }
};

TEST(ThumbnailImageCache, ConcurrentRequestsShareOneDecode) {
    CountingDecoder counting;
    ThumbnailImageCache cache(1 << 20, counting.decoder(true), 4);
    std::vector<std::future<ThumbnailImageCache::Image>> results;
    for (int i = 0; i < 10; ++i) results.push_back(cache.image("/a.jpg", 32));
    // While the decode is held: nothing cached, one key waiting, and looking never blocks.
    EXPECT_FALSE(cache.cachedImage("/a.jpg", 32));
    // Ten requests wait, but they share one key, and keys are what is counted.
    EXPECT_EQ(cache.waitingCount(), 1u);
    counting.release();
    std::set<const PixelBuffer*> images;
    // Addresses are collected, so a set of one proves that all ten got the very same picture and
    // not equal copies.
    for (auto& r : results) images.insert(r.get().get());
    EXPECT_EQ(counting.calls, 1);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NE(*images.begin(), nullptr);
    // The picture is in the cache, and its key no longer waiting, by the time the futures have
    // been answered.
    EXPECT_EQ(cache.cachedImage("/a.jpg", 32).get(), *images.begin());
    EXPECT_EQ(cache.waitingCount(), 0u);
    // Cached: answered at once, on the caller's thread, without decoding.
    bool answered = false;
    // The flag is read right after the call, so this holds only if the callback runs before
    // image() returns.
    cache.image("/a.jpg", 32, [&](ThumbnailImageCache::Image image) { answered = image != nullptr; });
    EXPECT_TRUE(answered);
    EXPECT_EQ(counting.calls, 1);
}

TEST(ThumbnailImageCache, SizesAreCachedApartAndFailuresAreNotRemembered) {
    CountingDecoder counting;
    ThumbnailImageCache cache(1 << 20, counting.decoder(false));
    auto small = cache.image("/a.jpg", 160).get();
    auto large = cache.image("/a.jpg", 320).get();
    EXPECT_EQ(counting.calls, 2);
    EXPECT_EQ(small->width(), 160);
    EXPECT_EQ(large->width(), 320);
    // The cost is the bytes really held, stride times height, because a row may be padded beyond
    // its pixels.
    EXPECT_EQ(cache.totalCost(), small->stride(0) * 160 + large->stride(0) * 320);
    EXPECT_FALSE(cache.image("/missing.jpg", 160).get());
    EXPECT_FALSE(cache.cachedImage("/missing.jpg", 160));
    EXPECT_EQ(cache.waitingCount(), 0u);
    EXPECT_FALSE(cache.image("/missing.jpg", 160).get());
    // Two good decodes and two failed ones: the second request for the missing file went to the
    // decoder again.
    EXPECT_EQ(counting.calls, 4);
}

TEST(ThumbnailImageCache, LeastRecentlyUsedEntriesGoWhenTheBudgetIsPassed) {
    CountingDecoder counting;
    const size_t entry = PixelBuffer::create(PixelFormat::bgra, 64, 64)->stride(0) * 64;
    // Room for two and a half pictures, so two fit and the third must push one out.
    ThumbnailImageCache cache(entry * 2 + entry / 2, counting.decoder(false));
    cache.image("/a.jpg", 64).get();
    cache.image("/b.jpg", 64).get();
    // Merely looking counts as use, which is why b and not a goes when c arrives.
    EXPECT_TRUE(cache.cachedImage("/a.jpg", 64));  // a is now the more recent
    cache.image("/c.jpg", 64).get();
    EXPECT_LE(cache.totalCost(), cache.byteLimit());
    EXPECT_TRUE(cache.cachedImage("/a.jpg", 64));
    EXPECT_FALSE(cache.cachedImage("/b.jpg", 64));
    EXPECT_TRUE(cache.cachedImage("/c.jpg", 64));
    EXPECT_EQ(counting.calls, 3);
    EXPECT_TRUE(cache.image("/b.jpg", 64).get());  // decoded again
    EXPECT_EQ(counting.calls, 4);
    // A picture larger than the whole budget is handed out but not kept.
    EXPECT_TRUE(cache.image("/d.jpg", 512).get());
    // At 512 by 512 it has 64 times the pixels of one entry, against a budget of 2.5 entries.
    EXPECT_FALSE(cache.cachedImage("/d.jpg", 512));
    EXPECT_LE(cache.totalCost(), cache.byteLimit());
}

TEST(ThumbnailImageCache, WarmDecodesWhatIsNotCached) {
    CountingDecoder counting;
    ThumbnailImageCache cache(1 << 20, counting.decoder(false));
    cache.image("/a.jpg", 320).get();
    // The first picture is already cached, so only the other two are decoded: 1 + 2 = 3 calls.
    // Nothing is returned to wait on, hence the polling below.
    cache.warm({"/a.jpg", "/b.jpg", "/c.jpg"}, 320);
    ASSERT_TRUE(test::waitFor([&] { return cache.cachedImage("/c.jpg", 320) != nullptr; }));
    EXPECT_EQ(counting.calls, 3);
    cache.shutdown();
    // Shutting down twice is allowed.
    cache.shutdown();
    // After shutdown a request is still answered, on the caller's thread.
    EXPECT_TRUE(cache.image("/e.jpg", 320).get());
}

TEST(ThumbnailImageCache, RealDecodesAreBoundedAndUpright) {
    test::TemporaryFolder folder;
    // A 3 × 2 picture written as JPEG by the thumbnail writer.
    auto source = PixelBuffer::create(PixelFormat::bgra, 300, 200);
    // White in the top half and black in the bottom half, so an upside-down decode would show.
    for (int y = 0; y < 200; ++y)
        std::memset(source->data(0) + source->stride(0) * size_t(y), y < 100 ? 255 : 0, source->stride(0));
    auto bytes = StillImage::encodeJpeg(*source, 80);
    ASSERT_TRUE(bytes);
    const auto file = folder.path() / "t.jpg";
    writeFileAtomically(file, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    ThumbnailImageCache cache(ThumbnailImageCache::defaultByteLimit);
    // Scaling to 1 would leave the shorter side at two thirds of a pixel; neither side may fall
    // below 1, and a size of 0 is treated like 1.
    for (int size : {0, 1}) {
        auto image = cache.image(file, size).get();
        ASSERT_TRUE(image) << size;
        EXPECT_EQ(image->width(), 1);
        EXPECT_EQ(image->height(), 1);
    }
    auto image = cache.image(file, 150).get();
    ASSERT_TRUE(image);
    // The size limits the longer side and the shape is kept: 300 by 200 becomes 150 by 100.
    EXPECT_EQ(image->width(), 150);
    EXPECT_EQ(image->height(), 100);
    // Row 10 of 100 lies well inside the white half, and byte 40 belongs to the eleventh pixel at
    // four bytes each. JPEG is lossy, so the test asks for bright and not for exactly 255.
    EXPECT_GT(image->data(0)[image->stride(0) * 10 + 40], 200);  // top stays white
    EXPECT_FALSE(cache.image(folder.path() / "absent.jpg", 150).get());
    EXPECT_EQ(cache.waitingCount(), 0u);
}

TEST(ThumbnailImageCache, RestoredNoticeReachesListenersUntilDisconnected) {
    ThumbnailImageCache cache(1024);
    EXPECT_STREQ(ThumbnailImageCache::thumbnailsRestored, "VelmorantThumbnailsRestored");
    int heard = 0;
    {
        // The connection ends with this scope, so the post after it reaches nobody and the count
        // stays at 1.
        auto connection = cache.connectThumbnailsRestored([&] { ++heard; });
        cache.postThumbnailsRestored();
    }
    cache.postThumbnailsRestored();
    EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace velmorant
