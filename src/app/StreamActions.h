#pragma once
// The rules behind the operator's stream actions, over small records of what the model holds:
// the preset list and its selection, the extra destinations, the stream key as read from the
// secret store, the connection test's texts, Go Live, End Stream and the Program source held
// back while the delay airs. `AppState` reads its fields into these records and carries out
// the answer; here nothing reaches a store, the log or the engines.
#include <optional>
#include <string>
#include <vector>

#include "base/Uuid.h"
#include "delay/ProgramDelayState.h"
#include "program/ProgramSource.h"
#include "settings/CredentialStore.h"
#include "streaming/StreamPreset.h"
#include "streaming/StreamState.h"

namespace velmorant {

class AlertsModel;

// ---- Stream keys.

/// A preset's stream key as read from `store` (none: no store). An SRT preset with no key
/// stored is found with "" (an unencrypted stream); a store that cannot be read stays a
/// failure, never "no key".
SecretLookup presetStreamKey(const CredentialStore* store, const StreamPreset& preset);
/// The detail of an alert about a secret store that could not be read, with the store's reason.
std::string unreadableSecretStoreDetail(const std::string& reason);
/// What a form shows under the field of a saved secret (`secretName`: "stream key",
/// "passphrase") that could not be read, with the store's reason when there is one: the field is
/// empty, and leaving it so keeps the stored secret.
std::string unreadableSavedSecretText(const std::string& secretName, const std::string& reason = {});
/// The same read; a failure also posts the warning "Can't read the stream key" to `alerts`.
SecretLookup readStreamKey(const CredentialStore* store, const StreamPreset& preset, AlertsModel& alerts);
/// "Stream key saved for preset P" or "Stream key removed for preset P"; never the key.
std::string streamKeyLogLine(bool saved, const std::string& presetName);

// ---- Presets and destinations.

/// `presets` with `preset` in place of the one with its id, else appended.
std::vector<StreamPreset> presetsWithSaved(std::vector<StreamPreset> presets, const StreamPreset& preset);

/// What deleting a preset changes.
struct PresetDeletion {
    std::vector<StreamPreset> presets;
    /// The account whose key goes with it: none while another preset still uses it.
    std::optional<std::string> credentialToRemove;
    /// The selection afterwards.
    std::optional<Uuid> selection;
};
/// None when nothing is deleted: fewer than two presets, or no preset with `id`.
std::optional<PresetDeletion> presetDeletion(const std::vector<StreamPreset>& presets, const Uuid& id,
                                             const std::optional<Uuid>& selection);

/// The extra destinations with `id` taken out, and appended at the end when `on`.
std::vector<Uuid> alsoStreamList(std::vector<Uuid> ids, const Uuid& id, bool on);

// ---- The connection test.

inline constexpr const char* enterStreamKeyFirst = "Enter a stream key first.";
inline constexpr const char* connectedAndAuthorized = "Connected and authorized.";

/// The result shown without testing: "Enter a stream key first." without a preset or key, the
/// YouTube check's message for a YouTube preset it rejects; none when the test may run.
std::optional<std::string> streamTestRefusal(const std::optional<StreamPreset>& preset,
                                             const std::optional<std::string>& key);
/// The text of a finished test: the failure's text; for an SRT preset that listens, which
/// addresses receivers call (`addresses`: this computer's usable ones); else "Connected and
/// authorized.".
std::string streamTestResultText(const StreamPreset& preset, const std::optional<std::string>& failure,
                                 const std::vector<std::string>& addresses);
/// Whether a successful test of `preset` names this computer's addresses.
bool streamTestNamesAddresses(const StreamPreset& preset);

// ---- Go Live and End Stream.

/// Live, reconnecting, waiting or connecting.
inline bool streamIsRunning(const StreamState& state) { return state.isActive(); }

struct GoLiveFacts {
    StreamState stream;
    bool hasPreset = false;
    /// The selected preset's key; a failed read stops Go Live without further questions.
    SecretLookup::Outcome key = SecretLookup::Outcome::notFound;
    bool streamConfigured = false;
    bool captureActive = false;
    bool programOnMedia = false;
};
enum class GoLiveStep {
    /// The stream runs already, or the key could not be read (already told).
    nothing,
    /// "Set up the stream first", with the stream section shown.
    setUpFirst,
    /// The go-live sheet with its final checks.
    openSheet,
    /// "Start recording before going live".
    startRecordingFirst,
};
GoLiveStep goLiveStep(const GoLiveFacts& facts);

inline constexpr const char* setUpTheStreamFirst = "Set up the stream first";
inline constexpr const char* setUpTheStreamDetail = "Choose a preset, check the server URL and enter the stream key.";
inline constexpr const char* startRecordingBeforeGoingLive = "Start recording before going live";

enum class EndStreamStep { nothing, ask, endNow };
/// `anyStreamActive`: the main stream or an extra destination runs.
EndStreamStep endStreamStep(const StreamState& main, bool anyStreamActive, bool confirmBeforeStop);

// ---- Program source.

/// Whether a switch of Program to `source` waits for the operator: the delay is switched on
/// and airing or holding, and the switch would put Live or the replay on Program instead.
bool programSourceWaits(ProgramSource source, ProgramSource current, bool delayEnabled,
                        const ProgramDelayState& delay);
/// "Operator put LIVE on program, bypassing the delay".
std::string bypassLogLine(ProgramSource source);
/// The log line of a confirmed take that did not happen because no engines run.
std::string bypassNotTakenLogLine(ProgramSource source);

}  // namespace velmorant
