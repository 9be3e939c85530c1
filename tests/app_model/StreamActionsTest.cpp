// The stream actions: the rules as tables over small records (preset deletion, the extra
// destinations, the test texts, Go Live, End Stream, the held-back Program source), then the
// model carrying them out over fake services and an in-memory secret store: what is stored,
// written, logged and asked of the engines, and that a key is never logged.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/StreamActions.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using Calls = std::vector<std::string>;
using Outcome = SecretLookup::Outcome;

// Leaves the id to StreamPreset itself. The tables below tell presets apart by id, so two calls
// must give two different ids even for equal arguments.
StreamPreset makePreset(std::string name, StreamDestinationKind destination, std::string url, std::string account) {
    StreamPreset preset;
    preset.name = std::move(name);
    preset.destination = destination;
    preset.serverURL = std::move(url);
    preset.credentialID = std::move(account);
    return preset;
}

// Points at the loopback address. The account names the entry in the secret store, so two presets
// made with the same account share one stream key.
StreamPreset rtmpPreset(std::string name = "Venue", std::string account = "venue-key") {
    return makePreset(std::move(name), StreamDestinationKind::customRTMP, "rtmp://127.0.0.1/live", std::move(account));
}

using test::LockedCredentialStore;

// ---- Rules.

TEST(StreamActionRules, DeletingAPresetKeepsASharedKeyAndMovesADeletedSelection) {
    // A and B share one account and C has its own, which lets the rows tell a key still in use
    // from one that nobody needs any more.
    const StreamPreset a = rtmpPreset("A", "shared"), b = rtmpPreset("B", "shared"), c = rtmpPreset("C", "own");
    const std::vector<StreamPreset> three{a, b, c};
    struct Case {
        const char* name;
        std::vector<StreamPreset> presets;
        Uuid id;
        std::optional<Uuid> selection;
        bool deletes;
        std::vector<Uuid> remaining;
        // Absent when another remaining preset uses the same account. Deleting A from the three
        // keeps "shared" because B needs it; deleting B when just C is left beside it gives
        // "shared" up for removal.
        std::optional<std::string> removedKey;
        // Moves only if the selected preset is the one deleted, and then to the first one
        // remaining: deleting the selected A from A, B, C selects B. An empty selection stays
        // empty.
        std::optional<Uuid> selectionAfter;
    };
    const Case cases[] = {
        {"the last preset", {a}, a.id, a.id, false, {}, {}, {}},
        {"an id no preset has", three, Uuid::random(), a.id, false, {}, {}, {}},
        {"one of two sharers", three, a.id, c.id, true, {b.id, c.id}, std::nullopt, c.id},
        {"the last sharer", {b, c}, b.id, c.id, true, {c.id}, "shared", c.id},
        {"a preset with its own key", three, c.id, b.id, true, {a.id, b.id}, "own", b.id},
        {"the selected one", three, a.id, a.id, true, {b.id, c.id}, std::nullopt, b.id},
        {"with nothing selected", three, c.id, std::nullopt, true, {a.id, b.id}, "own", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PresetDeletion> deletion = presetDeletion(c.presets, c.id, c.selection);
        // Has to stop the test on a mismatch, since the lines below read the deletion's contents.
        ASSERT_EQ(deletion.has_value(), c.deletes);
        // A refused deletion carries no result, so the remaining expectations in those rows are
        // left empty and not compared.
        if (!deletion) continue;
        std::vector<Uuid> remaining;
        for (const StreamPreset& p : deletion->presets) remaining.push_back(p.id);
        EXPECT_EQ(remaining, c.remaining);
        EXPECT_EQ(deletion->credentialToRemove, c.removedKey);
        EXPECT_EQ(deletion->selection, c.selectionAfter);
    }
}

TEST(StreamActionRules, SavingReplacesInPlaceOrAppends) {
    StreamPreset a = rtmpPreset("A"), b = rtmpPreset("B");
    // C has an id the list does not hold, so it is appended after A and B.
    std::vector<StreamPreset> list = presetsWithSaved({a, b}, rtmpPreset("C"));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].name, "C");
    a.name = "A renamed";
    // The renamed A still has its old id, and that is what makes this a replacement at index 0
    // rather than a fourth entry.
    list = presetsWithSaved(list, a);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], a);
}

TEST(StreamActionRules, ExtraDestinationsHoldEachPresetOnceAndAReenabledOneMovesToTheEnd) {
    const Uuid x = Uuid::random(), y = Uuid::random();
    struct Case {
        const char* name;
        std::vector<Uuid> before;
        Uuid id;
        bool on;
        std::vector<Uuid> after;
    };
    const Case cases[] = {
        {"added", {y}, x, true, {y, x}},
        {"added twice", {y, x}, x, true, {y, x}},
        {"re-enabled", {x, y}, x, true, {y, x}},
        {"listed twice, turned off", {x, y, x}, x, false, {y}},
        {"off when absent", {y}, x, false, {y}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows fit one rule: take out each occurrence of the id, then append it if it is
        // turned on. So {x, y} with x on becomes {y} and then {y, x}, and {x, y, x} with x off
        // becomes {y}.
        EXPECT_EQ(alsoStreamList(c.before, c.id, c.on), c.after);
    }
}

// The rules depend on the destination. A YouTube key needs at least 16 characters after trimming
// and a YouTube server address; custom RTMP accepts a key as short as "k"; SRT accepts an empty
// one, since its passphrase is optional.
TEST(StreamActionRules, ATestIsRefusedWithoutAKeyOrWithAnUnusableYouTubeKey) {
    const StreamPreset youtube =
        makePreset("YT", StreamDestinationKind::youtube, "rtmp://a.rtmp.youtube.com/live2", "yt");
    const StreamPreset srt = makePreset("SRT", StreamDestinationKind::srt, "srt://10.0.0.5:9000", "srt");
    struct Case {
        const char* name;
        std::optional<StreamPreset> preset;
        std::optional<std::string> key;
        std::optional<std::string> refusal;
    };
    // The 15-letter key is padded with four spaces to 19 characters, so counting before trimming
    // would wrongly accept it. The 16-letter key sits exactly on the limit.
    const Case cases[] = {
        {"no preset", std::nullopt, "k", "Enter a stream key first."},
        {"no key", rtmpPreset(), std::nullopt, "Enter a stream key first."},
        {"YouTube key of 15", youtube, "  abcdefghijklmno  ", "Stream keys are at least 16 characters."},
        {"YouTube key of 16", youtube, "abcdefghijklmnop", std::nullopt},
        {"YouTube preset elsewhere", makePreset("YT", StreamDestinationKind::youtube, "rtmp://example.com/live", "yt"),
         "abcdefghijklmnop", "The server URL doesn't look like a YouTube ingest address."},
        {"custom RTMP", rtmpPreset(), "k", std::nullopt},
        {"SRT without passphrase", srt, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(streamTestRefusal(c.preset, c.key), c.refusal);
    }
}

TEST(StreamActionRules, TestResultTexts) {
    const StreamPreset listener = makePreset("L", StreamDestinationKind::srt, "srt://:9000?mode=listener", "l");
    const StreamPreset caller = makePreset("C", StreamDestinationKind::srt, "srt://10.0.0.5:9000", "c");
    // The table relies on this difference: a listener waits for others to call it and so has
    // addresses to name, while a caller connects outwards and has none.
    ASSERT_TRUE(streamTestNamesAddresses(listener));
    ASSERT_FALSE(streamTestNamesAddresses(caller));
    struct Case {
        const char* name;
        StreamPreset preset;
        std::optional<std::string> failure;
        std::vector<std::string> addresses;
        std::string text;
    };
    // A failure text is passed on unchanged, whatever the destination, and comes before the
    // addresses are looked at. On success the addresses count for a listener alone; RTMP and the
    // SRT caller ignore the "a" they are given.
    const Case cases[] = {
        {"failure", rtmpPreset(), "Connection error: Connection refused", {}, "Connection error: Connection refused"},
        {"failed listener", listener, "Port 9000 is in use.", {"a"}, "Port 9000 is in use."},
        {"RTMP", rtmpPreset(), std::nullopt, {"a"}, "Connected and authorized."},
        {"SRT caller", caller, std::nullopt, {"a"}, "Connected and authorized."},
        {"listener, two addresses", listener, std::nullopt, {"a", "b"},
         "Port 9000 is free. Once the stream runs, receivers call srt://a:9000 or srt://b:9000."},
        {"listener, one address", listener, std::nullopt, {"192.168.1.20"},
         "Port 9000 is free. Once the stream runs, receivers call srt://192.168.1.20:9000."},
        {"listener, no address", listener, std::nullopt, {},
         "Port 9000 is free, but this computer has no network connection for receivers to call."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(streamTestResultText(c.preset, c.failure, c.addresses), c.text);
    }
}

// Three outcomes must stay apart: a key was found, there is none, or the store could not be read.
// Taking the last for "none" would send the operator to enter a key that may already be stored, or
// start an SRT stream without its passphrase.
TEST(StreamActionRules, AStoreThatCannotBeReadIsNeverNoKey) {
    InMemoryCredentialStore empty, filled;
    // The secret comes first and the account second; the accounts match those of the two presets
    // below.
    filled.store("pass", "srt");
    filled.store("key", "rtmp");
    LockedCredentialStore locked;
    const StreamPreset srt = makePreset("S", StreamDestinationKind::srt, "srt://10.0.0.5:9000", "srt");
    const StreamPreset rtmp = rtmpPreset("R", "rtmp");
    struct Case {
        const char* name;
        // Null stands for having no store at all, which gives the same outcome as an empty store.
        const CredentialStore* store;
        // A reference to one of the two local presets, which live until after the table has been
        // used.
        const StreamPreset& preset;
        Outcome outcome;
        std::string secret;
    };
    const Case cases[] = {
        {"SRT, none stored: unencrypted", &empty, srt, Outcome::found, ""},
        {"SRT, passphrase", &filled, srt, Outcome::found, "pass"},
        {"SRT, locked store", &locked, srt, Outcome::failed, ""},
        {"SRT, no store", nullptr, srt, Outcome::found, ""},
        {"RTMP, none stored", &empty, rtmp, Outcome::notFound, ""},
        {"RTMP, key", &filled, rtmp, Outcome::found, "key"},
        {"RTMP, locked store", &locked, rtmp, Outcome::failed, ""},
        {"RTMP, no store", nullptr, rtmp, Outcome::notFound, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SecretLookup lookup = presetStreamKey(c.store, c.preset);
        // For SRT a missing passphrase counts as found with an empty secret, because such a stream
        // may run unencrypted. For RTMP the same gap is notFound.
        EXPECT_EQ(lookup.outcome(), c.outcome);
        EXPECT_EQ(lookup.secret(), c.secret);
    }
}

// The rows also fix which fact wins. A stream already under way comes first, so "reconnecting, not
// set up" does nothing instead of asking for set-up. An unreadable key does nothing here as well,
// while a key that is really missing leads to set-up.
TEST(StreamActionRules, GoLiveSteps) {
    const StreamState offline = StreamState::offline();
    struct Case {
        const char* name;
        GoLiveFacts facts;
        GoLiveStep step;
    };
    const GoLiveFacts ready{offline, true, Outcome::found, true, true, false};
    // Copies the ready facts and changes just what a row names, so each result can be put down to
    // that change.
    auto with = [&](auto change) {
        GoLiveFacts facts = ready;
        change(facts);
        return facts;
    };
    const Case cases[] = {
        {"ready, recording", ready, GoLiveStep::openSheet},
        {"reconnecting", with([](GoLiveFacts& f) { f.stream = StreamState::reconnecting(2); }), GoLiveStep::nothing},
        {"reconnecting, not set up",
         with([](GoLiveFacts& f) { f.stream = StreamState::reconnecting(2); f.streamConfigured = false; }),
         GoLiveStep::nothing},
        {"connecting", with([](GoLiveFacts& f) { f.stream = StreamState::connecting(); }), GoLiveStep::nothing},
        {"waiting", with([](GoLiveFacts& f) { f.stream = StreamState::waiting(9000); }), GoLiveStep::nothing},
        {"after a failure", with([](GoLiveFacts& f) { f.stream = StreamState::failed("lost"); }), GoLiveStep::openSheet},
        {"key unreadable", with([](GoLiveFacts& f) { f.key = Outcome::failed; }), GoLiveStep::nothing},
        {"no key", with([](GoLiveFacts& f) { f.key = Outcome::notFound; }), GoLiveStep::setUpFirst},
        {"no preset", with([](GoLiveFacts& f) { f.hasPreset = false; f.key = Outcome::notFound; }),
         GoLiveStep::setUpFirst},
        {"not configured", with([](GoLiveFacts& f) { f.streamConfigured = false; }), GoLiveStep::setUpFirst},
        {"nothing recorded", with([](GoLiveFacts& f) { f.captureActive = false; }), GoLiveStep::startRecordingFirst},
        {"media on Program, nothing recorded",
         with([](GoLiveFacts& f) { f.captureActive = false; f.programOnMedia = true; }), GoLiveStep::openSheet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Media on Program stands in for a recording: with nothing captured the sheet still opens,
        // because there is something to send. A failed stream counts as ended and can be started
        // again.
        EXPECT_EQ(goLiveStep(c.facts), c.step);
    }
}

// The question protects a main stream that is running. If that stream has failed, or an extra
// alone is active, the end goes through unasked even with confirmation on; with nothing to end,
// nothing happens.
TEST(StreamActionRules, EndStreamAsksOnlyForARunningMainStream) {
    struct Case {
        const char* name;
        StreamState main;
        bool anyActive;
        bool confirm;
        EndStreamStep step;
    };
    const Case cases[] = {
        {"nothing runs", StreamState::offline(), false, true, EndStreamStep::nothing},
        {"live, confirmation on", StreamState::live(Date{}), true, true, EndStreamStep::ask},
        {"reconnecting, confirmation on", StreamState::reconnecting(1), true, true, EndStreamStep::ask},
        {"live, confirmation off", StreamState::live(Date{}), true, false, EndStreamStep::endNow},
        {"main failed", StreamState::failed("lost"), false, true, EndStreamStep::endNow},
        {"only an extra runs", StreamState::offline(), true, true, EndStreamStep::endNow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(endStreamStep(c.main, c.anyActive, c.confirm), c.step);
    }
}

// Waiting takes all of these together: the setting is on, the delay state is on air or holding,
// the edited delay is on Program, and the new source is live or replay. Each false row breaks one
// of them.
TEST(StreamActionRules, OnlyLiveOrReplayWaitsAndOnlyWhileTheDelayAirsOrHolds) {
    const auto onAir = ProgramDelayState::onAir(), off = ProgramDelayState::off();
    const auto hold = ProgramDelayState::hold(HoldReason::operatorPause);
    struct Case {
        const char* name;
        ProgramSource source, current;
        bool enabled;
        ProgramDelayState delay;
        bool waits;
    };
    const Case cases[] = {
        {"live from the delay", ProgramSource::live, ProgramSource::editedDelay, true, onAir, true},
        {"replay while holding", ProgramSource::replay, ProgramSource::editedDelay, true, hold, true},
        {"live while live", ProgramSource::live, ProgramSource::live, true, onAir, false},
        {"media", ProgramSource::media, ProgramSource::editedDelay, true, onAir, false},
        {"the delay", ProgramSource::editedDelay, ProgramSource::live, true, onAir, false},
        {"delay state off", ProgramSource::replay, ProgramSource::editedDelay, true, off, false},
        {"setting off", ProgramSource::live, ProgramSource::editedDelay, false, onAir, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(programSourceWaits(c.source, c.current, c.enabled, c.delay), c.waits);
    }
    // The exact texts matter, since the model tests further down look for the same line in the
    // log.
    EXPECT_EQ(bypassLogLine(ProgramSource::live), "Operator put LIVE on program, bypassing the delay");
    EXPECT_EQ(bypassLogLine(ProgramSource::replay), "Operator put REPLAY on program, bypassing the delay");
}

// Each begin hands out a number, and a finish takes effect only with the number of the newest
// test. This keeps a slow, older test from ending the newer one or overwriting its result.
TEST(StreamActionRules, OnlyTheNewestTestEndsTheTestingAndLeavesItsResult) {
    StreamsModel model;
    model.streamTestResult.set("Connected and authorized.");
    const uint64_t first = model.beginStreamTest();
    EXPECT_TRUE(model.isTestingStream());
    // Beginning a test clears the earlier result, so an old success is not shown while a new
    // attempt runs.
    EXPECT_EQ(model.streamTestResult(), std::nullopt);
    const uint64_t second = model.beginStreamTest();

    EXPECT_FALSE(model.finishStreamTest(first, "Connected and authorized."));
    EXPECT_TRUE(model.isTestingStream());
    EXPECT_EQ(model.streamTestResult(), std::nullopt);
    EXPECT_TRUE(model.finishStreamTest(second, "Server rejected the stream: bad key"));
    EXPECT_FALSE(model.isTestingStream());
    // Still refused once no test is running, so a late finish cannot replace the text left by the
    // second test.
    EXPECT_FALSE(model.finishStreamTest(first, "Connected and authorized."));
    EXPECT_EQ(model.streamTestResult(), "Server rejected the stream: bad key");
}

// ---- The model.

class StreamActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = test::makeState();
        services = std::make_shared<FakeServices>();
        // The preset store works in the temporary folder, which gives each test its own preset
        // file.
        services->presets = std::make_unique<StreamPresetStore>(folder.path());
        state->services.forceSet(services);
        state->alertsModel.alerts.forceSet({});
        a = rtmpPreset("A", "key-a");
        b = rtmpPreset("B", "key-b");
        // A comes first and is also selected, which several tests rely on when they check a
        // fallback to the first preset.
        state->streamPresets.set({a, b});
        settings().selectedStreamPresetID.set(a.id);
        // Done last, so calls caused by the set-up do not show up in the lists the tests compare.
        services->clearCalls();
    }

    AppSettings& settings() { return state->settings(); }
    const std::vector<OperatorAlert>& alerts() { return state->alertsModel.alerts(); }
    // Looks straight into the fake's in-memory store, past the locked one that lockStore puts in
    // its place. An account without an entry gives nullopt, which sets it apart from a stored
    // empty string.
    std::optional<std::string> stored(const std::string& account) {
        const SecretLookup lookup = services->credentials.secret(account);
        return lookup ? std::optional<std::string>(lookup.secret()) : std::nullopt;
    }
    std::vector<std::string> presetNamesOnDisk() {
        // A second store on the same folder reads the file afresh, so the names are what was
        // really written and not what the first store has in memory.
        StreamPresetStore reread(folder.path());
        std::vector<std::string> names;
        for (const StreamPreset& p : reread.presets()) names.push_back(p.name);
        return names;
    }
    /// Ready to go live on the selected preset, recording.
    void setUpStream() {
        // The key goes under A's account whichever preset is selected. With another preset
        // selected, that preset still has no key.
        services->credentials.store("live-key-123", a.credentialID);
        state->stream.mutate([](StreamStatus& s) { s.isConfigured = true; });
        state->engine.mutate([](EngineStatus& s) { s.captureState = CaptureState::capturing(); });
    }
    void lockStore() {
        locked = std::make_shared<LockedCredentialStore>();
        // The fake now hands out the locked store. Call this after storing the keys a test needs,
        // as setUpStream writes to the in-memory one.
        services->credentialStoreInstead = locked;
    }

    // Declared first and so destroyed last: the folder outlives the state and the services whose
    // preset store works in it.
    test::TemporaryFolder folder;
    std::unique_ptr<AppState> state;
    // The fixture's own share keeps the fake alive and readable after a test has destroyed the
    // state or taken the services away from it.
    std::shared_ptr<FakeServices> services;
    std::shared_ptr<LockedCredentialStore> locked;
    StreamPreset a, b;
};

TEST_F(StreamActionsTest, KeysAreStoredTrimmedRemovedWhenBlankAndNeverLogged) {
    struct Case {
        const char* name;
        std::string typed;
        std::optional<std::string> stored;
        std::string line;
    };
    const Case cases[] = {
        {"padded", "  abc-secret-42\n", "abc-secret-42", "Stream key saved for preset A"},
        {"tabs and CRLF", "\tabc-secret-43\r\n", "abc-secret-43", "Stream key saved for preset A"},
        {"blank", "  \n ", std::nullopt, "Stream key removed for preset A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An old key is put in place first, so the rows show that a typed key overwrites it and a
        // blank one removes it. Against an empty store the blank row would pass without any
        // removal.
        services->credentials.store("old-secret", a.credentialID);
        services->clearCalls();
        test::LogCapture log;
        state->setStreamKey(c.typed, a);
        EXPECT_EQ(stored(a.credentialID), c.stored);
        EXPECT_TRUE(log.contains(c.line));
        for (const std::string& message : log.messages()) {
            // The old key and both typed keys contain the word "secret" and the expected log lines
            // do not, so one search finds a leak of any of them.
            EXPECT_EQ(message.find("secret"), std::string::npos) << message;
        }
        // Saving and removing both tell the engines, once each, that the stream configuration
        // changed.
        EXPECT_EQ(services->calls(), Calls{"streamConfigurationChanged()"});
    }
}

TEST_F(StreamActionsTest, AKeyTheStoreRefusesIsReportedWithoutALogLine) {
    lockStore();
    test::LogCapture log;
    // Compared with the count before the call, so the test asks for exactly one new alert and not
    // for a total.
    const size_t before = alerts().size();
    state->setStreamKey("abc-secret-42", a);
    ASSERT_EQ(alerts().size(), before + 1);
    EXPECT_EQ(alerts().back().severity, OperatorAlert::Severity::warning);
    EXPECT_EQ(alerts().back().title, "Could not save the stream key");
    EXPECT_EQ(alerts().back().detail, "The secret store refused the item: the collection is locked.");
    // Both success lines begin with "Stream key", so this rules out a false "saved" as well as a
    // false "removed".
    for (const std::string& message : log.messages()) EXPECT_EQ(message.find("Stream key"), std::string::npos) << message;
    // The engines are told even though the store refused the key.
    EXPECT_EQ(services->calls(), Calls{"streamConfigurationChanged()"});
}

TEST_F(StreamActionsTest, SavingWritesThePresetFileAndSelectsOnlyWhenNothingIsSelected) {
    const StreamPreset c = rtmpPreset("C", "key-c");
    // A is already selected, so saving C leaves the selection alone. A and B reach the file as
    // well, which shows that the whole list is written and not just the saved preset.
    state->savePreset(c);
    EXPECT_EQ(settings().selectedStreamPresetID(), a.id);
    EXPECT_EQ(presetNamesOnDisk(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(services->calls(), Calls{"streamConfigurationChanged()"});

    settings().selectedStreamPresetID.set(std::nullopt);
    StreamPreset renamed = b;
    renamed.name = "B renamed";
    // With nothing selected, the saved preset becomes the selection. B keeps its id and therefore
    // its place in the middle, both in the list and on disk.
    state->savePreset(renamed);
    EXPECT_EQ(settings().selectedStreamPresetID(), b.id);
    EXPECT_EQ(presetNamesOnDisk(), (std::vector<std::string>{"A", "B renamed", "C"}));
}

TEST_F(StreamActionsTest, DeletingKeepsASharedKeyUntilItsLastPresetGoesAndLeavesTheExtrasAlone) {
    const StreamPreset c = rtmpPreset("C", "key-a");  // shares A's key
    state->savePreset(c);
    services->credentials.store("shared-secret", "key-a");
    settings().alsoStreamToPresetIDs.set({a.id});
    // Saving C was reported to the engines; clearing that away lets the empty call list further
    // down speak for the deletions alone.
    services->clearCalls();

    // A is the selected preset and shares its key with C, so the selection has to move while the
    // key stays.
    state->deletePreset(a.id);
    EXPECT_EQ(stored("key-a"), "shared-secret");
    EXPECT_EQ(settings().selectedStreamPresetID(), b.id);  // the new first preset
    // The extra destinations still name the deleted A. Code that reads this list must expect ids
    // that no preset has.
    EXPECT_EQ(settings().alsoStreamToPresetIDs(), std::vector<Uuid>{a.id});
    EXPECT_EQ(presetNamesOnDisk(), (std::vector<std::string>{"B", "C"}));

    // C was the last preset using "key-a", so the key goes with it. B is selected and not
    // affected, so the selection does not move.
    state->deletePreset(c.id);
    EXPECT_EQ(stored("key-a"), std::nullopt);
    EXPECT_EQ(settings().selectedStreamPresetID(), b.id);
    EXPECT_TRUE(services->calls().empty());

    state->deletePreset(b.id);  // the last one stays
    ASSERT_EQ(state->streamPresets().size(), 1u);
    EXPECT_EQ(presetNamesOnDisk(), std::vector<std::string>{"B"});
}

TEST_F(StreamActionsTest, AStaleSelectionFallsBackToTheFirstPreset) {
    // An id that no preset has, as can remain after a deletion. The lookup then answers with the
    // first preset rather than none.
    settings().selectedStreamPresetID.set(Uuid::random());
    ASSERT_TRUE(state->selectedPreset());
    EXPECT_EQ(state->selectedPreset()->id, a.id);
    state->setAlsoStream(b.id, true);
    // The second call leaves the list as it was but still notifies the engines, hence one entry
    // and two calls.
    state->setAlsoStream(b.id, true);
    EXPECT_EQ(settings().alsoStreamToPresetIDs(), std::vector<Uuid>{b.id});
    EXPECT_EQ(services->count("streamConfigurationChanged"), 2u);
}

TEST_F(StreamActionsTest, ATestRunsOnTheSelectedPresetAndShowsItsOutcome) {
    // No key is stored yet, so the refusal text becomes the result and the services are never
    // asked to test.
    state->testStreamConnection();
    EXPECT_EQ(state->streamsModel.streamTestResult(), "Enter a stream key first.");
    EXPECT_EQ(services->count("testStream"), 0u);

    services->credentials.store("live-key-123", a.credentialID);
    state->testStreamConnection();
    EXPECT_TRUE(state->streamsModel.isTestingStream());
    EXPECT_EQ(state->streamsModel.streamTestResult(), std::nullopt);
    // The fake keeps the completion instead of running it, which lets the test decide when the
    // connection attempt ends.
    ASSERT_TRUE(services->streamTestCompletion);
    // An absent failure text means success.
    services->streamTestCompletion(std::nullopt);
    EXPECT_TRUE(state->streamsModel.isTestingStream());  // the result is written on the main thread
    // Runs what the completion queued for the main thread. Until then the model still counts as
    // testing, and skipping this step would leave it so.
    test::mainExecutor().drain();
    EXPECT_FALSE(state->streamsModel.isTestingStream());
    EXPECT_EQ(state->streamsModel.streamTestResult(), "Connected and authorized.");

    state->testStreamConnection();
    services->streamTestCompletion(std::string("Server rejected the stream: bad key"));
    test::mainExecutor().drain();
    EXPECT_EQ(state->streamsModel.streamTestResult(), "Server rejected the stream: bad key");
}

TEST_F(StreamActionsTest, AYouTubeKeyTooShortIsRefusedWithoutAConnection) {
    const StreamPreset youtube =
        makePreset("YT", StreamDestinationKind::youtube, "rtmp://a.rtmp.youtube.com/live2", "yt");
    state->savePreset(youtube);
    settings().selectedStreamPresetID.set(youtube.id);
    // Trimming cuts this to 15 characters, one short of what YouTube keys need.
    state->setStreamKey("  abcdefghijklmno  ", youtube);
    // Saving the preset and setting the key were both reported to the engines, so the list is
    // emptied to show that the refused test itself calls nothing.
    services->clearCalls();
    state->testStreamConnection();
    EXPECT_EQ(state->streamsModel.streamTestResult(), "Stream keys are at least 16 characters.");
    EXPECT_FALSE(state->streamsModel.isTestingStream());
    EXPECT_TRUE(services->calls().empty());
}

TEST_F(StreamActionsTest, AnOlderTestEndingLateChangesNothing) {
    services->credentials.store("live-key-123", a.credentialID);
    state->testStreamConnection();
    // Copied before the next test starts, because the fake has a single place for the completion
    // and the second test will replace it.
    auto first = services->streamTestCompletion;
    settings().selectedStreamPresetID.set(b.id);
    services->credentials.store("other-key-456", b.credentialID);
    state->testStreamConnection();
    auto second = services->streamTestCompletion;

    // The newer test ends first and the older one reports success after it. Both results are
    // queued before the drain, so the outcome depends on which test is the newest and not on which
    // result comes last.
    second(std::string("Server rejected the stream: bad key"));
    first(std::nullopt);
    test::mainExecutor().drain();
    EXPECT_FALSE(state->streamsModel.isTestingStream());
    EXPECT_EQ(state->streamsModel.streamTestResult(), "Server rejected the stream: bad key");
}

TEST_F(StreamActionsTest, ATestEndingAfterTheModelIsGoneIsDropped) {
    services->credentials.store("live-key-123", a.credentialID);
    state->testStreamConnection();
    auto completion = services->streamTestCompletion;
    // Destroys the model while a test is still under way. The copied completion outlives it, so
    // neither calling it nor draining the queue may reach into the destroyed state.
    state.reset();
    completion(std::nullopt);
    EXPECT_NO_FATAL_FAILURE(test::mainExecutor().drain());
}

TEST_F(StreamActionsTest, AnUnreadableKeyStopsGoLiveItsConfirmationAndTheTest) {
    setUpStream();
    // Comes after setUpStream, so all else is ready and the unreadable key is the one obstacle.
    lockStore();
    state->sidebar.set(SidebarItem::replay);
    // Starting a test would clear this text. Finding it unchanged at the end shows that the third
    // action never got that far.
    state->streamsModel.streamTestResult.set("Connected and authorized.");

    // The three ways to reach the key must behave alike, each with its own single warning.
    // confirmGoLive reads the key again, since the store may have been locked while the sheet was
    // open.
    const std::function<void()> actions[] = {
        [&] { state->goLiveRequested(); },
        [&] { state->confirmGoLive(false); },
        [&] { state->testStreamConnection(); },
    };
    for (const auto& action : actions) {
        // Cleared on each pass so that the count of one belongs to the action just run.
        state->alertsModel.alerts.forceSet({});
        action();
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts().back().severity, OperatorAlert::Severity::warning);
        EXPECT_EQ(alerts().back().title, "Can't read the stream key");
        // The store's own reason must be part of the detail; the rest of the wording is left open.
        EXPECT_NE(alerts().back().detail.find("the collection is locked"), std::string::npos);
    }
    // The sidebar did not jump to the stream section, as it does when the key is really missing.
    EXPECT_EQ(state->sidebar(), SidebarItem::replay);
    EXPECT_FALSE(state->streamsModel.isGoLiveSheetPresented());
    EXPECT_FALSE(state->streamsModel.isTestingStream());
    EXPECT_EQ(state->streamsModel.streamTestResult(), "Connected and authorized.");
    EXPECT_TRUE(services->calls().empty());
}

TEST_F(StreamActionsTest, GoLiveBeforeSetUpShowsTheStreamSectionAndAnInfo) {
    // Nothing is configured and no key is stored, which is the state SetUp leaves behind.
    state->goLiveRequested();
    EXPECT_EQ(state->sidebar(), SidebarItem::stream);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts().back().severity, OperatorAlert::Severity::info);
    EXPECT_EQ(alerts().back().title, "Set up the stream first");
    EXPECT_EQ(alerts().back().detail, "Choose a preset, check the server URL and enter the stream key.");
    state->goLiveRequested();
    EXPECT_EQ(alerts().size(), 1u);  // the second replaces the first
    EXPECT_FALSE(state->streamsModel.isGoLiveSheetPresented());
}

TEST_F(StreamActionsTest, GoLiveWhileTheStreamRunsDoesNothingAtAll) {
    setUpStream();
    // All else is ready, so the reconnecting state alone accounts for the missing sheet, and no
    // alert is raised either.
    state->stream.mutate([](StreamStatus& s) { s.state = StreamState::reconnecting(2); });
    state->goLiveRequested();
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(state->streamsModel.isGoLiveSheetPresented());
}

TEST_F(StreamActionsTest, GoLiveOnAnSRTPresetWithoutPassphraseOpensTheSheetAndConfirmingStarts) {
    const StreamPreset srt = makePreset("SRT", StreamDestinationKind::srt, "srt://10.0.0.5:9000", "srt-pass");
    state->savePreset(srt);
    settings().selectedStreamPresetID.set(srt.id);
    // This stores a key under A's account, not under "srt-pass", so the selected SRT preset still
    // has no passphrase.
    setUpStream();
    // Takes back the capturing state that setUpStream has just set, so the first request fails for
    // want of a recording alone.
    state->engine.mutate([](EngineStatus& s) { s.captureState = CaptureState::idle(); });
    services->clearCalls();

    state->goLiveRequested();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts().back().severity, OperatorAlert::Severity::warning);
    EXPECT_EQ(alerts().back().title, "Start recording before going live");
    EXPECT_EQ(alerts().back().detail, "");
    EXPECT_FALSE(state->streamsModel.isGoLiveSheetPresented());

    // Starting already counts as recording here; the operator need not wait for the capture to be
    // fully under way.
    state->engine.mutate([](EngineStatus& s) { s.captureState = CaptureState::starting(); });
    state->goLiveRequested();
    EXPECT_TRUE(state->streamsModel.isGoLiveSheetPresented());
    // Opening the sheet must not start anything; the stream starts with the confirmation.
    EXPECT_TRUE(services->calls().empty());
    state->confirmGoLive(true);
    EXPECT_FALSE(state->streamsModel.isGoLiveSheetPresented());
    // The true handed to confirmGoLive is passed on as the call's last argument.
    EXPECT_EQ(services->calls(), Calls{"goLiveOnStream(…, true)"});
}

TEST_F(StreamActionsTest, EndStreamAsksOrEndsAtOnce) {
    // With the main stream offline and no extras there is nothing to end, so nothing is called.
    state->endStreamRequested();
    EXPECT_TRUE(services->calls().empty());

    state->stream.mutate([](StreamStatus& s) { s.state = StreamState::live(Date{}); });
    // The confirmation setting is not touched in this test, so asking depends on its being on by
    // default.
    state->endStreamRequested();
    EXPECT_TRUE(state->streamsModel.isEndStreamConfirmPresented());
    EXPECT_TRUE(services->calls().empty());
    // Confirming closes the question and then ends the stream with a single call.
    state->confirmEndStream();
    EXPECT_FALSE(state->streamsModel.isEndStreamConfirmPresented());
    EXPECT_EQ(services->calls(), Calls{"endStream()"});

    services->clearCalls();
    // With the main stream offline again and one extra live, the same request ends everything
    // without asking.
    state->stream.mutate([](StreamStatus& s) { s.state = StreamState::offline(); });
    ExtraStreamStatus extra;
    extra.state = StreamState::live(Date{});
    state->extraStreams.set({extra});
    state->endStreamRequested();
    EXPECT_FALSE(state->streamsModel.isEndStreamConfirmPresented());
    EXPECT_EQ(services->calls(), Calls{"endStream()"});
}

TEST_F(StreamActionsTest, ASwitchAroundTheAiringDelayWaitsAndIsLoggedWhenConfirmed) {
    settings().programDelayEnabled.set(true);
    // Used when a call names no transition. It differs from the cut passed explicitly below, so
    // the recorded calls show which of the two was taken.
    settings().programTransition.set(TransitionStyle::fade(0.5));
    state->programDelay.mutate([](ProgramDelayStatus& s) { s.state = ProgramDelayState::onAir(); });
    state->program.mutate([](ProgramStatus& s) { s.source = ProgramSource::editedDelay; });

    // Both switches wait, and a single place holds the waiting one: live takes over from replay,
    // and replay's cut goes with it.
    state->setProgramSource(ProgramSource::replay, TransitionStyle::cut());
    state->setProgramSource(ProgramSource::live);  // replaces the waiting one
    EXPECT_EQ(state->streamsModel.pendingProgramSource(), ProgramSource::live);
    EXPECT_TRUE(services->calls().empty());

    // Media does not wait, so it reaches the services at once, and the waiting switch to live
    // remains to be confirmed.
    state->setProgramSource(ProgramSource::media, TransitionStyle::cut());
    EXPECT_EQ(state->streamsModel.pendingProgramSource(), ProgramSource::live);  // untouched

    test::LogCapture log;
    state->confirmPendingProgramSource();
    EXPECT_EQ(state->streamsModel.pendingProgramSource(), std::nullopt);
    bool logged = false;
    // Goes through the entries instead of asking for the text alone, because level and category
    // matter too: a bypass is a warning in the interface category.
    for (const LogEntry& entry : log.entries())
        if (entry.message == "Operator put LIVE on program, bypassing the delay")
            logged = entry.level == LogLevel::warning && entry.category == LogCategory::ui;
    EXPECT_TRUE(logged);
    // In order of execution: media first, then the confirmed live switch with the default fade,
    // since its request named no transition. Replay does not appear, as it was replaced.
    EXPECT_EQ(services->calls(), (Calls{"setProgramSource(media, Cut)", "setProgramSource(live, Fade)"}));

    services->clearCalls();
    // Nothing is waiting any more, so a second confirmation does nothing; the single call at the
    // end is the replay switch alone.
    state->confirmPendingProgramSource();
    // With the delay state off there is nothing to bypass, so replay goes on Program without
    // waiting.
    state->programDelay.mutate([](ProgramDelayStatus& s) { s.state = ProgramDelayState::off(); });
    state->setProgramSource(ProgramSource::replay);
    EXPECT_EQ(state->streamsModel.pendingProgramSource(), std::nullopt);
    EXPECT_EQ(services->calls(), Calls{"setProgramSource(replay, Fade)"});
}

TEST_F(StreamActionsTest, AConfirmedSwitchWithoutEnginesSaysItDidNotHappen) {
    settings().programDelayEnabled.set(true);
    state->programDelay.mutate([](ProgramDelayStatus& s) { s.state = ProgramDelayState::onAir(); });
    state->program.mutate([](ProgramStatus& s) { s.source = ProgramSource::editedDelay; });
    state->setProgramSource(ProgramSource::live);
    ASSERT_EQ(state->streamsModel.pendingProgramSource(), ProgramSource::live);
    // The engines go away between the request and its confirmation. The switch must already be
    // waiting by then, which is why the check above ends the test if it is not.
    state->services.forceSet(nullptr);

    test::LogCapture log;
    state->confirmPendingProgramSource();
    // The waiting switch is dropped even though it failed, so it cannot take effect later, when
    // engines are back.
    EXPECT_EQ(state->streamsModel.pendingProgramSource(), std::nullopt);
    EXPECT_EQ(state->program().source, ProgramSource::editedDelay);
    // The log must not claim a bypass that never reached Program; a line saying that the take was
    // not carried out appears instead.
    EXPECT_FALSE(log.contains("Operator put LIVE on program, bypassing the delay"));
    EXPECT_TRUE(log.contains("Operator's take of LIVE not carried out: no engines"));
    ASSERT_FALSE(alerts().empty());
    EXPECT_EQ(alerts().back().title, "The take did not happen");
    EXPECT_EQ(alerts().back().severity, OperatorAlert::Severity::warning);
    // Read through the fixture's own pointer, which still refers to the fake after the state has
    // let go of it.
    EXPECT_TRUE(services->calls().empty());
}

}  // namespace
}  // namespace velmorant
