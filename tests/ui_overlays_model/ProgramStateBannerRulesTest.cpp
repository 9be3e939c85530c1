// The Program state banner's look per air state, its detail, help and spoken line, over a test
// model, without widgets.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include <QColor>

#include "ModelTestSupport.h"
#include "ProgramBannerStates.h"
#include "format/UIFormat.h"
#include "program/SwitcherInputSetting.h"
#include "ui/kit/model/Theme.h"
#include "ui/overlays/model/ProgramStateBannerRules.h"

namespace velmorant {
namespace {

using test::building;
using test::enter;
using test::setClocks;
using test::setSource;
using test::t0;

// One row for each air state. Held and safety hold look the same on purpose of the table: the
// banner shows one word and one colour for both, and only the state behind them differs.
TEST(ProgramStateBanner, EachStateHasItsTitleSymbolFillInkAndBorder) {
    struct Row {
        ProgramAirState air;
        const char* title;
        // An unset fill or ink means that the look names no colour of its own. It equals only
        // another unset value, so a look that gave a transparent colour instead would fail.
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
        // A new model for each row, since the setters behind enter add to what is there and do not
        // clear it.
        test::FakeAppState model;
        enter(*model, row.air);
        const ProgramBannerLook look = ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt);
        EXPECT_EQ(look.title, row.title) << row.title;
        // Here the symbol is the one that belongs to the air state. A delay that is ready is the
        // exception and has its own, tested further down.
        EXPECT_EQ(look.symbol, std::string(symbol(row.air))) << row.title;
        EXPECT_EQ(look.fill, row.fill) << row.title;
        EXPECT_EQ(look.ink, row.ink) << row.title;
        EXPECT_EQ(look.innerBorder, row.border) << row.title;
    }
}

// The sources are a set of functions through which the rules read the model. The first part checks
// that the state they report is the model's own for every state; the second replaces one function
// to show that the look comes from them.
TEST(ProgramStateBanner, TheSourcesReadTheModelsAirStateAndTheLookFollowsTheirs) {
    for (const ProgramAirState air : allProgramAirStates) {
        test::FakeAppState model;
        enter(*model, air);
        EXPECT_EQ(ProgramStateBannerSources::of(*model).airState(), air) << word(air);
    }
    // The look is of the air state the sources give, whatever else the model holds.
    test::FakeAppState model;
    enter(*model, ProgramAirState::live);
    ProgramStateBannerSources sources = ProgramStateBannerSources::of(*model);
    // Only this one set of sources is changed. The model is still live, as the last check shows by
    // deriving from it directly.
    sources.airState = [] { return ProgramAirState::black; };
    const ProgramBannerLook look = ProgramStateBannerRules::derive(sources, std::nullopt, std::nullopt);
    EXPECT_EQ(look.air, ProgramAirState::black);
    EXPECT_EQ(look.title, "BLACK");
    EXPECT_TRUE(look.innerBorder);
    EXPECT_EQ(ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt).title, "LIVE");
}

// Takes one model from waiting, to fully recorded, to part-way recorded. Each call of building
// overwrites the delay's status and clocks, so the order of the steps does not matter to the
// results.
TEST(ProgramStateBanner, WaitingForRecordingAndReadyReadAsWritten) {
    test::FakeAppState model;
    enter(*model, ProgramAirState::waitingForRecording);
    ProgramBannerLook look = ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt);
    EXPECT_EQ(look.detailText, "starts with recording");
    EXPECT_EQ(look.help, "The delay starts with recording (Ctrl+Shift+R).");

    // 30 of 30 s are recorded and the delay waits for the operator, so the title, symbol and
    // detail change to the ready wording while the air state is still building, as the spoken
    // line's argument shows.
    building(*model, 30, true, true);
    look = ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt);
    EXPECT_EQ(look.title, "READY");
    EXPECT_EQ(look.symbol, "checkmark.circle");
    EXPECT_EQ(look.detail, ProgramBannerLook::Detail::text);
    EXPECT_EQ(look.detailText, "Go To Program");
    EXPECT_EQ(look.help, "Ready: the delay has recorded. Go To Program (Ctrl+Return) puts it on Program.");
    EXPECT_EQ(ProgramStateBannerRules::spoken(*model, ProgramAirState::building, std::nullopt, t0), "Ready, Go To Program");

    // With 12 of 30 s recorded, 18 s are left. Because the operator still has to press Go, the
    // text says ready in, where a delay that goes on by itself says starts in.
    building(*model, 12, true, false);
    EXPECT_EQ(ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt).help,
              "Building: the delay is still recording. Then Go To Program (Ctrl+Return) puts it on Program.");
    EXPECT_EQ(ProgramStateBannerRules::clockDetail(*model, ProgramAirState::building), "ready in 18 s");
}

TEST(ProgramStateBanner, DetailsOfTheClockAndNamedStates) {
    {
        test::FakeAppState model;  // no build in the figures (the delay is not building there)
        // Asking for the detail of a state that the model is not in gives an empty text and no
        // made-up time, and the spoken line then drops its second part.
        EXPECT_EQ(ProgramStateBannerRules::clockDetail(*model, ProgramAirState::building), "");
        EXPECT_EQ(ProgramStateBannerRules::spoken(*model, ProgramAirState::building, std::nullopt, t0), "Building");
    }
    {
        test::FakeAppState model;
        // 12.4 of 30 s leaves 17.6 s, which reads as 18: the remainder is not cut down to 17.
        building(*model, 12.4);
        EXPECT_EQ(ProgramStateBannerRules::clockDetail(*model, ProgramAirState::building), "starts in 18 s");
        EXPECT_EQ(ProgramStateBannerRules::spoken(*model, ProgramAirState::building, std::nullopt, t0),
                  "Building, starts in " + UIFormat::spokenDuration(18));
    }
    {
        test::FakeAppState model;
        enter(*model, ProgramAirState::replay);
        setClocks(*model, [](ClocksSnapshot& c) { c.replayOffsetFromLiveSeconds = -83; });
        // 83 s is 1 min 23 s. The sign is the true minus U+2212 and not a hyphen, so a search or
        // comparison with an ordinary minus would not match.
        EXPECT_EQ(ProgramStateBannerRules::clockDetail(*model, ProgramAirState::replay), "\u22121:23");
        // An offset that is not a number cannot be turned into minutes and seconds, so dashes take
        // its place.
        setClocks(*model, [](ClocksSnapshot& c) { c.replayOffsetFromLiveSeconds = std::nan(""); });
        EXPECT_EQ(ProgramStateBannerRules::clockDetail(*model, ProgramAirState::replay), "--:--");
        ArchiveStatus archive;
        archive.name = "Session 2026-12-17 20-00-00 with a long name";
        model->replayModel.archive.set(archive);
        // With an archive open its name replaces the clock as the detail. It is cut in the middle,
        // which keeps both its beginning and its end readable.
        const ProgramBannerLook look = ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt);
        EXPECT_EQ(look.detailText, archive.name);
        EXPECT_TRUE(look.elideMiddle);
    }
    {
        test::FakeAppState model;
        enter(*model, ProgramAirState::media);
        // No asset has a name yet, so the look has no detail at all, rather than a detail with an
        // empty text.
        EXPECT_EQ(ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt).detail, ProgramBannerLook::Detail::none);
        model->media.mutate([](MediaStatus& s) { s.player.assetName = "Sponsor loop"; });
        EXPECT_EQ(ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt).detailText, "Sponsor loop");
    }
    {
        test::FakeAppState model;
        enter(*model, ProgramAirState::live);
        EXPECT_EQ(ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt).detail, ProgramBannerLook::Detail::none);
        SwitcherState switcher;
        SwitcherInputState a, b;
        a.id = Uuid::random(), b.id = Uuid::random();
        a.number = 1, a.name = "Cam A";
        b.number = 2, b.name = "Cam B";
        switcher.inputs = {a, b};
        // The live input is found by its id. The second one is chosen, so taking simply the first
        // in the list would fail, and the detail joins its number and name.
        switcher.liveID = b.id;
        model->switcher.set(switcher);
        EXPECT_EQ(ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt).detailText, "2 Cam B");
    }
    {
        // Before the first take input 1 waits in Preview and Program is black: the banner names
        // no input; once input 1 is Live it names the device.
        test::FakeAppState model;
        enter(*model, ProgramAirState::live);
        // The device is known from the start, so its name is available throughout and only the
        // switcher decides whether it is shown.
        model->engine.mutate([](EngineStatus& s) {
            s.deviceID = CaptureDeviceID{};
            s.deviceName = "Test Pattern Generator";
        });
        SwitcherInputState one;
        // The primary id ties this input to the device. Its detail is the bare device name,
        // without the number that 2 Cam B has above.
        one.id = SwitcherInputSetting::primaryID, one.number = 1, one.name = "Test Pattern Generator";
        SwitcherState switcher;
        switcher.inputs = {one};
        switcher.previewID = one.id;
        model->switcher.set(switcher);
        EXPECT_EQ(ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt).detail, ProgramBannerLook::Detail::none);
        // The input moves from Preview to Live, and the changed value has to be set again for the
        // model to see it.
        switcher.previewID.reset();
        switcher.liveID = one.id;
        model->switcher.set(switcher);
        EXPECT_EQ(ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt).detailText, "Test Pattern Generator");
        // Without a switcher view the device is named, as before.
        model->switcher.set({});
        EXPECT_EQ(ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt).detailText, "Test Pattern Generator");
    }
    {
        test::FakeAppState model;  // an emergency that holds only the delayed program names the source
        enter(*model, ProgramAirState::emergency);
        // Entering the emergency set only its own flag, so the source below it can be changed
        // while the emergency stays on top.
        setSource(*model, ProgramSource::replay);
        EXPECT_EQ(ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt).detailText, "Vazaro on Program");
        setSource(*model, ProgramSource::editedDelay);
        EXPECT_EQ(ProgramStateBannerRules::derive(*model, std::nullopt, std::nullopt).detail, ProgramBannerLook::Detail::none);
    }
}

}  // namespace
}  // namespace velmorant
