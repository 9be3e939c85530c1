#include <gtest/gtest.h>

#include <algorithm>

#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "media/MediaPlaylist.h"
#include "ui/menus/AppStateCommands.h"

namespace velmorant {
namespace {

TEST(MediaMenuOnTheModel, StopMediaCancelsTheTakeAndForgetsThePlaylistAndNeedsTheEngines) {
    test::FakeAppState model;
    auto commands = AppStateMenus::commands(*model, {});
    // Without the engines nothing happens.
    commands->stopMedia();
    commands->mediaNext();
    auto services = std::make_shared<FakeServices>();
    services->setCurrentPlaylistKind(PlaylistKind::preShow);
    model->services.set(services);
    services->clearCalls();
    commands->stopMedia();
    EXPECT_NE(std::find(services->calls().begin(), services->calls().end(), "cancelPendingTake()"), services->calls().end());
    EXPECT_EQ(services->currentPlaylistKind(), std::nullopt);
    model->services.set(nullptr);
}

}  // namespace
}  // namespace velmorant
