#pragma once
// Reading a stream preset's key from the secret store, for the model and for the streams
// service's settings alike.
#include <optional>
#include <string>

namespace velmorant {

class AlertsModel;
class CredentialStore;
struct StreamPreset;

/// A preset's stream key as `AppState::streamKey` answers it, read from `store` (none: no
/// store), the failure alert posted to `alerts`.
std::optional<std::string> storedStreamKey(const CredentialStore* store, const StreamPreset& preset,
                                           AlertsModel& alerts);

}  // namespace velmorant
