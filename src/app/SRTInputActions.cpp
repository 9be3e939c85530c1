#include "app/SRTInputActions.h"

#include <algorithm>
#include <set>

#include "app/AlertsModel.h"
#include "app/StreamActions.h"
#include "base/TrimmedText.h"
#include "ingest/SRTInputProvider.h"

namespace velmorant {

CaptureDeviceID srtInputDeviceID(const Uuid& id) { return {CaptureManufacturer::srt, id.toString()}; }

std::optional<SRTInputSetting> srtInputFor(const std::vector<SRTInputSetting>& inputs, const CaptureDeviceID& deviceID) {
    if (deviceID.manufacturer != CaptureManufacturer::srt) return std::nullopt;
    const std::optional<Uuid> id = Uuid::parse(deviceID.persistentID);
    if (!id) return std::nullopt;
    const auto found =
        std::find_if(inputs.begin(), inputs.end(), [&](const SRTInputSetting& input) { return input.id == *id; });
    if (found == inputs.end()) return std::nullopt;
    return *found;
}

std::optional<std::string> readSRTPassphrase(const CredentialStore* store, const SRTInputSetting& setting,
                                             AlertsModel& alerts) {
    if (!store) return std::string();
    const SecretLookup lookup = store->secret(SRTInputProvider::account(setting));
    if (lookup.isFailure())
        alerts.post(OperatorAlert::Severity::warning, cantReadThePassphrase,
                    unreadableSecretStoreDetail(lookup.failureReason()));
    return lookup.secretOrEmptyWhenNotFound();
}

std::optional<int64_t> nextFreeSRTPort(const std::vector<SRTInputSetting>& inputs,
                                       const std::vector<StreamPreset>& presets) {
    std::set<int64_t> used;
    for (const SRTInputSetting& input : inputs)
        if (input.mode.kind == SRTReceiverMode::Kind::listener) used.insert(input.mode.port);
    for (const StreamPreset& preset : presets)
        if (preset.destination == StreamDestinationKind::srt && preset.srtListenPort) used.insert(*preset.srtListenPort);
    for (int64_t port = firstSRTInputPort; port <= lastSRTInputPort; ++port)
        if (!used.contains(port)) return port;
    return std::nullopt;
}

PassphraseChange passphraseChange(const std::optional<std::string>& entered) {
    if (!entered) return {};
    std::string secret = trimmedText(*entered);
    if (secret.empty()) return {PassphraseChange::Kind::remove, {}};
    return {PassphraseChange::Kind::store, std::move(secret)};
}

SRTInputSave srtInputsWithSaved(std::vector<SRTInputSetting> inputs, const SRTInputSetting& setting) {
    const auto same =
        std::find_if(inputs.begin(), inputs.end(), [&](const SRTInputSetting& input) { return input.id == setting.id; });
    const bool isNew = same == inputs.end();
    if (isNew) inputs.push_back(setting);
    else *same = setting;
    return {std::move(inputs), isNew};
}

bool switcherUsesDevice(const CaptureDeviceID& device, const std::optional<CaptureDeviceID>& inputOne,
                        const std::vector<SwitcherInputSetting>& inputs) {
    return inputOne == device || !switcherInputsUsing(device, inputs).empty();
}

std::vector<Uuid> switcherInputsUsing(const CaptureDeviceID& device, const std::vector<SwitcherInputSetting>& inputs) {
    std::vector<Uuid> ids;
    for (const SwitcherInputSetting& input : inputs)
        if (input.deviceID == device) ids.push_back(input.id);
    return ids;
}

std::string srtInputSavedLogLine(const SRTInputSetting& setting, bool isNew) {
    return std::string("SRT input ") + (isNew ? "added" : "changed") + ": " + setting.name + ", " + summary(setting);
}

std::string srtInputDeletedLogLine(const std::string& name) { return "SRT input deleted: " + name; }

SwitcherRefusal srtInputIsInputOneRefusal(const std::string& name) {
    return {name + " is input 1", "Choose another device for input 1 first (Select Input 1…)."};
}

}  // namespace velmorant
