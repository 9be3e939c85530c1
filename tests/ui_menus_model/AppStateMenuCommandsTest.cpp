// The menus' commands over a test model, without widgets.
#include <gtest/gtest.h>

#include <algorithm>

#include "ModelTestSupport.h"
#include "app/AppState.h"
#include "media/MediaPlaylist.h"
#include "ui/menus/model/AppStateMenuCommands.h"
#include "ui/timeline/model/TimelineNavigator.h"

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

TEST(TimelineMenuOnTheModel, AWindowChosenUnderUpNextIsMeasuredAgainstTheSpanWhenChosen) {
    test::FakeAppState model;
    AppStateMenuCommands commands(*model, {});
    // 50 fps with the delay on air: Up Next frames Program at the left.
    const auto at = [&](int64_t program, int64_t live) {
        model->settings().programDelayEnabled.set(true);
        model->engine.mutate([&](EngineStatus& engine) {
            engine.hasFrames = true;
            engine.frameRate = FrameRate{1, 50};
        });
        model->programDelay.mutate([&](ProgramDelayStatus& delay) {
            delay.programFrame = program;
            delay.state = ProgramDelayState::onAir();
        });
        ClocksSnapshot clocks = model->clocks.snapshot();
        clocks.programFrame = program;
        clocks.liveFrame = live;
        model->clocks.apply(clocks);
        model.drain();
    };
    at(10'000, 13'000);
    const MenuSpec menu = TimelineMenu::derive(AppStateMenus::timelineInputs(*model), commands);
    const MenuItem* sixty = findItem(menu, "timeline.window.60");
    ASSERT_TRUE(sixty);
    std::vector<double> factors;
    const QMetaObject::Connection listening =
        QObject::connect(&TimelineZoomRequest::shared(), &TimelineZoomRequest::requested,
                         [&](const QVariantMap& request) { factors.push_back(request.value("factor").toDouble()); });
    // Program held while the recording ran on: Up Next now spans 6480 frames, not the 3240 of the build.
    at(10'000, 16'000);
    const double zoom = model->delayEditsModel.timelineZoomSeconds();
    sixty->choose();
    QObject::disconnect(listening);
    ASSERT_EQ(factors.size(), 1u);
    EXPECT_DOUBLE_EQ(factors[0], 0.02 * 6480 / 60);
    EXPECT_EQ(model->delayEditsModel.timelineZoomSeconds(), zoom) << "the zoom itself is not written under Up Next";
}

}  // namespace
}  // namespace velmorant
