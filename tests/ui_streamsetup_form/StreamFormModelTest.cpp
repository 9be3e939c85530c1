// The stream setup form's editing model over a real model with fake engine services: dirtiness,
// when a typed secret is stored, the background read of the secret and its generation check,
// duplicating, deleting and the service change rule.
#include <condition_variable>
#include <deque>
#include <mutex>

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "StreamTestSupport.h"
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/support/FakeServices.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"
#include "support/TestSupport.h"
#include "ui/streamsetup/model/StreamFormModel.h"
#include "ui/streamsetup/model/StreamFormRules.h"

namespace velmorant {
namespace {

/// A secret store that counts writes, can refuse them, and can hold every read until released.
class GatedStore final : public CredentialStore {
public:
    void store(const std::string& secret, const std::string& account) override {
        ++stores;
        if (refuses) throw CredentialStoreError(2, "The secret store refused the item.");
        inner.store(secret, account);
    }
    SecretLookup secret(const std::string& account) const override {
        std::unique_lock lock(mutex_);
        ++waiting_;
        gate_.wait(lock, [&] { return open_; });
        --waiting_;
        if (failsReads) return SecretLookup::failed("locked");
        return inner.secret(account);
    }
    void remove(const std::string& account) override {
        ++removals;
        inner.remove(account);
    }
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        gate_.notify_all();
    }
    int waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

    InMemoryCredentialStore inner;
    int stores = 0;
    int removals = 0;
    bool refuses = false;
    bool failsReads = false;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable gate_;
    bool open_ = true;
    mutable int waiting_ = 0;
};

StreamPreset rtmpPreset(std::string name, std::string account) {
    return test::streamPreset(std::move(name), StreamDestinationKind::customRTMP, "rtmp://127.0.0.1/live", std::move(account));
}

class StreamFormModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        services = test::plugStreamServices(*state, store, folder.path());
        a = rtmpPreset("A", "key-a");
        b = rtmpPreset("B", "key-b");
        state->streamPresets.set({a, b});
        state->settings().selectedStreamPresetID.set(a.id);
        store->inner.store("secret-a", "key-a");
        store->inner.store("secret-b", "key-b");
    }

    /// Fetches answered only when the test says so, in order.
    void holdFetches() {
        model.setSecretFetch([this](std::shared_ptr<CredentialStore>, std::string account,
                                    std::function<void(SecretLookup)> done) {
            pending.push_back({account, std::move(done)});
        });
    }
    void answer(size_t index) { pending[index].second(store->inner.secret(pending[index].first)); }
    void setStream(StreamState streamState) {
        StreamStatus status = state->stream();
        status.state = std::move(streamState);
        state->stream.set(status);
    }
    std::optional<std::string> stored(const std::string& account) {
        const SecretLookup lookup = store->inner.secret(account);
        return lookup ? std::optional(lookup.secret()) : std::nullopt;
    }
    bool loaded() {
        return test::waitFor([&] {
            QCoreApplication::processEvents();
            return model.keyField() != "";
        });
    }

    test::TemporaryFolder folder;
    test::FakeAppState state;
    std::shared_ptr<FakeServices> services;
    std::shared_ptr<GatedStore> store = std::make_shared<GatedStore>();
    StreamPreset a, b;
    StreamFormModel model{*state, state->settings(), *state, state->streamsModel,
                          [this] { return state->sharedCredentialStore(); }};
    std::deque<std::pair<std::string, std::function<void(SecretLookup)>>> pending;
};

TEST_F(StreamFormModelTest, DirtinessIsAFieldByFieldComparisonAndTheSecretPlaysNoPart) {
    model.load();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(model.keyField(), "secret-a");
    EXPECT_FALSE(model.isDirty());
    model.setKeyField("a-new-key");
    EXPECT_FALSE(model.isDirty());
    EXPECT_FALSE(model.saveEnabled());
    model.editDraft([](StreamPreset& p) { p.name = "Renamed"; });
    EXPECT_TRUE(model.isDirty());
    EXPECT_TRUE(model.saveEnabled());
    EXPECT_EQ(model.saveTooltip(), "Save Changes. Applies these settings to the preset.");
    model.editDraft([](StreamPreset& p) { p.name = "A"; });
    EXPECT_FALSE(model.isDirty());

    model.editDraft([](StreamPreset& p) { p.serverURL = "rtmp://h"; });
    EXPECT_TRUE(model.isDirty());
    EXPECT_FALSE(model.saveEnabled());
    EXPECT_EQ(model.saveTooltip(), "Save Changes. Enter a valid server URL first.");
    model.editDraft([](StreamPreset& p) { p.serverURL = "rtmp://h/app"; });
    model.save();
    EXPECT_FALSE(model.isDirty());
    EXPECT_EQ(state->selectedPreset()->serverURL, "rtmp://h/app");
}

TEST_F(StreamFormModelTest, ASecretTypedWhileStreamingIsStoredOnlyWhenConfirmed) {
    struct Case {
        StreamState stream;
        bool force;
        bool stores;
    };
    const Case cases[] = {
        // Focus loss, a hidden tab, selecting, testing: unforced.
        {StreamState::live(Date()), false, false},
        {StreamState::reconnecting(1), false, false},
        {StreamState::waiting(9000), false, false},
        {StreamState::connecting(), false, false},
        // Return, Go Live: forced.
        {StreamState::live(Date()), true, true},
        {StreamState::connecting(), true, true},
        {StreamState::failed("x"), false, true},
        {StreamState::offline(), false, true},
    };
    holdFetches();
    for (const Case& c : cases) {
        model.load();
        store->stores = 0;
        setStream(c.stream);
        model.setKeyField("typed-key-1234567");
        model.commitKey(c.force);
        SCOPED_TRACE(c.stream.label() + (c.force ? " forced" : ""));
        EXPECT_EQ(store->stores, c.stores ? 1 : 0);
        EXPECT_EQ(model.savedKey() == "typed-key-1234567", c.stores);
        store->inner.store("secret-a", "key-a");
    }

    // Spaces only remove the stored secret.
    setStream(StreamState::offline());
    model.load();
    model.setKeyField("   ");
    model.commitKey(false);
    EXPECT_EQ(stored("key-a"), std::nullopt);
    EXPECT_EQ(store->removals, 1);
}

TEST_F(StreamFormModelTest, ARefusedSecretIsReportedOnceAndNotRetried) {
    holdFetches();
    model.load();
    store->refuses = true;
    model.setKeyField("new-key-abcdefgh");
    model.commitKey(false);
    model.commitKey(true);
    model.commitKey(false);
    EXPECT_EQ(store->stores, 1);
    EXPECT_EQ(model.savedKey(), "new-key-abcdefgh");
    ASSERT_EQ(state->alertsModel.alerts().size(), 1u);
    EXPECT_EQ(state->alertsModel.alerts()[0].title, "Could not save the stream key");
}

TEST_F(StreamFormModelTest, AStaleOrOvertakenSecretIsDropped) {
    holdFetches();
    const int64_t before = model.keyLoadGeneration();
    model.load();                                 // fetch 0: A
    model.select(b.id);                           // fetches 1 and 2: B, twice (direct and through the setting)
    ASSERT_EQ(pending.size(), 3u);
    answer(0);
    EXPECT_EQ(model.keyField(), "");
    answer(2);
    EXPECT_EQ(model.keyField(), "secret-b");
    answer(1);  // an older load of the same preset: dropped as well
    EXPECT_EQ(model.keyLoadGeneration(), before + 3);

    model.load();  // fetch 3
    model.setKeyField("typed-before-the-answer");
    answer(3);
    EXPECT_EQ(model.keyField(), "typed-before-the-answer");
    EXPECT_EQ(model.savedKey(), "");
}

TEST_F(StreamFormModelTest, ASlowStoreDoesNotHoldTheInterfaceAndAFailedReadLeavesTheFieldEmptyAndSaysWhy) {
    store->close();
    model.load();
    ASSERT_TRUE(test::waitFor([&] { return store->waiting() >= 1; }));
    // The main thread keeps running queued work while the read is held.
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    ASSERT_TRUE(test::waitFor([&] {
        QCoreApplication::processEvents();
        return ran;
    }));
    EXPECT_EQ(model.keyField(), "");
    store->open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(model.keyField(), "secret-a");

    store->failsReads = true;
    const int64_t generation = model.keyLoadGeneration();
    model.load();
    EXPECT_EQ(model.keyLoadGeneration(), generation + 1);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.keyField(), "");
    EXPECT_EQ(model.keyReadFailure(), "locked");
    EXPECT_EQ(model.keyReadFailureText(),
              "The saved stream key could not be read (locked). It stays as it is unless you enter a new one.");
    EXPECT_TRUE(state->alertsModel.alerts().empty());
    EXPECT_EQ(stored("key-a"), "secret-a");  // untouched until a changed field is committed
    model.commitKey(true);
    EXPECT_EQ(stored("key-a"), "secret-a");
}

TEST_F(StreamFormModelTest, AnUnreadKeyIsToldUntilAnotherReadOrATypedKeyTakesItsPlace) {
    holdFetches();
    auto failRead = [&](size_t index) { pending[index].second(SecretLookup::failed("the secret store is locked")); };
    model.load();
    failRead(0);
    EXPECT_EQ(model.keyField(), "");
    EXPECT_EQ(model.keyReadFailureText(), "The saved stream key could not be read (the secret store is locked). It "
                                          "stays as it is unless you enter a new one.");

    // An SRT preset's secret is its passphrase.
    model.setDestination(StreamDestinationKind::srt);
    failRead(pending.size() - 1);
    EXPECT_EQ(model.keyReadFailureText(), "The saved passphrase could not be read (the secret store is locked). It "
                                          "stays as it is unless you enter a new one.");

    // A read that answers clears it; one that fails again for another preset says so again.
    model.select(b.id);
    EXPECT_FALSE(model.keyReadFailure());  // while the new read is under way
    answer(pending.size() - 1);
    EXPECT_EQ(model.keyField(), "secret-b");
    EXPECT_FALSE(model.keyReadFailure());
    EXPECT_EQ(model.keyReadFailureText(), "");
    model.load();
    failRead(pending.size() - 1);
    ASSERT_TRUE(model.keyReadFailure());

    // Typing alone keeps the stored key and the words; committing the typed key replaces both.
    model.setKeyField("typed-after-the-failure");
    EXPECT_TRUE(model.keyReadFailure());
    model.commitKey(false);
    EXPECT_EQ(stored("key-b"), "typed-after-the-failure");
    EXPECT_FALSE(model.keyReadFailure());
}

TEST_F(StreamFormModelTest, DuplicatingCopiesTheEditsIntoANewSelectedPresetWithoutASecret) {
    holdFetches();
    model.load();
    answer(0);
    model.editDraft([](StreamPreset& p) { p.eventName = "Edited"; });
    model.duplicate();
    const std::optional<StreamPreset> copy = state->selectedPreset();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id, a.id);
    EXPECT_EQ(copy->name, "A copy");
    EXPECT_EQ(copy->eventName, "Edited");
    EXPECT_EQ(copy->credentialID, "preset-" + copy->id.toString());
    EXPECT_EQ(model.draft(), copy);
    EXPECT_EQ(model.keyField(), "");
    StreamPresetStore onDisk(folder.path());
    ASSERT_EQ(onDisk.presets().size(), 3u);
    EXPECT_EQ(onDisk.presets()[0], a);
}

TEST_F(StreamFormModelTest, DeleteIsGuardedAndKeepsASharedSecret) {
    holdFetches();
    model.load();
    state->streamPresets.set({a});
    EXPECT_FALSE(model.deleteEnabled());
    EXPECT_EQ(model.deleteTooltip(), "Delete. The last preset can't be deleted.");
    state->streamPresets.set({a, b});
    for (const StreamState& s : {StreamState::live(Date()), StreamState::connecting(), StreamState::waiting(1),
                                 StreamState::reconnecting(2)}) {
        setStream(s);
        EXPECT_FALSE(model.deleteEnabled()) << s.label();
        EXPECT_EQ(model.deleteTooltip(), "Delete. This preset is streaming; end the stream first (Ctrl+Shift+E).");
    }
    setStream(StreamState::failed("x"));
    EXPECT_TRUE(model.deleteEnabled());

    StreamPreset shares = rtmpPreset("C", "key-a");
    state->streamPresets.set({a, b, shares});
    model.requestDelete();
    ASSERT_TRUE(model.presetToDelete());
    EXPECT_EQ(model.deleteMessage(), "Its stream key stays, because another preset uses it. This can't be undone.");
    model.confirmDelete();
    EXPECT_FALSE(model.presetToDelete());
    EXPECT_EQ(stored("key-a"), "secret-a");
    ASSERT_EQ(state->streamPresets().size(), 2u);
    EXPECT_EQ(model.draft()->id, b.id);

    model.requestDelete();
    model.cancelDelete();
    EXPECT_EQ(state->streamPresets().size(), 2u);
}

TEST_F(StreamFormModelTest, ANewCredentialIdShowsTheSecretStoredUnderIt) {
    holdFetches();
    model.load();
    answer(0);
    model.setDestination(StreamDestinationKind::srt);
    const std::string srtAccount = StreamFormRules::credentialID(a.id, StreamDestinationKind::srt);
    EXPECT_EQ(model.draft()->credentialID, srtAccount);
    EXPECT_EQ(model.keyField(), "");
    EXPECT_TRUE(model.isDirty());
    answer(pending.size() - 1);
    EXPECT_EQ(model.keyField(), "");  // nothing stored under it yet

    model.setKeyField("old-passphrase-123");
    model.commitKey(true);
    EXPECT_EQ(stored(srtAccount), "old-passphrase-123");
    model.setDestination(StreamDestinationKind::customRTMP);
    EXPECT_EQ(model.draft()->credentialID, StreamFormRules::credentialID(a.id, StreamDestinationKind::customRTMP));
    answer(pending.size() - 1);
    EXPECT_EQ(model.keyField(), "");
    // Back to SRT: the same id, whose passphrase is still stored and would be used.
    model.setDestination(StreamDestinationKind::srt);
    answer(pending.size() - 1);
    EXPECT_EQ(model.keyField(), "old-passphrase-123");
    EXPECT_EQ(model.savedKey(), "old-passphrase-123");
}

TEST_F(StreamFormModelTest, AFormWithoutPresetsTakesTheFirstThatArrives) {
    holdFetches();
    state->streamPresets.set({});
    model.load();
    EXPECT_FALSE(model.draft());
    EXPECT_FALSE(model.deleteEnabled());
    model.duplicate();  // nothing to copy
    EXPECT_TRUE(state->streamPresets().empty());
    state->streamPresets.set({b, a});
    ASSERT_TRUE(model.draft());
    EXPECT_EQ(model.draft()->id, a.id);  // the selected one
}

TEST_F(StreamFormModelTest, ListenerChoiceTakesTheNextFreePortAndCallerDropsIt) {
    holdFetches();
    model.load();
    model.setDestination(StreamDestinationKind::srt);
    model.setServerURL("srt://host:9000?streamid=abc&latency=250");
    EXPECT_EQ(model.draft()->serverURL, "srt://host:9000");
    EXPECT_EQ(model.draft()->srtStreamID, "abc");
    EXPECT_EQ(model.draft()->srtLatencyMs, 200);
    model.setListens(true);
    EXPECT_EQ(model.draft()->srtListenPort, state->nextFreeSRTPort());
    EXPECT_EQ(model.draft()->serverURL, "srt://host:9000");
    model.setListenPortText("12a34567");
    EXPECT_EQ(model.draft()->srtListenPort, 12345);
    model.setListens(false);
    EXPECT_EQ(model.draft()->srtListenPort, std::nullopt);
    EXPECT_EQ(model.draft()->serverURL, "srt://host:9000");
}

TEST_F(StreamFormModelTest, TestConnectionSaysWhatItChecksForEachKindOfDestination) {
    holdFetches();
    model.load();
    EXPECT_EQ(model.testTooltip(), "Test Connection. Checks the server and the stream key without going live.");
    EXPECT_EQ(model.testTitle(), "Test Connection");
    model.setDestination(StreamDestinationKind::srt);
    EXPECT_EQ(model.testTooltip(),
              "Test Connection. Calls the SRT receiver with this stream ID and passphrase, without going live.");
    EXPECT_TRUE(model.testEnabled()) << "an SRT test needs no key";
    model.setListens(true);
    EXPECT_EQ(model.testTooltip(), "Test Connection. Checks that this computer can listen on the port.");
}

TEST_F(StreamFormModelTest, LeavingTheTabCommitsAndComingBackKeepsEdits) {
    holdFetches();
    model.load();
    answer(0);
    model.editDraft([](StreamPreset& p) { p.name = "Edited"; });
    model.setKeyField("left-behind-key-1");
    model.setActive(false);
    EXPECT_EQ(stored("key-a"), "left-behind-key-1");
    StreamPreset elsewhere = a;
    elsewhere.eventName = "Changed elsewhere";
    state->streamPresets.set({elsewhere, b});
    model.setActive(true);
    EXPECT_EQ(model.draft()->name, "Edited");

    model.editDraft([](StreamPreset& p) { p.name = "A"; p.eventName = "Changed elsewhere"; });
    model.setActive(false);
    StreamPreset again = elsewhere;
    again.eventName = "Changed again";
    state->streamPresets.set({again, b});
    model.setActive(true);
    EXPECT_EQ(model.draft(), again);
}

}  // namespace
}  // namespace velmorant
