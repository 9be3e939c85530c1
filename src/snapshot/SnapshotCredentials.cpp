/*
 * Chooses by `mode.snapshotRun` alone; each call makes a new store object, so users sharing one
 * keep the pointer.
 */
#include "snapshot/SnapshotCredentials.h"

#include "settings/KeychainCredentialStore.h"

namespace velmorant::DebugSnapshot {

std::shared_ptr<CredentialStore> credentialStoreFor(const RunMode& mode) {
    if (mode.snapshotRun) return std::make_shared<InMemoryCredentialStore>();
    return std::make_shared<KeychainCredentialStore>();
}

}  // namespace velmorant::DebugSnapshot
