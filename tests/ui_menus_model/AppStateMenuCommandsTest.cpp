// The menus' commands over a test model, without widgets.
#include <gtest/gtest.h>

#include <algorithm>

#include "ModelTestSupport.h"
#include "media/MediaPlaylist.h"
#include "ui/menus/model/AppStateMenuCommands.h"

namespace velmorant {
namespace {

TEST(MediaMenuOnTheModel, StopMediaCancelsTheTakeAndForgetsThePlaylistAndNeedsTheEngines) {
    test::FakeAppState model;
    AppStateMenuCommands commands(*model, {});
    // Without the engines nothing happens.
    commands.stopMedia();
    commands.mediaNext();
    auto services = std::make_shared<FakeServices>();
    services->setCurrentPlaylistKind(PlaylistKind::preShow);
    model->services.set(services);
    services->clearCalls();
    commands.stopMedia();
    EXPECT_NE(std::find(services->calls().begin(), services->calls().end(), "cancelPendingTake()"), services->calls().end());
    EXPECT_EQ(services->currentPlaylistKind(), std::nullopt);
    model->services.set(nullptr);
}

}  // namespace
}  // namespace velmorant
