// The tile overlays' rules: the sound symbol, the REC and tally badges, the replay-angle control,
// the name bar's padding, the format label and the meter.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <QColor>

#include "TileTestSupport.h"
#include "capture/CaptureFormat.h"
#include "ui/kit/model/Theme.h"
#include "ui/tiles/model/InputTileBadges.h"

namespace velmorant {
namespace {

using namespace InputTileBadges;

TEST(InputTileBadges, SoundSymbolFollowsModeMuteGainAndHearing) {
    struct Case {
        SwitcherAudioMode mode;
        bool muted;
        double gain;
        bool heard;
        std::string symbol;
    };
    // Silence is decided first: mode off, mute or a gain of -60 gives the slashed speaker even
    // when heard is true. Just above that, at -59.9, the input counts as sounding, and heard then
    // chooses between the speaker with waves and the plain one.
    const std::vector<Case> cases{
        {SwitcherAudioMode::off, false, 0, true, "speaker.slash.fill"},
        {SwitcherAudioMode::follow, true, 0, true, "speaker.slash.fill"},
        {SwitcherAudioMode::on, false, -60, true, "speaker.slash.fill"},
        {SwitcherAudioMode::on, false, -59.9, true, "speaker.wave.2.fill"},
        {SwitcherAudioMode::follow, false, -59.9, false, "speaker.fill"},
        {SwitcherAudioMode::follow, false, 6, false, "speaker.fill"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(soundSymbol(SwitcherAudioSetting(c.mode, c.gain, c.muted), c.heard), c.symbol)
            << toString(c.mode) << " muted " << c.muted << " gain " << c.gain;
}

TEST(InputTileBadges, RecAndTallyLooks) {
    // The first argument decides whether there is a badge, the second whether it is the solid red
    // one or the dark outlined one.
    EXPECT_EQ(recBadge(false, true), std::nullopt);
    const auto recording = recBadge(true, true);
    // Stops the test here if the badge is missing, since reading through an empty optional is
    // undefined.
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->fill, QColor(192, 0, 19));
    EXPECT_EQ(recording->textColour, QColor(Qt::white));
    EXPECT_EQ(recording->outline, std::nullopt);
    EXPECT_EQ(recording->accessibleLabel, "Recorded input");
    EXPECT_EQ(recording->help,
              "Recording this input (the Record menu): the timeline, replay and the delay follow it, whatever is Live.");
    const auto waiting = recBadge(true, false);
    ASSERT_TRUE(waiting);
    // The fill is black at alpha 140 of 255, about 55 percent, so the picture still shows through.
    EXPECT_EQ(waiting->fill, QColor(0, 0, 0, 140));
    EXPECT_EQ(waiting->outline, Theme::onAir());
    EXPECT_EQ(waiting->textColour, Theme::onAir());
    EXPECT_EQ(waiting->help, "This input is what records (the Record menu), whatever is Live.");

    // Two distinct colours that the other badges don't use, so the LIVE row can prove that they
    // are swapped: the text takes the window colour and the fill takes the label colour.
    const QColor window(236, 236, 236), label(20, 20, 20);
    struct Case {
        bool live, preview, onAir;
        std::optional<std::string> text;
        QColor ink, fill;
    };
    // Live is tested before preview, so the first row reads ON AIR with both set. Being on air
    // changes the look of a live input, but not that of a preview, and alone it gives no badge.
    const std::vector<Case> cases{
        {true, true, true, "ON AIR", Qt::white, Theme::onAir()},
        {true, false, false, "LIVE", window, label},
        {false, true, true, "PREVIEW", Qt::white, QColor(0, 0, 0, 140)},
        {false, false, true, std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        const auto badge = tallyBadge(c.live, c.preview, c.onAir, window, label);
        // Presence is compared first, because the row without a badge has no text to read; the
        // loop then skips it.
        ASSERT_EQ(badge.has_value(), c.text.has_value());
        if (!badge) continue;
        EXPECT_EQ(badge->text, *c.text);
        EXPECT_EQ(badge->textColour, c.ink) << *c.text;
        EXPECT_EQ(badge->fill, c.fill) << *c.text;
        EXPECT_EQ(badge->outline.has_value(), *c.text == "PREVIEW");
    }
}

TEST(InputTileBadges, ReplayAngleControlByWhetherItRecordsOnItsOwn) {
    struct Case {
        std::optional<bool> records;
        bool angleRecording;
        AngleControl::Kind kind;
        std::string help, value;
    };
    // With a choice present there is a button, and the choice decides before the recording state:
    // false reads Off even while the angle records. With no choice there is nothing to click, so a
    // recording angle shows a dot and an idle one shows nothing.
    const std::vector<Case> cases{
        {true, true, AngleControl::Kind::button, "Recording Wide on its own, for replay. Click to stop recording it.",
         "Recording"},
        {true, false, AngleControl::Kind::button,
         "Wide is recorded on its own for replay when you record. Click to leave it out.", "On"},
        {false, true, AngleControl::Kind::button, "Wide is not recorded on its own. Click to record it for replay.", "Off"},
        {std::nullopt, true, AngleControl::Kind::dot, "Recording Wide on its own (a replay angle).", ""},
        {std::nullopt, false, AngleControl::Kind::none, "", ""},
    };
    for (const auto& c : cases) {
        const auto control = angleControl("Wide", c.records, c.angleRecording);
        EXPECT_EQ(control.kind, c.kind) << c.help;
        EXPECT_EQ(control.help, c.help);
        EXPECT_EQ(control.accessibleValue, c.value) << c.help;
        if (c.kind == AngleControl::Kind::button) EXPECT_EQ(control.accessibleLabel, "Record Wide");
    }
    EXPECT_EQ(soloHelp("Wide"), "Soloed: you hear Wide in your headphones instead of Program.");
}

TEST(InputTileBadges, NameBarPaddingFormatLabelAndMeter) {
    // The middle value stays 3. The second flag adds 1.5 to the outer two, from 5 and 3 to 6.5 and
    // 4.5, and the first adds another 0.5.
    EXPECT_EQ(nameBarPadding(true, true), (Padding{7, 3, 5}));
    EXPECT_EQ(nameBarPadding(false, true), (Padding{6.5, 3, 4.5}));
    EXPECT_EQ(nameBarPadding(false, false), (Padding{5, 3, 3}));

    SwitcherInputState input = test::tileInput(2, "Wide");
    EXPECT_FALSE(showsFormatLabel(input, 40, 100)) << "no format known";
    input.format = CaptureFormat::commonFormats().front();
    EXPECT_TRUE(showsFormatLabel(input, 40, 100));
    // A width equal to the room available still fits; half a unit less hides the label.
    EXPECT_TRUE(showsFormatLabel(input, 40, 40));
    EXPECT_FALSE(showsFormatLabel(input, 40, 39.5)) << "shown whole or not at all";
    input.failure = "Unplugged";
    // A failure hides the label even though the format is known and there is room for it.
    EXPECT_FALSE(showsFormatLabel(input, 40, 100));

    EXPECT_TRUE(showsMeter(true, true));
    EXPECT_FALSE(showsMeter(true, false));
    EXPECT_FALSE(showsMeter(false, true));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN and infinity become 0 and the ordinary level passes unchanged. A NaN left in place would
    // fail this comparison, since NaN equals nothing, itself included.
    EXPECT_EQ(sanitized({nan, 0.5f, std::numeric_limits<float>::infinity(), nan}), (StereoMeter::Reading{0, 0.5f, 0, 0}));
}

}  // namespace
}  // namespace velmorant
