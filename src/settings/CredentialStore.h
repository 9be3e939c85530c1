#pragma once
// Secrets (stream keys, SRT passphrases) by account name. The settings and the stored records
// hold only the account name; the secret lives in a store. `KeychainCredentialStore`
// (KeychainCredentialStore.h) keeps each secret in the system's secret store;
// `InMemoryCredentialStore` keeps them in memory only, for runs that must not touch the system's
// secret store (snapshot runs and development copies) and for tests.
//
// A read tells three outcomes apart: the secret, no secret stored, and a store that could not be
// read (locked, absent, access refused). Callers must not take a failed read for "no secret": an
// SRT stream configured with a passphrase would otherwise go out unencrypted.
//
// Secrets never reach a log line, an error text or a file from here: errors name the account
// and the store's reason, never the secret.
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace velmorant {

/// The outcome of reading one account's secret.
class SecretLookup {
public:
    enum class Outcome { found, notFound, failed };

    static SecretLookup found(std::string secret) { return SecretLookup(Outcome::found, std::move(secret)); }
    static SecretLookup notFound() { return SecretLookup(Outcome::notFound, {}); }
    /// `reason` says why the store could not be read; it never holds the secret.
    static SecretLookup failed(std::string reason) { return SecretLookup(Outcome::failed, std::move(reason)); }

    Outcome outcome() const { return outcome_; }
    bool isFound() const { return outcome_ == Outcome::found; }
    bool isNotFound() const { return outcome_ == Outcome::notFound; }
    bool isFailure() const { return outcome_ == Outcome::failed; }
    /// True only when a secret was found.
    explicit operator bool() const { return isFound(); }

    /// The secret; empty unless found.
    const std::string& secret() const { return isFound() ? text_ : empty(); }
    /// Why the read failed; empty unless it failed.
    const std::string& failureReason() const { return isFailure() ? text_ : empty(); }

    /// The secret when found, "" when none is stored (an unencrypted SRT stream, a preset
    /// without a key), and none when the store could not be read: the caller must refuse.
    std::optional<std::string> secretOrEmptyWhenNotFound() const {
        if (isFailure()) return std::nullopt;
        return secret();
    }

private:
    SecretLookup(Outcome outcome, std::string text) : outcome_(outcome), text_(std::move(text)) {}
    static const std::string& empty() {
        static const std::string none;
        return none;
    }

    Outcome outcome_;
    std::string text_;
};

/// What `store` throws when the secret store refuses an item. `status()` is the store's own
/// error code; the message names neither the secret nor anything derived from it.
class CredentialStoreError : public std::runtime_error {
public:
    CredentialStoreError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    /// Stores `secret` under `account`, replacing what was there. Throws CredentialStoreError
    /// when the store refuses; nothing is stored then, and nothing is retried.
    virtual void store(const std::string& secret, const std::string& account) = 0;
    /// The secret of `account`, no secret, or a failure to read the store.
    virtual SecretLookup secret(const std::string& account) const = 0;
    /// Forgets the secret of `account`; never fails (removing an absent account does nothing).
    virtual void remove(const std::string& account) = 0;
};

class InMemoryCredentialStore final : public CredentialStore {
public:
    void store(const std::string& secret, const std::string& account) override {
        std::lock_guard lock(lock_);
        secrets_[account] = secret;
    }
    SecretLookup secret(const std::string& account) const override {
        std::lock_guard lock(lock_);
        auto found = secrets_.find(account);
        if (found == secrets_.end()) return SecretLookup::notFound();
        return SecretLookup::found(found->second);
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
