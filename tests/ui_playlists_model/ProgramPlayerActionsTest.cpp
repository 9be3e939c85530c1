// The model's own actions of the Program media player panel over faked services: the stop
// sequence, and what acts without services; and the panel's actions over any operator actions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ModelTestSupport.h"
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/support/FakeServices.h"
#include "control/RecordingActions.h"
#include "media/MediaPlayer.h"
#include "ui/playlists/model/ProgramPlayerActions.h"

namespace velmorant {
namespace {

/// A Program player that notes, when it is stopped, what the services had been told before.
class StopWitness final : public MediaPlayer {
public:
    // Hands back a handle and drops the tick callback, so the player never advances by itself and
    // the tests do not depend on time.
    class NoTicks final : public TickDriver {
    public:
        std::unique_ptr<Handle> start(SerialQueue&, std::function<void()>) override { return std::make_unique<Handle>(); }
    };
    // Keeps a reference to the services, so they have to outlive the player; the test creates them
    // first for that reason.
    explicit StopWitness(FakeServices& services)
        : MediaPlayer(nullptr, "Media", false, {}, Options{&HostClock::system(), std::make_shared<NoTicks>()}),
          services_(services) {}
    // Replaces the real stop and never runs the completion. Both snapshots are taken at the moment
    // of the call, which is what lets the test judge the order of the steps around it.
    void stop(std::function<void()> then) override {
        callsBeforeStop = services_.calls();
        kindBeforeStop = services_.currentPlaylistKind();
        // A stop with a completion adds 100 and one without adds 1, so a total of 1 proves a
        // single call without a completion.
        stops += then ? 100 : 1;
    }
    std::vector<std::string> callsBeforeStop;
    std::optional<PlaylistKind> kindBeforeStop;
    int stops = 0;

private:
    FakeServices& services_;
};

TEST(ProgramPlayerActions, StopCancelsTheTakeThenStopsThenForgetsThePlaylist) {
    test::FakeAppState model;
    auto services = std::make_shared<FakeServices>();
    auto player = std::make_shared<StopWitness>(*services);
    services->player = player.get();
    services->setCurrentPlaylistKind(PlaylistKind::preShow);
    model->services.forceSet(services);
    ProgramStatus program = model->program();
    program.source = ProgramSource::media;
    model->program.set(program);

    ProgramPlayerActions::forModel(*model).stop();
    EXPECT_EQ(player->stops, 1) << "stopped once, without a completion";
    ASSERT_FALSE(player->callsBeforeStop.empty());
    // The last call recorded before the stop is the cancel, so the take was cancelled first. The
    // kind was still Pre-Show at that moment and is empty afterwards, so it was cleared after the
    // stop.
    EXPECT_EQ(player->callsBeforeStop.back(), "cancelPendingTake()");
    EXPECT_EQ(player->kindBeforeStop, PlaylistKind::preShow);
    EXPECT_EQ(services->currentPlaylistKind(), std::nullopt);
    EXPECT_EQ(model->program().source, ProgramSource::media) << "Program keeps its source";
    // The services hold a plain pointer to the player, so the model lets go of them before the
    // player is shut down.
    model->services.forceSet(nullptr);
    player->shutdown();
}

// The first calls run with no services set: they have to return quietly and leave Program on live.
// Once services are set, playOnProgram reaches them as a change of Program's source.
TEST(ProgramPlayerActions, WithoutServicesOnlyPlayOnProgramActs) {
    test::FakeAppState model;
    auto actions = ProgramPlayerActions::forModel(*model);
    actions.previous();
    actions.next();
    actions.togglePlayPause();
    actions.stop();
    actions.seek(3);
    actions.setVolume(0.5f);
    actions.setMuted(true);
    EXPECT_EQ(model->program().source, ProgramSource::live);

    auto services = std::make_shared<FakeServices>();
    model->services.forceSet(services);
    ProgramPlayerActions::forModel(*model).playOnProgram();
    ASSERT_FALSE(services->calls().empty());
    // A search from the back that starts at position 0 can match only there, so this checks how
    // the call begins.
    EXPECT_EQ(services->calls().back().rfind("setProgramSource(", 0), 0u) << services->calls().back();
    EXPECT_NE(services->calls().back().find("media"), std::string::npos) << services->calls().back();
    model->services.forceSet(nullptr);
}

TEST(ProgramPlayerActions, OverActionsEachControlReachesItsCommandAndPlayOnProgramIsTheOneGiven) {
    std::vector<std::string> calls;
    test::RecordingActions actions(calls);
    int plays = 0;
    const auto panel = ProgramPlayerActions::over(actions, [&plays] { ++plays; });
    // The entries copy the panel's functions or refer to panel, so actions and panel must outlive
    // the table. The panel's volume runs from 0 to 1 and the command takes percent: 0.25 arrives
    // as 25.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {panel.previous, "programMediaPrevious"},
        {panel.next, "programMediaNext"},
        {panel.togglePlayPause, "programMediaTogglePlayPause"},
        {panel.stop, "stopProgramMedia"},
        {[&] { panel.seek(42); }, "programMediaSeek 42"},
        {[&] { panel.setVolume(0.25f); }, "setProgramMediaVolume 25"},
        {[&] { panel.setMuted(true); }, "setProgramMediaMuted(on)"},
        {[&] { panel.setMuted(false); }, "setProgramMediaMuted(off)"},
    };
    for (const auto& [press, expected] : cases) {
        calls.clear();
        press();
        // The list is emptied before each press, so equality also proves that a control sends no
        // second command.
        EXPECT_EQ(calls, std::vector<std::string>{expected});
    }
    EXPECT_EQ(plays, 0) << "no control but Play on Program plays";
    calls.clear();
    panel.playOnProgram();
    EXPECT_EQ(plays, 1);
    EXPECT_TRUE(calls.empty()) << "Play on Program is the switch given, not a media command";
}

}  // namespace
}  // namespace velmorant
