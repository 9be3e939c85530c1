// The keychain store against the real secret store: gnome-keyring's Secret Service on a private
// session bus, reached through qtkeychain and libsecret as the application reaches it.
//
// The outer tests (KeychainPeerTest) start this program again inside a session of its own: a
// private dbus-daemon without service activation (nothing starts behind the test's back), in a
// temporary home, with gnome-keyring unlocked by a known password, or without a secret service,
// or without a bus at all. There the one inner test of that session (InsideSession) runs; the
// others skip. The inner tests keep the application's main loop turning while worker threads use
// the store, as the application does: a job's answer that reached the main thread after its job
// had gone ended the process there.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include <QCoreApplication>
#include <QEventLoop>

#include "CredentialStoreContract.h"
#include "settings/KeychainCredentialStore.h"
#include "settings/KeychainThread.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;

constexpr const char* sessionVariable = "VELMORANT_SECRET_SERVICE";
constexpr const char* keyringPidVariable = "VELMORANT_KEYRING_PID";
constexpr int roundTrips = 100;
// Accounts as the application names them: an SRT input's passphrase and a preset's stream key.
const std::string passphraseAccount = "srt-input-6F1C2B0E-8D4A-4F7B-9E21-3A5C7D9B0F12";
const std::string streamKeyAccount = "preset-0B7E5C3A-1F2D-4C6B-8A9E-5D3F1B7C9E04-youtube";

std::string sessionKind() {
    const char* kind = std::getenv(sessionVariable);
    return kind ? kind : "";
}

pid_t keyringPid() {
    const char* pid = std::getenv(keyringPidVariable);
    return pid ? pid_t(std::atoi(pid)) : 0;
}

// ---- Inside the session.

class InsideSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (sessionKind().empty()) return;
        static int argc = 1;
        static char name[] = "velmorant-keychain-test";
        static char* argv[] = {name, nullptr};
        app() = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The application object goes last: its end shuts the keychain thread down.
    static void TearDownTestSuite() { app().reset(); }

    void SetUp() override {
        if (sessionKind().empty()) GTEST_SKIP() << "runs inside the private session the outer test starts";
    }

    static std::unique_ptr<QCoreApplication>& app() {
        static std::unique_ptr<QCoreApplication> application;
        return application;
    }

    /// Turns the main loop until `done` holds; false after a minute.
    static bool spinUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    /// Runs each of `work` on a thread of its own while the main loop turns, and waits for all.
    static void onWorkers(const std::vector<std::function<void()>>& work) {
        std::atomic<size_t> finished = 0;
        std::vector<std::thread> threads;
        for (const auto& step : work)
            threads.emplace_back([&finished, step] {
                step();
                ++finished;
            });
        const bool ended = spinUntil([&] { return finished == work.size(); });
        for (auto& thread : threads) thread.join();
        EXPECT_TRUE(ended);
    }

    /// Saves and reads back a passphrase and a stream key `roundTrips` times.
    static void saveAndRead(CredentialStore& store, const std::string& who) {
        for (int i = 0; i < roundTrips; ++i) {
            const std::string passphrase = "srt pass phrase " + who + " " + std::to_string(i);
            const std::string key = "live-key-" + who + "-" + std::to_string(i);
            store.store(passphrase, passphraseAccount + who);
            store.store(key, streamKeyAccount + who);
            ASSERT_EQ(store.secret(passphraseAccount + who).secret(), passphrase);
            ASSERT_EQ(store.secret(streamKeyAccount + who).secret(), key);
        }
    }

    /// Reads and saves `roundTrips` times, each failing: reads are failures (never "no
    /// secret") with a reason, saves throw an error that names no secret.
    static void failEveryTime(CredentialStore& store, const std::string& expectedReason) {
        for (int i = 0; i < roundTrips; ++i) {
            for (const std::string& account : {passphraseAccount, streamKeyAccount}) {
                const SecretLookup read = store.secret(account);
                ASSERT_TRUE(read.isFailure()) << int(read.outcome());
                EXPECT_NE(read.failureReason().find(expectedReason), std::string::npos) << read.failureReason();
            }
            try {
                store.store("hush-hush-" + std::to_string(i), passphraseAccount);
                ADD_FAILURE() << "a save into an unusable store must throw";
            } catch (const CredentialStoreError& error) {
                EXPECT_EQ(std::string(error.what()).find("hush-hush"), std::string::npos) << error.what();
            }
            store.remove(streamKeyAccount);  // never fails
        }
    }

    static void signalKeyring(int signal) {
        ASSERT_GT(keyringPid(), 0);
        ASSERT_EQ(::kill(keyringPid(), signal), 0);
    }

    /// What the keyring shows for the item of `service` and `account`, as secret-tool lists it.
    static std::string itemListing(const std::string& service, const std::string& account) {
        return test::commandOutput("secret-tool search --all server '" + service + "' user '" + account + "' 2>&1");
    }

    static void lockTheKeyring() {
        const std::string output = test::commandOutput(
            "gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
            "--method org.freedesktop.Secret.Service.Lock \"['/org/freedesktop/secrets/collection/login']\" 2>&1");
        ASSERT_NE(output.find("collection/login"), std::string::npos) << output;
    }
};

TEST_F(InsideSession, unlockedKeyringKeepsSecretsFromEveryThread) {
    if (sessionKind() != "unlocked") GTEST_SKIP();
    {
        KeychainCredentialStore store;
        test::checkStoreContract(store, "");

        // Another service never sees this one's items, even under the same account.
        KeychainCredentialStore other("com.torvanel.Velmorant.other");
        store.store("ours", "shared-account");
        EXPECT_TRUE(other.secret("shared-account").isNotFound());
        other.store("theirs", "shared-account");
        EXPECT_EQ(store.secret("shared-account").secret(), "ours");
        EXPECT_EQ(other.secret("shared-account").secret(), "theirs");

        // Every item carries the application's label, the first write and a replacing one alike.
        for (const std::string& account : {passphraseAccount, streamKeyAccount}) {
            store.store("first", account);
            EXPECT_NE(itemListing(store.service(), account).find("label = Velmorant stream key\n"), std::string::npos)
                << itemListing(store.service(), account);
            store.store("second", account);
            const std::string listing = itemListing(store.service(), account);
            EXPECT_NE(listing.find("label = Velmorant stream key\n"), std::string::npos) << listing;
            EXPECT_NE(listing.find("secret = second\n"), std::string::npos) << listing;
        }

        // From the main thread, then from workers while the main loop turns, then both at once.
        saveAndRead(store, "main");
        onWorkers({[&] { saveAndRead(store, "worker"); }});
        onWorkers({[&] { saveAndRead(store, "first"); }, [&] { saveAndRead(store, "second"); }});
    }
    // A second store after the first has gone reads what the first wrote: nothing is cached.
    KeychainCredentialStore again;
    EXPECT_EQ(again.secret("shared-account").secret(), "ours");
    EXPECT_EQ(again.secret(passphraseAccount + "main").secret(),
              "srt pass phrase main " + std::to_string(roundTrips - 1));
}

TEST_F(InsideSession, withoutASessionBusEveryCallFails) {
    if (sessionKind() != "nobus") GTEST_SKIP();
    KeychainCredentialStore store;
    failEveryTime(store, "there is no session bus to reach the secret store");
    onWorkers({[&] { failEveryTime(store, "there is no session bus to reach the secret store"); }});
}

TEST_F(InsideSession, withoutASecretServiceEveryCallFails) {
    if (sessionKind() != "noservice") GTEST_SKIP();
    KeychainCredentialStore store;
    failEveryTime(store, "no secret service is running on the session bus");
    onWorkers({[&] { failEveryTime(store, "no secret service is running on the session bus"); }});
}

TEST_F(InsideSession, aLockedKeyringIsAFailureNotAMissingSecret) {
    if (sessionKind() != "unlocked-then-locked") GTEST_SKIP();
    KeychainCredentialStore store;
    store.store("srt pass phrase", passphraseAccount);
    store.store("live-key", streamKeyAccount);
    lockTheKeyring();
    // No prompt can be shown here, so nothing unlocks it: read as "no secret", the passphrase
    // of an SRT input would be taken for none and the input opened unencrypted.
    failEveryTime(store, "locked");
    onWorkers({[&] { failEveryTime(store, "locked"); }});
}

TEST_F(InsideSession, aServiceKilledMidRequestGivesFailures) {
    if (sessionKind() != "killed") GTEST_SKIP();
    KeychainCredentialStore store;
    store.store("srt pass phrase", passphraseAccount);
    constexpr int readCount = 3 * roundTrips;
    std::atomic<int> readsDone = 0;
    std::vector<SecretLookup> reads(readCount, SecretLookup::notFound());
    std::thread reader([&] {
        // Reads back to back, so that the kill lands while one is under way.
        for (int i = 0; i < readCount; ++i) {
            reads[size_t(i)] = store.secret(passphraseAccount);
            ++readsDone;
        }
    });
    const bool readSome = spinUntil([&] { return readsDone >= 10; });
    if (readSome) signalKeyring(SIGKILL);
    const bool readAll = spinUntil([&] { return readsDone == readCount; });
    reader.join();
    ASSERT_TRUE(readSome && readAll);
    for (const SecretLookup& read : reads) {
        ASSERT_FALSE(read.isNotFound());
        if (read.isFound()) {
            EXPECT_EQ(read.secret(), "srt pass phrase");
        }
    }
    EXPECT_TRUE(reads.back().isFailure());
    EXPECT_FALSE(reads.back().failureReason().empty());
    failEveryTime(store, "");
}

TEST_F(InsideSession, aServiceThatStopsAnsweringTimesOutAndRecovers) {
    if (sessionKind() != "stopped") GTEST_SKIP();
    KeychainCredentialStore store(KeychainCredentialStore::defaultService, 1s);
    store.store("srt pass phrase", passphraseAccount);

    signalKeyring(SIGSTOP);
    const SecretLookup first = store.secret(passphraseAccount);
    ASSERT_TRUE(first.isFailure());
    EXPECT_EQ(first.failureReason(), "the secret store did not answer within 1 s");
    // While that request is unanswered, the next ones fail at once instead of queueing behind it.
    EXPECT_EQ(store.secret(streamKeyAccount).failureReason(), "the secret store has not answered an earlier request yet");
    EXPECT_THROW(store.store("live-key", streamKeyAccount), CredentialStoreError);
    onWorkers({[&] {
        EXPECT_EQ(store.secret(passphraseAccount).failureReason(),
                  "the secret store has not answered an earlier request yet");
    }});

    // Answering again, it is usable again.
    signalKeyring(SIGCONT);
    ASSERT_TRUE(spinUntil([&] { return store.secret(passphraseAccount).isFound(); }));

    // Quitting while a request waits on a service that does not answer: the caller is answered
    // at once, and every later call fails.
    signalKeyring(SIGSTOP);
    KeychainCredentialStore patient(KeychainCredentialStore::defaultService, 120s);
    std::atomic<bool> asking = false;
    SecretLookup inFlight = SecretLookup::notFound();
    onWorkers({[&] {
                   asking = true;
                   inFlight = patient.secret(passphraseAccount);
               },
               [&] {
                   while (!asking) std::this_thread::yield();
                   KeychainThread::shared().shutdown();
               }});
    EXPECT_EQ(inFlight.failureReason(), "the application is quitting");
    EXPECT_EQ(patient.secret(passphraseAccount).failureReason(), "the application is quitting");
    EXPECT_THROW(patient.store("live-key", streamKeyAccount), CredentialStoreError);
    signalKeyring(SIGCONT);
}

// ---- The sessions.

bool onPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

/// Runs `command` through the shell; whether it exited 0, and its standard output and error.
std::pair<bool, std::string> run(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {false, "popen failed"};
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    return {::pclose(pipe) == 0, output};
}

enum class Session { keyring, busOnly, noBus };

/// A session bus of its own that starts nothing on demand: a killed keyring stays gone, and no
/// prompt can be started for a locked one.
constexpr const char* busConfiguration = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@FOLDER@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

void runInside(const std::string& kind, Session session) {
    for (const char* tool : {"dbus-run-session", "gnome-keyring-daemon", "gdbus"}) {
        if (onPath(tool)) continue;
        if (std::getenv("CI")) FAIL() << tool << " is needed (scripts/setup)";
        GTEST_SKIP() << tool << " missing";
    }
    test::TemporaryFolder home;
    const std::filesystem::path folder = home.path();
    for (const char* sub : {"data", "config", "cache", "run"}) std::filesystem::create_directories(folder / sub);
    std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
    std::string configuration = busConfiguration;
    configuration.replace(configuration.find("@FOLDER@"), 8, folder.string());
    test::writeText(folder / "bus.conf", configuration);

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string inner = "exec '" + self + "' --gtest_filter='InsideSession.*'";
    std::string script = "set -e\n";
    switch (session) {
        case Session::keyring:
            script += "printf velmorant-test | gnome-keyring-daemon --foreground --unlock --components=secrets "
                      ">keyring.log 2>&1 &\n"
                      "export " + std::string(keyringPidVariable) + "=$!\n"
                      "gdbus wait --session --timeout 30 org.freedesktop.secrets\n" + inner + "\n";
            break;
        case Session::busOnly: script += inner + "\n"; break;
        case Session::noBus:
            // No session bus at all: nothing can answer for the secret store.
            script += "export DBUS_SESSION_BUS_ADDRESS=unix:path=" + (folder / "no-bus").string() + "\n" + inner + "\n";
            break;
    }
    test::writeText(folder / "session.sh", script);
    const std::string environment = "env HOME='" + folder.string() + "' XDG_DATA_HOME='" + folder.string() +
                                    "/data' XDG_CONFIG_HOME='" + folder.string() + "/config' XDG_CACHE_HOME='" +
                                    folder.string() + "/cache' XDG_RUNTIME_DIR='" + folder.string() + "/run' " +
                                    sessionVariable + "=" + kind + " QTKEYCHAIN_BACKEND=libsecret ";
    const std::string launcher = session == Session::noBus
                                     ? std::string()
                                     : "dbus-run-session --config-file='" + (folder / "bus.conf").string() + "' -- ";
    const std::string command = "cd '" + folder.string() + "' && " + environment + "timeout 300 " + launcher +
                                "sh ./session.sh";
    auto [ok, output] = run(command);
    if (std::filesystem::exists(folder / "keyring.log")) output += "\n--- keyring:\n" + test::readText(folder / "keyring.log");
    EXPECT_TRUE(ok) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    EXPECT_EQ(output.find("[  FAILED  ]"), std::string::npos) << output;
}

TEST(KeychainPeerTest, unlockedKeyringKeepsSecretsFromEveryThread) { runInside("unlocked", Session::keyring); }

TEST(KeychainPeerTest, lockedKeyringGivesFailures) { runInside("unlocked-then-locked", Session::keyring); }

TEST(KeychainPeerTest, serviceKilledMidRequestGivesFailures) { runInside("killed", Session::keyring); }

TEST(KeychainPeerTest, serviceThatStopsAnsweringTimesOut) { runInside("stopped", Session::keyring); }

TEST(KeychainPeerTest, busWithoutSecretServiceGivesFailures) { runInside("noservice", Session::busOnly); }

TEST(KeychainPeerTest, noSessionBusGivesFailures) { runInside("nobus", Session::noBus); }

}  // namespace
}  // namespace velmorant
