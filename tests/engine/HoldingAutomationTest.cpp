// The holding slide while the delay builds: when it goes on Program, when the delay is cued
// behind it, and when the automation leaves Program alone.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "control/DeckCue.h"
#include "delaychannel/HoldingAutomation.h"
#include "engine/ModelHoldingShow.h"
#include "media/MediaLibrary.h"
#include "media/ThumbnailService.h"
#include "delaychannel/support/DelayChannelFixtures.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;

const ProgramDelayState off = test::delayOff;
const ProgramDelayState onAir = test::delayOnAir;
const ProgramDelayState building = test::delayBuilding;
const ProgramDelayState safety = test::safetyHold;
using test::emergencyHold;
using test::mediaHold;
using test::operatorHold;

const std::string missingDetail =
    "Its file was moved, renamed or is on a drive that isn't connected. Use Locate\u2026 in Media to find it.";

class HoldingAutomationTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeckCue::shared().reset();
        played.clear();
        playWorks = true;
        state = test::makeState();
        services = std::make_shared<FakeServices>();
        state->services.forceSet(services);
        state->settings().programDelayEnabled.set(true);
        state->engine.mutate([](EngineStatus& status) { status.captureState = CaptureState::capturing(); });
        setSource(ProgramSource::editedDelay);
        library = std::make_shared<MediaLibrary>(std::nullopt, std::make_shared<ThumbnailService>(),
                                                 test::mainExecutor());
        automation = std::make_unique<HoldingAutomation>(std::make_shared<ModelHoldingShow>(
            EngineModelLink::forModel(*state), *library, [this](const MediaPlaylist& playlist, int at) {
                played.push_back({playlist.kind, at});
                return playWorks;
            }));
    }
    void TearDown() override {
        automation.reset();
        library->shutdown();
        test::mainExecutor().drain();
        DeckCue::shared().reset();
    }

    void setSource(ProgramSource source) {
        state->program.mutate([&](ProgramStatus& status) { status.source = source; });
    }
    /// A Holding playlist of these assets (present when their file exists).
    void holdingOf(const std::vector<std::pair<std::string, bool>>& assets) {
        library->mutate([&](MediaLibrary::Document& document) {
            for (auto& playlist : document.playlists)
                if (playlist.kind == PlaylistKind::holding) playlist.items.clear();
            for (const auto& [name, present] : assets) {
                MediaAsset asset;
                asset.name = name;
                asset.kind = MediaKind::image;
                asset.url = folder.path() / (name + ".png");
                if (present) test::writeText(asset.url, "a picture");
                document.assets.push_back(asset);
                for (auto& playlist : document.playlists)
                    if (playlist.kind == PlaylistKind::holding) playlist.append(asset.id);
            }
        });
        test::mainExecutor().drain();
    }
    /// Moves the delay through `states`, one second apart from `start`.
    void run(std::initializer_list<ProgramDelayState> states, Date start = Date{} + 100s) {
        Date at = start;
        for (const auto& next : states) {
            automation->delayStateChanged(next, at);
            at += 1s;
        }
    }
    std::vector<std::string> alertTitles() {
        std::vector<std::string> titles;
        for (const auto& alert : state->alertsModel.alerts()) titles.push_back(alert.title);
        return titles;
    }

    test::TemporaryFolder folder;
    std::unique_ptr<AppState> state;
    std::shared_ptr<FakeServices> services;
    std::shared_ptr<MediaLibrary> library;
    std::unique_ptr<HoldingAutomation> automation;
    std::vector<std::pair<PlaylistKind, int>> played;
    bool playWorks = true;
};

TEST_F(HoldingAutomationTest, AtCaptureStartHoldingPlaysAndTheDelayIsCuedBehindIt) {
    for (bool showAfter : {true, false}) {
        SCOPED_TRACE(showAfter);
        TearDown();
        SetUp();
        state->settings().showAfterHolding.set(showAfter);
        holdingOf({{"Gone", false}, {"Slide", true}});
        test::LogCapture log;
        run({building});
        EXPECT_EQ(played, (std::vector<std::pair<PlaylistKind, int>>{{PlaylistKind::holding, 1}}));
        EXPECT_EQ(DeckCue::shared().delayCued(), showAfter);
        EXPECT_EQ(log.contains("Holding: delay building, Holding on Program; Delay cued for when it is ready"),
                  showAfter);
        EXPECT_EQ(log.contains("Holding: delay building, Holding on Program"), !showAfter);
    }
}

TEST_F(HoldingAutomationTest, ARebuildBringsTheSlideUpUnlessTheOperatorJustReleasedProgram) {
    holdingOf({{"Slide", true}});
    struct Case {
        const char* name;
        std::vector<std::pair<ProgramDelayState, Date>> steps;
        bool settling;
        bool plays;
    };
    const Date t = Date{} + 100s;
    const Case cases[] = {
        {"safety hold rebuilt", {{onAir, t}, {safety, t + 1s}, {building, t + 2s}}, false, true},
        {"on air rebuilt", {{onAir, t}, {building, t + 1s}}, false, true},
        {"right after an operator hold", {{operatorHold, t}, {safety, t + 1s}, {building, t + 2500ms}}, false, false},
        {"two seconds after an operator hold", {{operatorHold, t}, {safety, t + 1s}, {building, t + 3s}}, false, true},
        {"right after an emergency", {{emergencyHold, t}, {onAir, t + 1s}, {building, t + 1500ms}}, false, false},
        {"during the settling", {{onAir, t}, {building, t + 1s}}, true, false},
        {"from an operator hold", {{onAir, t}, {operatorHold, t + 1s}, {building, t + 5s}}, false, false},
        {"from media on Program", {{onAir, t}, {mediaHold, t + 1s}, {building, t + 5s}}, false, false},
        {"building again", {{onAir, t}, {building, t + 1s}, {building, t + 5s}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        automation->reset();
        played.clear();
        DeckCue::shared().settlingBuild.set(c.settling);
        for (const auto& [next, at] : c.steps) automation->delayStateChanged(next, at);
        EXPECT_EQ(played.size(), c.plays ? 1u : 0u);
    }
}

TEST_F(HoldingAutomationTest, TheAutomationNeverReplacesAnotherSourceOrActsWithoutItsConditions) {
    holdingOf({{"Slide", true}});
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"Vazaro on Program", [this] { setSource(ProgramSource::replay); }},
        {"Input on Program", [this] { setSource(ProgramSource::live); }},
        {"Media on Program", [this] { setSource(ProgramSource::media); }},
        {"delay switched off", [this] { state->settings().programDelayEnabled.set(false); }},
        {"holding turned off", [this] { state->settings().holdWhileBuilding.set(false); }},
        {"no capture",
         [this] {
             state->engine.mutate([](EngineStatus& status) { status.captureState = CaptureState::idle(); });
         }},
        {"a source change waits",
         [this] { state->streamsModel.pendingProgramSource.set(ProgramSource::live); }},
        {"an emergency", [this] { state->delayEditsModel.isEmergencyActive.set(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        holdingOf({{"Slide", true}});
        c.arrange();
        run({onAir, building});
        automation->reset();
        run({building});
        EXPECT_TRUE(played.empty());
        EXPECT_FALSE(DeckCue::shared().delayCued());
    }
}

TEST_F(HoldingAutomationTest, HoldingAlreadyOnProgramAtCaptureStartIsOnlyCued) {
    holdingOf({{"Slide", true}});
    setSource(ProgramSource::media);
    services->setCurrentPlaylistKind(PlaylistKind::holding);
    state->media.mutate([](MediaStatus& media) {
        media.playlistKind = PlaylistKind::holding;
        media.player.assetID = Uuid::random();
        media.player.assetName = "Slide";
    });
    test::LogCapture log;
    run({building});
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(DeckCue::shared().delayCued());
    EXPECT_TRUE(log.contains("Holding: already on Program as the delay builds; Delay cued for when it is ready"));
}

TEST_F(HoldingAutomationTest, AFailedPlayCuesNothing) {
    holdingOf({{"Slide", true}});
    playWorks = false;
    test::LogCapture log;
    run({building});
    EXPECT_EQ(played.size(), 1u);
    EXPECT_FALSE(DeckCue::shared().delayCued());
    EXPECT_FALSE(log.contains("Holding: delay building, Holding on Program"));
}

TEST_F(HoldingAutomationTest, AMissingSlideIsReportedOncePerTitleAndTheDelayStays) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> assets;
        std::string title;
    };
    const Case cases[] = {
        {"missing file", {{"Back Soon", false}}, "Holding slide unavailable: Back Soon is missing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        holdingOf(c.assets);
        test::LogCapture log;
        run({building});
        for (int rebuild = 0; rebuild < 3; ++rebuild) run({onAir, building}, Date{} + 200s + rebuild * 10s);
        EXPECT_TRUE(played.empty());
        EXPECT_FALSE(DeckCue::shared().delayCued());
        EXPECT_EQ(alertTitles(), std::vector<std::string>{c.title});
        EXPECT_EQ(state->alertsModel.alerts().front().severity, OperatorAlert::Severity::info);
        EXPECT_EQ(state->alertsModel.alerts().front().detail, missingDetail);
        EXPECT_TRUE(log.contains("Holding: nothing playable in Holding; Delay stays on Program"));
    }
}

TEST_F(HoldingAutomationTest, AnEmptyHoldingPlaylistIsNoMissingSlideButSaysNoneIsChosen) {
    holdingOf({});
    test::LogCapture log;
    run({building});
    for (int rebuild = 0; rebuild < 3; ++rebuild) run({onAir, building}, Date{} + 200s + rebuild * 10s);
    EXPECT_TRUE(played.empty());
    EXPECT_FALSE(DeckCue::shared().delayCued());
    EXPECT_EQ(alertTitles(),
              std::vector<std::string>{"No holding slide chosen: viewers see the first frame while the delay builds."});
    EXPECT_EQ(state->alertsModel.alerts().front().severity, OperatorAlert::Severity::info);
    EXPECT_EQ(state->alertsModel.alerts().front().detail,
              "Choose a slide or video under While building in the delay popover, or in Settings \u203A Program Delay.");
    EXPECT_TRUE(log.contains("Holding: no holding slide chosen; Delay stays on Program"));
    EXPECT_FALSE(log.contains("Holding: nothing playable in Holding; Delay stays on Program"));
}

}  // namespace
}  // namespace velmorant
