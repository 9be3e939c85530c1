// The Program state banner over a test model: its held timer and mute icon, its badge fills
// grabbed offscreen, its two forms and sizes, its accessible element, what a clock tick
// repaints, and its place in the Program monitor.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>

#include "ProgramBannerStates.h"
#include "ViewTestSupport.h"
#include "format/UIFormat.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/overlays/ProgramStateBanner.h"
#include "ui/overlays/model/ProgramStateBannerRules.h"
#include "ui/stage/ProgramMonitor.h"
#include "support/PaintsSettle.h"

namespace velmorant {
namespace {

using test::enter;
using test::setClocks;
using test::setDelay;
using test::setSource;
using test::t0;

// A hold is timed only if its start is given. Without one the spoken line is the bare word and the
// banner makes neither a timer nor a detail label; with one, 65.4 s after the start, it shows 1:05
// and speaks 65 s.
TEST(ProgramStateBanner, HeldCountsFromItsStartAndWithoutOneShowsNoTimer) {
    test::FakeAppState model;
    enter(*model, ProgramAirState::held);
    EXPECT_EQ(ProgramStateBannerRules::spoken(*model, ProgramAirState::held, std::nullopt, t0), "Held");
    const Date now = t0 + std::chrono::milliseconds(65'400);
    EXPECT_EQ(ProgramStateBannerRules::spoken(*model, ProgramAirState::held, t0, now),
              "Held for " + UIFormat::spokenDuration(65));

    ProgramStateBanner without(*model, false, std::nullopt, std::nullopt);
    EXPECT_EQ(without.elapsedTimer(), nullptr);
    EXPECT_EQ(without.detailLeaf(), nullptr);

    ProgramStateBanner banner(*model, false, t0, std::nullopt);
    // The text is read right after the clock is replaced, with no event loop run in between, so
    // the banner has to show the new time without waiting for its timer.
    banner.setClock([&] { return now; });
    ASSERT_NE(banner.elapsedTimer(), nullptr);
    EXPECT_TRUE(banner.elapsedTimer()->isActive());
    EXPECT_EQ(banner.detailLeaf()->text(), "1:05");
    EXPECT_EQ(banner.spokenLine(), "Held for " + UIFormat::spokenDuration(65));
}

TEST(ProgramStateBanner, MutedPutsTheMuteIconLastAndSaysSo) {
    test::FakeAppState model;
    enter(*model, ProgramAirState::delayed);
    model->delayEditsModel.programMuted.set(true);
    const ProgramBannerLook look = ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt);
    EXPECT_TRUE(look.muted);
    // The leading space matters: the mute sentence is added after the state's own help and does
    // not replace it.
    EXPECT_TRUE(look.help.ends_with(" Program's sound is muted."));
    EXPECT_TRUE(ProgramStateBannerRules::spoken(*model, look.air, std::nullopt, t0).ends_with(", sound muted"));

    // The mute icon is the last thing drawn: white on the blue fill, just inside the trailing
    // padding, in the full form and in the short one.
    ProgramStateBanner banner(*model, false, std::nullopt, std::nullopt);
    // Qt holds back the resize event of a hidden widget until it is shown, so the banner is shown
    // before its two sizes are tried.
    banner.show();
    for (bool narrow : {false, true}) {
        // The two size hints stand for the two forms: sizeHint has room for the detail,
        // minimumSizeHint only for the short form.
        banner.resize(narrow ? banner.minimumSizeHint() : banner.sizeHint());
        EXPECT_EQ(banner.showsDetail(), !narrow);
        const QImage image = banner.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Widget coordinates are used as image pixels, which holds at a device pixel ratio of 1.
        // For a banner 100 wide, right is 93 and columns 81 to 93 are scanned.
        const int right = banner.width() - 7;
        int whiteNearEnd = 0;
        // The blue fill has a lightness of (221 + 0) / 2 = 110, so it stays below 200 and only the
        // near-white pixels of the icon are counted.
        for (int x = right - 12; x <= right; ++x)
            for (int y = 4; y < image.height() - 4; ++y) whiteNearEnd += QColor(image.pixel(x, y)).lightness() > 200;
        EXPECT_GT(whiteNearEnd, 3) << (narrow ? "short form" : "full form");
    }
}

TEST(ProgramStateBanner, GrabbedFillsAndTheInnerBorder) {
    struct Row {
        ProgramAirState air;
        QColor fill;
        bool border;
    };
    // These are states with a fill of their own. Building, waiting for recording and plain live
    // have none, so there is no fixed colour to compare a grab with.
    const Row rows[] = {
        {ProgramAirState::delayed, QColor(0, 64, 221), false},
        {ProgramAirState::replay, QColor(0, 100, 110), false},
        {ProgramAirState::media, QColor(137, 68, 171), false},
        {ProgramAirState::held, Theme::caution(), false},
        {ProgramAirState::emergency, QColor(192, 0, 19), true},
        {ProgramAirState::black, QColor(0, 0, 0), true},
    };
    for (const Row& row : rows) {
        // Each row gets a fresh model, because enter does not undo an earlier state: an emergency
        // flag left set would carry over into the next row.
        test::FakeAppState model;
        enter(*model, row.air);
        ProgramStateBanner banner(*model, false, std::nullopt, std::nullopt);
        const QImage image = test::grabbed(banner);
        const int mid = image.height() / 2;
        // Just inside the left padding, beside the icon: the fill.
        EXPECT_TRUE(test::near(image.pixel(3, mid), row.fill)) << word(row.air).data();
        // One pixel in from the edge: the inner white line only where the state has one.
        const QColor edge = image.pixel(image.width() / 2, 1);
        // The fills stay under the limit, for example media at (171 + 68) / 2 = 119, so a
        // lightness above 180 can only come from the white line.
        EXPECT_EQ(edge.lightness() > 180, row.border) << word(row.air).data();
    }
    // Held's title is black on the caution fill.
    test::FakeAppState model;
    enter(*model, ProgramAirState::held);
    ProgramStateBanner banner(*model, false, std::nullopt, std::nullopt);
    const QImage image = test::grabbed(banner);
    // Counting dark pixels, rather than comparing glyphs, keeps the check independent of the font
    // that is installed.
    int dark = 0;
    for (int x = 20; x < image.width() - 6; ++x)
        for (int y = 4; y < image.height() - 4; ++y) dark += QColor(image.pixel(x, y)).lightness() < 60;
    EXPECT_GT(dark, 5);
}

// Waiting for recording is used because its detail is a fixed text, so both banners have a detail
// label whose font can be compared.
TEST(ProgramStateBanner, CompactIsSmallerAndANarrowWidthShowsTheShortForm) {
    test::FakeAppState model;
    enter(*model, ProgramAirState::waitingForRecording);
    ProgramStateBanner banner(*model, true, std::nullopt, std::nullopt);
    EXPECT_EQ(banner.sizeHint().height(), 18);
    ProgramStateBanner regular(*model, false, std::nullopt, std::nullopt);
    EXPECT_EQ(regular.sizeHint().height(), 22);
    EXPECT_LT(banner.sizeHint().width(), regular.sizeHint().width());
    ASSERT_NE(regular.detailLeaf(), nullptr);
    EXPECT_EQ(regular.detailLeaf()->font().pointSizeF(), Fonts::subheadline().pointSizeF());
    EXPECT_EQ(banner.detailLeaf()->font().pointSizeF(), Fonts::caption().pointSizeF());

    regular.show();
    regular.resize(regular.sizeHint());
    EXPECT_TRUE(regular.showsDetail());
    // isHidden reads the label's own flag, which the banner sets, and does not depend on whether
    // its parents are on screen.
    EXPECT_FALSE(regular.detailLeaf()->isHidden());
    // Ten pixels short of the full width is already enough: the detail goes as a whole instead of
    // being squeezed.
    regular.resize(regular.sizeHint().width() - 10, 22);
    EXPECT_FALSE(regular.showsDetail());
    EXPECT_TRUE(regular.detailLeaf()->isHidden());
}

TEST(ProgramStateBanner, AShortDetailAtTheBannersOwnSizeIsShownWhole) {
    // The detail's room is its whole advance with fractions rounded up: a name whose advance
    // is a fraction over a whole pixel is not cut to an ellipsis.
    for (const char* name : {"Welcome", "Sponsor loop", "Intro", "W"}) {
        test::FakeAppState model;
        enter(*model, ProgramAirState::media);
        // The asset name becomes the banner's detail, so it has to be in the model before the
        // banner is built and asks for its size.
        model->media.mutate([name](MediaStatus& s) { s.player.assetName = name; });
        ProgramStateBanner banner(*model, false, std::nullopt, std::nullopt);
        banner.show();
        banner.resize(banner.sizeHint());
        ASSERT_NE(banner.detailLeaf(), nullptr) << name;
        EXPECT_FALSE(banner.detailLeaf()->isHidden()) << name;
        // What is compared is the text left after eliding. The cast is unchecked and holds only
        // while the banner makes its detail from an ElidingLabel.
        EXPECT_EQ(static_cast<ElidingLabel*>(banner.detailLeaf())->shownText(), QString(name)) << name;
    }
}

TEST(ProgramStateBanner, IsOneAccessibleElementWithTheSpokenLineAsValue) {
    test::FakeAppState model;
    enter(*model, ProgramAirState::replay);
    model->delayEditsModel.programMuted.set(true);
    ProgramStateBanner banner(*model, false, std::nullopt, std::nullopt);
    banner.show();
    // Qt owns the interface, so it is not deleted here. The same one is read again after the
    // unmute, which shows that the value is not fixed when it is first asked for.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&banner);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), "Program state");
    EXPECT_EQ(element->text(QAccessible::Value), "Vazaro, sound muted");
    // The labels inside must not turn up as children, or a screen reader would read the parts as
    // well as the whole line.
    EXPECT_EQ(element->childCount(), 0);
    model->delayEditsModel.programMuted.set(false);
    EXPECT_EQ(element->text(QAccessible::Value), "Vazaro");
}

// Clocks change often, so a tick that leaves the width of the text alone must not cost a repaint
// of the whole banner. The paint counters of the banner and of its leaf tell the two apart.
TEST(ProgramStateBanner, AClockTickRepaintsOnlyTheDetailLeaf) {
    test::FakeAppState model;
    enter(*model, ProgramAirState::replay);
    // The offset is set before the banner is built, so that the later step from 20 to 21 seconds
    // keeps the number of characters.
    setClocks(*model, [](ClocksSnapshot& c) { c.replayOffsetFromLiveSeconds = -20; });
    QWidget host;
    host.resize(300, 40);
    // The host is the parent and deletes the banner.
    auto* banner = new ProgramStateBanner(*model, false, std::nullopt, std::nullopt, &host);
    banner->resize(banner->sizeHint());
    host.show();
    // The first paints have to be over before the counters are read, or a late one would be taken
    // for the effect of the tick.
    ASSERT_TRUE(test::paintsSettle(host));
    ASSERT_NE(banner->detailLeaf(), nullptr);
    auto* leaf = static_cast<ElidingLabel*>(banner->detailLeaf());
    const int rootPaints = banner->paints(), leafPaints = leaf->paints();

    // Same width of text: the leaf alone repaints.
    setClocks(*model, [](ClocksSnapshot& c) { c.replayOffsetFromLiveSeconds = -21; });
    // An update only posts a paint, so the events have to run before the counters can move.
    QApplication::processEvents();
    EXPECT_EQ(leaf->text(), "\u22120:21");
    EXPECT_GT(leaf->paints(), leafPaints);
    EXPECT_EQ(banner->paints(), rootPaints);
    // The offset is left out of the spoken line, so a tick does not change what is read aloud.
    EXPECT_EQ(banner->spokenLine(), "Vazaro");
}

TEST(ProgramStateBanner, TheProgramMonitorShowsItOnceRegisteredAndHandsItTheHold) {
    test::FakeAppState model;
    // The registration is shared state outside the monitor, which uses it while it is being built.
    // It is cleared right afterwards, so that monitors in later tests do not inherit it; the
    // banner already made stays.
    useProgramStateBanner();
    ProgramMonitor monitor(*model, false, std::nullopt, true);
    setProgramBannerMaker(nullptr);
    auto* banner = dynamic_cast<ProgramStateBanner*>(monitor.banner());
    ASSERT_NE(banner, nullptr);
    const Date now = t0;
    // The clock has to be in place before the hold begins, since the monitor stamps the start of
    // the hold with it.
    monitor.setClock([&] { return now; });
    setSource(*model, ProgramSource::editedDelay);
    setDelay(*model, true, ProgramDelayState::hold(HoldReason::operatorPause));
    EXPECT_EQ(banner->heldSince(), t0);
    EXPECT_EQ(banner->look().air, ProgramAirState::held);
    EXPECT_EQ(banner->look().detail, ProgramBannerLook::Detail::elapsed);
    monitor.setCompact(true);
    EXPECT_TRUE(banner->compact());
}

}  // namespace
}  // namespace velmorant
