#pragma once
// The test input family: two test-pattern devices and, when a sample file is set, a third device
// that loops it. The list changes only through `setSampleFile`.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "capture/CaptureDeviceProvider.h"
#include "capture/MockCaptureDevice.h"

namespace velmorant {

class MockCaptureProvider final : public CaptureDeviceProvider {
public:
    explicit MockCaptureProvider(const CaptureFormat& defaultFormat,
                                 std::optional<std::filesystem::path> sampleFile = std::nullopt,
                                 HostClock& clock = HostClock::system());

    CaptureManufacturer manufacturer() const override { return CaptureManufacturer::mock; }
    ProviderAvailability availability() const override { return ProviderAvailability::available(); }
    /// The pattern device, the second pattern device, then the file device when there is one.
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override;
    void startMonitoring() override {}

    std::shared_ptr<MockCaptureDevice> patternDevice() const { return patternDevice_; }
    std::shared_ptr<MockCaptureDevice> secondPatternDevice() const { return secondPatternDevice_; }
    std::shared_ptr<MockCaptureDevice> fileDevice() const;

    /// Replaces (or with no URL removes) the file device; the one it replaces is stopped first.
    /// The same URL again changes nothing and reports nothing; otherwise the change listeners
    /// are told, also when there was nothing to remove.
    void setSampleFile(std::optional<std::filesystem::path> url, const CaptureFormat& defaultFormat);

private:
    HostClock& clock_;
    const std::shared_ptr<MockCaptureDevice> patternDevice_, secondPatternDevice_;
    mutable std::mutex mutex_;
    std::shared_ptr<MockCaptureDevice> fileDevice_;
};

}  // namespace velmorant
