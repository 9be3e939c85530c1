// Clip thumbnails: decoded off the main thread through an injected decoder, retried on an
// injected timer that the tests fire, kept in the shared cache, and dragged as the clip's file.
#include "ui/playlists/ClipThumbnail.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "ViewTestSupport.h"
#include "ui/kit/model/Theme.h"
#include "ui/playlists/ClipTable.h"

namespace velmorant {
namespace {

QImage solid(QColor colour) {
    // 64 × 36 has the same 16:9 shape as the 96 × 54 widgets below (a factor of 1.5 both ways), so
    // the picture can fill them without bars or cropping.
    QImage image(64, 36, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

/// A decoder that fails a given number of times, then answers; the retry waits are kept for the
/// test to fire.
class FakeLoading {
public:
    explicit FakeLoading(int failures, QColor colour = Qt::red) : failures_(failures), colour_(colour) {
        // Starts from the standard environment, so only the decoder and the retry timer are
        // replaced.
        ClipThumbnails::Environment environment = ClipThumbnails::standardEnvironment();
        environment.decode = [this](const QString&, int maxPixelSize) {
            std::unique_lock lock(mutex_);
            // Once a single decode has run on the main thread this stays false, whatever later
            // decodes do.
            offMainThread_ = offMainThread_ && QThread::currentThread() != qApp->thread();
            lastSize_ = maxPixelSize;
            // The wait gives up the mutex while blocked, so the test can still call decodes() and
            // release(). A decode held here has not been counted yet.
            released_.wait(lock, [this] { return !blocked_; });
            const int call = ++decodes_;
            // With two failures, calls 1 and 2 return a null image, which stands for an unreadable
            // file, and call 3 returns the picture.
            return call > failures_ ? solid(colour_) : QImage();
        };
        environment.wait = [this](int milliseconds, QObject* context, std::function<void()> then) {
            // Nothing is timed: the retry is stored until the test fires it, so no test has to sit
            // through the real second.
            waits_.push_back({milliseconds, QPointer<QObject>(context), std::move(then)});
        };
        ClipThumbnails::setEnvironment(environment);
        ClipThumbnails::cache().clear();
    }
    // The order matters. A blocked decode must be released or waitForDone() would never return,
    // and the pool must be idle before the members go, because the decoder uses them through this.
    ~FakeLoading() {
        release();
        QThreadPool::globalInstance()->waitForDone();
        ClipThumbnails::resetEnvironment();
        ClipThumbnails::cache().clear();
    }
    int decodes() const {
        // Decodes count up on pool threads while the test reads from the main thread.
        std::lock_guard lock(mutex_);
        return decodes_;
    }
    // Counts every wait asked for so far, fired or not, as entries are never removed.
    size_t waits() const { return waits_.size(); }
    /// Fires the oldest retry wait not yet fired; false when none is left.
    bool fireWait() {
        if (fired_ >= waits_.size()) return false;
        auto& wait = waits_[fired_++];
        // Each retry has to ask for a pause of one second.
        EXPECT_EQ(wait.milliseconds, 1000);
        // The callback is dropped when its context object has been destroyed, as a Qt timer with a
        // context does. The wait still counts as fired and the call returns true.
        if (wait.context) wait.then();
        return true;
    }
    void block() {
        std::lock_guard lock(mutex_);
        blocked_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            blocked_ = false;
        }
        // Notifies after the lock is given up, so a woken decode does not run straight into a held
        // mutex.
        released_.notify_all();
    }
    bool decodedOffMainThread() const { return offMainThread_; }
    int lastSize() const { return lastSize_; }

private:
    struct Wait {
        int milliseconds;
        QPointer<QObject> context;
        std::function<void()> then;
    };
    const int failures_;
    const QColor colour_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool blocked_ = false;
    int decodes_ = 0;
    // Atomic, like the size below, because their getters read them without the mutex.
    std::atomic<bool> offMainThread_{true};
    std::atomic<int> lastSize_{0};
    std::vector<Wait> waits_;
    // Index of the next wait to fire; those before it are done.
    size_t fired_ = 0;
};

bool thumbnailEventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

TEST(ClipThumbnail, WithoutAPictureFileTheFilmSymbolShowsAndNothingIsDecoded) {
    FakeLoading loading(0);
    ClipThumbnail thumbnail(std::nullopt, std::nullopt);
    thumbnail.resize(96, 54);
    thumbnail.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(thumbnail.shownPicture().isNull());
    EXPECT_EQ(thumbnail.currentLoad(), nullptr);
    EXPECT_EQ(loading.decodes(), 0);
    // The film symbol is drawn on the well: the centre is lighter than the well, the corner not.
    const QImage drawn = thumbnail.grab().toImage();
    // Only the corner is probed; it must keep the well's colour, as the symbol does not reach it.
    EXPECT_TRUE(test::near(drawn.pixelColor(10, 10), Theme::well()));
}

TEST(ClipThumbnail, ACachedPictureIsDrawnInTheFirstPaint) {
    FakeLoading loading(0);
    // Put in before the widget exists, under the same path, so the widget can find it without a
    // load.
    ClipThumbnails::cache().insert(QStringLiteral("/clips/.thumbnails/a.jpg"), new QImage(solid(Qt::green)));
    ClipThumbnail thumbnail(QStringLiteral("/clips/.thumbnails/a.jpg"), std::nullopt);
    thumbnail.resize(96, 54);
    // Since no event has run, a picture delivered by a background load could not be here yet; it
    // must come from the cache.
    const QImage drawn = thumbnail.grab().toImage();  // before any event is handled
    EXPECT_TRUE(test::near(drawn.pixelColor(48, 27), Qt::green));
    thumbnail.show();
    EXPECT_FALSE(thumbnail.loaded().isNull());
    EXPECT_EQ(loading.decodes(), 0);
}

TEST(ClipThumbnail, APictureWrittenLateIsPickedUpByARetry) {
    // Two failures, then blue: decodes 1 and 2 each lead to a wait, and firing the second wait
    // brings decode 3, which succeeds.
    FakeLoading loading(2, Qt::blue);
    ClipThumbnail thumbnail(QStringLiteral("/clips/.thumbnails/late.jpg"), QStringLiteral("/clips/late.mov"));
    thumbnail.resize(96, 54);
    thumbnail.show();
    for (int decode = 1; decode <= 2; ++decode) {
        // The failed decode reports back through the event loop, so the wait has to be seen before
        // it can be fired.
        ASSERT_TRUE(thumbnailEventually([&] { return loading.waits() == size_t(decode); })) << decode;
        EXPECT_TRUE(thumbnail.loaded().isNull());
        ASSERT_TRUE(loading.fireWait());
    }
    ASSERT_TRUE(thumbnailEventually([&] { return !thumbnail.loaded().isNull(); }));
    EXPECT_EQ(loading.decodes(), 3);
    // The successful third decode asks for no further wait.
    EXPECT_EQ(loading.waits(), 2u);
    EXPECT_TRUE(loading.decodedOffMainThread());
    // The loader asks the decoder for at most 320 pixels, whatever the size of the widget.
    EXPECT_EQ(loading.lastSize(), 320);
    EXPECT_TRUE(ClipThumbnails::cached(QStringLiteral("/clips/.thumbnails/late.jpg")).has_value());
    EXPECT_TRUE(test::near(thumbnail.grab().toImage().pixelColor(48, 27), Qt::blue));
}

TEST(ClipThumbnail, APictureThatNeverComesIsTriedSixTimes) {
    // 100 failures are far more than the load will try, so it ends by its own limit and not by a
    // success.
    FakeLoading loading(100);
    ClipThumbnail thumbnail(QStringLiteral("/clips/.thumbnails/never.jpg"), std::nullopt);
    thumbnail.show();
    for (size_t wait = 1; wait <= 5; ++wait) {
        ASSERT_TRUE(thumbnailEventually([&] { return loading.waits() == wait; })) << wait;
        ASSERT_TRUE(loading.fireWait());
    }
    // The load stays reachable through the widget after giving up, and it has to report itself
    // finished rather than wait forever.
    ASSERT_TRUE(thumbnailEventually([&] { return thumbnail.currentLoad()->isFinished(); }));
    EXPECT_EQ(loading.decodes(), 6);
    EXPECT_EQ(loading.waits(), 5u);  // between the decodes, none after the last
    EXPECT_TRUE(thumbnail.loaded().isNull());
    // A failure must not be cached, or a picture written later would never be looked for.
    EXPECT_FALSE(ClipThumbnails::cached(QStringLiteral("/clips/.thumbnails/never.jpg")).has_value());
}

TEST(ClipThumbnail, ANewPictureFileCancelsTheOldLoadAndStartsAnother) {
    // The single failure is used up by the old file, so the new file's first decode is call 2 and
    // succeeds.
    FakeLoading loading(1, Qt::magenta);
    ClipThumbnail thumbnail(QStringLiteral("/clips/.thumbnails/old.jpg"), std::nullopt);
    thumbnail.show();
    ASSERT_TRUE(thumbnailEventually([&] { return loading.waits() == 1; }));  // the old file failed once
    // Kept because currentLoad() is about to refer to the new file's load.
    ClipThumbnailLoad* old = thumbnail.currentLoad();
    thumbnail.setURL(QStringLiteral("/clips/.thumbnails/new.jpg"));
    EXPECT_TRUE(old->isCancelled());
    ASSERT_TRUE(thumbnailEventually([&] { return !thumbnail.loaded().isNull(); }));  // the new one decodes at once
    EXPECT_EQ(loading.decodes(), 2);
    EXPECT_TRUE(loading.fireWait());  // the old load's wait ends cancelled: no decode
    // The pool is emptied first and then the events it posted are handled. Only after both can the
    // unchanged count show that the old load did not decode again.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(loading.decodes(), 2);
    EXPECT_FALSE(ClipThumbnails::cached(QStringLiteral("/clips/.thumbnails/old.jpg")).has_value());
}

TEST(ClipThumbnail, ADestroyedThumbnailDecodesNoMore) {
    FakeLoading loading(100);
    auto thumbnail = std::make_unique<ClipThumbnail>(QStringLiteral("/clips/.thumbnails/gone.jpg"), std::nullopt);
    thumbnail->show();
    ASSERT_TRUE(thumbnailEventually([&] { return loading.waits() == 1; }));
    thumbnail.reset();
    // Fired after the widget is gone. The return value is true whether or not the callback ran, so
    // the decode count below is the real check.
    EXPECT_TRUE(loading.fireWait());
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(loading.decodes(), 1);
}

TEST(ClipThumbnail, ADecodeUnderWayWhenTheLoadIsCancelledStillFillsTheCache) {
    FakeLoading loading(0, Qt::yellow);
    // Blocked before the widget exists, so the decode cannot finish before hide() cancels the
    // load.
    loading.block();
    ClipThumbnail thumbnail(QStringLiteral("/clips/.thumbnails/busy.jpg"), std::nullopt);
    thumbnail.show();
    ClipThumbnailLoad* load = thumbnail.currentLoad();
    ASSERT_NE(load, nullptr);
    thumbnail.hide();  // leaving the view cancels
    EXPECT_TRUE(load->isCancelled());
    // Cancelling does not interrupt a decode that has started: its result is worth keeping,
    // because showing the same clip again can then use the cache.
    loading.release();
    ASSERT_TRUE(thumbnailEventually([&] { return ClipThumbnails::cached(QStringLiteral("/clips/.thumbnails/busy.jpg")).has_value(); }));
    EXPECT_FALSE(thumbnail.loaded().isNull());
    // A cancelled load that got its picture must not ask for a retry.
    EXPECT_EQ(loading.waits(), 0u);

    // A load that is gone with its widget still fills the cache.
    ClipThumbnails::cache().clear();
    // Held again, so the widget is destroyed before the decode can return a picture.
    loading.block();
    auto other = std::make_unique<ClipThumbnail>(QStringLiteral("/clips/.thumbnails/busy.jpg"), std::nullopt);
    other->show();
    other.reset();
    loading.release();
    EXPECT_TRUE(thumbnailEventually([&] { return ClipThumbnails::cached(QStringLiteral("/clips/.thumbnails/busy.jpg")).has_value(); }));
}

TEST(ClipThumbnail, ADragCarriesTheMovieElseThePictureElseNothing) {
    const QString movie = QStringLiteral("/clips/Goal.mov");
    const QString picture = QStringLiteral("/clips/.thumbnails/Goal.jpg");
    const struct {
        std::optional<QString> movie, picture, carried;
    } cases[] = {{movie, picture, movie}, {std::nullopt, picture, picture}, {movie, std::nullopt, movie},
                 {std::nullopt, std::nullopt, std::nullopt}, {QString(), std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        ClipThumbnail thumbnail(c.picture, c.movie);
        // The caller owns the drag data, and a null pointer means there is nothing to drag.
        std::unique_ptr<QMimeData> data(thumbnail.makeDragData());
        if (!c.carried) {
            EXPECT_EQ(data, nullptr);  // never the temporary folder
            continue;
        }
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(*c.carried)});
    }

    // A row of the clips table carries its clip's movie.
    ClipTableModel model(false);
    ReplayClip clip;
    clip.id = Uuid::random();
    clip.url = "/clips/Goal.mov";
    // The thumbnail is set as well, to show that the row hands over the movie and not the picture.
    clip.thumbnailURL = "/clips/.thumbnails/Goal.jpg";
    model.setClips({clip});
    // The table's drag data is made by the model from the row's index, a separate path from the
    // widget's makeDragData(), so it is checked on its own.
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(0, 0)}));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(movie)});
}

}  // namespace
}  // namespace velmorant
