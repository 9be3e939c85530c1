// The Storage page's free-space clamp and drive texts, without widgets.
#include <cmath>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include "ui/settingsviews/model/StorageSettingsRules.h"

namespace velmorant {
namespace {

// Not `Page`: the Outputs page's rules test, compiled in one unity batch with this file, uses that.
using Storage = StorageSettingsRules;

TEST(StorageSettingsRulesTest, FreeSpaceIsClampedIntoItsRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, double> cases[] = {
        {-5, 0},        {250000, 100000}, {100000, 100000},   {0, 0},     {12.5, 12.5},
        {std::nan(""), 0}, {inf, 100000},  {-inf, 0},        {-0.0, 0},
    };
    for (const auto& [typed, stored] : cases) EXPECT_EQ(Storage::clampedFreeSpace(typed), stored) << typed;
}

TEST(StorageSettingsRulesTest, DriveTextsUseTheSharedByteFormat) {
    Storage::Inputs in;
    in.volumeName = "Recordings";
    in.freeBytes = 1'234'567'890;
    in.recordingRoot = "/media/show/recordings";
    EXPECT_EQ(Storage::derive(in).free, "1.23 GB");
    EXPECT_EQ(Storage::derive(in).volume, "Recordings");
    EXPECT_EQ(Storage::derive(in).recordTo, "/media/show/recordings");
    in.freeBytes = 999;
    EXPECT_EQ(Storage::derive(in).free, "999 B");
    EXPECT_FALSE(Storage::derive(in).testEnabled);
    in.hasEngines = true;
    EXPECT_TRUE(Storage::derive(in).testEnabled);
}

}  // namespace
}  // namespace velmorant
