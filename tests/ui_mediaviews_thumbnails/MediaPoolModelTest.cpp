// The pool's list model: thumbnails from the cache without decoding on this thread, the restore
// notice, and the rows' texts for accessibility and tool tips, without widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <string>

#include <QCoreApplication>
#include <QSignalSpy>

#include "base/PixelBuffer.h"
#include "media/ThumbnailImageCache.h"
#include "support/TestSupport.h"
#include "ui/mediaviews/model/MediaPoolModel.h"

namespace velmorant {
namespace {

/// A cache whose decoder counts its calls and answers a 4 × 2 picture for files it is told
/// exist, nothing for the others.
struct CountingCache {
    // Raised before the lock is taken, so it counts decodes that have begun; one that is held back
    // is already in it.
    std::atomic<int> decodes{0};
    // Guards readable, which a test may fill while a decode is looking in it.
    std::mutex mutex;
    std::set<std::string> readable;
    /// When set, a decode that found its file unreadable waits for it before answering.
    std::shared_future<void> holdFailures;
    // Declared last because the decoder captures this: members are destroyed in reverse order, so
    // the cache goes before the counter, the mutex and the set its decoder uses. The size asked
    // for is ignored, so a readable file is 4 × 2 whatever the request.
    ThumbnailImageCache cache{1 << 20, [this](const std::filesystem::path& file, int) -> PixelBufferRef {
                                  ++decodes;
                                  std::unique_lock lock(mutex);
                                  if (!readable.contains(file.string())) {
                                      // Copied under the lock but waited for after it is released.
                                      // A decode that waited with the mutex held would block
                                      // makeReadable(), and a test that calls it before releasing
                                      // the hold would never get on.
                                      auto hold = holdFailures;
                                      lock.unlock();
                                      // A default-constructed shared_future has no state and must
                                      // not be waited on, so tests that set no hold get their
                                      // failure at once.
                                      if (hold.valid()) hold.wait();
                                      return nullptr;
                                  }
                                  auto picture = PixelBuffer::create(PixelFormat::bgra, 4, 2);
                                  // Fills both rows by stride, not by width, so that padding at
                                  // the end of a row is set too.
                                  std::fill_n(picture->data(), picture->stride() * 2, uint8_t(200));
                                  return picture;
                              }};
    void makeReadable(const std::string& file) {
        std::lock_guard lock(mutex);
        readable.insert(file);
    }
};

// With nullopt the asset keeps the thumbnailURL it was constructed with.
MediaAsset assetWith(std::optional<std::string> thumbnail, MediaKind kind = MediaKind::video) {
    MediaAsset asset;
    asset.name = "Clip";
    asset.kind = kind;
    if (thumbnail) asset.thumbnailURL = *thumbnail;
    return asset;
}

// A null picture is also what a miss answers, so it is the decode count of 0 that shows nothing
// was requested.
TEST(MediaPoolModelTest, WithoutAThumbnailFileNothingIsAskedFor) {
    CountingCache counting;
    MediaPoolModel model(counting.cache);
    model.setAssets({assetWith(std::nullopt), assetWith(std::nullopt, MediaKind::audio)});
    EXPECT_TRUE(model.thumbnail(0).isNull());
    EXPECT_TRUE(model.thumbnail(1).isNull());
    counting.cache.shutdown();
    EXPECT_EQ(counting.decodes, 0);
}

TEST(MediaPoolModelTest, ACachedPictureShowsAtOnceAMissShowsItWhenDecoded) {
    CountingCache counting;
    counting.makeReadable("/t/cached.jpg");
    counting.makeReadable("/t/later.jpg");
    // Warmed up with the model's own pixel size, and before the model exists, so that the model's
    // first request for this file finds it in the cache.
    ASSERT_TRUE(counting.cache.image("/t/cached.jpg", MediaPoolModel::thumbnailPixelSize).get());
    MediaPoolModel model(counting.cache);
    // Rows 1 and 2 share one file: a single decode has to bring both of them up to date.
    model.setAssets({assetWith("/t/cached.jpg"), assetWith("/t/later.jpg"), assetWith("/t/later.jpg")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    EXPECT_FALSE(model.thumbnail(0).isNull()) << "a hit draws its picture in the first paint";
    EXPECT_EQ(model.thumbnail(0).size(), QSize(4, 2));
    // This call is also what starts the decode; the model is not asked to load anything
    // beforehand.
    EXPECT_TRUE(model.thumbnail(1).isNull()) << "a miss draws the placeholder";
    EXPECT_TRUE(model.thumbnail(2).isNull());
    ASSERT_TRUE(test::waitFor([&] {
        // No event loop runs in a test, so whatever is posted to this thread arrives only while
        // the condition itself processes events.
        QCoreApplication::processEvents();
        return changed.count() >= 2;
    }));
    EXPECT_FALSE(model.thumbnail(1).isNull());
    EXPECT_FALSE(model.thumbnail(2).isNull());
    std::set<int> rows;
    // The first argument of dataChanged is the top left index. The set folds repeated signals for
    // a row together, while a signal for row 0 would still show up.
    for (const auto& arguments : changed) rows.insert(arguments.at(0).toModelIndex().row());
    EXPECT_EQ(rows, (std::set<int>{1, 2})) << "the rows of that file, and only they";
    counting.cache.shutdown();
    EXPECT_EQ(counting.decodes, 2) << "one decode per file: the warm-up and the miss";
}

TEST(MediaPoolModelTest, UnreadableFilesStayPlaceholdersUntilTheThumbnailsAreRestored) {
    CountingCache counting;
    counting.makeReadable("/t/shown.jpg");
    MediaPoolModel model(counting.cache);
    model.setAssets({assetWith("/t/shown.jpg"), assetWith("/t/broken.jpg"), assetWith(std::nullopt)});
    // Called for their effect: like a first paint, they request the two files.
    model.thumbnail(0);
    model.thumbnail(1);
    ASSERT_TRUE(test::waitFor([&] {
        QCoreApplication::processEvents();
        // A failed decode brings no picture to wait for, so its end is inferred: both decodes have
        // begun and nothing waits in the cache.
        return !model.thumbnail(0).isNull() && counting.decodes == 2 && counting.cache.waitingCount() == 0;
    }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.thumbnail(1).isNull());
    EXPECT_EQ(counting.decodes, 2) << "a failed file is not asked again at every paint";

    // The library rebuilt the files: the broken one now decodes; the shown one is left alone.
    counting.makeReadable("/t/broken.jpg");
    // Created after row 0 has received its picture, so that the first signal recorded belongs to
    // the restore.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Nothing calls thumbnail() between this notice and the signal, so the model has to ask for
    // the failed file again without waiting for a paint.
    counting.cache.postThumbnailsRestored();
    ASSERT_TRUE(test::waitFor([&] {
        QCoreApplication::processEvents();
        return changed.count() >= 1;
    }));
    EXPECT_FALSE(model.thumbnail(1).isNull());
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    counting.cache.shutdown();
    // One for the shown file, one failure and one retry; a fourth would mean that the shown
    // picture was decoded again.
    EXPECT_EQ(counting.decodes, 3);
}

TEST(MediaPoolModelTest, AFailureReadBeforeTheFilesWereRestoredIsAskedAgain) {
    // The rebuild's notice arrives while the old, failing read of a file is still under way:
    // that answer must not mark the rebuilt file as failed.
    CountingCache counting;
    std::promise<void> release;
    counting.holdFailures = release.get_future().share();
    MediaPoolModel model(counting.cache);
    model.setAssets({assetWith("/t/broken.jpg")});
    EXPECT_TRUE(model.thumbnail(0).isNull());
    ASSERT_TRUE(test::waitFor([&] { return counting.decodes == 1; }));

    counting.makeReadable("/t/broken.jpg");
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Posted before the hold is released. In the other order the failure could be recorded first,
    // and this would be the plain retry of the test above.
    counting.cache.postThumbnailsRestored();
    release.set_value();
    ASSERT_TRUE(test::waitFor([&] {
        QCoreApplication::processEvents();
        return changed.count() >= 1;
    }));
    EXPECT_FALSE(model.thumbnail(0).isNull());
    counting.cache.shutdown();
    // The held failure and the one request that follows the notice.
    EXPECT_EQ(counting.decodes, 2);
}

TEST(MediaPoolModelTest, RowsSpeakTheirNameTalliesAndHintAndShowPlainTextTips) {
    CountingCache counting;
    MediaPoolModel model(counting.cache);
    MediaAsset asset = assetWith(std::nullopt);
    // Characters that mean something in markup show which texts are escaped and which are passed
    // on as they are.
    asset.name = "<b>A&B</b>";
    model.setAssets({asset});
    MediaTallyInputs inputs;
    inputs.programSource = ProgramSource::media;
    // The same id in the player and in the preview cue makes this one row carry both tallies, "On
    // Air" and "Preview".
    inputs.player.assetID = asset.id;
    inputs.programIsOnAir = true;
    inputs.previewCue = MediaTallyInputs::Cue{asset.id, {}, 0};
    model.setTallyInputs(inputs);
    const QModelIndex row = model.index(0);
    EXPECT_TRUE(model.data(row, Qt::AccessibleTextRole).toString().startsWith("<b>A&B</b>, video"));
    EXPECT_EQ(model.data(row, Qt::AccessibleDescriptionRole).toString(),
              "On Air, Preview. Shows it in Preview. Take puts it on Program.");
    // A tool tip that looks like markup is rendered as rich text by Qt, so the name must be
    // escaped: "<b>" becomes "&lt;b&gt;" and "&" becomes "&amp;". The accessible text above keeps
    // the raw name.
    EXPECT_EQ(model.data(row, Qt::ToolTipRole).toString(),
              "<p style='white-space:pre-wrap'>&lt;b&gt;A&amp;B&lt;/b&gt;. Click to show it in Preview; Ctrl+click or Shift+click to select "
              "more.</p>");
}

}  // namespace
}  // namespace velmorant
