// Requests between views: a post reaches every observer connected at the time, with its value.
#include <gtest/gtest.h>

#include "control/DeckRequests.h"

namespace velmorant {
namespace {

TEST(DeckRequestsTest, PostsReachConnectedObserversOnly) {
    std::vector<bool> popover;
    std::vector<std::string> focus;
    {
        Connection a = DelayPopoverRequest::observe([&](bool program) { popover.push_back(program); });
        Connection b = DiagnosticsFocusRequest::observe([&](const std::string& stat) { focus.push_back(stat); });
        DelayPopoverRequest::post(true);
        DelayPopoverRequest::post(false);
        DiagnosticsFocusRequest::post("droppedFrames");
    }
    DelayPopoverRequest::post(true);
    DiagnosticsFocusRequest::post("disk");
    EXPECT_EQ(popover, (std::vector<bool>{true, false}));
    EXPECT_EQ(focus, (std::vector<std::string>{"droppedFrames"}));
}

}  // namespace
}  // namespace velmorant
