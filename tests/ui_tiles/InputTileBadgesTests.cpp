// The badges, name bar and meter of an input tile as drawn: a grab of the REC and tally badges,
// the replay-angle button under the pointer and assistive tools, and the meter.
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
#include "ui/tiles/model/InputTileRules.h"

namespace velmorant {
namespace {

using namespace InputTileBadges;

// Starting values for the tests below. The flags report a store and a signal, though `v.store`
// itself stays unset, and 213 is the width the tests resize the tile to.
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
    // An invalid tally colour means that the case checks no tally fill, as for an input that is
    // Live but not on air.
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
        const int inset = int(InputTileRules::border(c.live, false, c.onAir).cornerInset);
        // Badge tops stand at the inset, so this row cuts three pixels into the badges. The
        // outline check further down reads the row at the inset itself.
        const int y = inset + 3;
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
                if (test::near(image.pixelColor(x, inset), Theme::onAir(), 40)) outline = true;
            EXPECT_TRUE(outline);
        }
    }
}

// Both corner rows start at an inset that grows with the border. The expected insets are 3 more
// than the border widths the tile widget's tests expect: 3 gives 6 for Live, 2.5 gives 5.5 for
// Preview and 1 gives 4 for the rest.
TEST(InputTileBadgesWidget, CornerRowsStandAtTheBorderInsetAndBadgesShowTheirOwnHelp) {
    struct Case {
        const char* what;
        bool live, preview;
        double inset;
    };
    const std::vector<Case> cases{{"live", true, false, 6}, {"preview", false, true, 5.5}, {"other", false, false, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputTile tile({});
        InputTileValues v = badgeValues();
        v.facts.isLive = c.live;
        v.facts.isPreview = c.preview;
        v.facts.isRecorded = true;
        v.soloed = true;
        v.angleRecording = true;  // no recordsForReplay: the angle shows as a dot
        tile.setValues(v);
        tile.resize(213, 120);
        const QRectF bounds(tile.rect());
        // The layout is worked out from the tile's own rectangle and values, so the badge centres
        // used below are the places where `helpAt` has to find them.
        const InputTileBadgeLayout layout = inputTileBadgeLayout(bounds, tile.values());
        EXPECT_DOUBLE_EQ(layout.number.left(), c.inset);
        EXPECT_DOUBLE_EQ(layout.number.top(), c.inset);
        EXPECT_DOUBLE_EQ(layout.rec.top(), c.inset);
        // With neither Live nor Preview there is no tally badge to hold the corner, and REC takes
        // its place. For a Live input the tally ends at 213 - 6 = 207; for a plain one REC ends at
        // 213 - 4 = 209.
        if (c.live || c.preview) EXPECT_DOUBLE_EQ(layout.tally.right(), 213 - c.inset);
        else EXPECT_DOUBLE_EQ(layout.rec.right(), 213 - c.inset);

        // `recording` is left unset in this loop, so REC explains what would record. The text for
        // a recording under way is checked after the loop.
        EXPECT_EQ(tile.helpAt(layout.rec.center().toPoint()).toStdString(),
                  "This input is what records (the Record menu), whatever is Live.");
        EXPECT_EQ(tile.helpAt(layout.solo.center().toPoint()).toStdString(),
                  "Soloed: you hear Wide in your headphones instead of Program.");
        EXPECT_EQ(tile.helpAt(layout.angle.center().toPoint()).toStdString(), "Recording Wide on its own (a replay angle).");
        // A point on no badge falls back to the help of the whole tile.
        EXPECT_EQ(tile.helpAt(QPoint(100, 60)), tile.toolTip());
    }
    InputTile tile({});
    InputTileValues v = badgeValues();
    v.facts.isRecorded = v.facts.recording = true;
    tile.setValues(v);
    tile.resize(213, 120);
    const QRectF rec = inputTileBadgeLayout(QRectF(tile.rect()), tile.values()).rec;
    EXPECT_EQ(tile.helpAt(rec.center().toPoint()).toStdString(),
              "Recording this input (the Record menu): the timeline, replay and the delay follow it, whatever is Live.");
}

TEST(InputTileBadgesWidget, TheAngleButtonTogglesRecordingForReplayAndPreviews) {
    InputTile tile({});
    InputTileValues v = badgeValues();
    // `recordsForReplay` has three states: true and false both show the button, and an empty
    // optional hides it.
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
    // The button hands over the opposite of the value it shows, so On sends false. The same click
    // also counts as a click on the tile, which is why one preview is expected.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(toggles, std::vector<bool>{false});
    EXPECT_EQ(previews, 1);

    // The callback only notes the request, so the test feeds the new value back itself. Only then
    // does the next click ask for true.
    v.recordsForReplay = false;
    tile.setValues(v);
    EXPECT_EQ(button->toolTip(), "Wide is not recorded on its own. Click to record it for replay.");
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(toggles, (std::vector<bool>{false, true}));

    // Media and replay inputs have no button.
    v.recordsForReplay.reset();
    // A running angle recording does not bring the button back; the empty optional alone decides.
    v.angleRecording = true;
    tile.setValues(v);
    EXPECT_FALSE(button->isVisible());
}

TEST(InputTileBadgesWidget, TheMeterShowsOnlyWhileMeteringAndReadsSilenceForNoNumbers) {
    int reads = 0;
    InputTileModel model;
    // Four NaN readings play a source that has no numbers yet, and the counter shows whether the
    // meter asked at all.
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
    // Metering alone is not enough: the meter exists only while `metering` and `showInputMeters`
    // are both true, so each is tried without the other's help.
    v.metering = true;
    v.showInputMeters = false;
    tile.setValues(v);
    EXPECT_EQ(tile.meter(), nullptr) << "the setting is off";
    v.showInputMeters = true;
    tile.setValues(v);
    ASSERT_NE(tile.meter(), nullptr);
    // The meter keeps 4 pixels from the right edge and is 7 wide, so it starts at x = 202. With 18
    // pixels left free above and below, 84 of the 120 remain for its height.
    EXPECT_EQ(tile.meter()->geometry(), QRect(213 - 4 - 7, 18, 7, 120 - 36));
    // Ticked by hand, so the reading does not depend on a timer firing during the test.
    tile.meter()->refreshTick();
    EXPECT_GT(reads, 0);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(tile.meter());
    ASSERT_NE(access, nullptr);
    // Assistive tools must get a readable level even when the reading is not a number.
    EXPECT_FALSE(access->text(QAccessible::Value).contains("nan", Qt::CaseInsensitive));
}

}  // namespace
}  // namespace velmorant
