#pragma once
// The rules of adding, changing and deleting SRT inputs: the stored setting behind an SRT
// device, the passphrase as read from and written to the secret store, a free listening port,
// where a saved setting goes in the list, who uses its device, and the operator texts. Plain
// functions over the stored lists; `AppState` gathers them, calls here and carries out the
// answer with the settings, the SRT input provider, the device manager and the services.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/SwitchingActions.h"
#include "base/Uuid.h"
#include "capture/CaptureDeviceID.h"
#include "ingest/srt/SRTInputSetting.h"
#include "program/SwitcherInputSetting.h"
#include "settings/CredentialStore.h"
#include "streaming/StreamPreset.h"

namespace velmorant {

class AlertsModel;

/// The capture device of an SRT input: manufacturer srt, the setting's id in upper-case text.
CaptureDeviceID srtInputDeviceID(const Uuid& id);
/// The stored setting behind an SRT device; none unless the device is srt, its persistent id is
/// a UUID and a setting has that id.
std::optional<SRTInputSetting> srtInputFor(const std::vector<SRTInputSetting>& inputs, const CaptureDeviceID& deviceID);

/// An SRT input's passphrase as the input sheet shows it: the stored secret, "" when none is
/// stored or there is no store, and none when the store could not be read; the failure also
/// posts the warning "Can't read the passphrase" to `alerts`. A failed read is never "none
/// stored": saving its empty field would delete the passphrase and open the listener to
/// unencrypted callers.
std::optional<std::string> readSRTPassphrase(const CredentialStore* store, const SRTInputSetting& setting,
                                             AlertsModel& alerts);

/// Ports offered to new listeners.
inline constexpr int64_t firstSRTInputPort = 9000, lastSRTInputPort = 9999;
/// The lowest port of 9000…9999 that no listening SRT input and no SRT stream preset's listen
/// port uses (callers' ports do not count); none when every one is used, so that no port in use
/// is ever offered as free.
std::optional<int64_t> nextFreeSRTPort(const std::vector<SRTInputSetting>& inputs,
                                       const std::vector<StreamPreset>& presets);

/// What a save does with the stored passphrase.
struct PassphraseChange {
    enum class Kind {
        /// None was given (the field was never filled because the store could not be read).
        keep,
        /// Nothing but blanks was entered.
        remove,
        store,
    };
    Kind kind = Kind::keep;
    /// The passphrase to store, trimmed of blanks and line breaks at both ends.
    std::string secret;
    bool operator==(const PassphraseChange&) const = default;
};
PassphraseChange passphraseChange(const std::optional<std::string>& entered);

/// The list after saving `setting`: in place of the one with its id (same position), else at
/// the end.
struct SRTInputSave {
    std::vector<SRTInputSetting> inputs;
    bool isNew = false;
};
SRTInputSave srtInputsWithSaved(std::vector<SRTInputSetting> inputs, const SRTInputSetting& setting);

/// Input 1 (`inputOne`) or a further switcher input uses the device.
bool switcherUsesDevice(const CaptureDeviceID& device, const std::optional<CaptureDeviceID>& inputOne,
                        const std::vector<SwitcherInputSetting>& inputs);
/// The further switcher inputs that use the device, in order.
std::vector<Uuid> switcherInputsUsing(const CaptureDeviceID& device, const std::vector<SwitcherInputSetting>& inputs);

/// "SRT input added: Stage, Listens on port 9000", or "changed".
std::string srtInputSavedLogLine(const SRTInputSetting& setting, bool isNew);
/// "SRT input deleted: Stage".
std::string srtInputDeletedLogLine(const std::string& name);
/// Deleting the SRT input that is input 1: "Stage is input 1".
SwitcherRefusal srtInputIsInputOneRefusal(const std::string& name);

inline constexpr const char* cantReadThePassphrase = "Can't read the passphrase";
inline constexpr const char* couldNotSaveThePassphrase = "Could not save the passphrase";

}  // namespace velmorant
