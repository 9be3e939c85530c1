/*
 * Sets up two pattern cameras as the listed devices and selects the first as input 1, then lets a
 * test build the coordinator and swap its replay, input and monitor calls for ones that write to a
 * shared list of strings. The order matters: settings a test needs at start are set first, then
 * the coordinator is built, and only then can its switcher be looked up. Saved inputs go into the
 * settings and into a name table, so recorded calls and alerts can be compared as readable text.
 */
#pragma once
// The coordinator with a device list the test controls, a media library of its own and the
// replay side, the input recorders and the monitor restart recorded instead of run.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CoordinatorFixture.h"
#include "switcherservice/support/SwitcherTestSources.h"
#include "capture/CaptureDeviceProvider.h"
#include "capture/MockCaptureDevice.h"
#include "switcherservice/MediaInputSources.h"
#include "media/MediaInputDevice.h"
#include "program/Switcher.h"
#include "program/SwitcherInputSetting.h"
#include "settings/AppSettings.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/MockCaptureProvider.h"
#include "switcherservice/SwitcherService.h"

namespace velmorant::test {

/// One more camera for switchers that are built but not run: a pattern device under an id of its
/// own.
class OtherCamera final : public CaptureDevice {
public:
    explicit OtherCamera(std::shared_ptr<MockCaptureDevice> inner) : inner_(std::move(inner)) {}
    // Only the persistent part of the id and the name differ from the wrapped device. The
    // manufacturer and the other details stay as the wrapped device reports them.
    CaptureDeviceInfo info() const override {
        CaptureDeviceInfo info = inner_->info();
        info.id.persistentID = "other-camera";
        info.name = "Other Camera";
        return info;
    }
    std::shared_ptr<CaptureDeviceDelegate> delegate() const override { return inner_->delegate(); }
    // The delegate goes straight to the wrapped device, so wrapper and wrapped device share one
    // delegate: setting it through either replaces it for both.
    void setDelegate(std::weak_ptr<CaptureDeviceDelegate> delegate) override { inner_->setDelegate(std::move(delegate)); }
    bool isCapturing() const override { return inner_->isCapturing(); }
    std::optional<CaptureFormat> activeFormat() const override { return inner_->activeFormat(); }
    SignalStatus signalStatus() const override { return inner_->signalStatus(); }
    std::vector<CaptureFormat> supportedFormats(CaptureConnection c) const override { return inner_->supportedFormats(c); }
    void start(const CaptureConfiguration& configuration) override { inner_->start(configuration); }
    void stop() override { inner_->stop(); }

private:
    std::shared_ptr<MockCaptureDevice> inner_;
};

class SwitcherFixture : public CoordinatorFixture {
protected:
    SwitcherFixture() {
        // Both devices are fetched before the list is filled, and the provider is in place before
        // the refresh, so the refresh can find them. The selection is stored before the engine
        // input is synced from the settings.
        pattern = state->mockProvider->patternDevice();
        second = state->mockProvider->secondPatternDevice();
        listed->set({pattern, second});
        state->deviceManager->setProviders({listed});
        state->deviceManager->refresh();
        state->settings().selectedDeviceID.set(pattern->info().id);
        state->syncEngineInputFromSettings();
    }

    /// Builds the coordinator and puts the recorded calls and the media library in.
    void buildSwitching() {
        // The coordinator must exist before its calls and media sources can be replaced.
        build();
        EngineCoordinator::SwitcherCalls recorded;
        recorded.enterReplay = [this] {
            calls.push_back("enterReplay");
            // The replay state is changed as well as the call recorded, so code that reads the
            // mode afterwards sees replay. Play and pause do the same for isPlaying.
            state->replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::replay; });
        };
        recorded.play = [this] {
            calls.push_back("play");
            state->replay.mutate([](ReplayStatus& replay) { replay.isPlaying = true; });
        };
        recorded.pause = [this] {
            calls.push_back("pause");
            state->replay.mutate([](ReplayStatus& replay) { replay.isPlaying = false; });
        };
        // Leaves only a string behind: a test that expects no restart checks that the list is
        // empty.
        recorded.restartMonitor = [this] { calls.push_back("restartMonitor"); };
        recorded.selectReplayAngle = [this](std::optional<Uuid> angle) {
            // No angle is written as "select Program"; an angle saved as "Cam 2" gives "select Cam
            // 2".
            calls.push_back("select " + (angle ? name(*angle) : std::string("Program")));
        };
        recorded.endInput = [this](const Uuid& input) { calls.push_back("end " + name(input)); };
        recorded.resumeInput = [this](const Uuid& input) { calls.push_back("resume " + name(input)); };
        coordinator->setSwitcherCalls(std::move(recorded));
        coordinator->switcherService().setMediaSources(media);
    }

    /// A saved input of `device`, stored after the others.
    SwitcherInputSetting save(std::string inputName, CaptureDeviceID device, bool recordsForReplay = true) {
        SwitcherInputSetting input;
        input.id = Uuid::random();
        input.deviceID = std::move(device);
        input.name = std::move(inputName);
        // Copied from the settings at this moment, so a test that needs another format sets
        // captureConfiguration before saving.
        input.configuration = state->settings().captureConfiguration();
        input.recordsForReplay = recordsForReplay;
        // The list is read, extended and set as a whole, which keeps earlier inputs and their
        // order. A running switcher is not told here; tests call switcherAddInput for that.
        auto inputs = state->settings().switcherInputs();
        inputs.push_back(input);
        state->settings().switcherInputs.set(inputs);
        names[input.id] = input.name;
        return input;
    }
    static CaptureDeviceID mediaID(const std::string& rest) {
        return CaptureDeviceID{CaptureManufacturer::mock, std::string(mediaInputPrefix) + rest};
    }

    /// The switcher's input names in order.
    static std::vector<std::string> inputNames(const Switcher& switcher) {
        std::vector<std::string> result;
        for (const auto& input : switcher.inputs()) result.push_back(input->name());
        return result;
    }
    static std::shared_ptr<SwitcherInput> input(const Switcher& switcher, const Uuid& id) {
        for (const auto& candidate : switcher.inputs())
            if (candidate->id == id) return candidate;
        // An unknown id gives null, so a caller that dereferences the result relies on the input
        // being there.
        return nullptr;
    }
    std::string name(const Uuid& id) const {
        // Input 1 is not stored through save, so it has no entry in the table and gets a fixed
        // name. Other unknown ids fall back to their text form.
        if (id == SwitcherInputSetting::primaryID) return "input 1";
        const auto found = names.find(id);
        return found == names.end() ? id.toString() : found->second;
    }
    // Null while no switcher runs, and the coordinator must be built. Fetch it again after a
    // change that can rebuild the switcher, since an earlier pointer may then be stale.
    Switcher* switcher() { return static_cast<Switcher*>(coordinator->switcher()); }
    std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        // One string per alert, in the model's order, as "title | detail".
        for (const auto& alert : state->alertsModel.alerts()) texts.push_back(alert.title + " | " + alert.detail);
        return texts;
    }

    std::shared_ptr<ListedDevices> listed = std::make_shared<ListedDevices>();
    std::shared_ptr<FakeMediaSources> media = std::make_shared<FakeMediaSources>();
    std::shared_ptr<MockCaptureDevice> pattern, second;
    // Filled in call order by the recorded calls and not cleared by buildSwitching, so entries add
    // up over several builds in one test.
    std::vector<std::string> calls;
    std::map<Uuid, std::string> names;
};

}  // namespace velmorant::test
