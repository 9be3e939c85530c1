#pragma once
// The input picker over a test model whose device registry holds stub families the test fills:
// every family present, each with the devices and availability the test gives it.
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QDialog>

#include "PickerValues.h"
#include "ViewTestSupport.h"
#include "app/AppState.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/CaptureDeviceProvider.h"
#include "ui/inputsetup/DeviceSelectionView.h"

namespace velmorant::test {

/// A device that describes itself and offers formats per connection; it never captures.
class StubDevice final : public CaptureDevice {
public:
    StubDevice(CaptureDeviceInfo info, std::map<CaptureConnection, std::vector<CaptureFormat>> formats = {})
        : info_(std::move(info)), formats_(std::move(formats)) {}
    CaptureDeviceInfo info() const override { return info_; }
    bool isCapturing() const override { return false; }
    std::optional<CaptureFormat> activeFormat() const override { return std::nullopt; }
    SignalStatus signalStatus() const override { return {}; }
    std::vector<CaptureFormat> supportedFormats(CaptureConnection connection) const override {
        const auto found = formats_.find(connection);
        return found == formats_.end() ? std::vector<CaptureFormat>{} : found->second;
    }
    void start(const CaptureConfiguration&) override {}
    void stop() override {}

private:
    CaptureDeviceInfo info_;
    std::map<CaptureConnection, std::vector<CaptureFormat>> formats_;
};

/// One family with the devices and availability the test sets.
class StubFamily final : public CaptureDeviceProvider {
public:
    explicit StubFamily(CaptureManufacturer manufacturer) : manufacturer_(manufacturer) {}
    CaptureManufacturer manufacturer() const override { return manufacturer_; }
    ProviderAvailability availability() const override {
        std::lock_guard guard(lock_);
        return availability_;
    }
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override {
        std::lock_guard guard(lock_);
        return devices_;
    }
    void startMonitoring() override {}
    void set(std::vector<std::shared_ptr<CaptureDevice>> devices) {
        std::lock_guard guard(lock_);
        devices_ = std::move(devices);
    }
    void setAvailability(ProviderAvailability availability) {
        std::lock_guard guard(lock_);
        availability_ = std::move(availability);
    }

private:
    const CaptureManufacturer manufacturer_;
    mutable std::mutex lock_;
    ProviderAvailability availability_ = ProviderAvailability::available();
    std::vector<std::shared_ptr<CaptureDevice>> devices_;
};

class InputPickerFixture : public testing::Test {
protected:
    InputPickerFixture() {
        CaptureDeviceManager::Providers providers;
        for (CaptureManufacturer manufacturer : allCaptureManufacturers) {
            families[manufacturer] = std::make_shared<StubFamily>(manufacturer);
            providers.push_back(families[manufacturer]);
        }
        model->deviceManager->setProviders(providers);
        model->deviceManager->refresh();
    }

    void list(CaptureManufacturer manufacturer, std::vector<std::shared_ptr<CaptureDevice>> devices) {
        families[manufacturer]->set(std::move(devices));
        model->deviceManager->refresh();
    }
    static std::shared_ptr<CaptureDevice> stub(CaptureDeviceInfo info,
                                               std::map<CaptureConnection, std::vector<CaptureFormat>> formats = {}) {
        return std::make_shared<StubDevice>(std::move(info), std::move(formats));
    }

    /// The picker as the frame builds it; SRT requests are recorded and get a bare dialog.
    std::unique_ptr<DeviceSelectionView> makeView() {
        DeviceSelectionEnvironment environment;
        environment.deckLinkDriver = [] { return std::pair<bool, std::string>{false, ""}; };
        environment.makeSRTSheet = [this](const SRTInputSheetRequest& request, QWidget* parent) -> QDialog* {
            srtRequests.push_back(request);
            auto* sheet = new QDialog(parent);
            sheet->setObjectName("SRTInputSheet");
            return sheet;
        };
        return std::make_unique<DeviceSelectionView>(*model, std::move(environment));
    }

    void setEngine(std::optional<CaptureDeviceID> device, CaptureState capture = CaptureState::idle(),
                   SignalStatus signal = {}) {
        model->engine.mutate([&](EngineStatus& engine) {
            engine.deviceID = std::move(device);
            engine.captureState = std::move(capture);
            engine.signal = std::move(signal);
        });
    }

    FakeAppState model;
    std::map<CaptureManufacturer, std::shared_ptr<StubFamily>> families;
    std::vector<SRTInputSheetRequest> srtRequests;
};

}  // namespace velmorant::test
