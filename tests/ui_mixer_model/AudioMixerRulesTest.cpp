// The mixer's collapsed-strip text, its compact rule, where its buttons move it and the launch
// argument that opens an input's settings, as tables.
#include <gtest/gtest.h>

#include <QUuid>

#include "ui/mixer/model/AudioMixerRules.h"

using namespace velmorant;

namespace {

// Runs the mixer's stored-text and placement rules on tables and on random upper-case ids.
// Collapsed strips are kept as one comma-separated text, which is read into a set, changed by a
// toggle and written back; the toggle also filters the set by the strips that exist. The other
// rules are plain functions from a stored value, a height or an argument list to a result, and
// share no state with it.
std::string upperUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(); }

// Empty pieces vanish and duplicates merge because the ids live in a std::set, whose order also
// fixes the order of the written text.
TEST(CollapsedMixerStripsTest, ReadsLenientlyAndWritesSortedWithoutEmptyPieces) {
    struct Case {
        const char* stored;
        const char* raw;
    } cases[] = {{",A,,M,", "A,M"}, {"", ""}, {",,,", ""}, {"M,A,B", "A,B,M"}, {"M,M", "M"},
                 {"B,1A,a", "1A,B,a"}};  // digits, then upper case, then lower case
    for (const auto& c : cases) EXPECT_EQ(CollapsedMixerStrips(c.stored).raw(), c.raw) << c.stored;
    EXPECT_EQ(CollapsedMixerStrips(",A,,M,").ids, (std::set<std::string>{"A", "M"}));
}

TEST(CollapsedMixerStripsTest, TogglingDropsStripsThatAreGoneAtThatMoment) {
    const std::string input = upperUuid();
    const std::string removed = upperUuid();
    const std::set<std::string> existing{input, "M", "A"};

    EXPECT_EQ(CollapsedMixerStrips::toggled("", input, existing), input);
    EXPECT_EQ(CollapsedMixerStrips::toggled(input, input, existing), "");
    // Neither stored id is in `existing`, so both are dropped while M is added. The filter runs on
    // the toggle, not on reading.
    EXPECT_EQ(CollapsedMixerStrips::toggled(removed + ",B", "M", existing), "M")
        << "a removed input and a hidden bus go at the next toggle";
    const std::string lower = QString::fromStdString(input).toLower().toStdString();
    EXPECT_EQ(CollapsedMixerStrips::toggled(lower, "A", existing), "A") << "ids match exactly: a lower-case one is stale";
    // The toggled id itself passes through the same filter, so toggling an unknown strip cannot
    // add or keep it.
    EXPECT_EQ(CollapsedMixerStrips::toggled("Q", "Q", existing), "") << "an unknown id is not kept";
}

TEST(CollapsedMixerStripsTest, TenThousandEntriesReadAndDropToWhatExists) {
    std::string stored;
    for (int i = 0; i < 10000; ++i) stored += upperUuid() + ",";
    const CollapsedMixerStrips strips(stored);
    // The text ends with a comma; the empty piece after it must not count as entry 10001.
    EXPECT_EQ(strips.ids.size(), 10000u);
    EXPECT_EQ(CollapsedMixerStrips::toggled(stored, "M", {"M"}), "M");
}

TEST(AudioMixerLayoutRulesTest, CompactBelowTheExpandedHeightOrByTheKey) {
    struct Case {
        bool key;
        double height;
        bool compact;
        // The switch lies between 225 and 226. Compact content never gets lower than 132, so
        // heights of 100 and 50 both give 132, while larger heights pass through unchanged.
        double content;
    } cases[] = {{false, 225, true, 225}, {false, 100, true, 132}, {false, 226, false, 226},
                 {false, 600, false, 600}, {true, 600, true, 600},  {true, 50, true, 132}};
    for (const auto& c : cases) {
        EXPECT_EQ(AudioMixerLayoutRules::compact(c.key, c.height), c.compact) << c.key << " " << c.height;
        EXPECT_EQ(AudioMixerLayoutRules::contentHeight(c.compact, c.height), c.content) << c.height;
    }
}

TEST(AudioMixerPlacementRulesTest, ButtonsAndClosingTheWindow) {
    // The result is the placement to go to, the opposite of the one the argument describes.
    EXPECT_EQ(AudioMixerPlacementRules::windowButton(false), "window");
    EXPECT_EQ(AudioMixerPlacementRules::windowButton(true), "docked");
    struct Case {
        const char* stored;
        const char* after;
    } cases[] = {{"window", "hidden"}, {"docked", "docked"}, {"hidden", "hidden"}, {"bogus", "bogus"}};
    // Only "window" turns into "hidden". A mixer already stored as docked stays docked when its
    // window closes, and an unknown text is passed on untouched.
    for (const auto& c : cases) EXPECT_EQ(AudioMixerPlacementRules::windowClosed(c.stored), c.after) << c.stored;
}

TEST(AudioSettingsCheckTest, ThePageFollowsTheArgumentExactly) {
    using Args = std::vector<std::string>;
    struct Case {
        Args arguments;
        // The page name must directly follow the flag and match in case, so "eq" gives no page.
        // With the flag given twice the first one decides. A flag at the very end, or a list
        // without even a program name, gives no page rather than a read past the end.
        std::optional<AudioInputSettingsPage> page;
    } cases[] = {
        {{"velmorant", "--audio-settings-check", "EQ"}, AudioInputSettingsPage::eq},
        {{"velmorant", "--audio-settings-check", "Noise Gate"}, AudioInputSettingsPage::gate},
        {{"velmorant", "--audio-settings-check", "EQ", "--audio-settings-check", "General"}, AudioInputSettingsPage::eq},
        {{"velmorant", "--audio-settings-check"}, std::nullopt},
        {{"velmorant", "--audio-settings-check", "eq"}, std::nullopt},
        {{"velmorant", "EQ"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(audioSettingsCheckPage(c.arguments), c.page) << c.arguments.size();
}

}  // namespace
