// The NDI section's status rows and the source name it stores, without widgets.
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <QString>

#include "app/OutputStatus.h"
#include "ui/settingsviews/model/NDIOutputSectionRules.h"

namespace velmorant {
namespace {

using Section = NDIOutputSectionRules;

// Builds NDI output statuses by hand and checks the texts and flags that derive makes of them:
// source name with receiver count, frame counters, or the failure message. A second test covers
// nameToStore, which decides whether an edited name is worth saving.
TEST(NDIOutputSectionRulesTest, StatusRowsCountReceiversAndShowFailures) {
    const std::pair<int, QString> receivers[] = {{0, "no receivers"}, {1, "1 receiver"}, {2, "2 receivers"}, {3, "3 receivers"}};
    // Zero has its own wording and one takes the singular, so 0, 1 and 2 are the edges; 3 confirms
    // the plural.
    for (const auto& [count, text] : receivers) {
        NDIOutputStatus status;
        status.state = OutputState::running();
        status.sourceName = "MACHINE (Cam)";
        status.receivers = count;
        status.framesSent = 1200;
        status.framesSkipped = 4;
        const Section::StatusRows rows = Section::derive(status);
        EXPECT_EQ(rows.status, "MACHINE (Cam) \u00B7 " + text);
        EXPECT_EQ(rows.frames, "Sent 1200 \u00B7 Skipped 4");
        EXPECT_FALSE(rows.failed);
    }
    NDIOutputStatus failed;
    failed.state = OutputState::failed("The NDI runtime is missing from this copy of Velmorant Vazaro.");
    const Section::StatusRows rows = Section::derive(failed);
    EXPECT_TRUE(rows.shown);
    EXPECT_TRUE(rows.failed);
    // The failure message replaces the name and receiver text completely.
    EXPECT_EQ(rows.status, "The NDI runtime is missing from this copy of Velmorant Vazaro.");
    // A default status, neither running nor failed, hides the rows.
    EXPECT_FALSE(Section::derive(NDIOutputStatus{}).shown);
}

TEST(NDIOutputSectionRulesTest, OnlyATrimmedNewNonBlankNameIsStored) {
    EXPECT_EQ(Section::nameToStore(" Cam ", "Velmorant Vazaro"), std::optional<std::string>("Cam"));
    EXPECT_EQ(Section::nameToStore("\tCam\n", "Velmorant Vazaro"), std::optional<std::string>("Cam"));
    // No value means there is nothing to store, so a blank entry leaves the stored name as it was.
    EXPECT_EQ(Section::nameToStore("   ", "Velmorant Vazaro"), std::nullopt);
    EXPECT_EQ(Section::nameToStore("", "Velmorant Vazaro"), std::nullopt);
    // Trimming comes before the comparison: "Cam " becomes "Cam", equals the current name and is
    // not stored again.
    EXPECT_EQ(Section::nameToStore("Cam ", "Cam"), std::nullopt);
}

}  // namespace
}  // namespace velmorant
