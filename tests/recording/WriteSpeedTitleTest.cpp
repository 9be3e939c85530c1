// The alert title of a finished drive speed test.
#include <gtest/gtest.h>

#include <utility>

#include "recording/WriteSpeedTitle.h"

namespace velmorant {
namespace {

TEST(WriteSpeedTitle, WholeMegabytesPerSecond) {
    const std::pair<double, const char*> cases[] = {
        {123'456'789.0, "Write speed: 123 MB/s"}, {999'999.0, "Write speed: 1 MB/s"}, {0, "Write speed: 0 MB/s"},
        {2'500'000'000.0, "Write speed: 2500 MB/s"}};
    for (auto [rate, text] : cases) EXPECT_EQ(writeSpeedTitle(rate), text);
}

}  // namespace
}  // namespace velmorant
