// The replay delay's texts under a locale that writes a decimal comma.
#include "ui/delay/model/ReplayHeading.h"

#include <gtest/gtest.h>

#include "support/CommaDecimalLocale.h"

namespace velmorant {
namespace {

TEST(DelayPopover, FrameFiguresKeepTheirPointUnderACommaDecimalLocale) {
    test::CommaDecimalLocale comma;
    if (!comma.reason().empty()) GTEST_SKIP() << comma.reason();
    EXPECT_EQ(replayHeading(150, FrameRate(1001, 30000)).frames, "150 frames at 29.97 fps = 5.0050 s");
    EXPECT_EQ(replayHeading(120, FrameRate(1001, 60000)).frames, "120 frames at 59.94 fps = 2.0020 s");
    EXPECT_EQ(rateText(FrameRate(1001, 24000)), "23.98");
}

}  // namespace
}  // namespace velmorant
