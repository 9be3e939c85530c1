#pragma once
// A sound output for tests that plays on the devices of a fake device list and records what it
// was told: the device chosen, how often one was selected and how often it started.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "audio/support/FakeAudioOutputDirectory.h"
#include "replay/AudioOutput.h"

namespace velmorant::test {

class DeviceListAudioOutput final : public AudioOutput {
public:
    struct State {
        /// The chosen device; none: the default output.
        std::optional<std::string> device;
        int selects = 0, starts = 0;
        bool failStart = false;
        std::function<void()> configurationChanged;
    };
    DeviceListAudioOutput(std::shared_ptr<State> state, std::shared_ptr<FakeAudioOutputDirectory> devices)
        : state_(std::move(state)), devices_(std::move(devices)) {}

    void setRender(Render) override {}
    void setConfigurationChangeHandler(std::function<void()> handler) override {
        state_->configurationChanged = std::move(handler);
    }
    std::optional<std::string> start() override {
        if (state_->failStart) return "the device is busy";
        ++state_->starts;
        return std::nullopt;
    }
    void stop() override {}
    bool selectDevice(const std::optional<std::string>& uid) override {
        ++state_->selects;
        const auto connected = [&](const FakeAudioOutputDirectory::Device& device) { return device.uid == uid; };
        if (uid && std::none_of(devices_->devices.begin(), devices_->devices.end(), connected)) return false;
        state_->device = uid;
        return true;
    }
    void reconnect() override {}
    void setVolume(double) override {}

private:
    std::shared_ptr<State> state_;
    std::shared_ptr<FakeAudioOutputDirectory> devices_;
};

}  // namespace velmorant::test
