// The badges, name bar and meter of an input tile: their rules as tables, a grab of the REC and
// tally badges, and the replay-angle button under the pointer and assistive tools.
#include <cmath>
#include <limits>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTest>

#include <gtest/gtest.h>

#include "TileTestSupport.h"
#include "ViewTestSupport.h"
#include "capture/CaptureFormat.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/MixerMeterView.h"
#include "ui/tiles/InputTile.h"
#include "ui/tiles/InputTileBadges.h"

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
    EXPECT_EQ(recBadge(false, true), std::nullopt);
    const auto recording = recBadge(true, true);
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->fill, QColor(192, 0, 19));
    EXPECT_EQ(recording->textColour, QColor(Qt::white));
    EXPECT_EQ(recording->outline, std::nullopt);
    EXPECT_EQ(recording->accessibleLabel, "Recorded input");
    EXPECT_EQ(recording->help,
              "Recording this input (the Record menu): the timeline, replay and the delay follow it, whatever is Live.");
    const auto waiting = recBadge(true, false);
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->fill, QColor(0, 0, 0, 140));
    EXPECT_EQ(waiting->outline, Theme::onAir());
    EXPECT_EQ(waiting->textColour, Theme::onAir());
    EXPECT_EQ(waiting->help, "This input is what records (the Record menu), whatever is Live.");

    const QColor window(236, 236, 236), label(20, 20, 20);
    struct Case {
        bool live, preview, onAir;
        std::optional<std::string> text;
        QColor ink, fill;
    };
    const std::vector<Case> cases{
        {true, true, true, "ON AIR", Qt::white, Theme::onAir()},
        {true, false, false, "LIVE", window, label},
        {false, true, true, "PREVIEW", Qt::white, QColor(0, 0, 0, 140)},
        {false, false, true, std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        const auto badge = tallyBadge(c.live, c.preview, c.onAir, window, label);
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
    EXPECT_EQ(nameBarPadding(true, true), (Padding{7, 3, 5}));
    EXPECT_EQ(nameBarPadding(false, true), (Padding{6.5, 3, 4.5}));
    EXPECT_EQ(nameBarPadding(false, false), (Padding{5, 3, 3}));

    SwitcherInputState input = test::tileInput(2, "Wide");
    EXPECT_FALSE(showsFormatLabel(input, 40, 100)) << "no format known";
    input.format = CaptureFormat::commonFormats().front();
    EXPECT_TRUE(showsFormatLabel(input, 40, 100));
    EXPECT_TRUE(showsFormatLabel(input, 40, 40));
    EXPECT_FALSE(showsFormatLabel(input, 40, 39.5)) << "shown whole or not at all";
    input.failure = "Unplugged";
    EXPECT_FALSE(showsFormatLabel(input, 40, 100));

    EXPECT_TRUE(showsMeter(true, true));
    EXPECT_FALSE(showsMeter(true, false));
    EXPECT_FALSE(showsMeter(false, true));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(sanitized({nan, 0.5f, std::numeric_limits<float>::infinity(), nan}), (StereoMeter::Reading{0, 0.5f, 0, 0}));
}

InputTileValues badgeValues() {
    InputTileValues v;
    v.facts.input = test::tileInput(3, "Wide");
    v.facts.hasStore = v.facts.hasSignal = true;
    v.maxWidth = 213;
    return v;
}

TEST(InputTileBadgesWidget, RecAndTallyBadgesAreDrawnAtTheTopTrailingCorner) {
    struct Case {
        const char* what;
        bool recording, live, onAir;
        QColor rec, tally;
    };
    const std::vector<Case> cases{
        {"recording, on air", true, true, true, QColor(192, 0, 19), Theme::onAir()},
        {"not recording, live", false, true, false, QColor(0, 0, 0), QColor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputTile tile({});
        InputTileValues v = badgeValues();
        v.facts.isRecorded = true;
        v.facts.recording = c.recording;
        v.facts.isLive = c.live;
        v.facts.liveOnAir = c.onAir;
        tile.setValues(v);
        tile.resize(213, 120);
        const QImage image = tile.grab().toImage();
        // Scan the badge row for the REC fill left of the tally badge.
        const int y = int(rowInset) + 3;
        bool recSeen = false, tallySeen = false;
        for (int x = 100; x < 208; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (test::near(pixel, c.rec, 6)) recSeen = true;
            if (c.tally.isValid() && test::near(pixel, c.tally, 6)) tallySeen = true;
        }
        EXPECT_TRUE(recSeen);
        if (c.tally.isValid()) EXPECT_TRUE(tallySeen);
        // The REC outline of a recorded input that does not record now is drawn in the on-air colour.
        if (!c.recording) {
            bool outline = false;
            for (int x = 100; x < 208; ++x)
                if (test::near(image.pixelColor(x, int(rowInset)), Theme::onAir(), 40)) outline = true;
            EXPECT_TRUE(outline);
        }
    }
}

TEST(InputTileBadgesWidget, TheAngleButtonTogglesRecordingForReplayAndPreviews) {
    InputTile tile({});
    InputTileValues v = badgeValues();
    v.recordsForReplay = true;
    tile.setValues(v);
    tile.resize(213, 120);
    tile.show();
    std::vector<bool> toggles;
    int previews = 0;
    InputTileActions actions;
    actions.onRecordsForReplay = [&](bool on) { toggles.push_back(on); };
    actions.onPreview = [&] { ++previews; };
    tile.setActions(actions);

    TileAngleButton* button = tile.angleButton();
    ASSERT_TRUE(button->isVisible());
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(QAccessible::Name), "Record Wide");
    EXPECT_EQ(access->text(QAccessible::Value), "On");
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(toggles, std::vector<bool>{false});
    EXPECT_EQ(previews, 1);

    v.recordsForReplay = false;
    tile.setValues(v);
    EXPECT_EQ(button->toolTip(), "Wide is not recorded on its own. Click to record it for replay.");
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(toggles, (std::vector<bool>{false, true}));

    // Media and replay inputs have no button.
    v.recordsForReplay.reset();
    v.angleRecording = true;
    tile.setValues(v);
    EXPECT_FALSE(button->isVisible());
}

TEST(InputTileBadgesWidget, TheMeterShowsOnlyWhileMeteringAndReadsSilenceForNoNumbers) {
    int reads = 0;
    InputTileModel model;
    model.meterReading = [&](const Uuid&) {
        ++reads;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return StereoMeter::Reading{nan, nan, nan, nan};
    };
    InputTile tile(model);
    InputTileValues v = badgeValues();
    tile.setValues(v);
    tile.resize(213, 120);
    EXPECT_EQ(tile.meter(), nullptr) << "not metering";
    v.metering = true;
    v.showInputMeters = false;
    tile.setValues(v);
    EXPECT_EQ(tile.meter(), nullptr) << "the setting is off";
    v.showInputMeters = true;
    tile.setValues(v);
    ASSERT_NE(tile.meter(), nullptr);
    EXPECT_EQ(tile.meter()->geometry(), QRect(213 - 4 - 7, 18, 7, 120 - 36));
    tile.meter()->refreshTick();
    EXPECT_GT(reads, 0);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(tile.meter());
    ASSERT_NE(access, nullptr);
    EXPECT_FALSE(access->text(QAccessible::Value).contains("nan", Qt::CaseInsensitive));
}

}  // namespace
}  // namespace velmorant
