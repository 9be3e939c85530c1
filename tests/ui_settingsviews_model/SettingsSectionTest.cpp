/*
 * Checks that settings sections and their raw text convert both ways, and that text naming no
 * section is refused. Each listed section is turned into its raw value and parsed back, and a few
 * fixed names are pinned. Unknown text gives no section from settingsSectionFromRaw(), while
 * shownSection() falls back to general.
 */
#include <gtest/gtest.h>

#include "ui/settingsviews/model/SettingsSection.h"

namespace velmorant {
namespace {

TEST(SettingsSectionTest, EveryRawValueComesBackAsItsSection) {
    // A new section must be added to this list and counted here, or the loop below would not cover
    // it.
    ASSERT_EQ(SettingsSections::all.size(), 14u);
    for (SettingsSection section : SettingsSections::all) {
        SCOPED_TRACE(std::string(rawValue(section)));
        EXPECT_EQ(settingsSectionFromRaw(rawValue(section)), section);
        EXPECT_FALSE(label(section).empty());
        EXPECT_FALSE(symbol(section).empty());
    }
    EXPECT_EQ(rawValue(SettingsSection::capture), "capture");
    EXPECT_EQ(label(SettingsSection::capture), "Input");
    EXPECT_EQ(label(SettingsSection::replay), "Vazaro");
    EXPECT_EQ(rawValue(SettingsSection::programDelay), "programDelay");
}

TEST(SettingsSectionTest, OnlyTheExactRawValueNamesASection) {
    // "Input" is a label and not a raw value, so it must fail as well. Case and surrounding spaces
    // count, and a number is not taken as an index.
    for (const char* text : {"General", "", "capture ", " capture", "CAPTURE", "3", "Input", "program delay"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(settingsSectionFromRaw(text), std::nullopt);
        EXPECT_EQ(shownSection(text), SettingsSection::general);
    }
}

}  // namespace
}  // namespace velmorant
