// The model's own actions of the Program media player panel over faked services: the stop
// sequence, and what acts without services.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/support/FakeServices.h"
#include "media/MediaPlayer.h"
#include "ui/playlists/model/ProgramPlayerActions.h"

namespace velmorant {
namespace {

/// A Program player that notes, when it is stopped, what the services had been told before.
class StopWitness final : public MediaPlayer {
public:
    class NoTicks final : public TickDriver {
    public:
        std::unique_ptr<Handle> start(SerialQueue&, std::function<void()>) override { return std::make_unique<Handle>(); }
    };
    explicit StopWitness(FakeServices& services)
        : MediaPlayer(nullptr, "Media", false, {}, Options{&HostClock::system(), std::make_shared<NoTicks>()}),
          services_(services) {}
    void stop(std::function<void()> then) override {
        callsBeforeStop = services_.calls();
        kindBeforeStop = services_.currentPlaylistKind();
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
    EXPECT_EQ(player->callsBeforeStop.back(), "cancelPendingTake()");
    EXPECT_EQ(player->kindBeforeStop, PlaylistKind::preShow);
    EXPECT_EQ(services->currentPlaylistKind(), std::nullopt);
    EXPECT_EQ(model->program().source, ProgramSource::media) << "Program keeps its source";
    model->services.forceSet(nullptr);
    player->shutdown();
}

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
    EXPECT_EQ(services->calls().back().rfind("setProgramSource(", 0), 0u) << services->calls().back();
    EXPECT_NE(services->calls().back().find("media"), std::string::npos) << services->calls().back();
    model->services.forceSet(nullptr);
}

}  // namespace
}  // namespace velmorant
