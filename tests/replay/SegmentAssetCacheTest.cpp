/*
 * Exercises the cache that keeps one shared entry per segment file and asks a loader for the
 * file's tracks on demand. Tests of probing write real movie segments and count the loader calls;
 * tests of identity, limit and eviction use tiny text files and a loader that returns nothing,
 * since they look only at which entries exist. Entries are compared by pointer: the same pointer
 * means a hit, a different one means the entry was made anew.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include <fmt/format.h>

#include "replay/SegmentAssetCache.h"
#include "replay/support/ReplayFixtures.h"
#include "support/TestSupport.h"

using namespace velmorant;
using test::TemporaryFolder;
using MediaType = AVSync::MediaType;

namespace {

// The real probe, counted.
struct CountingLoader {
    // The count is shared by pointer because the loader is handed to the cache as a copy; both
    // must add to the same number.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    SegmentAssetCache::TrackLoader loader() const {
        return [calls = calls](const std::filesystem::path& url, MediaType type) {
            ++*calls;
            return SegmentAssetCache::probeTracks(url, type);
        };
    }
};

// The temporary stream closes at the end of the statement, so the content is on file when this
// returns. An existing file is overwritten.
void touch(const std::filesystem::path& path, const std::string& content = "x") { std::ofstream(path) << content; }

}  // namespace

TEST(SegmentAssetCache, ReadersOfOneFileShareOneEntryAndProbeItOnce) {
    TemporaryFolder folder;
    test::ProResFrames frames(FrameRate(1, 25));
    auto segment = test::writeSegment(folder.path(), 1, 0, 9, frames, test::fixtureFormat(), AudioFormat{48000, 2, 16});
    CountingLoader counter;
    SegmentAssetCache cache(counter.loader());

    auto first = cache.entry(segment.url);
    auto second = cache.entry(segment.url);
    EXPECT_EQ(first, second);
    ASSERT_TRUE(first->fileID.has_value());
    auto video = first->tracks(MediaType::video);
    auto again = second->tracks(MediaType::video);
    // Asking through the second handle costs no new probe, as both are the same entry.
    EXPECT_EQ(*counter.calls, 1);
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(again.front().description, video.front().description);
    EXPECT_EQ(video.front().description->codecName, "prores");
    EXPECT_EQ(video.front().description->fourcc, fourCC("apcn"));
    EXPECT_EQ(video.front().description->width, 64);

    auto audio = first->tracks(MediaType::audio);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio.front().description->sampleRate, 48000);
    EXPECT_NE(audio.front().streamIndex, video.front().streamIndex);
    // Tracks are loaded per media type, so the first request for audio adds one probe to the one
    // for video.
    EXPECT_EQ(*counter.calls, 2);
}

TEST(SegmentAssetCache, SoundlessFileIsAskedAgainOnEveryCall) {
    TemporaryFolder folder;
    test::ProResFrames frames(FrameRate(1, 25));
    auto segment = test::writeSegment(folder.path(), 1, 0, 4, frames, test::fixtureFormat());
    CountingLoader counter;
    SegmentAssetCache cache(counter.loader());
    auto entry = cache.entry(segment.url);
    EXPECT_TRUE(entry->tracks(MediaType::audio).empty());
    EXPECT_TRUE(entry->tracks(MediaType::audio).empty());
    // An empty answer is not remembered, so sound that turns up later in the file can still be
    // found.
    EXPECT_EQ(*counter.calls, 2);
}

TEST(SegmentAssetCache, ReplacedFileGetsAFreshEntryAndAMissingOneNone) {
    TemporaryFolder folder;
    auto path = folder.path() / "segment_000001.mov";
    touch(path, "first");
    SegmentAssetCache cache([](const auto&, MediaType) { return std::vector<SegmentAssetCache::Track>{}; });
    auto original = cache.entry(path);
    ASSERT_TRUE(original->fileID);

    // Written anew under the same name: a different file (the old one still exists while the
    // new one is made, so the inode cannot be reused).
    touch(folder.path() / "new.tmp", "second");
    std::filesystem::rename(folder.path() / "new.tmp", path);
    auto replaced = cache.entry(path);
    EXPECT_NE(replaced, original);
    EXPECT_NE(replaced->fileID, original->fileID);
    EXPECT_EQ(cache.entry(path), replaced);
    // The new entry takes the place of the old one under that path instead of joining it.
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.order().size(), 1u);

    std::filesystem::remove(path);
    // A missing file still yields an entry, never null, but one without a file id.
    auto gone = cache.entry(path);
    EXPECT_NE(gone, replaced);
    EXPECT_FALSE(gone->fileID);
    EXPECT_EQ(SegmentAssetCache::FileID::of(path), std::nullopt);
    // With the real probe, a missing file gives no tracks and does not throw.
    EXPECT_TRUE(SegmentAssetCache(&SegmentAssetCache::probeTracks).entry(path)->tracks(MediaType::video).empty());
}

TEST(SegmentAssetCache, KeepsTheMostRecentlyUsed48Files) {
    TemporaryFolder folder;
    SegmentAssetCache cache([](const auto&, MediaType) { return std::vector<SegmentAssetCache::Track>{}; });
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 49; ++i) {
        files.push_back(folder.path() / fmt::format("segment_{:06d}.mov", i));
        touch(files.back());
    }
    // Holding the entries keeps their memory in use, so an entry made anew cannot land on an old
    // address and look like a hit.
    std::vector<std::shared_ptr<SegmentAssetCache::Entry>> made;
    for (int i = 0; i < 48; ++i) made.push_back(cache.entry(files[size_t(i)]));
    EXPECT_EQ(cache.entry(files[0]), made[0]);  // a hit moves file 0 to the end
    EXPECT_EQ(cache.order().back(), files[0]);

    cache.entry(files[48]);  // the 49th pushes out the least recently used: file 1
    EXPECT_EQ(cache.count(), 48u);
    // After the hit the order is 1, 2 to 47, 0. Adding 48 drops file 1 from the front and leaves 2
    // there.
    EXPECT_EQ(cache.order().front(), files[2]);
    EXPECT_EQ(cache.entry(files[0]), made[0]);
    EXPECT_NE(cache.entry(files[1]), made[1]);  // made again
}

TEST(SegmentAssetCache, EvictWithTheCoordinatorsPredicateDropsOnlyExpiredFilesOfThatSeries) {
    TemporaryFolder root;
    auto series = root.path() / "Session A";
    auto other = root.path() / "Session B";
    std::filesystem::create_directories(series);
    std::filesystem::create_directories(other);
    std::vector<std::filesystem::path> seriesFiles, otherFiles;
    for (int i = 1; i <= 4; ++i) {
        seriesFiles.push_back(series / fmt::format("segment_{:06d}.mov", i));
        // Both folders hold the same file names, so eviction by name alone would show up as
        // missing files in Session B.
        otherFiles.push_back(other / fmt::format("segment_{:06d}.mov", i));
        touch(seriesFiles.back());
        touch(otherFiles.back());
    }
    SegmentAssetCache cache([](const auto&, MediaType) { return std::vector<SegmentAssetCache::Track>{}; });
    for (const auto& f : seriesFiles) cache.entry(f);
    for (const auto& f : otherFiles) cache.entry(f);

    // Segments 1 and 2 expired from the series' index.
    std::vector<std::filesystem::path> inIndex{seriesFiles[2], seriesFiles[3]};
    cache.evict([&](const std::filesystem::path& url) {
        // True means drop. The folder test protects other series, whose files are not in this
        // index either and would otherwise all go.
        return url.parent_path().lexically_normal() == series.lexically_normal() &&
               std::find(inIndex.begin(), inIndex.end(), url) == inIndex.end();
    });
    // Eight entries less the two expired ones.
    EXPECT_EQ(cache.count(), 6u);
    auto order = cache.order();
    for (const auto& gone : {seriesFiles[0], seriesFiles[1]})
        EXPECT_EQ(std::find(order.begin(), order.end(), gone), order.end());
    for (const auto& kept : otherFiles) EXPECT_NE(std::find(order.begin(), order.end(), kept), order.end());
}
