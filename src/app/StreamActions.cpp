// The rules of the stream actions, decided from records; `AppState` carries them out.
#include "app/StreamActions.h"

#include <algorithm>
#include <iterator>

#include "app/AlertsModel.h"
#include "streaming/RTMPStreamingService.h"

namespace velmorant {

// ---- Stream keys.

SecretLookup presetStreamKey(const CredentialStore* store, const StreamPreset& preset) {
    const bool srt = preset.destination == StreamDestinationKind::srt;
    // A missing store counts as "not found" rather than as a failure, so without a store an SRT
    // preset still gets the empty key and other presets get none.
    SecretLookup lookup = store ? store->secret(preset.credentialID) : SecretLookup::notFound();
    // Only "not found" becomes the empty key. A failed read has to pass through unchanged, since
    // the store may hold a passphrase and an empty key would mean streaming unencrypted.
    if (lookup.isNotFound() && srt) return SecretLookup::found("");
    return lookup;
}

std::string unreadableSecretStoreDetail(const std::string& reason) {
    return "The secret store could not be read (" + reason + "). Unlock it and try again.";
}

std::string unreadableSavedSecretText(const std::string& secretName, const std::string& reason) {
    return "The saved " + secretName + " could not be read" + (reason.empty() ? "" : " (" + reason + ")") +
           ". It stays as it is unless you enter a new one.";
}

SecretLookup readStreamKey(const CredentialStore* store, const StreamPreset& preset, AlertsModel& alerts) {
    SecretLookup lookup = presetStreamKey(store, preset);
    // A key that is merely not found raises no alert; the caller learns of it from the returned
    // lookup.
    if (lookup.isFailure())
        alerts.post(OperatorAlert::Severity::warning, "Can't read the stream key",
                    unreadableSecretStoreDetail(lookup.failureReason()));
    return lookup;
}

std::string streamKeyLogLine(bool saved, const std::string& presetName) {
    return std::string("Stream key ") + (saved ? "saved" : "removed") + " for preset " + presetName;
}

// ---- Presets and destinations.

std::vector<StreamPreset> presetsWithSaved(std::vector<StreamPreset> presets, const StreamPreset& preset) {
    auto same = std::find_if(presets.begin(), presets.end(), [&](const StreamPreset& p) { return p.id == preset.id; });
    // Overwriting in place keeps the preset's position in the list, so an edit does not reorder
    // it.
    if (same != presets.end()) *same = preset;
    else presets.push_back(preset);
    return presets;
}

std::optional<PresetDeletion> presetDeletion(const std::vector<StreamPreset>& presets, const Uuid& id,
                                             const std::optional<Uuid>& selection) {
    // Refuses to delete the last remaining preset.
    if (presets.size() < 2) return std::nullopt;
    auto found = std::find_if(presets.begin(), presets.end(), [&](const StreamPreset& p) { return p.id == id; });
    if (found == presets.end()) return std::nullopt;

    PresetDeletion deletion;
    const std::string& account = found->credentialID;
    // Presets may share one account. If A and B both use it, deleting A leaves the stored key for
    // B, and deleting B afterwards, with another preset C still there, releases it.
    const bool shared = std::any_of(presets.begin(), presets.end(), [&](const StreamPreset& p) {
        return p.id != id && p.credentialID == account;
    });
    if (!shared) deletion.credentialToRemove = account;
    std::copy_if(presets.begin(), presets.end(), std::back_inserter(deletion.presets),
                 [&](const StreamPreset& p) { return p.id != id; });
    deletion.selection = selection;
    // An absent selection does not equal `id` and stays absent. When the selected preset goes, the
    // first remaining one takes over; the list can be empty here only if every preset had the same
    // id.
    if (selection == id)
        deletion.selection = deletion.presets.empty() ? std::nullopt : std::optional<Uuid>(deletion.presets.front().id);
    return deletion;
}

std::vector<Uuid> alsoStreamList(std::vector<Uuid> ids, const Uuid& id, bool on) {
    // Erasing first keeps the id from appearing twice and moves one already listed to the end:
    // switching on A in [A, B] gives [B, A].
    std::erase(ids, id);
    if (on) ids.push_back(id);
    return ids;
}

// ---- The connection test.

std::optional<std::string> streamTestRefusal(const std::optional<StreamPreset>& preset,
                                             const std::optional<std::string>& key) {
    // Only an absent key is refused here. An empty one passes, which an SRT preset without a
    // passphrase relies on.
    if (!preset || !key) return enterStreamKeyFirst;
    if (preset->destination == StreamDestinationKind::youtube)
        return YouTubeStreamingService::validate(*preset, *key);
    return std::nullopt;
}

bool streamTestNamesAddresses(const StreamPreset& preset) {
    const std::optional<SRTEndpoint> endpoint = preset.srtEndpoint();
    // A preset that yields no SRT endpoint counts as not listening.
    return endpoint && endpoint->listens;
}

std::string streamTestResultText(const StreamPreset& preset, const std::optional<std::string>& failure,
                                 const std::vector<std::string>& addresses) {
    if (failure) return *failure;
    if (!streamTestNamesAddresses(preset)) return connectedAndAuthorized;
    // The endpoint is dereferenced without a check because `streamTestNamesAddresses` has just
    // established that this preset has one; keep this below that test.
    const std::string port = std::to_string(preset.srtEndpoint()->port);
    if (addresses.empty())
        return "Port " + port + " is free, but this computer has no network connection for receivers to call.";
    std::string text = "Port " + port + " is free. Once the stream runs, receivers call ";
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (i > 0) text += " or ";
        text += "srt://" + addresses[i] + ":" + port;
    }
    return text + ".";
}

// ---- Go Live and End Stream.

GoLiveStep goLiveStep(const GoLiveFacts& facts) {
    if (streamIsRunning(facts.stream)) return GoLiveStep::nothing;
    // Comes before the set-up test, which would otherwise answer a failed read with `setUpFirst`
    // although the key may well be stored. Without a preset the key's outcome does not matter, and
    // the next test answers.
    if (facts.hasPreset && facts.key == SecretLookup::Outcome::failed) return GoLiveStep::nothing;
    if (!facts.hasPreset || facts.key != SecretLookup::Outcome::found || !facts.streamConfigured)
        return GoLiveStep::setUpFirst;
    // Program on media can go live without an active capture, so either one is enough to open the
    // sheet.
    if (facts.captureActive || facts.programOnMedia) return GoLiveStep::openSheet;
    return GoLiveStep::startRecordingFirst;
}

EndStreamStep endStreamStep(const StreamState& main, bool anyStreamActive, bool confirmBeforeStop) {
    // A main stream that is neither offline nor running still gets past this line and is ended
    // without a question.
    if (main.kind == StreamState::Kind::offline && !anyStreamActive) return EndStreamStep::nothing;
    // The question depends on the main stream alone: when only an extra destination runs, End
    // Stream acts at once even with `confirmBeforeStop` set.
    if (confirmBeforeStop && streamIsRunning(main)) return EndStreamStep::ask;
    return EndStreamStep::endNow;
}

// ---- Program source.

bool programSourceWaits(ProgramSource source, ProgramSource current, bool delayEnabled,
                        const ProgramDelayState& delay) {
    // Sources other than Live and the replay do not wait, nor does choosing the source already on
    // Program.
    return delayEnabled && delay != ProgramDelayState::off() &&
           (source == ProgramSource::live || source == ProgramSource::replay) && source != current;
}

std::string bypassLogLine(ProgramSource source) {
    return "Operator put " + std::string(logWord(source)) + " on program, bypassing the delay";
}

std::string bypassNotTakenLogLine(ProgramSource source) {
    return "Operator's take of " + std::string(logWord(source)) + " not carried out: no engines";
}

}  // namespace velmorant
