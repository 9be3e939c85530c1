// The delay popover's holding row help, without widgets.
#include <gtest/gtest.h>

#include <optional>

#include "media/MediaAsset.h"
#include "ui/delay/model/DelayPopoverRules.h"

namespace velmorant {
namespace {

// Without an asset the help tells viewers' fallback, the frozen first frame. With one, the asset's
// name goes into the sentence.
TEST(DelayPopover, HoldingHelpNamesTheSlide) {
    EXPECT_EQ(DelayPopoverRules::holdingHelp(std::nullopt),
              "No holding slide: viewers see the first frame while the delay builds.");
    MediaAsset logo;
    logo.name = "Logo";
    logo.kind = MediaKind::image;
    EXPECT_EQ(DelayPopoverRules::holdingHelp(logo),
              "Holding slide: Logo. Viewers see it instead of a frozen first frame while the delay builds.");
    // The same asset with another kind changes one word, slide to video, which shows that the
    // wording follows the kind and not the name.
    logo.kind = MediaKind::video;
    EXPECT_EQ(DelayPopoverRules::holdingHelp(logo),
              "Holding video: Logo. Viewers see it instead of a frozen first frame while the delay builds.");
}

}  // namespace
}  // namespace velmorant
