// Which thumbnails the launch warms: the first assets of the document that have one.
#include <gtest/gtest.h>

#include <string>

#include "media/MediaAsset.h"
#include "media/ThumbnailsToWarm.h"

namespace velmorant {
namespace {

TEST(ThumbnailsToWarm, TheFirstAssetsWithAThumbnailInDocumentOrder) {
    std::vector<MediaAsset> assets(100);
    for (size_t i = 0; i < assets.size(); ++i)
        if (i % 2 == 0) assets[i].thumbnailURL = std::filesystem::path("/thumbs") / std::to_string(i);
    const auto files = thumbnailsToWarm(assets);
    ASSERT_EQ(files.size(), 24u);
    EXPECT_EQ(files.front(), std::filesystem::path("/thumbs/0"));
    EXPECT_EQ(files.back(), std::filesystem::path("/thumbs/46"));
    EXPECT_TRUE(thumbnailsToWarm(std::vector<MediaAsset>(3)).empty());
}

}  // namespace
}  // namespace velmorant
