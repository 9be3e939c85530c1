// SRT inputs from the model: the rules as tables (the setting behind a device, the next free
// listening port, what a save does with the passphrase), then the model over fake services, an
// in-memory secret store and the real SRT input provider and device manager: saving, changing
// and deleting inputs, their passphrases, the switcher inputs that use them, and a secret store
// that cannot be read or written.
#include <algorithm>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/SRTInputActions.h"
#include "support/TestSupport.h"
#include "app/InputFamilies.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/CaptureDeviceProvider.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using Calls = std::vector<std::string>;
using Kind = PassphraseChange::Kind;

// Each call makes a new random id, so two calls with the same name and port are different inputs.
// A test has to keep the returned setting to change, find or delete that input later.
SRTInputSetting listener(std::string name, int64_t port) {
    return {Uuid::random(), std::move(name), SRTReceiverMode::listener(port), 120, ""};
}
// The port here belongs to the far end, which is why callers leave the local listening ports free.
SRTInputSetting caller(std::string name, int64_t port) {
    return {Uuid::random(), std::move(name), SRTReceiverMode::caller("203.0.113.7", port), 120, ""};
}
// A preset without a listen port stands for one that calls out, so it takes no local port.
StreamPreset preset(StreamDestinationKind destination, std::optional<int64_t> listenPort) {
    StreamPreset p;
    p.destination = destination;
    p.srtListenPort = listenPort;
    return p;
}

/// An in-memory secret store whose reads can be made to fail (a keyring locked after start-up).
class LockableCredentialStore final : public CredentialStore {
public:
    // Locking affects reads only. Stores and removals still reach the inner store, so a test can
    // save while reads fail.
    void store(const std::string& secret, const std::string& account) override { inner.store(secret, account); }
    SecretLookup secret(const std::string& account) const override {
        // The check comes before the lookup, so even a secret that is held is reported as failed.
        // That keeps "cannot be read" apart from "not there", which the model has to answer
        // differently.
        if (locked) return SecretLookup::failed("the collection is locked");
        return inner.secret(account);
    }
    void remove(const std::string& account) override { inner.remove(account); }
    InMemoryCredentialStore inner;
    bool locked = false;
};

TEST(SRTInputRules, OnlyAnSRTDeviceWithTheIdOfAStoredInputHasASetting) {
    const SRTInputSetting stage = listener("Stage", 9000), hall = caller("Hall", 9100);
    const std::string lower = test::lowerCaseText(stage.id);
    struct Case {
        const char* name;
        CaptureDeviceID device;
        std::optional<SRTInputSetting> setting;
    };
    // Both the family and the id must match: the id of Stage under the network family finds
    // nothing. The id is compared as a UUID and not as text, so the lower-case form still finds
    // Stage, while "stage" and an empty id match no input.
    const Case cases[] = {
        {"the first input", srtInputDeviceID(stage.id), stage},
        {"the second input", {CaptureManufacturer::srt, hall.id.toString()}, hall},
        {"its id in lower case", {CaptureManufacturer::srt, lower}, stage},
        {"an id that is not a UUID", {CaptureManufacturer::srt, "stage"}, std::nullopt},
        {"an empty id", {CaptureManufacturer::srt, ""}, std::nullopt},
        {"an id no input has", srtInputDeviceID(Uuid::random()), std::nullopt},
        {"another family", {CaptureManufacturer::network, stage.id.toString()}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(srtInputFor({stage, hall}, c.device), c.setting);
    }
}

TEST(SRTInputRules, TheNextFreePortSkipsListenersAndSRTPresetsAndIsNoneWhenAllAreTaken) {
    std::vector<SRTInputSetting> everyPort;
    // This fills the whole range that may be offered, 9000 to 9999 with both ends included, which
    // takes 1000 listeners.
    for (int64_t port = 9000; port <= 9999; ++port) everyPort.push_back(listener("In", port));
    // Dropping the last listener leaves 9999 as the only free port, so the cases below can test
    // the upper end of the range.
    std::vector<SRTInputSetting> allButLast(everyPort.begin(), everyPort.end() - 1);
    struct Case {
        const char* name;
        std::vector<SRTInputSetting> inputs;
        std::vector<StreamPreset> presets;
        std::optional<int64_t> port;
    };
    // The lowest free port wins, whatever the order of the inputs: 9001, 9000 and 9003 in use
    // gives 9002. Inputs and presets share one pool, so a listener on 9000 and an SRT preset on
    // 9001 also give 9002. Ports 8999 and 10000 lie outside the range and block nothing. When all
    // are taken the result is empty, not a port beyond 9999.
    const Case cases[] = {
        {"nothing in use", {}, {}, 9000},
        {"listeners on 9000 and 9001", {listener("A", 9000), listener("B", 9001)}, {}, 9002},
        {"the lowest gap", {listener("A", 9001), listener("B", 9000), listener("C", 9003)}, {}, 9002},
        {"callers do not count", {caller("A", 9000), caller("B", 9001)}, {}, 9000},
        {"an SRT preset's listen port", {listener("A", 9000)}, {preset(StreamDestinationKind::srt, 9001)}, 9002},
        {"an SRT preset that calls", {}, {preset(StreamDestinationKind::srt, std::nullopt)}, 9000},
        {"another kind of preset", {}, {preset(StreamDestinationKind::customRTMP, 9000)}, 9000},
        {"ports outside the range", {listener("A", 8999), listener("B", 10000)}, {}, 9000},
        {"only 9999 left", allButLast, {}, 9999},
        {"9999 taken by a preset", allButLast, {preset(StreamDestinationKind::srt, 9999)}, std::nullopt},
        {"every port taken", everyPort, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nextFreeSRTPort(c.inputs, c.presets), c.port);
    }
}

TEST(SRTInputRules, APassphraseIsTrimmedBlanksRemoveItAndNoneKeepsTheStoredOne) {
    struct Case {
        std::optional<std::string> entered;
        PassphraseChange change;
    };
    // No value and an empty value are different: none keeps the stored passphrase, while blank
    // text removes it. Only the ends are trimmed, so the space inside "secret phrase" stays.
    const Case cases[] = {
        {std::nullopt, {Kind::keep, ""}},
        {"", {Kind::remove, ""}},
        {"   ", {Kind::remove, ""}},
        {" \t\n\r ", {Kind::remove, ""}},
        {"secret phrase", {Kind::store, "secret phrase"}},
        {"  secret phrase \n", {Kind::store, "secret phrase"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered.value_or("(none)"));
        EXPECT_EQ(passphraseChange(c.entered), c.change);
    }
}

// Each test gets its own model, settings store and fake services, so nothing saved in one test is
// seen by another. The helpers read the results back from the secret store, the settings and the
// alerts, not only through the calls under test.
class SRTInputActionsTest : public ::testing::Test {
protected:
    // The model is built without these services, so they are put in place before each test body
    // runs. Passphrases could not be read or stored without them.
    void SetUp() override { state->services.forceSet(services); }

    CredentialStore& store() { return services->credentialStore(); }
    // This looks under the account the SRT provider uses, past the model's own reader. A failed
    // read and a missing secret both come back empty here, so tests that need to tell them apart
    // call srtPassphrase instead.
    std::optional<std::string> stored(const SRTInputSetting& setting) {
        const SecretLookup lookup = store().secret(SRTInputProvider::account(setting));
        return lookup.isFound() ? std::optional(lookup.secret()) : std::nullopt;
    }
    // The order is that of the stored settings, so comparing the names also checks that an input
    // kept its place.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const SRTInputSetting& s : state->settings().srtInputs()) out.push_back(s.name);
        return out;
    }
    /// The further switcher inputs that use the SRT input's device.
    std::vector<Uuid> switcherInputsOf(const SRTInputSetting& setting) const {
        return switcherInputsUsing(srtInputDeviceID(setting.id), state->settings().switcherInputs());
    }
    std::vector<std::pair<std::string, std::string>> alerts() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& alert : state->alertsModel.alerts()) out.emplace_back(alert.title, alert.detail);
        return out;
    }
    /// Input 1 is a test pattern, so further devices become further inputs.
    void patternIsInputOne() { state->settings().selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::mock, "pattern"}); }

    // Members are initialised in the order they are declared, so this store must come before the
    // model built on it. Keeping it here also lets a test see what was written to the settings.
    const std::shared_ptr<InMemoryDefaultsStore> defaults = std::make_shared<InMemoryDefaultsStore>();
    std::unique_ptr<AppState> state = test::makeState(defaults);
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    // The next member is constructed from this list, so the list has to be declared first.
    std::vector<std::string> spoken;
    test::SpokenLines speaking{spoken};
    test::LogCapture logged;
};

TEST_F(SRTInputActionsTest, AListenerSavedChangedAndDeletedKeepsTheDevicesTheSwitcherAndTheSecretInStep) {
    patternIsInputOne();
    // An assertion that ends the test is needed because the next line dereferences the port.
    ASSERT_EQ(state->nextFreeSRTPort(), 9000);
    SRTInputSetting stage = listener("Stage", *state->nextFreeSRTPort());
    const CaptureDeviceID device = srtInputDeviceID(stage.id);

    // The last argument asks for the input to join the switcher. With false it is only saved and
    // listed, which the empty switcher list further down confirms.
    state->saveSRTInput(stage, std::string("  stage secret  "), false);
    EXPECT_EQ(state->settings().srtInputs(), std::vector{stage});
    // The setting must reach the defaults store as well as the model, or it would be lost at the
    // next start.
    EXPECT_EQ(defaults->object("srtInputs"), nlohmann::json::array({toJson(stage)}));
    EXPECT_EQ(stored(stage), "stage secret");
    EXPECT_EQ(state->srtPassphrase(stage), "stage secret");
    EXPECT_EQ(state->srtInput(device), stage);
    // Listed at once, under its name and summary, and its port is no longer offered.
    const std::optional<CaptureDeviceInfo> info = state->deviceManager->info(device);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->name, "Stage");
    EXPECT_EQ(info->modelName, "Listens on port 9000");
    EXPECT_EQ(state->nextFreeSRTPort(), 9001);
    EXPECT_TRUE(logged.contains("SRT input added: Stage, Listens on port 9000"));
    EXPECT_TRUE(state->settings().switcherInputs().empty());
    EXPECT_EQ(services->count("restartMonitor"), 0u);

    // A change while no input uses the device restarts nothing.
    stage.mode = SRTReceiverMode::listener(9005);
    state->saveSRTInput(stage, std::string("stage secret"), false);
    EXPECT_TRUE(logged.contains("SRT input changed: Stage, Listens on port 9005"));
    // Moving Stage to 9005 frees 9000, and the lowest free port is offered again.
    EXPECT_EQ(state->nextFreeSRTPort(), 9000);
    EXPECT_EQ(services->count("restartMonitor"), 0u);

    // Once a switcher input uses it, a change restarts the monitor so that it takes effect.
    state->addSwitcherInput(*state->deviceManager->info(device));
    ASSERT_EQ(switcherInputsOf(stage).size(), 1u);
    stage.latencyMs = 400;
    state->saveSRTInput(stage, std::string("stage secret"), false);
    // A count of exactly one shows that the restart came from the latency change. Adding the
    // switcher input just before did not cause one.
    EXPECT_EQ(services->count("restartMonitor"), 1u);

    // Deleting stops the running device, removes its switcher input, the setting and the secret.
    const std::shared_ptr<CaptureDevice> running = state->deviceManager->device(device);
    ASSERT_TRUE(running);
    // The device has to be running for the deletion to have something to stop. Holding the pointer
    // lets the test look at it after the manager has dropped it from its list.
    running->start(CaptureConfiguration{});
    EXPECT_TRUE(running->isCapturing());
    state->deleteSRTInput(stage.id);
    EXPECT_FALSE(running->isCapturing());
    EXPECT_TRUE(state->settings().srtInputs().empty());
    // Deleting the last input writes an empty array, so the old entry cannot come back when the
    // settings are read again.
    EXPECT_EQ(defaults->object("srtInputs"), nlohmann::json::array());
    EXPECT_TRUE(switcherInputsOf(stage).empty());
    EXPECT_EQ(stored(stage), std::nullopt);
    EXPECT_FALSE(state->deviceManager->info(device).has_value());
    EXPECT_TRUE(logged.contains("SRT input deleted: Stage"));

    // The secret never reached the log.
    for (const std::string& message : logged.messages()) EXPECT_EQ(message.find("stage secret"), std::string::npos);
}

TEST_F(SRTInputActionsTest, AChangedInputKeepsItsPlaceAndIsNeverAddedToTheSwitcher) {
    patternIsInputOne();
    SRTInputSetting a = listener("A", 9000);
    const SRTInputSetting b = caller("B", 9100);
    // An empty string counts as an entered blank, so this save takes the path that removes a
    // passphrase and stores none.
    state->saveSRTInput(a, std::string(), false);
    state->saveSRTInput(b, std::string(), false);
    a.name = "A renamed";
    // The flag is true this time, but the id is already known. The save is therefore a change, and
    // the flag has no effect.
    state->saveSRTInput(a, std::string(), true);
    EXPECT_EQ(names(), (std::vector<std::string>{"A renamed", "B"}));
    EXPECT_TRUE(state->settings().switcherInputs().empty());
    // The id decides between "changed" and "added", not the name: A is renamed and still logged as
    // a change.
    EXPECT_TRUE(logged.contains("SRT input changed: A renamed, Listens on port 9000"));
    EXPECT_TRUE(logged.contains("SRT input added: B, Calls 203.0.113.7:9100"));
}

TEST_F(SRTInputActionsTest, ANewInputJoinsTheSwitcherOnlyWhenItsDeviceIsListed) {
    patternIsInputOne();
    const SRTInputSetting listed = listener("Listed", 9000);
    state->saveSRTInput(listed, std::string(), true);
    // This first half shows that the flag works while the device is listed, so the missing
    // switcher input below can only come from the shortened device list.
    EXPECT_EQ(switcherInputsOf(listed).size(), 1u);
    EXPECT_EQ(services->count("switcherAddInput"), 1u);

    // With the SRT family out of the device list the new device is not found: saved, not added.
    CaptureDeviceManager::Providers others = state->deviceManager->providers();
    // The pointer is converted to the base provider type so that it can be compared with the
    // list's elements. Only the SRT provider is taken out, and the other families stay.
    std::erase(others, std::shared_ptr<CaptureDeviceProvider>(state->srtProvider));
    state->deviceManager->setProviders(others);
    const SRTInputSetting unlisted = listener("Unlisted", 9001);
    state->saveSRTInput(unlisted, std::string(), true);
    EXPECT_EQ(names(), (std::vector<std::string>{"Listed", "Unlisted"}));
    EXPECT_TRUE(switcherInputsOf(unlisted).empty());
    // The count is still the one from Listed, so no add was even tried for Unlisted.
    EXPECT_EQ(services->count("switcherAddInput"), 1u);
}

TEST_F(SRTInputActionsTest, BlanksRemoveThePassphraseAndAStoreThatRefusesItSavesNothing) {
    SRTInputSetting stage = listener("Stage", 9000);
    state->saveSRTInput(stage, std::string("first"), false);
    ASSERT_EQ(stored(stage), "first");
    state->saveSRTInput(stage, std::string("    "), false);
    EXPECT_EQ(stored(stage), std::nullopt);
    // After a removal the reader gives an empty string, meaning "no passphrase". An empty optional
    // is kept for a store that could not be read.
    EXPECT_EQ(state->srtPassphrase(stage), "");

    auto locked = std::make_shared<test::LockedCredentialStore>();
    services->credentialStoreInstead = locked;
    stage.name = "Stage 2";
    state->saveSRTInput(stage, std::string("second"), false);
    // The refused passphrase stops the whole save, so the new name is not kept either. Otherwise
    // the setting would change while its passphrase did not.
    EXPECT_EQ(names(), std::vector<std::string>{"Stage"});
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{
                            {"Could not save the passphrase",
                             "The secret store refused the item: the collection is locked."}}));
    EXPECT_EQ(state->alertsModel.alerts().front().severity, OperatorAlert::Severity::warning);
    // The id is kept so that the second refusal can be told from the first, as both have the same
    // title and detail.
    const Uuid firstRefusal = state->alertsModel.alerts().front().id;

    // A new input whose passphrase cannot be kept is not added at all. The same refusal again
    // stands once, as the newest entry.
    state->saveSRTInput(listener("Hall", 9001), std::string("hall secret"), true);
    EXPECT_EQ(names(), std::vector<std::string>{"Stage"});
    ASSERT_EQ(alerts().size(), 1u);
    // One alert with a new id means the repeat replaced the first instead of being dropped or
    // added beside it.
    EXPECT_NE(state->alertsModel.alerts().front().id, firstRefusal);
    // Without a passphrase to store, the same store saves.
    state->saveSRTInput(stage, std::nullopt, false);
    EXPECT_EQ(names(), std::vector<std::string>{"Stage 2"});
}

TEST_F(SRTInputActionsTest, AnUnreadableStoreIsNotAnEmptyPassphraseAndSavingWithoutOneKeepsTheSecret) {
    auto lockable = std::make_shared<LockableCredentialStore>();
    services->credentialStoreInstead = lockable;
    SRTInputSetting stage = listener("Stage", 9000);
    // The secret is stored while the store can still be read, so there is something to lose in the
    // steps that follow.
    state->saveSRTInput(stage, std::string("stage secret"), false);

    lockable->locked = true;
    // The empty optional says that the passphrase is unknown. An empty string here would look like
    // "none set", and saving it back would remove the stored secret.
    EXPECT_EQ(state->srtPassphrase(stage), std::nullopt);
    // The test ends here if there is no alert, because front() on an empty list is undefined.
    ASSERT_EQ(state->alertsModel.alerts().size(), 1u);
    // This is a reference into the model's list, so it is used up before the list is cleared
    // further down.
    const OperatorAlert& alert = state->alertsModel.alerts().front();
    EXPECT_EQ(alert.title, "Can't read the passphrase");
    EXPECT_EQ(alert.severity, OperatorAlert::Severity::warning);
    EXPECT_NE(alert.detail.find("the collection is locked"), std::string::npos);

    // The sheet had nothing to show, so it hands back no passphrase: the stored one stays.
    stage.name = "Stage renamed";
    state->saveSRTInput(stage, std::nullopt, false);
    EXPECT_EQ(names(), std::vector<std::string>{"Stage renamed"});
    lockable->locked = false;
    // Reading the original secret after unlocking proves that the save without a passphrase
    // changed the name and left the secret alone.
    EXPECT_EQ(state->srtPassphrase(stage), "stage secret");

    // Without services nothing is read: the field is empty, with no alert.
    state->alertsModel.alerts.set({});
    state->services.forceSet(nullptr);
    EXPECT_EQ(state->srtPassphrase(stage), "");
    EXPECT_TRUE(state->alertsModel.alerts().empty());
}

TEST_F(SRTInputActionsTest, InputOneIsRefusedAndAnInputThatCannotLeaveTheSwitcherStays) {
    const SRTInputSetting one = listener("Stage", 9000), two = listener("Hall", 9001);
    state->saveSRTInput(one, std::string("one secret"), false);
    state->saveSRTInput(two, std::string("two secret"), false);
    // Making Stage input 1 is what blocks its deletion. No switcher input is involved in this
    // first refusal.
    state->settings().selectedDeviceID.set(srtInputDeviceID(one.id));

    state->deleteSRTInput(one.id);
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{
                            {"Stage is input 1", "Choose another device for input 1 first (Select Input 1…)."}}));
    EXPECT_EQ(names(), (std::vector<std::string>{"Stage", "Hall"}));
    // A refused deletion must change nothing, so the secret is checked as well as the setting.
    // Without its secret the input would stay listed but have lost its passphrase.
    EXPECT_EQ(stored(one), "one secret");

    // Hall is Live while recording: its removal is refused, so the SRT input stays.
    state->addSwitcherInput(*state->deviceManager->info(srtInputDeviceID(two.id)));
    ASSERT_EQ(switcherInputsOf(two).size(), 1u);
    const Uuid hallInput = switcherInputsOf(two).front();
    // Hall is made live here, and the next line sets the engine to capturing. The refusal below is
    // tested with both in place.
    state->switcher.mutate([&](SwitcherState& s) { s.liveID = hallInput; });
    state->engine.mutate([](EngineStatus& e) { e.captureState = CaptureState::capturing(); });
    // The alert about Stage is cleared so that the comparison below sees only what deleting Hall
    // raises.
    state->alertsModel.alerts.set({});
    state->deleteSRTInput(two.id);
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{
                            {"Hall is Live", "Cut to another input before removing it."}}));
    EXPECT_EQ(names(), (std::vector<std::string>{"Stage", "Hall"}));
    // The switcher input, the secret and the listed device are all checked, because a deletion
    // that cleaned up before it was refused would leave Hall half removed.
    EXPECT_EQ(switcherInputsOf(two), std::vector{hallInput});
    EXPECT_EQ(stored(two), "two secret");
    EXPECT_TRUE(state->deviceManager->info(srtInputDeviceID(two.id)).has_value());
    EXPECT_FALSE(logged.contains("SRT input deleted: Hall"));

    // An id no SRT input has changes nothing.
    state->deleteSRTInput(Uuid::random());
    // Both inputs are still there in their order, so an unknown id does not fall through to some
    // other entry.
    EXPECT_EQ(names(), (std::vector<std::string>{"Stage", "Hall"}));
}

}  // namespace
}  // namespace velmorant
