#pragma once
// The device family of the stored SRT inputs: one SRTCaptureDevice per input, kept while its
// setting is unchanged; a changed setting (the name included) replaces the device.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureDeviceProvider.h"
#include "ingest/SRTCaptureDevice.h"
#include "ingest/srt/SRTInputSetting.h"

namespace velmorant {

class SRTInputProvider final : public CaptureDeviceProvider {
public:
    /// The passphrase of an input: "" when none is stored, none when the store failed.
    using SecretLookup = std::function<std::optional<std::string>(const SRTInputSetting&)>;

    explicit SRTInputProvider(const std::vector<SRTInputSetting>& inputs,
                              SRTCaptureDevice::Environment environment = {});
    ~SRTInputProvider() override;

    CaptureManufacturer manufacturer() const override { return CaptureManufacturer::srt; }
    ProviderAvailability availability() const override { return ProviderAvailability::available(); }
    /// The devices in the order of the inputs.
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override;
    void startMonitoring() override {}

    /// Makes the devices match `inputs`: unchanged ones keep running, replaced and dropped ones
    /// are stopped (before this returns) and reported removed to their delegates. With `notify`
    /// the device list's listeners are told. Not from a device's queue.
    void setInputs(const std::vector<SRTInputSetting>& inputs, bool notify);
    /// Installs the passphrase lookup; until then every passphrase is "".
    void setSecretLookup(SecretLookup lookup);

    /// The credential account of an input's passphrase: "srt-input-" and the id.
    static std::string account(const SRTInputSetting& setting) { return "srt-input-" + setting.id.toString(); }

private:
    struct Lookup {
        std::mutex mutex;
        SecretLookup lookup;
    };
    const SRTCaptureDevice::Environment environment_;
    const std::shared_ptr<Lookup> secret_ = std::make_shared<Lookup>();
    mutable std::mutex lock_;
    std::map<Uuid, std::shared_ptr<SRTCaptureDevice>> byID_;
    std::vector<Uuid> order_;
};

}  // namespace velmorant
