#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include <qt6keychain/keychain.h>

#include "settings/CredentialStore.h"
#include "settings/KeychainCredentialStore.h"
#include "settings/KeychainThread.h"

#include "CredentialStoreContract.h"

namespace velmorant {
namespace {

// ---- The read outcome.

TEST(SecretLookupTest, tellsNoSecretFromAStoreThatCouldNotBeRead) {
    struct Case {
        SecretLookup lookup;
        bool found;
        std::optional<std::string> forSRT;  // what an SRT passphrase reader may use
    };
    const std::vector<Case> cases{
        {SecretLookup::found("pass phrase"), true, "pass phrase"},
        {SecretLookup::notFound(), false, ""},
        {SecretLookup::failed("keyring locked"), false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bool(c.lookup), c.found);
        EXPECT_EQ(c.lookup.secretOrEmptyWhenNotFound(), c.forSRT);
    }
    EXPECT_EQ(SecretLookup::failed("keyring locked").failureReason(), "keyring locked");
    EXPECT_EQ(SecretLookup::failed("keyring locked").secret(), "");
    EXPECT_EQ(SecretLookup::found("abc").failureReason(), "");
}

// ---- The in-memory store.

TEST(InMemoryCredentialStoreTest, keepsOneSecretPerAccount) {
    InMemoryCredentialStore store;
    test::checkStoreContract(store, "");
}

TEST(InMemoryCredentialStoreTest, mayBeUsedFromSeveralThreads) {
    InMemoryCredentialStore store;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 200; ++i) {
                const std::string account = "a" + std::to_string(t);
                store.store(std::to_string(i), account);
                EXPECT_TRUE(store.secret(account).isFound());
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(store.secret("a3").secret(), "199");
}

TEST(KeychainCredentialStoreTest, withoutAnApplicationReadsFailRatherThanFindNothing) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    KeychainCredentialStore store;
    EXPECT_EQ(store.service(), "com.torvanel.Velmorant.streamkey");
    EXPECT_TRUE(store.secret("preset-1").isFailure());
    EXPECT_THROW(store.store("key", "preset-1"), CredentialStoreError);
    store.remove("preset-1");  // never fails
}

// ---- What the secret store's answers mean.

TEST(KeychainCredentialStoreTest, everyAnswerOfTheSecretStoreIsAReadOutcome) {
    using Kind = KeychainAnswer::Kind;
    struct Case {
        Kind kind;
        QKeychain::Error error;
        std::string errorText;
        std::string data;
        SecretLookup::Outcome outcome;
        std::string secretOrReason;
    };
    const std::vector<Case> cases{
        {Kind::answered, QKeychain::NoError, "", "pass phrase \xC3\xA9", SecretLookup::Outcome::found, "pass phrase \xC3\xA9"},
        {Kind::answered, QKeychain::NoError, "", "", SecretLookup::Outcome::found, ""},
        {Kind::answered, QKeychain::EntryNotFound, "Entry not found", "", SecretLookup::Outcome::notFound, ""},
        {Kind::answered, QKeychain::NoError, "", "\xFF\xFE", SecretLookup::Outcome::failed,
         "the stored secret is not UTF-8 text"},
        {Kind::answered, QKeychain::AccessDenied, "", "", SecretLookup::Outcome::failed,
         "the keyring is locked or refused access"},
        {Kind::answered, QKeychain::AccessDeniedByUser, "Prompt dismissed", "", SecretLookup::Outcome::failed,
         "access to the keyring was refused: Prompt dismissed"},
        {Kind::answered, QKeychain::NoBackendAvailable, "", "", SecretLookup::Outcome::failed,
         "no secret service is running"},
        {Kind::answered, QKeychain::OtherError,
         "The name org.freedesktop.secrets was not provided by any .service files", "", SecretLookup::Outcome::failed,
         "no secret service is running on the session bus"},
        {Kind::answered, QKeychain::OtherError, "Could not connect: No such file or directory", "",
         SecretLookup::Outcome::failed, "there is no session bus to reach the secret store"},
        {Kind::answered, QKeychain::OtherError, "", "", SecretLookup::Outcome::failed, "the secret store failed (error 7)"},
        {Kind::timedOut, QKeychain::NoError, "", "", SecretLookup::Outcome::failed,
         "the secret store did not answer within 2.5 s"},
        {Kind::stalled, QKeychain::NoError, "", "", SecretLookup::Outcome::failed,
         "the secret store has not answered an earlier request yet"},
        {Kind::closed, QKeychain::NoError, "", "", SecretLookup::Outcome::failed, "the application is quitting"},
        {Kind::noApplication, QKeychain::NoError, "", "", SecretLookup::Outcome::failed,
         "the secret store can't be reached before the application has started"},
    };
    for (const auto& c : cases) {
        KeychainAnswer answer;
        answer.kind = c.kind;
        answer.error = int(c.error);
        answer.errorText = c.errorText;
        answer.data = c.data;
        const SecretLookup lookup = KeychainCredentialStore::lookupFrom(answer, std::chrono::milliseconds(2500));
        EXPECT_EQ(lookup.outcome(), c.outcome) << c.secretOrReason;
        EXPECT_EQ(lookup.isFailure() ? lookup.failureReason() : lookup.secret(), c.secretOrReason);
    }
}

TEST(KeychainCredentialStoreTest, aRefusedOrUnansweredWriteIsAnErrorThatNamesNoSecret) {
    using Kind = KeychainAnswer::Kind;
    struct Case {
        Kind kind;
        QKeychain::Error error;
        std::string errorText;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases{
        {Kind::answered, QKeychain::NoError, "", std::nullopt},
        {Kind::answered, QKeychain::AccessDenied, "Cannot create an item in a locked collection",
         "The secret store refused the item: the keyring is locked or refused access: Cannot create an item in a "
         "locked collection."},
        {Kind::timedOut, QKeychain::NoError, "", "The secret store did not answer within 5 s."},
        {Kind::stalled, QKeychain::NoError, "", "The secret store has not answered an earlier request yet."},
        {Kind::closed, QKeychain::NoError, "", "The application is quitting."},
    };
    for (const auto& c : cases) {
        KeychainAnswer answer;
        answer.kind = c.kind;
        answer.error = int(c.error);
        answer.errorText = c.errorText;
        const auto failure = KeychainCredentialStore::storeFailure(answer, KeychainCredentialStore::defaultTimeout);
        ASSERT_EQ(failure.has_value(), c.message.has_value()) << c.errorText;
        if (failure) {
            EXPECT_EQ(failure->what(), *c.message);
        }
    }
}

}  // namespace
}  // namespace velmorant
