#pragma once
// A real switcher clocked on its own timer over test-pattern inputs (each with its tone), behind
// services that hand it out as the coordinator does: the states it publishes reach the model on
// the main thread, and the model's actions reach the device.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppTestSupport.h"
#include "capture/MockCaptureDevice.h"
#include "program/Switcher.h"

namespace velmorant::test {

struct RunningSwitcher {
    CaptureConfiguration configuration = CaptureConfiguration::standard();
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    std::shared_ptr<Switcher> device = Switcher::create();
    Connection published;

    /// Adds a 640×360 pattern input per (id, name) at `rate`, lets `prepare` set each one up,
    /// hands the switcher to `state` and starts it.
    void start(AppState& state, const std::vector<std::pair<Uuid, std::string>>& inputs, FrameRate rate,
               const std::function<void(Switcher&, const Uuid&)>& prepare = {}) {
        configuration.format.width = 640;
        configuration.format.height = 360;
        configuration.format.frameRate = rate;
        configuration.autoDetectFormat = false;
        int number = 0;
        for (const auto& [id, name] : inputs) {
            auto pattern = std::make_shared<MockCaptureDevice>(MockCaptureDevice::Source::testPattern(),
                                                               configuration.format, ++number);
            device->addInput(pattern, configuration, name, id);
            if (prepare) prepare(*device, id);
        }
        device->setDrivenByProgramClock(false);
        published = device->connectStateChange([model = &state](const SwitcherState& s) {
            mainExecutor().post([model, s] { model->switcher.set(s); });
        });
        services->switcherDevice = device.get();
        state.services.forceSet(services);
        device->start(configuration);
    }
    void stop() {
        device->stop();
        device->shutdown();
        mainExecutor().drain();
    }
};

}  // namespace velmorant::test
