#pragma once
// Each secret as one item of the desktop's secret store (the Secret Service through libsecret,
// reached by qtkeychain), under the store's service name and the account name. The item holds
// the secret's UTF-8 bytes. Nothing is cached: every call asks the secret store.
//
// Callable from any thread. The secret store's jobs run on the process's keychain thread
// (KeychainThread.h); a call waits for its answer up to the store's bound and never runs an event
// loop on the calling thread. Every outcome is a value: a store that is absent, locked, refuses
// access, answers with a malformed item or does not answer in time gives a failed read (or a
// CredentialStoreError from `store`), never a crash and never a longer wait. Without a
// QCoreApplication nothing can run the jobs: reads fail and stores throw.
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "settings/CredentialStore.h"

namespace velmorant {

struct KeychainAnswer;

class KeychainCredentialStore final : public CredentialStore {
public:
    /// The service name of the application's items; the same in every copy of the application.
    static constexpr const char* defaultService = "com.torvanel.Velmorant.streamkey";
    /// How long a call waits for the secret store.
    static constexpr std::chrono::milliseconds defaultTimeout{5000};

    explicit KeychainCredentialStore(std::string service = defaultService,
                                     std::chrono::milliseconds timeout = defaultTimeout)
        : service_(std::move(service)), timeout_(timeout) {}

    void store(const std::string& secret, const std::string& account) override;
    SecretLookup secret(const std::string& account) const override;
    void remove(const std::string& account) override;

    const std::string& service() const { return service_; }

    /// What a read's answer means: the secret, no secret, or a failure with its reason.
    static SecretLookup lookupFrom(const KeychainAnswer& answer, std::chrono::milliseconds timeout);
    /// Why a write's answer is a refusal, as the error `store` throws; none when it stored.
    static std::optional<CredentialStoreError> storeFailure(const KeychainAnswer& answer,
                                                            std::chrono::milliseconds timeout);

private:
    const std::string service_;
    const std::chrono::milliseconds timeout_;
};

}  // namespace velmorant
