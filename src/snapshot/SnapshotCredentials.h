#pragma once
// Which credential store the application's engines get. A snapshot run stores a placeholder
// stream key under the selected preset's account and removes it at the end; in the desktop's
// secret store that would overwrite and then delete the operator's real key, so snapshot runs
// keep their secrets in memory.
#include <memory>

#include "settings/CredentialStore.h"
#include "settings/RunMode.h"

namespace velmorant::DebugSnapshot {

/// A new in-memory store for a snapshot run, the desktop's secret store otherwise.
std::shared_ptr<CredentialStore> credentialStoreFor(const RunMode& mode);

}  // namespace velmorant::DebugSnapshot
