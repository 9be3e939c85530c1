// The Media page's sound picker offers only the library's present stills after its two fixed
// choices, by id and in library order, without widgets.
#include <vector>

#include <gtest/gtest.h>

#include <QStringList>

#include "LibraryAssets.h"
#include "ui/settingsviews/model/MediaSettingsRules.h"

namespace velmorant {
namespace {

// Checks which library assets soundBackgroundOptions offers behind its two fixed choices, and in
// what order. The tests compare the labels first and then the values, because two assets may carry
// the same label.
QStringList labels(const std::vector<MediaSettingsRules::Option>& options) {
    QStringList texts;
    for (const auto& option : options) texts << option.label;
    return texts;
}

TEST(MediaSettingsTest, OnlyPresentStillsAreOfferedInLibraryOrderEachByItsId) {
    using test::libraryAsset;
    // The two fixed choices are there even when the library is empty.
    EXPECT_EQ(labels(MediaSettingsRules::soundBackgroundOptions({})),
              (QStringList{"Black", "The picture already on Program"}));
    // A video, a sound and an image flagged as missing add nothing.
    EXPECT_EQ(labels(MediaSettingsRules::soundBackgroundOptions(
                  {libraryAsset("gone", MediaKind::image, 10, true), libraryAsset("clip", MediaKind::video),
                   libraryAsset("song", MediaKind::audio)})),
              (QStringList{"Black", "The picture already on Program"}));

    // These three are kept in variables because their ids are needed for the comparison at the
    // end.
    const MediaAsset zebra = libraryAsset("Zebra", MediaKind::image);
    const MediaAsset logo = libraryAsset("Logo", MediaKind::image);
    const MediaAsset logoAgain = libraryAsset("Logo", MediaKind::image);
    const auto options = MediaSettingsRules::soundBackgroundOptions(
        {zebra, libraryAsset("clip", MediaKind::video), logo, libraryAsset("gone", MediaKind::image, 10, true), logoAgain});
    // Zebra stays before Logo, so the list is not sorted by name, and both Logo stills are listed.
    EXPECT_EQ(labels(options), (QStringList{"Black", "The picture already on Program", "Zebra", "Logo", "Logo"}));
    // Two fixed choices and Zebra take indexes 0 to 2, so the equal labels sit at 3 and 4, told
    // apart by their ids.
    EXPECT_EQ(options[3].value, SoundBackground::picture(logo.id));
    EXPECT_EQ(options[4].value, SoundBackground::picture(logoAgain.id));
}

}  // namespace
}  // namespace velmorant
