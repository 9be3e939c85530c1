#pragma once
// Secrets (stream keys, SRT passphrases) by account name. The settings and the stored records
// hold only the account name; the secret lives in a store. `InMemoryCredentialStore` keeps them
// in memory only, for runs that must not touch the system's secret store (snapshot runs and
// development copies) and for tests.
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace velmorant {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    /// Stores `secret` under `account`, replacing what was there. May throw an OperatorError.
    virtual void store(const std::string& secret, const std::string& account) = 0;
    /// The secret of `account`; none when none is stored or it cannot be read.
    virtual std::optional<std::string> secret(const std::string& account) const = 0;
    /// Forgets the secret of `account`; never fails.
    virtual void remove(const std::string& account) = 0;
};

class InMemoryCredentialStore final : public CredentialStore {
public:
    void store(const std::string& secret, const std::string& account) override {
        std::lock_guard lock(lock_);
        secrets_[account] = secret;
    }
    std::optional<std::string> secret(const std::string& account) const override {
        std::lock_guard lock(lock_);
        auto found = secrets_.find(account);
        if (found == secrets_.end()) return std::nullopt;
        return found->second;
    }
    void remove(const std::string& account) override {
        std::lock_guard lock(lock_);
        secrets_.erase(account);
    }

private:
    mutable std::mutex lock_;
    std::map<std::string, std::string> secrets_;
};

}  // namespace velmorant
