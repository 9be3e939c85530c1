/*
 * Checks the order in which the drive loader accepts answers, without threads or an event loop.
 * Background work and posts to the main thread land in two vectors, and the test runs them by hand
 * in whatever order it wants to provoke.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/recordings/model/DriveListLoader.h"

namespace velmorant {
namespace {

TEST(DriveListLoader, AppliesOnlyALoadNewerThanTheLastApplied) {
    // Both queues are declared outside the loader's block, because the last post has to run after
    // the loader is destroyed.
    std::vector<std::function<void()>> background, main;
    std::vector<std::vector<RecordingDrive>> answers;
    int listing = 0;
    DriveListLoader::Environment environment;
    environment.mountInfoPath.clear();
    environment.runInBackground = [&](std::function<void()> work) { background.push_back(std::move(work)); };
    environment.postToMain = [&](std::function<void()> work) { main.push_back(std::move(work)); };
    environment.lister = [&] {
        RecordingDrive drive;
        drive.name = "load " + std::to_string(++listing);
        return std::vector<RecordingDrive>{drive};
    };
    std::vector<std::string> applied;
    {
        DriveListLoader loader([&](std::vector<RecordingDrive> list) { applied.push_back(list.front().name); },
                               environment);
        loader.start();
        loader.load();
        ASSERT_EQ(background.size(), 2u);
        // The second load finishes first; the first one's late answer is dropped.
        background[1]();
        // This older request gets the answer named load 2, but a newer request has already
        // answered, so only load 1 is applied.
        background[0]();
        for (auto& work : main) work();
        EXPECT_EQ(applied, std::vector<std::string>{"load 1"});  // the lister ran second-first
        main.clear();
        loader.load();
        background[2]();
        for (auto& work : main) work();
        EXPECT_EQ(applied, (std::vector<std::string>{"load 1", "load 3"}));
        main.clear();
        loader.load();
        // Queues load 4 for the main thread while the loader still exists; it is run only after
        // the block ends.
        background[3]();
    }
    // The loader is gone: its answer is not delivered.
    for (auto& work : main) work();
    EXPECT_EQ(applied.size(), 2u);
}

}  // namespace
}  // namespace velmorant
