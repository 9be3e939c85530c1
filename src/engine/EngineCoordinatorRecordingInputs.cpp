// What the recording service asks of the coordinator about input 1: its device, the switcher
// around it (made, kept and let go here, where the rest of the show works it), the placeholder
// that keeps its place, and whether the model counts a recording as running.
#include "app/RecordingState.h"
#include "capture/PlaceholderCaptureDevice.h"
#include "engine/EngineCoordinator.h"
#include "program/Switcher.h"
#include "program/SwitcherInputSetting.h"
#include "recordingservice/RecordingInputs.h"
#include "settings/AppSettings.h"
#include "switcherservice/SwitcherService.h"

namespace velmorant {

// Builds an adapter that answers the recording service's questions from the coordinator's present
// state. It holds nothing but a plain reference, so the coordinator must outlive the returned
// object. A switcher made in runSwitcherAround is passed to the switcher service with hold(),
// while switcherRecordsInputs acts on whatever switcher that service reports as current.
std::unique_ptr<RecordingInputs> EngineCoordinator::makeRecordingInputs() {
    class Inputs final : public RecordingInputs {
    public:
        explicit Inputs(EngineCoordinator& coordinator) : coordinator_(coordinator) {}

        std::shared_ptr<CaptureDevice> device(const CaptureDeviceID& id) override { return coordinator_.switcherService().inputOneDevice(id); }

        std::shared_ptr<CaptureDevice> placeholder(const CaptureDeviceID& id) override {
            // Named after its switcher input.
            std::string name = coordinator_.model_.recordingState.engine().deviceName;
            // The engine's device name is only the fallback, kept when no setting has the primary
            // ID. With a device "Card A" and a primary input named "Wide", the placeholder is
            // called "Wide".
            for (const auto& input : coordinator_.model_.settings.switcherInputs())
                if (input.id == SwitcherInputSetting::primaryID) name = input.name;
            return std::make_shared<PlaceholderCaptureDevice>(id, std::move(name), std::string(PlaceholderCaptureDevice::notConnected));
        }

        bool needsSwitcher() const override { return coordinator_.switcherService().inputOneNeedsSwitcher(); }

        std::shared_ptr<CaptureDevice> runSwitcherAround(std::shared_ptr<CaptureDevice> device,
                                                         const CaptureConfiguration& configuration) override {
            std::shared_ptr<Switcher> switcher = coordinator_.makeSwitcher(std::move(device), configuration);
            // Returning before hold() leaves the switcher service as it was, and the null tells
            // the caller that no switcher was made.
            if (!switcher) return nullptr;
            coordinator_.switcherService().hold(switcher);
            return switcher;
        }

        std::shared_ptr<CaptureDevice> runningSwitcher() const override { return coordinator_.runningSwitcher(); }

        void dropSwitcher() override { coordinator_.dropSwitcher(); }

        void switcherRecordsInputs(bool recording) override {
            const std::shared_ptr<Switcher>& switcher = coordinator_.switcherService().current();
            if (!switcher) return;
            const AppSettings& settings = coordinator_.model_.settings;
            // Both conditions must hold: with the setting on, recording = false still turns input
            // recording off. The recorded input's ID is set only on a start, so a stop leaves the
            // last choice in place.
            switcher->setRecordsInputs(recording && settings.recordInputs());
            if (recording) switcher->setRecordedInputID(settings.recordedInputID());
        }

        void showSavedInputs() override { coordinator_.model_.calls.refreshSwitcherFromSettings(); }

        bool recording() const override { return coordinator_.recordingActive(); }

    private:
        EngineCoordinator& coordinator_;
    };
    return std::make_unique<Inputs>(*this);
}

}  // namespace velmorant
