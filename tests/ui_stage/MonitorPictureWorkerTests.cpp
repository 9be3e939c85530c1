// The monitor's worker draws one picture at a time, off the caller's thread, into an image of
// the size asked for, and keeps only the newest picture asked for while it is busy.
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include <QTest>

#include "VideoPictures.h"
#include "ViewTestSupport.h"
#include "ui/stage/MonitorPictureWorker.h"

namespace velmorant {
namespace {

// Feeds generated frames to the picture worker and checks the sequence, size and grey levels of
// what take() returns. The first test holds the worker in its finish callback to make requests
// pile up; the second returns an image through giveBack() and looks for its memory in the next
// picture.
MonitorPictureWorker::Request requestFor(DisplayFrame frame, uint64_t sequence, QSize size = {320, 180}) {
    return {std::move(frame), sequence, size, 1};
}

// Polls take() for up to 20 s and is empty after a timeout. The result is stored inside the
// condition because take() hands a picture out once.
std::optional<MonitorPictureWorker::Picture> waitForPicture(MonitorPictureWorker& worker) {
    std::optional<MonitorPictureWorker::Picture> picture;
    QTest::qWaitFor([&] { return (picture = worker.take()).has_value(); }, 20000);
    return picture;
}

TEST(MonitorPictureWorker, APictureAskedForWhileItIsBusyReplacesTheOneWaiting) {
    // The first picture's finish holds the worker until the test has asked for three more.
    std::mutex mutex;
    // Declared before the worker, so these outlive it while its callback can still use them.
    std::condition_variable released;
    bool release = false;
    int finishes = 0;
    MonitorPictureWorker worker([&] {
        std::unique_lock lock(mutex);
        if (++finishes == 1) released.wait(lock, [&] { return release; });
    });
    worker.request(requestFor(test::greyFrame(1920, 1080), 1));
    // Once the count is 1 the worker waits in its callback with the mutex released, so the
    // requests below find it busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { std::lock_guard lock(mutex); return finishes == 1; }, 20000));
    for (uint64_t sequence : {2, 3, 4})
        worker.request(requestFor(test::flatUYVYFrame(1920, 1080, uint8_t(40 * sequence), 128, 128), sequence));
    worker.request(requestFor(test::whiteFrame(1920, 1080, 29.97), 5, {200, 200}));
    // The picture can be taken although its finish callback has not returned.
    const auto first = worker.take();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sequence, 1u);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();

    const auto newest = waitForPicture(worker);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->sequence, 5u) << "the pictures replaced while it was busy are never drawn";
    EXPECT_EQ(newest->image.size(), QSize(200, 200));
    EXPECT_LT(test::level(newest->image, 100, 10), 5) << "16:9 in a square: the bar above is black";
    EXPECT_GT(test::level(newest->image, 100, 100), 240);
    ASSERT_TRUE(newest->hostTime);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !worker.isBusy(); }, 20000));
    EXPECT_FALSE(worker.take()) << "nothing older follows the newest";
    std::lock_guard lock(mutex);
    // One finish for picture 1 and one for picture 5.
    EXPECT_EQ(finishes, 2);
}

TEST(MonitorPictureWorker, DrawsIntoAGivenBackImageAndBlackForNoPicture) {
    MonitorPictureWorker worker;
    worker.request(requestFor(test::whiteFrame(640, 360), 1));
    auto white = waitForPicture(worker);
    ASSERT_TRUE(white);
    // The buffer's address identifies the image later. It is moved back, not copied, since a
    // second holder would make QImage detach when drawn into.
    const uchar* bits = white->image.constBits();
    worker.giveBack(std::move(white->image));
    worker.request(MonitorPictureWorker::Request{std::nullopt, 2, {320, 180}, 2});
    const auto black = waitForPicture(worker);
    ASSERT_TRUE(black);
    EXPECT_EQ(black->image.constBits(), bits) << "an image of the size asked for is drawn into again";
    EXPECT_EQ(black->image.devicePixelRatio(), 2);
    EXPECT_LT(test::level(black->image, 160, 90), 5);
    EXPECT_FALSE(black->hostTime) << "black is no picture";
}

}  // namespace
}  // namespace velmorant
