#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "settings/CredentialStore.h"
#include "support/TestSupport.h"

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

// ---- The behaviour both stores share.

void checkStoreContract(CredentialStore& store, const std::string& prefix) {
    const std::string account = prefix + "preset-A";
    EXPECT_TRUE(store.secret(account).isNotFound());

    store.store("first", account);
    store.store("second", account);
    EXPECT_EQ(store.secret(account).secret(), "second");

    const std::string unicode = "cl\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x94\x91";  // é ✓ 🔑
    store.store(unicode, prefix + "srt-input-1");
    EXPECT_EQ(store.secret(prefix + "srt-input-1").secret(), unicode);

    store.remove(account);
    EXPECT_TRUE(store.secret(account).isNotFound());
    store.remove(account);  // again: nothing happens
    EXPECT_TRUE(store.secret(account).isNotFound());
    store.remove(prefix + "srt-input-1");
}

TEST(InMemoryCredentialStoreTest, keepsOneSecretPerAccount) {
    InMemoryCredentialStore store;
    checkStoreContract(store, "");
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

// ---- The real secret store: gnome-keyring's Secret Service on a private session bus.
//
// The outer tests start this test program again inside `dbus-run-session`, with a keyring
// unlocked in a temporary home (or with no session bus at all), where the tests below run.

constexpr const char* sessionVariable = "VELMORANT_SECRET_SERVICE";

std::string sessionKind() {
    const char* kind = std::getenv(sessionVariable);
    return kind ? kind : "";
}

class SecretServiceSession : public testing::Test {
protected:
    void SetUp() override {
        if (sessionKind().empty()) GTEST_SKIP() << "runs inside the private session the outer test starts";
        static int argc = 1;
        static char name[] = "velmorant-secret-test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    std::unique_ptr<QCoreApplication> app_;
};

TEST_F(SecretServiceSession, unlockedKeyringKeepsSecretsByServiceAndAccount) {
    if (sessionKind() != "unlocked") GTEST_SKIP();
    KeychainCredentialStore store;
    checkStoreContract(store, "");

    // Another service never sees this one's items, even under the same account.
    KeychainCredentialStore other("com.torvanel.Velmorant.other");
    store.store("ours", "shared-account");
    EXPECT_TRUE(other.secret("shared-account").isNotFound());
    other.store("theirs", "shared-account");
    EXPECT_EQ(store.secret("shared-account").secret(), "ours");
    EXPECT_EQ(other.secret("shared-account").secret(), "theirs");

    // A second store object over the same service reads what the first wrote: nothing is cached.
    KeychainCredentialStore again;
    EXPECT_EQ(again.secret("shared-account").secret(), "ours");
}

TEST_F(SecretServiceSession, withoutASecretServiceReadsFailAndStoresThrow) {
    if (sessionKind() != "absent") GTEST_SKIP();
    KeychainCredentialStore store;
    const SecretLookup read = store.secret("preset-1");
    EXPECT_TRUE(read.isFailure());
    EXPECT_FALSE(read.failureReason().empty());
    EXPECT_THROW(store.store("the key", "preset-1"), CredentialStoreError);
    try {
        store.store("the key", "preset-1");
    } catch (const CredentialStoreError& error) {
        EXPECT_EQ(std::string(error.what()).find("the key"), std::string::npos);
    }
}

bool onPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

/// Runs `command` through the shell; its standard output and error, and whether it exited 0.
std::pair<bool, std::string> run(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {false, "popen failed"};
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    return {::pclose(pipe) == 0, output};
}

void runInside(const std::string& kind, bool withKeyring) {
    if (!onPath("dbus-run-session") || !onPath("gnome-keyring-daemon")) {
        if (std::getenv("CI")) FAIL() << "dbus-run-session and gnome-keyring-daemon are needed (scripts/setup)";
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon missing";
    }
    test::TemporaryFolder home;
    const std::string folder = home.path().string();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string inner = "exec '" + self + "' --gtest_filter=SecretServiceSession.*";
    std::string session;
    if (withKeyring) {
        inner = "printf velmorant-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && " + inner;
        session = "dbus-run-session -- ";
    } else {
        // No session bus at all: nothing can answer for the secret store.
        session = "env DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder + "/no-bus ";
    }
    const std::string command = "cd '" + folder + "' && env HOME='" + folder + "' XDG_DATA_HOME='" + folder +
                                "/data' XDG_CONFIG_HOME='" + folder + "/config' " + sessionVariable + "=" + kind +
                                " QTKEYCHAIN_BACKEND=libsecret timeout 60 " + session + "sh -c \"" + inner + "\"";
    auto [ok, output] = run(command);
    EXPECT_TRUE(ok) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    EXPECT_NE(output.find("[  SKIPPED ] 1 test"), std::string::npos) << "exactly one inner test must skip\n" << output;
}

TEST(KeychainCredentialStoreTest, realSecretServiceKeepsSecrets) {
    runInside("unlocked", true);
}

TEST(KeychainCredentialStoreTest, realBackendReportsAMissingSecretServiceAsAFailure) {
    runInside("absent", false);
}

}  // namespace
}  // namespace velmorant
