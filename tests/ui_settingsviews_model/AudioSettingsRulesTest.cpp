// The Audio page's bus output options, without widgets.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QStringList>

#include "audio/AudioDevices.h"
#include "ui/settingsviews/model/AudioSettingsRules.h"

namespace velmorant {
namespace {

// Runs busOptions against a fixed list of two outputs with nothing stored, a stored id flagged
// connected and a stored id flagged not connected, then compares the labels in order.
TEST(AudioSettingsOptionsTest, BusOutputOptions) {
    const std::vector<AudioDevices::Output> outputs{{"usb-1", "Desk Speakers"}, {"hdmi-2", "Monitor"}};
    struct Case {
        std::optional<std::string> stored;
        bool connected;
        QStringList labels;
    };
    const Case cases[] = {
        {std::nullopt, false, {"No output", "Desk Speakers", "Monitor"}},
        {"usb-1", true, {"No output", "Desk Speakers", "Monitor"}},
        {"old-3", false, {"No output", "Desk Speakers", "Monitor", "Not connected"}},
    };
    for (const Case& c : cases) {
        const auto options = AudioSettingsRules::busOptions(c.stored, outputs, c.connected);
        QStringList labels;
        for (const auto& option : options) labels << option.label;
        EXPECT_EQ(labels, c.labels);
        // "No output" carries an empty string, not an absent value.
        EXPECT_EQ(options.front().value, "");
        // With nothing stored the connected flag is false too, yet no "Not connected" row appears.
        // For "old-3" that extra last row must carry the stored id.
        if (!c.connected && c.stored) {
            EXPECT_EQ(options.back().value, *c.stored);
        }
    }
}

}  // namespace
}  // namespace velmorant
