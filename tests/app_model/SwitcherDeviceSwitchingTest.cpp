// Switching from the model with a real switcher clocked on its own timer over two test
// patterns, behind services that forward to it as the coordinator does: the model's actions
// reach the device, and the model learns the outcome only from the state the device publishes.
#include <gtest/gtest.h>

#include "RunningSwitcher.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

class SwitcherDeviceSwitchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        switcher.start(*state, {{ids[0], "Cam A"}, {ids[1], "Cam B"}}, FrameRate(1001, 30000));
    }
    void TearDown() override { switcher.stop(); }
    /// Runs the main thread's work until the model's switcher state satisfies `condition`.
    bool modelSees(const std::function<bool(const SwitcherState&)>& condition) {
        return test::waitFor([&] {
            test::mainExecutor().drain();
            return condition(state->switcher());
        }, 30000);
    }
    std::vector<std::pair<std::string, std::string>> alerts() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& alert : state->alertsModel.alerts()) out.emplace_back(alert.title, alert.detail);
        return out;
    }

    const Uuid ids[2] = {SwitcherInputSetting::primaryID, Uuid::random()};
    std::unique_ptr<AppState> state = test::makeState();
    test::RunningSwitcher switcher;
    std::shared_ptr<FakeServices>& services = switcher.services;
    std::shared_ptr<Switcher>& device = switcher.device;
    std::vector<std::string> spoken;
    test::SpokenLines speaking{spoken};
};

TEST_F(SwitcherDeviceSwitchingTest, PreviewAndCutMakeInputTwoLiveAndASecondTBarIsRefused) {
    ASSERT_TRUE(modelSees([](const SwitcherState& s) { return s.isClocked && s.inputs.size() == 2; }));

    state->switcherPreview(int64_t(2));
    state->switcherCut();
    ASSERT_TRUE(modelSees([&](const SwitcherState& s) { return s.liveID == ids[1]; }));
    EXPECT_TRUE(alerts().empty());

    // The T-bar holds a transition until it is released: a second one is declined.
    ASSERT_TRUE(modelSees([&](const SwitcherState& s) { return s.previewID == ids[0]; }));
    ASSERT_TRUE(state->switcherBeginTBar());
    ASSERT_TRUE(modelSees([](const SwitcherState& s) { return s.isTransitioning; }));
    EXPECT_FALSE(state->switcherBeginTBar());
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{
                            {"Nothing to transition to", "A transition is already running."}}));

    state->switcherReleaseTBar();
    ASSERT_TRUE(modelSees([](const SwitcherState& s) { return !s.isTransitioning; }));
    EXPECT_EQ(state->switcher().liveID, ids[1]) << "released at the start: the old picture stays";
}

TEST_F(SwitcherDeviceSwitchingTest, TheModelHandsOutTheRunningDevicesPictureStores) {
    ASSERT_TRUE(modelSees([](const SwitcherState& s) { return s.inputs.size() == 2; }));
    EXPECT_TRUE(state->switcherDeviceRuns());
    for (const Uuid& id : ids) {
        const auto store = state->switcherFrameStore(id);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store, device->frameStore(id));
    }
    EXPECT_NE(state->switcherFrameStore(ids[0]), state->switcherFrameStore(ids[1]));
    EXPECT_EQ(state->switcherFrameStore(Uuid::random()), nullptr) << "an input the device does not run";

    // Services without a running switcher, and no services at all: nothing runs, no store.
    services->switcherDevice = nullptr;
    EXPECT_FALSE(state->switcherDeviceRuns());
    EXPECT_EQ(state->switcherFrameStore(ids[0]), nullptr);
    state->services.forceSet(nullptr);
    EXPECT_FALSE(state->switcherDeviceRuns());
    EXPECT_EQ(state->switcherFrameStore(ids[0]), nullptr);
}

TEST_F(SwitcherDeviceSwitchingTest, RemovingRenamingAndRestrippingReachTheDevice) {
    ASSERT_TRUE(modelSees([](const SwitcherState& s) { return s.inputs.size() == 2; }));
    SwitcherInputSetting camB;
    camB.id = ids[1], camB.name = "Cam B";
    state->settings().switcherInputs.set({camB});

    state->renameSwitcherInput(ids[1], " Wide ");
    EXPECT_EQ(state->switcher().inputs[1].name, "Wide") << "the model's state at once";
    const SwitcherAudioSetting on(SwitcherAudioMode::on, -6, false);
    state->setSwitcherAudio(ids[1], on);
    ASSERT_TRUE(modelSees([&](const SwitcherState& s) {
        return s.inputs.size() == 2 && s.inputs[1].name == "Wide" && s.inputs[1].audio == on;
    })) << "and the device's";

    state->removeSwitcherInput(ids[1]);
    ASSERT_TRUE(modelSees([](const SwitcherState& s) { return s.inputs.size() == 1; }));
    EXPECT_EQ(device->inputs().size(), 1u);
    EXPECT_EQ(services->calls().back(), "replayAngleLeft(" + ids[1].toString() + ")");
    EXPECT_TRUE(state->settings().switcherInputs().empty());
}

}  // namespace
}  // namespace velmorant
