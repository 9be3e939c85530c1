// Blitting in bands: the same pixels as one blit, under a clip and at whole and fractional
// pixel ratios, and none of Qt's pool threads started for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QThreadPool>

#include "ui/kit/model/BandedBlit.h"

namespace velmorant {
namespace {

/// A translucent picture whose every pixel differs from its neighbours, so a band off by a row
/// or a column shows.
QImage picture(int width, int height, double ratio) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 7 + y * 3) % 256, (x * 5 + y * 11) % 256, (x + y * 13) % 256,
                                             64 + (x + 2 * y) % 192));
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage canvas(QSize logical, double ratio) {
    QImage image(logical * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(30, 60, 90));
    image.setDevicePixelRatio(ratio);
    return image;
}

/// The painter state of a tile: a rounded clip region, some opacity and a translation.
void prepare(QPainter& painter, QSize logical) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), logical), 12, 12);
    painter.setClipRegion(QRegion(shape.toFillPolygon().toPolygon()));
    painter.setOpacity(0.8);
    painter.translate(3, 5);
}

/// Threads of Qt's pool in this process, by the name Qt gives them.
int poolThreads() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "Thread (pooled)") ++count;
    }
    return count;
}

/// The blit in one call, which each test compares with, runs on Qt's pool threads. Qt is built
/// without ThreadSanitizer, so their hand-offs (its own allocations, the semaphore the painting
/// thread waits on) look like races; the plain and ASan runs check these.
#if defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_THREAD_SANITIZER() GTEST_SKIP() << "Qt's pool threads are not instrumented"
#else
#define SKIP_UNDER_THREAD_SANITIZER() (void)0
#endif

TEST(BandedBlit, GivesTheSamePixelsAsOneBlit) {
    SKIP_UNDER_THREAD_SANITIZER();
    struct Case {
        const char* name;
        double ratio;
        QSize logical;
        QRectF source;  // in image pixels; empty for the whole image at `at`
    };
    const Case cases[] = {
        {"whole image, ratio 1", 1.0, {200, 150}, {}},
        {"whole image, ratio 2", 2.0, {120, 90}, {}},
        {"whole image, ratio 1.5", 1.5, {160, 100}, {}},
        {"a side band, ratio 1", 1.0, {200, 150}, {190, 10, 10, 130}},
        {"a side band, ratio 2", 2.0, {120, 90}, {0, 20, 16, 140}},
        {"fewer rows than a band", 1.0, {200, 150}, {0, 0, 200, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = picture(int(c.logical.width() * c.ratio), int(c.logical.height() * c.ratio), c.ratio);
        QImage once = canvas(c.logical + QSize(10, 10), c.ratio), banded = once;
        const QRectF target = c.source.isEmpty() ? QRectF(QPointF(0, 0), image.deviceIndependentSize())
                                                 : QRectF(c.source.topLeft() / c.ratio, c.source.size() / c.ratio);
        {
            QPainter painter(&once);
            prepare(painter, c.logical);
            painter.drawImage(target, image, c.source.isEmpty() ? QRectF(image.rect()) : c.source);
        }
        {
            QPainter painter(&banded);
            prepare(painter, c.logical);
            if (c.source.isEmpty()) BandedBlit::draw(painter, QPointF(0, 0), image);
            else BandedBlit::draw(painter, target, image, c.source);
        }
        EXPECT_TRUE(once == banded);
    }
}

// The reason for the bands: the same blit in one call hands its rows to the pool, in bands it
// does not. Checked in that order in a process whose pool has not started (ctest runs each
// test on its own), since the pool keeps its threads a while once started.
TEST(BandedBlit, LeavesQtsThreadPoolAlone) {
    SKIP_UNDER_THREAD_SANITIZER();
    if (poolThreads() > 0) GTEST_SKIP() << "Qt's pool already runs in this process";
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    const QImage image = picture(400, 300, 1.0);
    QImage target = canvas({410, 310}, 1.0);
    {
        QPainter painter(&target);
        prepare(painter, {400, 300});
        BandedBlit::draw(painter, QPointF(0, 0), image);
    }
    EXPECT_EQ(poolThreads(), 0);
    {
        QPainter painter(&target);
        prepare(painter, {400, 300});
        painter.drawImage(QPointF(0, 0), image);
    }
    EXPECT_GT(poolThreads(), 0) << "one blit no longer starts the pool: the bands may not be needed";
}

}  // namespace
}  // namespace velmorant
