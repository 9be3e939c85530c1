#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/EncodedSample.h"
#include "base/PixelBuffer.h"

using namespace velmorant;

TEST(PixelBuffer, RowsAreAlignedAndSizedForEachLayout) {
    struct Case { PixelFormat format; int width, height, planes; size_t row0; };
    for (auto c : {Case{PixelFormat::uyvy422, 1920, 1080, 1, 3840}, Case{PixelFormat::v210, 1920, 1080, 1, 5120},
                   Case{PixelFormat::v210, 64, 36, 1, 256}, Case{PixelFormat::bgra, 63, 2, 1, 252},
                   Case{PixelFormat::yuv420p, 65, 35, 3, 65}, Case{PixelFormat::yuv422p10, 64, 36, 3, 128}}) {
        auto b = PixelBuffer::create(c.format, c.width, c.height);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->planeCount(), c.planes);
        EXPECT_EQ(b->rowBytes(0), c.row0);
        for (int p = 0; p < b->planeCount(); ++p) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b->data(p)) % 64, 0u);
            EXPECT_EQ(b->stride(p) % 64, 0u);
            EXPECT_GE(b->stride(p), b->rowBytes(p));
        }
    }
    EXPECT_EQ(PixelBuffer::create(PixelFormat::yuv420p, 65, 35)->planeHeight(1), 18);
    EXPECT_FALSE(PixelBuffer::create(PixelFormat::bgra, 0, 10));
}

TEST(PixelBufferPool, RecyclesReleasedBuffersAndOutlivesNothing) {
    auto pool = PixelBufferPool::create(PixelFormat::bgra, 16, 16, 2);
    auto a = pool->acquire();
    std::memset(a->data(), 7, a->allocationSize());
    auto* raw = a.get();
    a.reset();
    EXPECT_EQ(pool->freeCount(), 1u);
    auto b = pool->acquire();
    EXPECT_EQ(b.get(), raw);
    EXPECT_EQ(pool->allocatedCount(), 1u);
    auto c = pool->acquire(), d = pool->acquire();
    EXPECT_EQ(pool->allocatedCount(), 3u);
    b.reset(); c.reset(); d.reset();
    EXPECT_EQ(pool->freeCount(), 2u);  // the third is freed, not kept
    auto survivor = pool->acquire();
    pool.reset();                       // the picture outlives its pool
    survivor->data()[0] = 1;
    survivor.reset();
}

TEST(PixelBufferPool, AllocationThresholdRefusesInsteadOfGrowingAndTagsSurviveRecycling) {
    auto pool = PixelBufferPool::create(PixelFormat::uyvy422, 8, 2, 4);
    std::vector<PixelBufferRef> held;
    for (int i = 0; i < 3; ++i) held.push_back(pool->acquire(3));
    EXPECT_EQ(pool->acquire(3), nullptr);  // three exist, none free
    held[1]->setTag(42);
    auto* tagged = held[1].get();
    held.erase(held.begin() + 1);
    auto again = pool->acquire(3);
    EXPECT_EQ(again.get(), tagged);
    EXPECT_EQ(again->tag(), 42u);
    EXPECT_EQ(pool->allocatedCount(), 3u);
    auto copy = PixelBuffer::create(PixelFormat::uyvy422, 8, 2);
    EXPECT_TRUE(copy->copyFrom(*again));
    EXPECT_EQ(copy->tag(), 0u);  // a copy is not the producer's picture
}

TEST(EncodedSample, RetimingKeepsTheBytes) {
    EncodedSample s;
    s.data = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
    s.pts = MediaTime::make(5, 25);
    auto r = s.retimed(MediaTime::make(0, 25), MediaTime::make(1, 25));
    EXPECT_EQ(r.data.get(), s.data.get());
    EXPECT_EQ(r.pts, MediaTime::make(0, 25));
    EXPECT_EQ(r.dts, r.pts);
    EXPECT_EQ(fourCC("apcn"), 0x6170636eu);
}
