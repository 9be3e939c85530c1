// The Program state banner over a test model: its look per air state, its detail, help and
// spoken line, its badge fills grabbed offscreen, its two forms and sizes, its accessible
// element, what a clock tick repaints, and its place in the Program monitor.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>

#include "ViewTestSupport.h"
#include "format/UIFormat.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "program/SwitcherInputSetting.h"
#include "ui/overlays/ProgramStateBanner.h"
#include "ui/stage/ProgramMonitor.h"

namespace velmorant {
namespace {

void setSource(AppState& state, ProgramSource source) {
    state.program.mutate([&](ProgramStatus& s) { s.source = source; });
}

void setDelay(AppState& state, bool enabled, ProgramDelayState delay) {
    state.settings().programDelayEnabled.set(enabled);
    state.programDelay.mutate([&](ProgramDelayStatus& s) { s.state = delay; });
}

void setClocks(AppState& state, const std::function<void(ClocksSnapshot&)>& change) {
    ClocksSnapshot clocks = state.clocks.snapshot();
    change(clocks);
    state.clocks.apply(clocks);
}

/// The delay on and building at 50 fps towards 30 s, `built` seconds recorded.
void building(AppState& state, double built, bool awaitingGo = false, bool readyForGo = false) {
    state.settings().programDelaySeconds.set(30);
    state.engine.mutate([](EngineStatus& s) { s.frameRate = FrameRate(1, 50); });
    setSource(state, ProgramSource::editedDelay);
    setDelay(state, true, ProgramDelayState::hold(HoldReason::waitingForFrames));
    state.programDelay.mutate([&](ProgramDelayStatus& s) {
        s.awaitingGo = awaitingGo;
        s.readyForGo = readyForGo;
    });
    setClocks(state, [&](ClocksSnapshot& c) { c.delayFrames = int64_t(built * 50); });
}

/// Puts the model in `air` by the shortest route.
void enter(AppState& state, ProgramAirState air) {
    switch (air) {
        case ProgramAirState::emergency: state.delayEditsModel.isEmergencyActive.set(true); break;
        case ProgramAirState::black: state.delayEditsModel.programFadedToBlack.set(true); break;
        case ProgramAirState::held:
            setSource(state, ProgramSource::editedDelay);
            setDelay(state, true, ProgramDelayState::hold(HoldReason::operatorPause));
            break;
        case ProgramAirState::safetyHold:
            setSource(state, ProgramSource::editedDelay);
            setDelay(state, true, ProgramDelayState::hold(HoldReason::safety));
            break;
        case ProgramAirState::building: building(state, 5); break;
        case ProgramAirState::waitingForRecording:
            setSource(state, ProgramSource::editedDelay);
            setDelay(state, true, ProgramDelayState::off());
            break;
        case ProgramAirState::delayed:
            setSource(state, ProgramSource::editedDelay);
            setDelay(state, true, ProgramDelayState::onAir());
            break;
        case ProgramAirState::live: setSource(state, ProgramSource::live); break;
        case ProgramAirState::liveBypassingDelay:
            setSource(state, ProgramSource::live);
            setDelay(state, true, ProgramDelayState::onAir());
            break;
        case ProgramAirState::replay: setSource(state, ProgramSource::replay); break;
        case ProgramAirState::media: setSource(state, ProgramSource::media); break;
    }
    ASSERT_EQ(programAirState(state), air);
}

const Date t0 = Date(std::chrono::seconds(1'800'000'000));

TEST(ProgramStateBanner, EachStateHasItsTitleSymbolFillInkAndBorder) {
    struct Row {
        ProgramAirState air;
        const char* title;
        std::optional<QColor> fill;
        std::optional<QColor> ink;
        bool border;
    };
    const QColor white(Qt::white), black(Qt::black);
    const Row rows[] = {
        {ProgramAirState::emergency, "EMERGENCY", QColor(192, 0, 19), white, true},
        {ProgramAirState::black, "BLACK", QColor(0, 0, 0), white, true},
        {ProgramAirState::held, "HELD", Theme::caution(), black, false},
        {ProgramAirState::safetyHold, "HELD", Theme::caution(), black, false},
        {ProgramAirState::building, "BUILDING", std::nullopt, std::nullopt, false},
        {ProgramAirState::waitingForRecording, "DELAY", std::nullopt, std::nullopt, false},
        {ProgramAirState::delayed, "DELAYED", QColor(0, 64, 221), white, false},
        {ProgramAirState::live, "LIVE", std::nullopt, std::nullopt, false},
        {ProgramAirState::liveBypassingDelay, "LIVE \u00B7 NO DELAY", Theme::caution(), black, false},
        {ProgramAirState::replay, "REPLAY", QColor(0, 100, 110), white, false},
        {ProgramAirState::media, "MEDIA", QColor(137, 68, 171), white, false},
    };
    for (const Row& row : rows) {
        test::FakeAppState model;
        enter(*model, row.air);
        const ProgramBannerLook look = ProgramStateBanner::derive(*model, std::nullopt, std::nullopt);
        EXPECT_EQ(look.title, row.title) << row.title;
        EXPECT_EQ(look.symbol, std::string(symbol(row.air))) << row.title;
        EXPECT_EQ(look.fill, row.fill) << row.title;
        EXPECT_EQ(look.ink, row.ink) << row.title;
        EXPECT_EQ(look.innerBorder, row.border) << row.title;
    }
}

TEST(ProgramStateBanner, WaitingForRecordingAndReadyReadAsWritten) {
    test::FakeAppState model;
    enter(*model, ProgramAirState::waitingForRecording);
    ProgramBannerLook look = ProgramStateBanner::derive(*model, std::nullopt, std::nullopt);
    EXPECT_EQ(look.detailText, "starts with recording");
    EXPECT_EQ(look.help, "The delay starts with recording (Ctrl+Shift+R).");

    building(*model, 30, true, true);
    look = ProgramStateBanner::derive(*model, std::nullopt, std::nullopt);
    EXPECT_EQ(look.title, "READY");
    EXPECT_EQ(look.symbol, "checkmark.circle");
    EXPECT_EQ(look.detail, ProgramBannerLook::Detail::text);
    EXPECT_EQ(look.detailText, "Go To Program");
    EXPECT_EQ(look.help, "Ready: the delay has recorded. Go To Program (Ctrl+Return) puts it on Program.");
    EXPECT_EQ(ProgramStateBanner::spoken(*model, ProgramAirState::building, std::nullopt, t0), "Ready, Go To Program");

    building(*model, 12, true, false);
    EXPECT_EQ(ProgramStateBanner::derive(*model, std::nullopt, std::nullopt).help,
              "Building: the delay is still recording. Then Go To Program (Ctrl+Return) puts it on Program.");
    EXPECT_EQ(ProgramStateBanner::clockDetail(*model, ProgramAirState::building), "ready in 18 s");
}

TEST(ProgramStateBanner, DetailsOfTheClockAndNamedStates) {
    {
        test::FakeAppState model;  // no build in the figures (the delay is not building there)
        EXPECT_EQ(ProgramStateBanner::clockDetail(*model, ProgramAirState::building), "");
        EXPECT_EQ(ProgramStateBanner::spoken(*model, ProgramAirState::building, std::nullopt, t0), "Building");
    }
    {
        test::FakeAppState model;
        building(*model, 12.4);
        EXPECT_EQ(ProgramStateBanner::clockDetail(*model, ProgramAirState::building), "starts in 18 s");
        EXPECT_EQ(ProgramStateBanner::spoken(*model, ProgramAirState::building, std::nullopt, t0),
                  "Building, starts in " + UIFormat::spokenDuration(18));
    }
    {
        test::FakeAppState model;
        enter(*model, ProgramAirState::replay);
        setClocks(*model, [](ClocksSnapshot& c) { c.replayOffsetFromLiveSeconds = -83; });
        EXPECT_EQ(ProgramStateBanner::clockDetail(*model, ProgramAirState::replay), "\u22121:23");
        setClocks(*model, [](ClocksSnapshot& c) { c.replayOffsetFromLiveSeconds = std::nan(""); });
        EXPECT_EQ(ProgramStateBanner::clockDetail(*model, ProgramAirState::replay), "--:--");
        ArchiveStatus archive;
        archive.name = "Session 2026-12-17 20-00-00 with a long name";
        model->replayModel.archive.set(archive);
        const ProgramBannerLook look = ProgramStateBanner::derive(*model, std::nullopt, std::nullopt);
        EXPECT_EQ(look.detailText, archive.name);
        EXPECT_TRUE(look.elideMiddle);
    }
    {
        test::FakeAppState model;
        enter(*model, ProgramAirState::media);
        EXPECT_EQ(ProgramStateBanner::derive(*model, std::nullopt, std::nullopt).detail, ProgramBannerLook::Detail::none);
        model->media.mutate([](MediaStatus& s) { s.player.assetName = "Sponsor loop"; });
        EXPECT_EQ(ProgramStateBanner::derive(*model, std::nullopt, std::nullopt).detailText, "Sponsor loop");
    }
    {
        test::FakeAppState model;
        enter(*model, ProgramAirState::live);
        EXPECT_EQ(ProgramStateBanner::derive(*model, std::nullopt, std::nullopt).detail, ProgramBannerLook::Detail::none);
        SwitcherState switcher;
        SwitcherInputState a, b;
        a.id = Uuid::random(), b.id = Uuid::random();
        a.number = 1, a.name = "Cam A";
        b.number = 2, b.name = "Cam B";
        switcher.inputs = {a, b};
        switcher.liveID = b.id;
        model->switcher.set(switcher);
        EXPECT_EQ(ProgramStateBanner::derive(*model, std::nullopt, std::nullopt).detailText, "2 Cam B");
    }
    {
        // Before the first take input 1 waits in Preview and Program is black: the banner names
        // no input; once input 1 is Live it names the device.
        test::FakeAppState model;
        enter(*model, ProgramAirState::live);
        model->engine.mutate([](EngineStatus& s) {
            s.deviceID = CaptureDeviceID{};
            s.deviceName = "Test Pattern Generator";
        });
        SwitcherInputState one;
        one.id = SwitcherInputSetting::primaryID, one.number = 1, one.name = "Test Pattern Generator";
        SwitcherState switcher;
        switcher.inputs = {one};
        switcher.previewID = one.id;
        model->switcher.set(switcher);
        EXPECT_EQ(ProgramStateBanner::derive(*model, std::nullopt, std::nullopt).detail, ProgramBannerLook::Detail::none);
        switcher.previewID.reset();
        switcher.liveID = one.id;
        model->switcher.set(switcher);
        EXPECT_EQ(ProgramStateBanner::derive(*model, std::nullopt, std::nullopt).detailText, "Test Pattern Generator");
        // Without a switcher view the device is named, as before.
        model->switcher.set({});
        EXPECT_EQ(ProgramStateBanner::derive(*model, std::nullopt, std::nullopt).detailText, "Test Pattern Generator");
    }
    {
        test::FakeAppState model;  // an emergency that holds only the delayed program names the source
        enter(*model, ProgramAirState::emergency);
        setSource(*model, ProgramSource::replay);
        EXPECT_EQ(ProgramStateBanner::derive(*model, std::nullopt, std::nullopt).detailText, "Vazaro on Program");
        setSource(*model, ProgramSource::editedDelay);
        EXPECT_EQ(ProgramStateBanner::derive(*model, std::nullopt, std::nullopt).detail, ProgramBannerLook::Detail::none);
    }
}

TEST(ProgramStateBanner, HeldCountsFromItsStartAndWithoutOneShowsNoTimer) {
    test::FakeAppState model;
    enter(*model, ProgramAirState::held);
    EXPECT_EQ(ProgramStateBanner::spoken(*model, ProgramAirState::held, std::nullopt, t0), "Held");
    const Date now = t0 + std::chrono::milliseconds(65'400);
    EXPECT_EQ(ProgramStateBanner::spoken(*model, ProgramAirState::held, t0, now),
              "Held for " + UIFormat::spokenDuration(65));

    ProgramStateBanner without(*model, false, std::nullopt, std::nullopt);
    EXPECT_EQ(without.elapsedTimer(), nullptr);
    EXPECT_EQ(without.detailLeaf(), nullptr);

    ProgramStateBanner banner(*model, false, t0, std::nullopt);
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
    const ProgramBannerLook look = ProgramStateBanner::derive(*model, std::nullopt, std::nullopt);
    EXPECT_TRUE(look.muted);
    EXPECT_TRUE(look.help.ends_with(" Program's sound is muted."));
    EXPECT_TRUE(ProgramStateBanner::spoken(*model, look.air, std::nullopt, t0).ends_with(", sound muted"));

    // The mute icon is the last thing drawn: white on the blue fill, just inside the trailing
    // padding, in the full form and in the short one.
    ProgramStateBanner banner(*model, false, std::nullopt, std::nullopt);
    banner.show();
    for (bool narrow : {false, true}) {
        banner.resize(narrow ? banner.minimumSizeHint() : banner.sizeHint());
        EXPECT_EQ(banner.showsDetail(), !narrow);
        const QImage image = banner.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const int right = banner.width() - 7;
        int whiteNearEnd = 0;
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
    const Row rows[] = {
        {ProgramAirState::delayed, QColor(0, 64, 221), false},
        {ProgramAirState::replay, QColor(0, 100, 110), false},
        {ProgramAirState::media, QColor(137, 68, 171), false},
        {ProgramAirState::held, Theme::caution(), false},
        {ProgramAirState::emergency, QColor(192, 0, 19), true},
        {ProgramAirState::black, QColor(0, 0, 0), true},
    };
    for (const Row& row : rows) {
        test::FakeAppState model;
        enter(*model, row.air);
        ProgramStateBanner banner(*model, false, std::nullopt, std::nullopt);
        const QImage image = test::grabbed(banner);
        const int mid = image.height() / 2;
        // Just inside the left padding, beside the icon: the fill.
        EXPECT_TRUE(test::near(image.pixel(3, mid), row.fill)) << word(row.air).data();
        // One pixel in from the edge: the inner white line only where the state has one.
        const QColor edge = image.pixel(image.width() / 2, 1);
        EXPECT_EQ(edge.lightness() > 180, row.border) << word(row.air).data();
    }
    // Held's title is black on the caution fill.
    test::FakeAppState model;
    enter(*model, ProgramAirState::held);
    ProgramStateBanner banner(*model, false, std::nullopt, std::nullopt);
    const QImage image = test::grabbed(banner);
    int dark = 0;
    for (int x = 20; x < image.width() - 6; ++x)
        for (int y = 4; y < image.height() - 4; ++y) dark += QColor(image.pixel(x, y)).lightness() < 60;
    EXPECT_GT(dark, 5);
}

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
    EXPECT_FALSE(regular.detailLeaf()->isHidden());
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
        model->media.mutate([name](MediaStatus& s) { s.player.assetName = name; });
        ProgramStateBanner banner(*model, false, std::nullopt, std::nullopt);
        banner.show();
        banner.resize(banner.sizeHint());
        ASSERT_NE(banner.detailLeaf(), nullptr) << name;
        EXPECT_FALSE(banner.detailLeaf()->isHidden()) << name;
        EXPECT_EQ(static_cast<ElidingLabel*>(banner.detailLeaf())->shownText(), QString(name)) << name;
    }
}

TEST(ProgramStateBanner, IsOneAccessibleElementWithTheSpokenLineAsValue) {
    test::FakeAppState model;
    enter(*model, ProgramAirState::replay);
    model->delayEditsModel.programMuted.set(true);
    ProgramStateBanner banner(*model, false, std::nullopt, std::nullopt);
    banner.show();
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&banner);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), "Program state");
    EXPECT_EQ(element->text(QAccessible::Value), "Vazaro, sound muted");
    EXPECT_EQ(element->childCount(), 0);
    model->delayEditsModel.programMuted.set(false);
    EXPECT_EQ(element->text(QAccessible::Value), "Vazaro");
}

TEST(ProgramStateBanner, AClockTickRepaintsOnlyTheDetailLeaf) {
    test::FakeAppState model;
    enter(*model, ProgramAirState::replay);
    setClocks(*model, [](ClocksSnapshot& c) { c.replayOffsetFromLiveSeconds = -20; });
    QWidget host;
    host.resize(300, 40);
    auto* banner = new ProgramStateBanner(*model, false, std::nullopt, std::nullopt, &host);
    banner->resize(banner->sizeHint());
    host.show();
    QApplication::processEvents();
    ASSERT_NE(banner->detailLeaf(), nullptr);
    auto* leaf = static_cast<ElidingLabel*>(banner->detailLeaf());
    const int rootPaints = banner->paints(), leafPaints = leaf->paints();

    // Same width of text: the leaf alone repaints.
    setClocks(*model, [](ClocksSnapshot& c) { c.replayOffsetFromLiveSeconds = -21; });
    QApplication::processEvents();
    EXPECT_EQ(leaf->text(), "\u22120:21");
    EXPECT_GT(leaf->paints(), leafPaints);
    EXPECT_EQ(banner->paints(), rootPaints);
    EXPECT_EQ(banner->spokenLine(), "Vazaro");
}

TEST(ProgramStateBanner, TheProgramMonitorShowsItOnceRegisteredAndHandsItTheHold) {
    test::FakeAppState model;
    useProgramStateBanner();
    ProgramMonitor monitor(*model, false, std::nullopt, true);
    setProgramBannerMaker(nullptr);
    auto* banner = dynamic_cast<ProgramStateBanner*>(monitor.banner());
    ASSERT_NE(banner, nullptr);
    const Date now = t0;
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
