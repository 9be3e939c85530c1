#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include <QCoreApplication>

#include "support/TestSupport.h"
#include "ui/recordings/model/DriveListLoader.h"

namespace velmorant {
namespace {

TEST(DriveListLoader, WatchesTheMountTableAndListsOnceAtStart) {
    // The system's mount table: the watch is in place and the start lists once.
    std::atomic<int> listings = 0;
    DriveListLoader::Environment environment;
    environment.lister = [&] {
        ++listings;
        return std::vector<RecordingDrive>{};
    };
    DriveListLoader loader([](std::vector<RecordingDrive>) {}, environment);
    loader.start();
    EXPECT_TRUE(loader.isWatchingMounts());
    ASSERT_TRUE(test::waitFor([&] {
        QCoreApplication::processEvents();
        return loader.applied() == 1;
    }));
    EXPECT_EQ(listings.load(), 1);
}

}  // namespace
}  // namespace velmorant
